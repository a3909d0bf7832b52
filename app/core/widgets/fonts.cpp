#include "fonts.h"

#include "core/theme/app_theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QResource>

#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcFonts, "tidranews.fonts")

// Faces that overlap would mix two designs in one line, so each script has exactly one: Noto Sans for
// Latin, Greek and Cyrillic, then the Devanagari and Arabic faces, the Hangul face (syllables and jamo
// only), and last the CJK face for Han and kana, which also carries Latin letters and a few syllables
// that the faces before it take instead.
struct FontFile {
    const char *file;
    const char *family; // as the face names itself; known ahead for a registration in the background
};
constexpr FontFile kFontFiles[] = {
    {"NotoSans-Regular.ttf", "Noto Sans"},
    {"NotoSans-Bold.ttf", "Noto Sans"},
    {"NotoSans-BoldItalic.ttf", "Noto Sans"},
    {"NotoSansDevanagari-Regular.ttf", "Noto Sans Devanagari"},
    {"NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari"},
    {"NotoSansArabic-Regular.ttf", "Noto Sans Arabic"},
    {"NotoSansArabic-Bold.ttf", "Noto Sans Arabic"},
    {"TidraNewsHangul.ttf", "TidraNews Hangul"},
    {"TidraNewsCJK.ttf", "Droid Sans Fallback"},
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

// A registration running on a thread of its own, from startBundledFontRegistration() until it is waited for.
std::thread &backgroundRegistration()
{
    // Never destroyed: a program that ends before waiting must not end in std::terminate.
    static auto *thread = new std::thread;
    return *thread;
}

// Adds the faces to the font database: what registerBundledFonts() does before it sets the application font.
QStringList addBundledFaces()
{
    QStringList families;
    for (const FontFile &font : kFontFiles) {
        const QString path = QStringLiteral(":/assets/fonts/") + QLatin1String(font.file);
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
    return families;
}

QStringList expectedFamilies()
{
    QStringList families;
    for (const FontFile &font : kFontFiles) {
        const QString family = QLatin1String(font.family);
        if (!families.contains(family))
            families.append(family);
    }
    return families;
}

void applyApplicationFont(const QStringList &families)
{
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
}

} // namespace

QStringList registerBundledFonts()
{
    if (registered()) {
        waitForBundledFonts();
        return registeredFamilies();
    }
    registered() = true;
    registeredFamilies() = addBundledFaces();
    applyApplicationFont(registeredFamilies());
    return registeredFamilies();
}

void startBundledFontRegistration()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // There the application font depends on what the font database has: nothing to do ahead of it.
    registerBundledFonts();
#else
    if (registered() || !qGuiApp)
        return;
    registered() = true;
    // The font database is safe to use from any thread. The faces' own names are known, so the application
    // font names them now; nothing lays out text before waitForBundledFonts().
    applyApplicationFont(expectedFamilies());
    backgroundRegistration() = std::thread([] { registeredFamilies() = addBundledFaces(); });
    // A window closed before its first frame ends the application before anything waited: the font database
    // it tears down must not be in use then.
    qAddPostRoutine(waitForBundledFonts);
#endif
}

bool bundledFontsPending()
{
    return backgroundRegistration().joinable();
}

void waitForBundledFonts()
{
    if (!backgroundRegistration().joinable())
        return;
    backgroundRegistration().join();
    if (registeredFamilies() != expectedFamilies()) {
        qCWarning(lcFonts) << "the packaged fonts name themselves" << registeredFamilies();
        applyApplicationFont(registeredFamilies());
    }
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
    // The list is written by a registration in the background.
    waitForBundledFonts();
    return registeredFamilies();
}
