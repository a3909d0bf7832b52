// Pictures for people to look at: the splash and a sheet of the shared kit (type scale, text painter,
// icons, flags, chips in a flow layout, a notice, a sheet and a dialog), light and dark, wide and narrow.
// Written to "screenshots/" beside the test executable. The checks only make sure the pictures show
// what they should (the theme took effect, the splash turned compact), not how it looks.

#include "core/models/app_language.h"
#include "core/models/news_category.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/fonts.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/splash/splash_screen.h"
#include "support/await_task.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QColor kBrand = QColor::fromRgba(0xFF1A5CFF);

// A painted chip with an icon, as the kit's users will build them.
class Chip : public QWidget {
public:
    // m_label is used for the text because the constructor's label has already been moved from.
    // The text style comes from the theme current at this moment and is not read again, so the
    // theme mode has to be set before a chip is built.
    Chip(QString icon, QString label, QColor accent) : m_icon(std::move(icon)), m_label(std::move(label)), m_accent(accent)
    {
        const AppTheme &theme = ThemeController::current();
        m_text = TextPainter(m_label, theme.textStyle(TextRole::LabelLarge));
        m_text.setMaxLines(1);
    }
    // The 52 covers what paintEvent takes around the text: it starts at 34 and gets width() - 44,
    // which leaves 8 pixels over the measured width. A text 60.7 wide gives a chip of 60 + 52 =
    // 112 and a text box of 68, so cutting the fraction never forces an elision.
    QSize sizeHint() const override { return QSize(int(m_text.naturalWidth()) + 52, 34); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ThemeController::current();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = m_accent;
        fill.setAlphaF(theme.isDark() ? 0.18 : 0.09);
        theme.paintRoundedBox(&p, QRectF(rect()), height() / 2.0, fill, m_accent, 1);
        Icons::paint(&p, QRectF(12, 9, 16, 16), m_icon, m_accent, true);
        // The colour is set on a copy, so m_text keeps the style it was built with and the colour
        // is chosen afresh at each paint.
        TextPainter text(m_text);
        text.setColor(theme.isDark() ? QColor::fromRgba(0xFFEAF2FF) : m_accent);
        text.paint(&p, QRectF(34, 0, width() - 44, height()), Qt::AlignVCenter);
    }

private:
    QString m_icon, m_label;
    QColor m_accent;
    TextPainter m_text;
};

// The kit on one page.
class KitSheet : public QWidget {
public:
    // Creates just the chips, the field and the button as real child widgets; everything else on
    // the page is drawn in paintEvent. The sheet has no layout of its own, so resizeEvent places
    // the children by hand.
    KitSheet()
    {
        setAutoFillBackground(true);
        auto *chips = new QWidget(this);
        m_chips = chips;
        auto *flow = new FlowLayout(chips, 8, 8);
        const QList<QColor> accents{QColor(0xFF2E7DFF), QColor(0xFFE05B4B), QColor(0xFF0E9F6E), QColor(0xFF6B5BFF),
                                    QColor(0xFFB56A1D), QColor(0xFF1C8DC9), QColor(0xFF12A594), QColor(0xFFE0862A)};
        int i = 0;
        for (const NewsCategory &category : NewsCategory::values()) {
            // The colours repeat once the list runs out: with eight accents, the category at
            // position 8 gets the first colour again.
            flow->addWidget(new Chip(category.icon(), category.name(), accents[i % accents.size()]));
            ++i;
        }
        auto *field = new QLineEdit(this);
        field->setPlaceholderText(QStringLiteral("Search news, topics, sources"));
        m_field = field;
        auto *button = new QPushButton(QStringLiteral("Read more"), this);
        m_button = button;
        // The result is taken here in the constructor, so the picture is there for the first
        // paint. If loading fails, m_cover stays null and the card is drawn without a picture.
        auto cover = awaitTask(ImageLoader::instance()->image(QStringLiteral("assets/images/city.jpg"), QSize(480, 270)));
        if (cover.succeeded())
            m_cover = cover.get();
    }

protected:
    // Stacks the children below the painted part, starting at chipsTop(), which the last paint
    // worked out. The event itself is never read, which is why paintEvent may call this with a
    // null pointer.
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width() - 48;
        const int chipsHeight = m_chips->layout()->heightForWidth(w);
        m_chips->setGeometry(24, chipsTop(), w, chipsHeight);
        m_field->setGeometry(24, chipsTop() + chipsHeight + 20, std::min(w, 420), 50);
        m_button->setGeometry(24 + std::min(w, 420) + 12, chipsTop() + chipsHeight + 24, 140, 42);
        // The button goes beside the field if it fits, else below it. At width 1440 it starts at
        // 24 + 420 + 12 = 456 and stays there. At width 390 the field is 342 wide, the button
        // would end at 517, past the limit of 366, and so moves to 10 pixels under the field.
        if (m_button->geometry().right() > width() - 24)
            m_button->setGeometry(24, chipsTop() + chipsHeight + 80, 140, 42);
    }

    // Draws from top to bottom with running positions, so each block starts where the one before
    // ended. The end of the drawing then decides where the child widgets go, which ties this
    // method to resizeEvent.
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = ThemeController::current();
        QPainter p(this);
        p.fillRect(rect(), theme.scaffoldBackground());
        const qreal w = width() - 48;
        qreal y = 24;
        // The type scale.
        for (const auto &[role, sample] : std::initializer_list<std::pair<TextRole, const char *>>{
                 {TextRole::DisplayMedium, "Display medium"},
                 {TextRole::HeadlineSmall, "Headline small · 全球治理新动向"},
                 {TextRole::TitleMedium, "Title medium · 한국어 뉴스 · हिन्दी समाचार · Русский"}}) {
            TextPainter text(QString::fromUtf8(sample), theme.textStyle(role));
            text.setMaxLines(1);
            text.paint(&p, QPointF(24, y), w);
            // The height has to be asked for the same width as was painted, or the next line would
            // overlap or drift away.
            y += text.heightForWidth(w) + 6;
        }
        // A card: picture, two-line title with the search word marked, elided summary.
        const qreal cardW = std::min<qreal>(w, 520);
        const QRectF card(24, y + 8, cardW, 300);
        theme.paintCard(&p, card, true);
        if (!m_cover.isNull()) {
            p.save();
            QPainterPath clip;
            // The clip rounds the corners of the picture and cuts off what hangs over its 150
            // pixels. The save and restore around it keep the clip from cutting the text drawn
            // afterwards.
            clip.addRoundedRect(QRectF(card.left(), card.top(), card.width(), 150), 22, 22);
            p.setClipPath(clip);
            // Scales the picture to fill the box without distorting it. A 480 by 270 picture in a
            // box of 520 by 150 becomes 520 by 292.5; it is centred across, aligned to the top,
            // and the clip hides the lower 142.5.
            const QSizeF scaled = QSizeF(m_cover.size()).scaled(QSizeF(card.width(), 150), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(card.left() + (card.width() - scaled.width()) / 2, card.top(), scaled.width(), scaled.height()), m_cover);
            p.restore();
        }
        const QString title = QStringLiteral("How AI is reshaping the future of work, from factory floors to newsrooms and beyond");
        TextPainter heading(title, theme.textStyle(TextRole::TitleMedium));
        heading.setMaxLines(2);
        // The word starts at 24 in this title, and the 6 in the highlight below is its length.
        // Changing the marked word means changing the search text and the length together.
        const int at = int(title.indexOf(QStringLiteral("future")));
        QColor tint = kBrand;
        tint.setAlphaF(0.08);
        heading.setHighlights({TextHighlight{at, 6, kBrand, tint, 800}});
        heading.paint(&p, QPointF(card.left() + 16, card.top() + 164), card.width() - 32);
        TextPainter summary(QStringLiteral("Companies are rethinking roles as assistants take on routine tasks. "
                                           "Economists disagree on how fast the change will come, and unions ask "
                                           "for training that keeps pace with the tools."),
                            theme.textStyle(TextRole::BodySmall));
        summary.setMaxLines(2);
        // The summary starts below the title's real height, one line or two, measured at the width
        // the title was painted with. The 164 is the 150 of the picture plus a gap of 14.
        summary.paint(&p, QPointF(card.left() + 16, card.top() + 164 + heading.heightForWidth(card.width() - 32) + 6),
                      card.width() - 32);
        Icons::paint(&p, QRectF(card.right() - 40, card.bottom() - 40, 22, 22), QStringLiteral("bookmark"), kBrand, true);
        Icons::paint(&p, QRectF(card.right() - 72, card.bottom() - 40, 22, 22), QStringLiteral("share"),
                     theme.colors().mutedText, false);
        // Icons, outlined then filled, and the flags.
        qreal x = card.right() + 24;
        qreal iy = card.top();
        // The icons need 300 pixels to the right of the card, else they go under it. At width 1440
        // x is 568 and they fit; at 390 x would be 390, so they start at the left margin again.
        if (x + 300 > width()) {
            x = 24;
            iy = card.bottom() + 20;
        }
        const QStringList icons{"home", "grid_view", "search", "bookmark", "person", "graphic_eq", "notifications_active",
                                "local_fire_department", "cloud_off", "translate", "headphones", "dark_mode"};
        qreal ix = x;
        for (const QString &icon : icons) {
            Icons::paint(&p, QRectF(ix, iy, 24, 24), icon, theme.colors().text, false);
            Icons::paint(&p, QRectF(ix, iy + 32, 24, 24), icon, kBrand, true);
            ix += 32;
            // Wraps before an icon would cross the right margin. Each row is a pair, outlined and
            // filled, 56 high, hence the step of 64. At width 390 ten icons fit and the other two
            // go to a second row.
            if (ix + 24 > width() - 24) {
                ix = x;
                iy += 64;
            }
        }
        iy += 72;
        qreal fx = x;
        for (const AppLanguage &language : AppLanguage::values()) {
            const QImage flag(QStringLiteral(":/") + language.flagAsset());
            const QRectF box(fx, iy, 34, 34 * 0.68);
            p.save();
            QPainterPath path;
            path.addRoundedRect(box, 3.5, 3.5);
            p.setClipPath(path);
            // Takes the middle band of the flag in the same 0.68 proportion as the box, so nothing
            // is stretched. A 640 by 480 flag is read from 22.4 down, 435.2 high.
            p.drawImage(box, flag, QRectF(0, (flag.height() - flag.width() * 0.68) / 2, flag.width(), flag.width() * 0.68));
            p.restore();
            fx += 42;
            if (fx + 34 > width() - 24) {
                fx = x;
                iy += 32;
            }
        }
        m_chipsTop = int(std::max(card.bottom(), iy + 40) + 24);
        // Children are not moved during painting: the new placement is queued and runs from the
        // event loop. It settles after one round, as the next paint computes the same top and
        // finds the chips already there.
        if (m_chips->y() != m_chipsTop)
            QMetaObject::invokeMethod(this, [this]() { resizeEvent(nullptr); }, Qt::QueuedConnection);
    }

private:
    int chipsTop() const { return m_chipsTop; }
    QWidget *m_chips = nullptr;
    QWidget *m_field = nullptr;
    QWidget *m_button = nullptr;
    QImage m_cover;
    // A starting value that holds until the first paint has measured the real one.
    mutable int m_chipsTop = 420;
};

// Averages HSL lightness, 0 for black to 255 for white, over every seventh pixel in both
// directions: 206 by 135 samples for a 1440 by 940 image. An empty image gives 0 instead of a
// division by zero.
qreal meanLightness(const QImage &image)
{
    qint64 sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            sum += QColor(image.pixel(x, y)).lightness();
            ++n;
        }
    return n ? qreal(sum) / n : 0;
}

} // namespace

class TestScreenshots : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void kitSheets_data();
    void kitSheets();
    void splash_data();
    void splash();

private:
    QString m_out;
    std::unique_ptr<ThemeController> m_theme;
    // Lightness of each kit picture by its row tag. It outlives the single row, so that a dark row
    // can be compared with the light one before it.
    QHash<QString, qreal> m_lightness;
};

void TestScreenshots::initTestCase()
{
    registerBundledFonts();
    m_theme = std::make_unique<ThemeController>();
    // Without a transition, a picture taken soon after a mode change does not catch colours
    // halfway.
    m_theme->setTransitionDuration(0);
    m_out = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath also succeeds when the folder exists, so a repeated run overwrites the earlier
    // pictures.
    QVERIFY(QDir().mkpath(m_out));
}

void TestScreenshots::kitSheets_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    // Light has to come first: each dark row looks up the lightness its light twin stored.
    for (bool dark : {false, true})
        for (QSize size : {QSize(1440, 940), QSize(390, 844)})
            QTest::newRow(qPrintable(QStringLiteral("%1-%2x%3").arg(dark ? "dark" : "light").arg(size.width()).arg(size.height())))
                << dark << size;
}

void TestScreenshots::kitSheets()
{
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    // The mode is set before the sheet is built, because the chips take their text style in their
    // constructor.
    m_theme->setMode(dark ? ThemeMode::dark : ThemeMode::light);

    QWidget window;
    window.resize(size);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new KitSheet);
    m_theme->attach(&window);
    auto *host = new OverlayHost(&window);
    host->setAnimationsEnabled(false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the event loop run, so the placement queued by the first paint is done before the
    // picture is taken.
    QTest::qWait(50);

    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // Ten seconds keep the notice up well past the grab that follows.
    host->showNotice(QStringLiteral("Cache cleared · 缓存已清除"), 10s);
    const QImage kit = window.grab().toImage();
    QVERIFY(kit.save(m_out + QStringLiteral("/kit-%1.png").arg(tag)));
    m_lightness.insert(tag, meanLightness(kit));

    auto *sheetContent = new QWidget;
    auto *column = new QVBoxLayout(sheetContent);
    column->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Read-aloud settings"));
    title->setFont(m_theme->theme().font(TextRole::TitleLarge));
    column->addWidget(title);
    for (const char *line : {"Voice: Ava · US English", "Speed: 1.0×", "Dialect: 普通话"}) {
        auto *label = new QLabel(QString::fromUtf8(line));
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
    }
    column->addWidget(new QPushButton(QStringLiteral("Done")));
    host->showSheet(sheetContent);
    QTest::qWait(20);
    QVERIFY(window.grab().save(m_out + QStringLiteral("/sheet-%1.png").arg(tag)));
    // Closes the sheet before the dialog opens, so the two are not shown on top of each other.
    host->closeAll();

    auto *dialog = new QWidget;
    auto *dialogColumn = new QVBoxLayout(dialog);
    dialogColumn->setContentsMargins(0, 0, 0, 0);
    auto *question = new QLabel(QStringLiteral("Clear the image cache? Pictures load again from the network."));
    question->setWordWrap(true);
    dialogColumn->addWidget(question);
    dialogColumn->addWidget(new QPushButton(QStringLiteral("Clear")));
    OverlayOptions options;
    options.maxWidth = 480;
    host->showDialog(dialog, options);
    QTest::qWait(20);
    QVERIFY(window.grab().save(m_out + QStringLiteral("/dialog-%1.png").arg(tag)));

    if (dark) {
        const QString lightTag = tag;
        // Turns dark-390x844 into light-390x844. The contains check comes first because operator[]
        // would insert a 0 for a missing tag; a dark row run on its own therefore stops there.
        const QString twin = QString(lightTag).replace(QStringLiteral("dark"), QStringLiteral("light"));
        QVERIFY(m_lightness.contains(twin));
        QVERIFY2(m_lightness[tag] + 60 < m_lightness[twin], "the dark sheet is not darker");
    }
}

void TestScreenshots::splash_data()
{
    QTest::addColumn<QSize>("size");
    // One size on each side of the 700 pixel limit that splash() checks for the compact form.
    QTest::newRow("1440x940") << QSize(1440, 940);
    QTest::newRow("390x844") << QSize(390, 844);
}

void TestScreenshots::splash()
{
    QFETCH(QSize, size);
    // The controller is shared, and the last kit row leaves it dark, so the mode is set again
    // here.
    m_theme->setMode(ThemeMode::light);
    // Declared before the splash, which holds a reference to it in its callback, so it is
    // destroyed after the splash.
    bool done = false;
    SplashScreen splash([&done]() { done = true; }, nullptr, SplashTiming{200ms, 250ms, 400ms});
    splash.resize(size);
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    // 60 ms is well under the shortest of the three durations given above, 200 ms, so the first
    // picture shows the splash on its way in.
    QTest::qWait(60);
    QVERIFY(splash.grab().save(m_out + QStringLiteral("/splash-entering-%1.png").arg(QTest::currentDataTag())));
    // Keeps the event loop turning until the callback has run, and fails after three seconds if it
    // never does.
    QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
    const QImage finished = splash.grab().toImage();
    QVERIFY(finished.save(m_out + QStringLiteral("/splash-%1.png").arg(QTest::currentDataTag())));
    QCOMPARE(splash.isCompact(), size.width() < 700);
    // A light screen whatever the theme.
    QVERIFY(meanLightness(finished) > 180);
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// after it.
QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
