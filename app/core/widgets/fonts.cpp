#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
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

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    if (!families.isEmpty() && qGuiApp) {
        QFont font = QGuiApplication::font();
        font.setFamilies(families);
        QGuiApplication::setFont(font);
    }
#endif
    return families;
}

QStringList bundledFontFamilies()
{
    return registeredFamilies();
}
