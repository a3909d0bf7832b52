/*
 * Puts a news article through four actions: a share sheet, opening its source in the browser,
 * saving it as a PDF, and printing it. The sheet is built at once; the other three are coroutines
 * handed to the AppState, so the caller returns before they end and hears of the outcome only
 * through notices. Export and print first build the same PDF bytes, then either save them at the
 * chosen path or write a private temporary file for an external command. PDF builder, clock, print
 * folder and commands come from one shared ArticleShareEnvironment that is read again at several
 * points of an operation, so it should be set before one starts. Failures in export and print
 * travel as exceptions up to runExport or runPrint, which turn them into text.
 */
#include "features/article/article_share.h"
#include "core/services/private_files.h"
#include "core/widgets/plain_tooltip.h"

#include "core/l10n/l10n.h"
#include "core/services/article_pdf_service.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/tappable_widget.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinterInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include "features/article/shell_verb.h"

#include <windows.h>

#include <thread>
#endif

#include <chrono>
#include <coroutine>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// ---- the action labels ----

using LabelRow = QHash<QString, QString>;

// Maps a language code to its row of texts. Rows are found by exact code, so "zh" does not find
// "zh-CN". A key left out of a row falls back to English on its own in articleActionLabel, so a
// partly translated row still works.
const QHash<QString, LabelRow> &actionLabels() {
    static const QHash<QString, LabelRow> table = {
        {QStringLiteral("en"),
         {{QStringLiteral("print"), QStringLiteral("Print article")},
          {QStringLiteral("exportPdf"), QStringLiteral("Export PDF")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF saved")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF export failed")},
          {QStringLiteral("printError"), QStringLiteral("Printing failed")}}},
        {QStringLiteral("zh-CN"),
         {{QStringLiteral("print"), QStringLiteral("打印文章")},
          {QStringLiteral("exportPdf"), QStringLiteral("导出 PDF")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF 已保存")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF 导出失败")},
          {QStringLiteral("printError"), QStringLiteral("打印失败")}}},
        {QStringLiteral("ru"),
         {{QStringLiteral("print"), QStringLiteral("Печать статьи")},
          {QStringLiteral("exportPdf"), QStringLiteral("Экспорт PDF")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF сохранён")},
          {QStringLiteral("pdfError"), QStringLiteral("Ошибка экспорта PDF")},
          {QStringLiteral("printError"), QStringLiteral("Ошибка печати")}}},
        {QStringLiteral("fr"),
         {{QStringLiteral("print"), QStringLiteral("Imprimer l’article")},
          {QStringLiteral("exportPdf"), QStringLiteral("Exporter en PDF")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF enregistré")},
          {QStringLiteral("pdfError"), QStringLiteral("Échec de l’export PDF")},
          {QStringLiteral("printError"), QStringLiteral("Échec de l’impression")}}},
        {QStringLiteral("de"),
         {{QStringLiteral("print"), QStringLiteral("Artikel drucken")},
          {QStringLiteral("exportPdf"), QStringLiteral("PDF exportieren")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF gespeichert")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF-Export fehlgeschlagen")},
          {QStringLiteral("printError"), QStringLiteral("Drucken fehlgeschlagen")}}},
        {QStringLiteral("es"),
         {{QStringLiteral("print"), QStringLiteral("Imprimir artículo")},
          {QStringLiteral("exportPdf"), QStringLiteral("Exportar PDF")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF guardado")},
          {QStringLiteral("pdfError"), QStringLiteral("Error al exportar PDF")},
          {QStringLiteral("printError"), QStringLiteral("Error al imprimir")}}},
        {QStringLiteral("hi"),
         {{QStringLiteral("print"), QStringLiteral("लेख प्रिंट करें")},
          {QStringLiteral("exportPdf"), QStringLiteral("PDF निर्यात करें")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF सहेजा गया")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF निर्यात विफल")},
          {QStringLiteral("printError"), QStringLiteral("प्रिंटिंग विफल")}}},
        {QStringLiteral("ja"),
         {{QStringLiteral("print"), QStringLiteral("記事を印刷")},
          {QStringLiteral("exportPdf"), QStringLiteral("PDF を書き出す")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF を保存しました")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF の書き出しに失敗しました")},
          {QStringLiteral("printError"), QStringLiteral("印刷に失敗しました")}}},
        {QStringLiteral("ko"),
         {{QStringLiteral("print"), QStringLiteral("기사 인쇄")},
          {QStringLiteral("exportPdf"), QStringLiteral("PDF 내보내기")},
          {QStringLiteral("pdfExported"), QStringLiteral("PDF 저장됨")},
          {QStringLiteral("pdfError"), QStringLiteral("PDF 내보내기 실패")},
          {QStringLiteral("printError"), QStringLiteral("인쇄 실패")}}},
    };
    return table;
}

// ---- file names ----

constexpr qsizetype kMaxFileNameLength = 80;

// What cleanNamePart does with a character: Keep copies it, Blank writes a plain space, Refused
// joins a run that becomes one underscore.
enum class CharKind { Keep, Blank, Refused };

// Marks and overrides that change the direction in which text is drawn. They belong to Unicode's
// format category, not to the control characters, so the category test in kindOf lets them through
// and this separate test has to catch them.
bool isBidiControl(char16_t u) {
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F;
}

CharKind kindOf(QChar c) {
    // The characters refused here are those that Windows forbids in file names, plus the line
    // ends. CR and LF must be matched before the category test below: they are control characters
    // that count as space, so they would otherwise come out as blanks.
    switch (c.unicode()) {
    case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
    case u'\r': case u'\n':
        return CharKind::Refused;
    default:
        break;
    }
    // A tab inside a title reads as a blank; other control and direction characters would make a name
    // that shows differently from what it is.
    if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
        c.category() == QChar::Separator_Paragraph)
        return c.isSpace() ? CharKind::Blank : CharKind::Refused;
    if (isBidiControl(c.unicode()))
        return CharKind::Refused;
    return CharKind::Keep;
}

// Every run of refused characters becomes one "_"; no run of dots survives and the name never starts
// or ends with a dot (a hidden file, or "name..pdf" once the extension is added).
QString cleanNamePart(const QString &text) {
    // First pass replaces characters, second pass collapses dots, and the ends are trimmed last.
    // For example A/B: "C"... becomes A_B_ _C_... and then A_B_ _C_. with one dot left at the end,
    // which trimEnd takes off a title.
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (QChar c : text) {
        const CharKind kind = kindOf(c);
        if (kind == CharKind::Refused) {
            if (!inRun)
                out += QLatin1Char('_');
            inRun = true;
            continue;
        }
        // A kept character or a blank ends the run, so "a/:b" gives "a_b" while "a/ :b" gives "a_
        // _b".
        inRun = false;
        out += kind == CharKind::Blank ? QChar(u' ') : c;
    }
    QString collapsed;
    collapsed.reserve(out.size());
    for (QChar c : out) {
        // The comparison is with what has already been written, not with the previous input
        // character, so a run of dots of whatever length shrinks to its first.
        if (c == u'.' && collapsed.endsWith(QLatin1Char('.')))
            continue;
        collapsed += c;
    }
    collapsed = collapsed.trimmed();
    // Blanks are trimmed again after each dot because removing one can uncover a space and then
    // another dot: ". .name" becomes ".name" and then "name".
    while (collapsed.startsWith(QLatin1Char('.')))
        collapsed = collapsed.mid(1).trimmed();
    return collapsed;
}

// Nothing but filler: a title of refused characters and blanks names nothing.
bool holdsText(const QString &name) {
    // An empty name also gives false, so callers need no separate test for it.
    for (QChar c : name) {
        if (c != u'_' && c != u'.' && !c.isSpace())
            return true;
    }
    return false;
}

// Blanks and dots are taken off in one loop because they can alternate: "News . ." ends as "News".
// Windows drops trailing dots and spaces from file names, so a name that kept them would not match
// the file on disk.
QString trimEnd(QString text) {
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
}

// ---- notices ----

// Only while the screen that started the operation is still shown.
void notify(const QPointer<QWidget> &context, const QString &text) {
    // The widget may have been destroyed while a coroutine was waiting; the QPointer is then null.
    // A widget that still exists but sits on a hidden page fails the visibility test, and the
    // notice is dropped rather than kept for later.
    if (!context || !context->isVisible())
        return;
    if (OverlayHost *host = OverlayHost::of(context))
        host->showNotice(text, OverlayHost::longNotice);
}

// The messages thrown here are made with toStdString, which encodes as UTF-8, so decoding as UTF-8
// brings translated system errors back unharmed.
QString failureText(const std::exception &error) { return QString::fromUtf8(error.what()); }

// ---- the share sheet ----

class ShareLinkBox : public QWidget {
public:
    // The painted link may be cut short with an ellipsis, so the tooltip carries the whole
    // address.
    ShareLinkBox(const QString &link, QWidget *parent) : QWidget(parent), m_link(link) {
        setObjectName(QStringLiteral("shareLink"));
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setPlainToolTip(this, link);
    }
    const QString &link() const { return m_link; }
    QSize sizeHint() const override { return QSize(320, 48); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        theme.paintRoundedBox(&painter, QRectF(rect()), 12, display::withAlpha(display::brandBlue(), 0.06));
        // The icon is centred vertically: in a box 48 high its top is at (48 - 20) / 2 = 14, the
        // same as its left margin.
        const QRectF icon(14, (height() - 20) / 2.0, 20, 20);
        Icons::paint(&painter, icon, QStringLiteral("link"), display::brandBlue());
        const QFont font = display::fontAt(TextRole::BodyMedium, 14);
        painter.setFont(font);
        painter.setPen(display::strongText(theme));
        // The text starts 10 after the icon and stops 14 before the right edge. At a width of 320
        // the icon ends at 34, so the text runs from 44 for 262 units and ends at 306. The 24 in
        // the width is this gap and margin together and has to change with them.
        const QRectF textRect(icon.right() + 10, 0, width() - icon.right() - 24, height());
        const QString shown =
            QFontMetrics(font).elidedText(m_link, Qt::ElideRight, int(textRect.width()));
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
    }

private:
    QString m_link;
};

// One button class for both looks of the sheet: filled for the main action, outlined for the
// second. The label is painted by hand rather than held in a child widget, so the accessible name
// has to be set for screen readers.
class ShareSheetButton : public TappableWidget {
public:
    ShareSheetButton(const QString &name, const QString &label, const QString &icon, bool filled,
                     QWidget *parent)
        : TappableWidget(parent), m_label(label), m_icon(icon), m_filled(filled) {
        setObjectName(name);
        setAccessibleName(label);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const QString &label() const { return m_label; }
    QSize sizeHint() const override { return QSize(320, 48); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = display::theme();
        const QColor blue = display::brandBlue();
        // The half unit inset keeps the one unit wide outline inside the widget and centred on
        // whole pixels; without it the outer half of the stroke would be clipped.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_filled ? blue : QColor(Qt::transparent);
        // Pressed is tested before hovered because a pressed button is normally hovered as well
        // and would otherwise never show its pressed colour. Keyboard focus shares the hover
        // colour.
        if (isPressed())
            fill = m_filled ? blue.darker(115) : display::withAlpha(blue, 0.12);
        else if (isHovered() || showsFocus())
            fill = m_filled ? blue.lighter(110) : display::withAlpha(blue, 0.06);
        theme.paintRoundedBox(&painter, box, 24, fill, m_filled ? QColor() : display::withAlpha(blue, 0.6),
                              m_filled ? 0 : 1);
        // The outlined button's text takes the theme's own blue, lighter on the dark theme.
        const QColor ink = m_filled ? QColor(Qt::white) : theme.colors().brandBlue;
        const QFont font = display::fontAt(TextRole::LabelLarge, 15, QFont::Bold);
        const QFontMetricsF metrics(font);
        const qreal iconSize = 20;
        const qreal gap = 8;
        // The label may take what remains after the icon, the gap and 16 on each side. At a width
        // of 320 that is 320 - 20 - 8 - 32 = 260; a longer label is elided.
        const qreal textWidth = std::min(metrics.horizontalAdvance(m_label), width() - iconSize - gap - 32);
        // Icon, gap and text are centred as one group: with a text 100 wide in a button 320 wide
        // the group starts at (320 - 20 - 8 - 100) / 2 = 96.
        const qreal left = (width() - iconSize - gap - textWidth) / 2;
        Icons::paint(&painter, QRectF(left, (height() - iconSize) / 2, iconSize, iconSize), m_icon, ink);
        painter.setFont(font);
        painter.setPen(ink);
        // One extra unit, used again for the eliding, keeps rounding from cutting a label that
        // fits exactly.
        const QRectF textRect(left + iconSize + gap, 0, textWidth + 1, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         metrics.elidedText(m_label, Qt::ElideRight, textWidth + 1));
    }

private:
    QString m_label;
    QString m_icon;
    bool m_filled;
};

// ---- the operations ----

QCoro::Task<void> runOpenSource(QPointer<QWidget> context, AppState &state, NewsArticle article) {
    // The context and the article are taken by value and so live in the coroutine's frame after
    // the caller has returned. The state is only a reference and must outlive the operation; the
    // same holds for runExport and runPrint.
    const L10n l10n(state.language());
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it, so it is
    // turned away below before the browser is involved.
    const QUrl url(article.sourceUrl().trimmed(), QUrl::StrictMode);
    if (article.sourceUrl().trimmed().isEmpty() || !url.isValid()) {
        notify(context, l10n.t(QStringLiteral("copyLink")));
        co_return;
    }
    // The state refuses anything but an http or https address with a host, as a browser refusal.
    const bool opened = co_await state.openInBrowser(url);
    if (!opened)
        notify(context, l10n.t(QStringLiteral("comingSoon")));
}

// Exactly at the reader's chosen path; the old file stays whole until the new one is complete.
void writeChosenFile(const QString &path, const QByteArray &bytes) {
    // A relative path would be resolved against the process's working directory, which the reader
    // never chose.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        throw std::runtime_error("The chosen location is not a full path");
    // QSaveFile writes to a temporary file and puts it in place of the target only in commit.
    // Leaving this function by an exception before that discards the new data and keeps the old
    // file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size()) {
        // The message is copied before the write is cancelled, so that nothing the cancelling does
        // to the file's error state can change it.
        const QString error = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(error.toStdString());
    }
    // Errors that show only when the data is flushed or the file is renamed turn up here, so a
    // successful write alone does not mean the file was saved.
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// The article is a reference inside a coroutine. That holds because runExport and runPrint keep
// the article in their own frames and await this task at once; a caller that let the task outlive
// its article would leave the reference dangling.
QCoro::Task<QByteArray> buildDocument(const NewsArticle &article, AppLanguage language) {
    const ArticleShareEnvironment &env = articleShareEnvironment();
    // An environment without a builder is allowed and falls through to the standard service.
    if (env.buildPdf)
        co_return co_await env.buildPdf(article, language);
    co_return co_await ArticlePdfService::build(article, language);
}

QCoro::Task<void> runExport(QPointer<QWidget> context, AppState &state, NewsArticle article) {
    // The language is read once, so the document, the file name and the notices agree even if the
    // reader switches language while the PDF is being built.
    const AppLanguage language = state.language();
    try {
        // The document is built before the location is asked for, so a failed build is reported
        // without the reader having picked a place for nothing.
        const QByteArray bytes = co_await buildDocument(article, language);
        const std::optional<QString> path =
            co_await state.chooseSaveLocation(articlePdfFileName(article, language) + QStringLiteral(".pdf"));
        // No path means that no location was chosen; the operation ends without a notice and the
        // built bytes are dropped.
        if (!path)
            co_return;
        writeChosenFile(*path, bytes);
        notify(context, articleActionLabel(language, QStringLiteral("pdfExported")));
    } catch (const std::exception &error) {
        // Catches failures of the build, the location choice and the writing alike. Nothing is
        // awaited here, since C++ does not allow co_await inside a handler.
        notify(context, articleActionLabel(language, QStringLiteral("pdfError")) + QStringLiteral(": ") +
                            failureText(error));
    }
}

// Microseconds since 1970-01-01 UTC at the clock's full resolution: QDateTime stops at milliseconds, and a
// second print within the same millisecond would find its file name taken.
qint64 currentMicros() {
#ifdef Q_OS_WIN
    // The plain system time ticks in steps of up to 16 ms; the precise one follows the performance counter.
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    // FILETIME holds its 64 bits in two halves. The high one must be widened before the shift, or
    // its bits would be lost in 32-bit arithmetic.
    const qint64 ticks = (qint64(now.dwHighDateTime) << 32) | now.dwLowDateTime; // 100 ns since 1601
    constexpr qint64 kTicksFrom1601To1970 = 116444736000000000LL;
    // Ten ticks of 100 ns make one microsecond and the division drops the rest: 25 ticks after the
    // start of 1970 give 2.
    return (ticks - kTicksFrom1601To1970) / 10;
#else
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
#endif
}

// Print files wait in a folder of the temporary folder that only the reader can enter: an article printed is
// nobody else's business.
QString printFolder() {
    // A folder set in the environment is returned as it is: it is neither created nor given
    // private permissions here, so it must already exist.
    const ArticleShareEnvironment &env = articleShareEnvironment();
    if (!env.tempFolder.isEmpty())
        return env.tempFolder;
    // removeLeftoverPrintFiles spells out the same folder. Both have to change together, or old
    // print files would stay behind in a place that is no longer looked at.
    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("tidranews_print"));
    if (!privatefiles::ensureFolder(folder))
        throw std::runtime_error("The private temporary folder cannot be made");
    return folder;
}

// A new file every time, readable by the reader alone: an existing file or link of that name is never
// written through.
QString writePrintFile(const QByteArray &bytes) {
    const ArticleShareEnvironment &env = articleShareEnvironment();
    const QString folder = printFolder();
    // The clock supplies only the file name. If it gives the same value twice while the first file
    // is still there, the second opening fails instead of overwriting it.
    const qint64 micros = env.nowMicros ? env.nowMicros() : currentMicros();
    const QString path =
        QDir(folder).filePath(QStringLiteral("TidraNews-print-") + QString::number(micros) + QStringLiteral(".pdf"));
    QFile file(path);
    // NewOnly makes the creation fail if the name exists. The permissions are passed with the
    // opening, not set afterwards, so there is no moment at which the file exists with wider ones.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(file.errorString().toStdString());
    // write may only fill QFile's buffer, so flush is needed to bring out errors such as a full
    // disk before the path is handed on.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error(file.errorString().toStdString());
    file.close();
    return path;
}

// The exit code of the command, or -1 when there is none to run.
QCoro::Task<int> runIfAny(std::optional<ShareCommand> command) {
    // A missing command gives the same -1 as a process that could not be started, so runPrint
    // needs only one test for "did not work".
    if (!command)
        co_return -1;
    const ArticleShareEnvironment &env = articleShareEnvironment();
    co_return co_await env.runCommand(*command, env.commandTimeLimit);
}

QCoro::Task<void> runPrint(QPointer<QWidget> context, AppState &state, NewsArticle article) {
    const AppLanguage language = state.language();
    try {
        // Printing goes in two steps: the print command first, and if that gives anything but 0,
        // the file is opened so that the reader can print from the viewer. An exception, such as a
        // command running over its time limit, skips the second step and goes straight to the
        // error notice.
        const QByteArray bytes = co_await buildDocument(article, language);
        // The print handler is another program: it gets the path in the system's own form.
        const QString path = QDir::toNativeSeparators(writePrintFile(bytes));
        const ArticleShareEnvironment &env = articleShareEnvironment();
        std::optional<ShareCommand> print;
        if (env.printCommand)
            print = env.printCommand(path);
        const int printed = co_await runIfAny(std::move(print));
        if (printed == 0) {
#ifndef Q_OS_WIN
            // The spooler has its own copy once the print command has ended. The Windows shell hands the file
            // to a print handler that reads it later: there, and wherever the file was opened instead, it
            // goes at the next start.
            QFile::remove(path);
#endif
            // A print that worked ends silently; only the fallback and failures show a notice.
            co_return;
        }
        // The file must stay on disk from here on, since the program that opens it may read it
        // long after its launching command has returned.
        std::optional<ShareCommand> open;
        if (env.openCommand)
            open = env.openCommand(path);
        const int opened = co_await runIfAny(std::move(open));
        if (opened != 0)
            throw std::runtime_error("Windows print handler is unavailable");
        notify(context, L10n(language).t(QStringLiteral("printFallback")));
    } catch (const std::exception &error) {
        notify(context, articleActionLabel(language, QStringLiteral("printError")) + QStringLiteral(": ") +
                            failureText(error));
    }
}

// Waits, without blocking the event loop, until a process has started or has ended, for at most `limit`.
// Written here rather than taken from QCoro: its waits stay subscribed after a time-out, and a process
// ending later would resume the coroutine a second time. This one unsubscribes before it resumes, and
// resumes from the event loop, never from inside the process's own signal. Copies share one wait (the
// task's promise copies what it awaits).
class ProcessWait {
public:
    // The outcome also covers processes that never run: a failed start makes a wait for Started
    // false, but a wait for Finished true, because there is nothing left to wait for.
    enum class Until { Started, Finished };

    ProcessWait(QProcess &process, Until until, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>(process, until, limit)) {}

    // Looks at the process before subscribing, because a signal sent before the wait began would
    // not come again. A process already running satisfies Started without suspending, one that is
    // not running settles both kinds of wait, and one still starting has to be waited for.
    bool await_ready() const {
        State &s = *m_state;
        if (s.until == Until::Started && s.process.state() == QProcess::Running)
            return s.ok = true;
        if (s.process.state() == QProcess::NotRunning) {
            s.ok = s.until == Until::Finished;
            return true;
        }
        return false;
    }

    void await_suspend(std::coroutine_handle<> handle) const {
        // Each connection holds a share of the state, and the state holds the connections. This
        // circle keeps the state alive while the coroutine sleeps, and finish has to break it by
        // disconnecting.
        const std::shared_ptr<State> state = m_state;
        state->handle = handle;
        state->timer = new QTimer;
        state->timer->setSingleShot(true);
        state->connections.append(
            QObject::connect(state->timer, &QTimer::timeout, [state] { finish(state, false); }));
        if (state->until == Until::Started)
            state->connections.append(
                QObject::connect(&state->process, &QProcess::started, [state] { finish(state, true); }));
        // A process that ends while its start is still awaited counts as not started; for the
        // other kind of wait this is the expected end.
        state->connections.append(QObject::connect(&state->process, &QProcess::finished, [state] {
            finish(state, state->until == Until::Finished);
        }));
        state->connections.append(
            QObject::connect(&state->process, &QProcess::errorOccurred, [state](QProcess::ProcessError error) {
                // Only a failed start is handled, because QProcess sends no finished signal after
                // it. A crash is followed by finished, and read or write errors do not end the
                // process.
                if (error == QProcess::FailedToStart)
                    finish(state, state->until == Until::Finished);
            }));
        state->timer->start(state->limit);
    }

    // True if the awaited event came within the limit, false after a time-out or when it can no
    // longer come.
    bool await_resume() const { return m_state->ok; }

private:
    struct State {
        State(QProcess &p, Until u, std::chrono::milliseconds l) : process(p), until(u), limit(l) {}
        // Held by reference: the process must outlive the wait. runProcess ensures this by keeping
        // it in its coroutine frame, which stays in place while suspended.
        QProcess &process;
        Until until;
        std::chrono::milliseconds limit;
        std::coroutine_handle<> handle;
        QTimer *timer = nullptr;
        QList<QMetaObject::Connection> connections;
        bool resumed = false;
        bool ok = false;
    };

    static void finish(const std::shared_ptr<State> &state, bool ok) {
        // Time-out, end and error can all arrive before the queued resume runs. The first one
        // decides the result and the later ones stop here; resuming a handle twice would be
        // undefined behaviour.
        if (state->resumed)
            return;
        state->resumed = true;
        state->ok = ok;
        const std::coroutine_handle<> handle = state->handle;
        QTimer *timer = state->timer;
        state->timer = nullptr;
        // The list is moved out of the state first, because disconnecting destroys the lambdas
        // that own the state, and the loop must not walk a list that disappears under it.
        const QList<QMetaObject::Connection> connections = std::exchange(state->connections, {});
        // `state` may be the last owner held by one of these connections: nothing of it is used after.
        timer->stop();
        // This may be running inside the timer's own timeout signal, so the timer cannot be
        // deleted on the spot.
        timer->deleteLater();
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state;
};

#ifdef Q_OS_WIN
// Waits, without blocking the event loop, for a shell verb run on a thread of its own, for at most `limit`.
// The shell call cannot be cut short: after a time-out the thread finishes on its own and its answer is
// dropped. It resumes from the event loop, once.
class ShellVerbWait {
public:
    ShellVerbWait(QString verb, QString path, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>()) {
        // Both strings live in the shared state and not in the coroutine, because the thread reads
        // their buffers through raw pointers and may still do so after a time-out has let the
        // coroutine go on.
        m_state->verb = std::move(verb);
        m_state->path = std::move(path);
        m_state->limit = limit;
    }

    // Nothing has been started at this point; the verb is launched in await_suspend, so the
    // coroutine suspends on each use.
    bool await_ready() const { return false; }

    void await_suspend(std::coroutine_handle<> handle) const {
        const std::shared_ptr<State> state = m_state;
        state->handle = handle;
        state->timer = new QTimer;
        state->timer->setSingleShot(true);
        // No list of connections is needed as in ProcessWait: this is the only one, and it goes
        // when the timer is deleted.
        QObject::connect(state->timer, &QTimer::timeout, [state] { finish(state, std::nullopt); });
        state->timer->start(state->limit);
        QPointer<QObject> application(QCoreApplication::instance());
        // The thread reads only the verb and the path. Its answer is posted to the application
        // object, so finish is not called from the worker thread itself.
        std::thread([state, application] {
            const unsigned long error = InvokeShellVerb(reinterpret_cast<const wchar_t *>(state->verb.utf16()),
                                                        reinterpret_cast<const wchar_t *>(state->path.utf16()));
            if (application)
                QMetaObject::invokeMethod(application, [state, error] { finish(state, int(error)); },
                                          Qt::QueuedConnection);
        }).detach();
    }

    // The verb's answer; nothing after a time-out.
    std::optional<int> await_resume() const { return m_state->answer; }

private:
    struct State {
        QString verb;
        QString path;
        std::chrono::milliseconds limit{0};
        std::coroutine_handle<> handle;
        QTimer *timer = nullptr;
        bool resumed = false;
        std::optional<int> answer;
    };

    static void finish(const std::shared_ptr<State> &state, std::optional<int> answer) {
        // An answer arriving after the time-out finds the flag set and is ignored; the state is
        // freed once its last owner is gone.
        if (state->resumed)
            return;
        state->resumed = true;
        state->answer = answer;
        QTimer *timer = std::exchange(state->timer, nullptr);
        timer->stop();
        timer->deleteLater();
        const std::coroutine_handle<> handle = state->handle;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); },
                                  Qt::QueuedConnection);
    }

    std::shared_ptr<State> m_state;
};
#endif

QCoro::Task<int> runShellVerb(ShareCommand command, std::chrono::milliseconds limit) {
#ifdef Q_OS_WIN
    // For a shell verb the command's program field holds the file to act on, not an executable.
    ShellVerbWait wait(command.shellVerb, QDir::toNativeSeparators(command.program), limit);
    const std::optional<int> answer = co_await wait;
    // No answer is an exception, unlike an error code from the shell, which is returned. So
    // runPrint tries to open the file after an error code, but not after a time-out, when the
    // print handler may still be at work.
    if (!answer)
        throw std::runtime_error(QStringLiteral("the shell's %1 handler did not answer within %2 ms")
                                     .arg(command.shellVerb)
                                     .arg(limit.count())
                                     .toStdString());
    co_return *answer;
#else
    Q_UNUSED(command);
    Q_UNUSED(limit);
    co_return -1;
#endif
}

QCoro::Task<int> runProcess(ShareCommand command, std::chrono::milliseconds limit) {
    // The same entry serves both kinds of command: one with a verb goes to the Windows shell, one
    // without is started as a process. The result is the exit code, or -1 if the process did not
    // start or crashed; running over the limit throws.
    if (!command.shellVerb.isEmpty())
        co_return co_await runShellVerb(std::move(command), limit);
    // The process lives in the coroutine frame and is destroyed when the coroutine ends.
    // QProcess's destructor kills a process that still runs and blocks until it is gone, so the
    // paths below wait for its end first.
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    // With null devices a command that asks for input reads an end of file instead of hanging, and
    // its output does not pile up in unread buffers.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    // Starting and running each get the full limit, so a command can take up to twice the limit
    // before it is given up, plus the wait after the kill.
    ProcessWait startWait(process, ProcessWait::Until::Started, limit);
    const bool started = co_await startWait;
    if (!started || process.error() == QProcess::FailedToStart) {
        // After a time-out the process may still be starting, and it must not be left to run on
        // later. After a failed start there is nothing to kill.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            ProcessWait killWait(process, ProcessWait::Until::Finished, std::chrono::milliseconds(2000));
            co_await killWait;
        }
        co_return -1;
    }
    ProcessWait endWait(process, ProcessWait::Until::Finished, limit);
    const bool finished = co_await endWait;
    if (!finished) {
        process.kill();
        ProcessWait killWait(process, ProcessWait::Until::Finished, std::chrono::milliseconds(2000));
        // The answer is not looked at: whether or not the kill took effect in time, the command
        // has missed its limit and the exception follows.
        co_await killWait;
        throw std::runtime_error(QStringLiteral("%1 did not end within %2 ms")
                                     .arg(command.program)
                                     .arg(limit.count())
                                     .toStdString());
    }
    // After a crash the exit code has no meaning and could even be 0, which runPrint would take
    // for a finished print.
    if (process.exitStatus() != QProcess::NormalExit)
        co_return -1;
    co_return process.exitCode();
}

std::optional<ShareCommand> defaultPrintCommand(const QString &path) {
#ifdef Q_OS_WIN
    // What `start /p` asks the shell for, without the command interpreter that would read the path.
    return ShareCommand{path, {}, QStringLiteral("print")};
#else
    QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Without a default printer the first one available is used. With no printer at all there is
    // no command, runIfAny gives -1, and runPrint goes on to open the file.
    if (printer.isNull()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        if (printers.isEmpty())
            return std::nullopt;
        printer = printers.first();
    }
    // The arguments go to lp as a list, so blanks or quotes in a printer name or path need no
    // escaping. The "--" ends the options, so a path starting with a dash is not read as one.
    return ShareCommand{QStringLiteral("lp"),
                        {QStringLiteral("-d"), printer.printerName(), QStringLiteral("--"), path}};
#endif
}

std::optional<ShareCommand> defaultOpenCommand(const QString &path) {
#if defined(Q_OS_WIN)
    return ShareCommand{path, {}, QStringLiteral("open")};
#elif defined(Q_OS_MACOS)
    return ShareCommand{QStringLiteral("open"), {path}};
#else
    return ShareCommand{QStringLiteral("xdg-open"), {path}};
#endif
}

} // namespace

// ---- public ----

void removeLeftoverPrintFiles() {
    // The folder is only looked at, not created through printFolder, which could throw. If it does
    // not exist, the listing is empty and nothing happens.
    const ArticleShareEnvironment &env = articleShareEnvironment();
    const QString folder = env.tempFolder.isEmpty()
                               ? QDir(QDir::tempPath()).filePath(QStringLiteral("tidranews_print"))
                               : env.tempFolder;
    QDir dir(folder);
    // Removes each PDF file in the folder, whatever its name, so a folder set in the environment
    // must not hold other documents. It must not run while a print is under way, as that file
    // would go too. Links are skipped, and a file that cannot be deleted is left for the next
    // call.
    for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::NoSymLinks))
        dir.remove(name);
}

QString articleActionLabel(const QString &languageCode, const QString &key) {
    const QHash<QString, LabelRow> &table = actionLabels();
    const auto row = table.constFind(languageCode);
    // Falls back in two stages: an unknown language, or a known one lacking the key, takes the
    // English text, and a key missing there too gives an empty string. For example "pt" with
    // "print" gives "Print article".
    if (row != table.constEnd()) {
        const auto text = row->constFind(key);
        if (text != row->constEnd())
            return *text;
    }
    return table.value(QStringLiteral("en")).value(key);
}

QString articleActionLabel(AppLanguage language, const QString &key) {
    return articleActionLabel(language.code(), key);
}

QString articlePdfFileName(const NewsArticle &article, AppLanguage language) {
    // Returns the name without its extension, which runExport adds afterwards, so the length limit
    // does not count it.
    QString name = cleanNamePart(article.textFor(language).title);
    // A title of nothing but question marks cleans to "_" and is passed over for the id: "a/1"
    // gives "TidraNews-a_1". An id without usable text leaves the bare "TidraNews".
    if (!holdsText(name)) {
        const QString id = cleanNamePart(article.id());
        return holdsText(id) ? QStringLiteral("TidraNews-") + id : QStringLiteral("TidraNews");
    }
    if (name.size() <= kMaxFileNameLength)
        return trimEnd(name);
    // The limit counts UTF-16 units. If the unit at index 79 is the first half of a pair, its
    // second half is at index 80 and would be cut off, so the cut moves back to 79 and drops the
    // whole character.
    qsizetype cut = kMaxFileNameLength;
    // Never half of a character written as two UTF-16 units.
    if (name.at(cut - 1).isHighSurrogate())
        --cut;
    // Trimmed after cutting, because the cut can fall right behind a blank or a dot that was in
    // the middle of the title.
    return trimEnd(name.left(cut));
}

ArticleShareEnvironment ArticleShareEnvironment::defaults() {
    // The temporary folder and the time limit are not set here and keep the values they are
    // declared with.
    ArticleShareEnvironment env;
    env.buildPdf = [](NewsArticle article, AppLanguage language) {
        return ArticlePdfService::build(std::move(article), language);
    };
    env.nowMicros = currentMicros;
    env.printCommand = defaultPrintCommand;
    env.openCommand = defaultOpenCommand;
    env.runCommand = runProcess;
    return env;
}

ArticleShareEnvironment &articleShareEnvironment() {
    // Created on the first call and shared from then on. Callers get a reference they may change,
    // and no lock guards such changes.
    static ArticleShareEnvironment env = ArticleShareEnvironment::defaults();
    return env;
}

void shareArticle(QWidget *context, AppState &state, const NewsArticle &article) {
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        return;
    const L10n l10n(state.language());
    // The link is worked out once, so the box shows exactly the address that the copy button puts
    // on the clipboard.
    const QString link = article.shareUrl(state.language());

    // Made without a parent and handed to the host by showSheet; the widgets inside belong to it
    // and go with it.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    auto *title = new QLabel(l10n.t(QStringLiteral("share")), content);
    title->setObjectName(QStringLiteral("shareTitle"));
    // Keeps the label from guessing whether its text is rich text and reading markup out of it.
    title->setTextFormat(Qt::PlainText);
    title->setFont(display::fontAt(TextRole::TitleLarge, 18, QFont::Bold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, display::strongText(display::theme()));
    title->setPalette(palette);
    column->addWidget(title);
    column->addSpacing(16);
    column->addWidget(new ShareLinkBox(link, content));
    column->addSpacing(16);
    auto *copy = new ShareSheetButton(QStringLiteral("copyLink"), l10n.t(QStringLiteral("copyLink")),
                                      QStringLiteral("content_copy"), true, content);
    column->addWidget(copy);
    column->addSpacing(10);
    auto *original = new ShareSheetButton(QStringLiteral("viewOriginal"), l10n.t(QStringLiteral("viewOriginal")),
                                          QStringLiteral("open_in_new"), false, content);
    column->addWidget(original);

    OverlayEntry *entry = host->showSheet(content);
    // The handlers run later, when the sheet or the screen beneath may already be gone; guarded
    // pointers turn that into a null test. The state is kept as a plain pointer and so must
    // outlive the sheet.
    QPointer<OverlayEntry> sheet(entry);
    QPointer<QWidget> screen(context);
    AppState *statePtr = &state;
    const QString copied = l10n.t(QStringLiteral("linkCopied"));
    // With the entry as context the connection ends together with the sheet. The link is copied
    // before the sheet is checked, so a second tap while it closes still copies but shows no
    // second notice.
    QObject::connect(copy, &TappableWidget::tapped, entry, [sheet, screen, link, copied]() {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(link);
        if (!sheet || !sheet->isOpen())
            return;
        sheet->close();
        notify(screen, copied);
    });
    // The article is captured by value because the caller's reference is no longer guaranteed once
    // shareArticle has returned. The check for an open sheet keeps a double tap from opening the
    // browser twice.
    QObject::connect(original, &TappableWidget::tapped, entry, [sheet, screen, statePtr, article]() {
        if (!sheet || !sheet->isOpen())
            return;
        sheet->close();
        statePtr->detach(runOpenSource(screen, *statePtr, article));
    });
}

void openArticleSource(QWidget *context, AppState &state, const NewsArticle &article) {
    // The guarded pointer lets the screen be closed while the browser request is pending; only the
    // notice is lost then. exportArticlePdf and printArticle work the same way.
    state.detach(runOpenSource(QPointer<QWidget>(context), state, article));
}

void exportArticlePdf(QWidget *context, AppState &state, const NewsArticle &article) {
    state.detach(runExport(QPointer<QWidget>(context), state, article));
}

void printArticle(QWidget *context, AppState &state, const NewsArticle &article) {
    state.detach(runPrint(QPointer<QWidget>(context), state, article));
}
