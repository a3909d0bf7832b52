#include "fonts.h"

#include "core/theme/app_theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>

namespace {

Q_LOGGING_CATEGORY(lcFonts, "tidranews.fonts")

// Faces that overlap would mix two designs in one line, so each script has exactly one: Noto Sans for
// Latin, Greek and Cyrillic, then the Devanagari and Arabic faces, the Hangul face (syllables and jamo
// only), and last the CJK face for Han and kana, which also carries Latin letters and a few syllables
// that the faces before it take instead.
constexpr const char *kFontFiles[] = {
    "NotoSans-Regular.ttf",
    "NotoSans-Bold.ttf",
    "NotoSans-BoldItalic.ttf",
    "NotoSansDevanagari-Regular.ttf",
    "NotoSansDevanagari-Bold.ttf",
    "NotoSansArabic-Regular.ttf",
    "NotoSansArabic-Bold.ttf",
    "TidraNewsHangul.ttf",
    "TidraNewsCJK.ttf",
};

QStringList &registeredFamilies()
{
    static QStringList families;
    return families;
}

bool &registered()
{
    static bool done = false;
    return done;
}

} // namespace

QStringList registerBundledFonts()
{
    if (registered())
        return registeredFamilies();
    registered() = true;

    QStringList &families = registeredFamilies();
    for (const char *file : kFontFiles) {
        const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(file);
        // Handed over as the library's own bytes: registering the file by name would copy it onto the heap,
        // and the font engine would read it a second time for every face in use (the CJK face alone is
        // 4 MB). The fonts are stored uncompressed, so the bytes are the mapped library pages.
        const QResource resource(path);
        QByteArray data;
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            data = QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), resource.size());
        else if (resource.isValid())
            data = resource.uncompressedData();
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qCWarning(lcFonts) << "cannot load the packaged font" << path;
            continue;
        }
        for (const QString &family : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(family))
                families.append(family);
        }
    }

#if defined(Q_OS_WIN)
    if (!families.isEmpty() && qGuiApp) {
        QFont font = QGuiApplication::font();
        font.setFamilies(interfaceFontFamilies(font.families().value(0), families));
        QGuiApplication::setFont(font);
    }
#elif !defined(Q_OS_MACOS)
    if (!families.isEmpty() && qGuiApp) {
        QFont font = QGuiApplication::font();
        font.setFamilies(families);
        QGuiApplication::setFont(font);
    }
#endif
    return families;
}

bool isInstalledFontFamily(const QString &family)
{
    if (family.isEmpty() || !QFontDatabase::hasFamily(family))
        return false;
    // Windows lists aliases such as "MS Shell Dlg" as families of their own, and wine maps them onto
    // whatever face it finds first: only a family that resolves to itself is a face of that name.
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    return QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0;
}

QStringList interfaceFontFamilies(const QString &systemFamily, const QStringList &bundled)
{
    QStringList families;
    const auto add = [&families](const QStringList &more) {
        for (const QString &family : more) {
            if (!family.isEmpty() && !families.contains(family, Qt::CaseInsensitive))
                families.append(family);
        }
    };
    if (isInstalledFontFamily(systemFamily)) {
        // The system's own face and the system faces the theme names come first; the packaged faces only
        // fill in what none of them has, so no text falls through to an empty box.
        add({systemFamily});
        add(AppTheme::fontFallbacks());
        add(bundled);
    } else {
        // No interface face of the system's own (wine without its fonts, a stripped-down system): the
        // packaged faces lead, as where the platform fixes none, so text looks as it does there.
        add(bundled);
        add(AppTheme::fontFallbacks());
    }
    // Qt takes a run of a script the leading face does not claim (Devanagari, Han) from a later face and
    // looks for that run's missing characters only among the faces after the leading one: the " · " inside
    // a Hindi or Chinese line would be an empty box although the leading face has it. Named again at the
    // end, it is among them.
    if (!families.isEmpty())
        families.append(families.first());
    return families;
}

QStringList bundledFontFamilies()
{
    return registeredFamilies();
}
