// The article's video over a scripted player (loading, ready at the video's shape, failed with retry, the
// player let go when the element goes) and the inline picture card (caption rules, loading and failure),
// and where the body puts both.

#include "features/article/article_body.h"
#include "features/article/article_image_card.h"
#include "features/article/article_screen.h"
#include "features/article/article_video.h"

#include "core/widgets/image_loader.h"
#include "core/widgets/painted_text.h"
#include "support/app_state_harness.h"
#include "support/screen_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using H = AppStateHarness;

namespace {

// Compared with the record's url as a QUrl, so it has to be a complete web address; the rows of
// failsWithoutAPlayer_data show what happens to shorter ones.
const QString kVideo = QStringLiteral("https://media.example/clip.mp4");
// The same path serves as article cover, video poster and inline picture. With ":/" in front it
// also names the Qt resource that imageLoadsOrShowsTheCrossedOutPicture reads to learn the
// picture's real proportions.
const QString kPoster = QStringLiteral("assets/images/city.jpg");

// The settings file has to be written before load(), so that the state starts in English. Callers
// declare the harness ahead of their widgets; locals are destroyed in reverse order, so the
// widgets go while the state they refer to is still there.
AppState &loadState(H &h) {
    h.writeIni("[General]\nsettings.language=en\n");
    return h.load();
}

// Gives a one-language article with kPoster as its cover. An empty `videoUrl` makes an article
// whose body has no video element, and `images` lands in the body at the paragraph named by its
// `after`.
NewsArticle articleWith(const QString &videoUrl, const QList<ArticleImage> &images = {}) {
    NewsArticle::Fields f;
    f.id = QStringLiteral("v1");
    f.category = NewsCategory::tech;
    f.imageUrl = kPoster;
    f.publishedAt = H::kNow.addSecs(-3600);
    f.source = QStringLiteral("Wire");
    f.videoUrl = videoUrl;
    ArticleText text;
    text.title = QStringLiteral("Title");
    // More than one paragraph, so that the body's outline has a run to name: bodyPutsTheVideoFirst
    // expects "p:0-1" for the first two.
    text.paragraphs = {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")};
    f.texts = {{QStringLiteral("en"), text}};
    f.images = images;
    return NewsArticle(f);
}

// The texts a reader can see on the element (labels, buttons, painted texts).
QStringList visibleTexts(const QWidget *root) {
    // Children at every depth are searched and hidden ones count too, which makes a check that
    // some text is absent stricter. Only empty labels are dropped; button and painted texts go in
    // as they are.
    QStringList out;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            out.append(label->text());
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        out.append(button->text());
    for (const PaintedText *text : root->findChildren<PaintedText *>())
        out.append(text->text());
    return out;
}

} // namespace

// In the video tests the harness brings a FakeVideoPlayer. An ArticleVideo with a usable address
// adds an entry to player.videos and one to player.records under the same index, in order of
// creation. The test ends the initialisation with videos[i]->succeed or fail and reads from
// records[i] what the element did with its player. Changes of view are awaited with QTRY_ macros,
// which keep the event loop running meanwhile.
class TestArticleVideo : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_loader = uitest::prepareScreenTests(); }

    void readyAtTheVideosShape_data();
    void readyAtTheVideosShape();
    void failureShowsRetryAndRetryMakesAFreshPlayer();
    void playerReleasedWhenGoneDuringInitialisation_data();
    void playerReleasedWhenGoneDuringInitialisation();
    void controlsGoBeforeThePlayer();
    void pausesOutOfSightButNotWhenMoved();
    void playingVideoOutlivesTheColumnBeingMadeAgain();
    void posterOrBlack_data();
    void posterOrBlack();
    void failsWithoutAPlayer_data();
    void failsWithoutAPlayer();

    void imageCaption_data();
    void imageCaption();
    void imageLoadsOrShowsTheCrossedOutPicture();

    void bodyPutsTheVideoFirst();
    void screenshots();

private:
    // Held by the test object because the tests after initTestCase need it as well; a local there
    // would be gone before the first of them ran.
    std::unique_ptr<ImageLoader> m_loader;
};

// `reported` is what the player says about the shape, `shown` what the element must use. Zero and
// negative ratios cannot be laid out and are replaced by 16:9.
void TestArticleVideo::readyAtTheVideosShape_data() {
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("shown");
    QTest::newRow("4:3") << 4.0 / 3.0 << 4.0 / 3.0;
    QTest::newRow("not known") << 0.0 << 16.0 / 9.0;
    QTest::newRow("nonsense") << -2.0 << 16.0 / 9.0;
}

// Follows one element from loading to ready: first the provisional shape and no controls, then the
// video's own shape and the options that the controls were made with.
void TestArticleVideo::readyAtTheVideosShape() {
    QFETCH(double, reported);
    QFETCH(double, shown);
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    ArticleVideo video(state, kVideo, kPoster);

    QCOMPARE(video.view(), ArticleVideo::View::Loading);
    QVERIFY(video.isLoading());
    // The shape is not known yet, so the box is 16:9: 640 * 9 / 16 = 360.
    QCOMPARE(video.heightForWidth(640), 360);
    QVERIFY(video.findChild<QWidget *>(QStringLiteral("videoLoading")));
    QCOMPARE(player.records.size(), size_t(1));
    QCOMPARE(player.records[0]->url, QUrl(kVideo));
    // The player is asked for in the constructor, but the controls wait, because their options
    // carry an aspect ratio that is known only after initialisation.
    QCOMPARE(player.records[0]->controlsMade, 0);

    player.videos[0]->succeed(reported);
    QTRY_COMPARE(video.view(), ArticleVideo::View::Ready);
    QVERIFY(!video.isLoading());
    QVERIFY(!video.error());
    QVERIFY(video.controls());
    // No layout surrounds this top-level element, so the test applies heightForWidth itself. For
    // 4:3 that gives 640 by 480, which the controls must then fill entirely.
    video.resize(640, video.heightForWidth(640));
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    QVERIFY(video.controls()->isVisible());
    QCOMPARE(video.controls()->geometry(), video.rect());
    QCOMPARE(video.aspectRatio(), shown);
    // 640 / (4/3) = 480 and 640 / (16/9) = 360. Rounding instead of cutting off matters because
    // the ratio is a double and the quotient may fall just under the whole number.
    QCOMPARE(video.heightForWidth(640), int(std::lround(640 / shown)));

    const FakeVideoRecord &record = *player.records[0];
    // Still one set of controls after the resize and the show; neither may make them again.
    QCOMPARE(record.controlsMade, 1);
    QCOMPARE(record.options.aspectRatio, shown);
    QCOMPARE(record.options.playedColor, 0xFF1C8DC9u);
    QCOMPARE(record.options.handleColor, 0xFF1C8DC9u);
    // fromRgba keeps the alpha byte, whereas building a QColor straight from the number would make
    // it opaque. 138 of 255 is about 54 percent, 61 about 24 percent.
    QCOMPARE(QColor::fromRgba(record.options.bufferedColor), QColor(255, 255, 255, 138));
    QCOMPARE(QColor::fromRgba(record.options.backgroundColor), QColor(255, 255, 255, 61));
    QVERIFY(!record.options.autoPlay);
    QVERIFY(record.options.placeholder != nullptr);
    QVERIFY(!record.released());
}

// A failed player is given up at once and not reused. Retry goes back to Loading with a second
// player, whose entries stand at index 1 beside the first one's.
void TestArticleVideo::failureShowsRetryAndRetryMakesAFreshPlayer() {
    H h;
    // The retry label is the same two-language text whatever the interface language.
    h.writeIni("[General]\nsettings.language=ru\n");
    AppState &state = h.load();
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    ArticleVideo video(state, kVideo, kPoster);
    video.resize(640, 360);
    video.show();

    const QString message = QStringLiteral("Could not establish connection to server.");
    // The message must reach error() unchanged but stay off the screen. The loop over visibleTexts
    // looks for its word "connection" to catch it being shown.
    player.videos[0]->fail(message);
    QTRY_COMPARE(video.view(), ArticleVideo::View::Failed);
    QCOMPARE(video.error(), std::optional<QString>(message));
    QVERIFY(player.records[0]->released());
    QCOMPARE(player.records[0]->controlsMade, 0);
    QVERIFY(!video.controls());
    // A failed video has no shape of its own, so it keeps the 16:9 box and the page around it does
    // not jump.
    QCOMPARE(video.heightForWidth(640), 360);

    QAbstractButton *retry = video.retryButton();
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("Retry / 重试"));
    QVERIFY(video.findChild<QLabel *>(QStringLiteral("videoErrorIcon")));
    for (const QString &text : visibleTexts(&video))
        QVERIFY2(!text.contains(QStringLiteral("connection")), qPrintable(text));

    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(video.view(), ArticleVideo::View::Loading);
    QCOMPARE(player.records.size(), size_t(2));
    QCOMPARE(player.records[1]->url, QUrl(kVideo));
    QVERIFY(!video.error());
    // The button belongs to the failed view and is gone by now, so `retry` must not be used after
    // this point.
    QVERIFY(!video.retryButton());

    player.videos[1]->succeed(16.0 / 9.0);
    QTRY_COMPARE(video.view(), ArticleVideo::View::Ready);
    QVERIFY(!player.records[1]->released());
}

// Both endings of the initialisation are tried, since the late answer finds no element in either
// case and must still let the player go.
void TestArticleVideo::playerReleasedWhenGoneDuringInitialisation_data() {
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("initialisation succeeds") << true;
    QTest::newRow("initialisation fails") << false;
}

// The element is deleted while its player is initialising. The player has to last until the answer
// arrives, and then be released without controls being made for an element that no longer exists.
void TestArticleVideo::playerReleasedWhenGoneDuringInitialisation() {
    QFETCH(bool, succeeds);
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    auto *video = new ArticleVideo(state, kVideo, kPoster);
    QCOMPARE(player.records.size(), size_t(1));
    delete video;
    // Still initialising: the wait holds the player until it ends.
    QVERIFY(!player.records[0]->released());
    // The answer below is sent through this pointer, so the fake video must still exist.
    QVERIFY(player.videos[0]);

    if (succeeds)
        player.videos[0]->succeed(1.5);
    else
        player.videos[0]->fail(QStringLiteral("gone"));
    // The record is kept apart from the fake video, so its flags can be read after the video
    // itself is destroyed.
    QTRY_VERIFY(player.records[0]->released());
    QTRY_VERIFY(player.records[0]->destroyed);
    QCOMPARE(player.records[0]->controlsMade, 0);
    // drain() tells whether the outstanding work came to an end; a wait left hanging after the
    // deletion would fail here.
    QVERIFY(h.drain());
}

// The controls refer to the player, so the order of destruction counts and not just the fact that
// both are gone.
void TestArticleVideo::controlsGoBeforeThePlayer() {
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    auto *video = new ArticleVideo(state, kVideo, QString());
    // A reported ratio of 0 still leads to Ready, with 16:9 in its place; the tests that do not
    // look at the shape use it for that.
    player.videos[0]->succeed(0);
    QTRY_COMPARE(video->view(), ArticleVideo::View::Ready);
    // The shared pointer is copied so that the record stays readable during and after the
    // deletion.
    std::shared_ptr<FakeVideoRecord> record = player.records[0];
    QCOMPARE(record->controlsAlive, 1);

    // The player outlives its controls by not one moment: when it goes, they are already gone.
    bool controlsGoneFirst = false;
    // The count is read inside the destroyed signal because after the deletion both objects are
    // gone and the order can no longer be told. The flag starts false, so a signal that does not
    // come fails the test too. The captured locals outlive the `delete` that sets it off.
    QObject::connect(player.videos[0].data(), &QObject::destroyed, [&] { controlsGoneFirst = record->controlsAlive == 0; });
    delete video;
    QVERIFY(record->destroyed);
    QVERIFY(controlsGoneFirst);
}

// Hiding the element pauses the player, but a change of parent also hides a widget for a moment,
// and that must not stop the video.
void TestArticleVideo::pausesOutOfSightButNotWhenMoved() {
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    QWidget window;
    window.resize(800, 600);
    // Two siblings stand for the old and the new column of a page.
    auto *first = new QWidget(&window);
    auto *second = new QWidget(&window);
    auto *video = new ArticleVideo(state, kVideo, kPoster, first);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    player.videos[0]->succeed(16.0 / 9.0);
    QTRY_COMPARE(video->view(), ArticleVideo::View::Ready);
    const FakeVideoRecord &record = *player.records[0];
    QCOMPARE(record.pauseCalls, 0);

    // Moved to another parent, as when its column is made again: it plays on.
    video->setParent(second);
    // setParent leaves a widget hidden, so it has to be shown again by hand.
    video->show();
    // Gives a pause that was put off to the event loop the chance to run before the count is read.
    QCoreApplication::processEvents();
    QCOMPARE(record.pauseCalls, 0);
    // Its screen put aside or covered by a page: paused, once.
    second->hide();
    window.hide();
    QTRY_COMPARE(record.pauseCalls, 1);
    // QTRY_COMPARE stops as soon as it sees 1. Parent and window were both hidden, so a second
    // pause could still follow; the wait gives it time to appear.
    QTest::qWait(50);
    QCOMPARE(record.pauseCalls, 1);
    window.show();
    // `second` was hidden by its own call, so showing the window does not bring it back.
    second->show();
    QVERIFY(video->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(record.pauseCalls, 1);
}

// The rebuilt column must take over the existing element: a new one would start a second player
// and lose the place in the video.
void TestArticleVideo::playingVideoOutlivesTheColumnBeingMadeAgain() {
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    QWidget window;
    window.resize(1000, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ArticleScreen(state, articleWith(kVideo), true, {}, &window);
    layout->addWidget(screen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(player.videos.size(), size_t(1));
    player.videos[0]->succeed(0);
    // A QPointer turns null when its object is destroyed. Finding it still set after the rebuild
    // proves that the same element lives on, which a fresh findChild could not show.
    QPointer<ArticleVideo> video = screen->findChild<ArticleVideo *>();
    QVERIFY(video);
    QTRY_COMPARE(video->view(), ArticleVideo::View::Ready);
    const QPointer<QWidget> body = screen->block(QStringLiteral("body"));
    QVERIFY(body);

    // Another interface language makes the column again; the video goes on in the new body.
    state.setLanguage(AppLanguage::german);
    // Null here means the old body is really destroyed. A widget deletes its children with it, so
    // the video must have been moved out before that.
    QTRY_VERIFY(body.isNull());
    QVERIFY(video);
    QCOMPARE(video->parentWidget(), screen->block(QStringLiteral("body")));
    QCOMPARE(screen->findChildren<ArticleVideo *>().size(), 1);
    // One element and still one record: the video was moved, not replaced by a twin.
    QCOMPARE(player.records.size(), size_t(1));
    QVERIFY(!player.records[0]->released());
    QTest::qWait(50);
    QVERIFY(video->isVisible());
    QCOMPARE(player.records[0]->pauseCalls, 0);

    // Closing the article lets the player go.
    delete screen;
    QVERIFY(player.records[0]->released());
    QVERIFY(h.drain());
}

void TestArticleVideo::posterOrBlack_data() {
    QTest::addColumn<QString>("poster");
    QTest::newRow("cover") << kPoster;
    QTest::newRow("no cover") << QString();
}

// Looks at the poster in three views. The first element is shown loading and then failed; the
// second gets player entry 1 and carries its poster into the controls as their placeholder.
void TestArticleVideo::posterOrBlack() {
    QFETCH(QString, poster);
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    const bool withPoster = !poster.isEmpty();

    ArticleVideo loading(state, kVideo, poster);
    loading.resize(320, 180);
    QCOMPARE(loading.showsPoster(), withPoster);
    // Black under everything, so a missing or broken poster shows a black box.
    const QImage shot = loading.grab().toImage();
    // The point (10, 10) lies near the corner of the 320 by 180 box. With a poster its colour
    // would depend on the picture, so it is checked only without one.
    if (!withPoster)
        QCOMPARE(QColor(shot.pixel(10, 10)), QColor(Qt::black));

    player.videos[0]->fail(QStringLiteral("x"));
    QTRY_COMPARE(loading.view(), ArticleVideo::View::Failed);
    QCOMPARE(loading.showsPoster(), withPoster);

    ArticleVideo ready(state, kVideo, poster);
    player.videos[1]->succeed(0);
    QTRY_COMPARE(ready.view(), ArticleVideo::View::Ready);
    QCOMPARE(player.records[1]->options.placeholder != nullptr, withPoster);
}

// The first four rows fail before a player is asked for. The last gets through the initialisation
// and fails while the controls are being made.
void TestArticleVideo::failsWithoutAPlayer_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("plugin");
    QTest::addColumn<QString>("controlsFailure");
    QTest::newRow("no video player on the platform") << kVideo << false << QString();
    QTest::newRow("bare file name") << QStringLiteral("clip.mp4") << true << QString();
    QTest::newRow("local file") << QStringLiteral("file:///home/me/clip.mp4") << true << QString();
    // It has a web scheme but no host, so checking the scheme alone would let it through.
    QTest::newRow("not an address") << QStringLiteral("http://") << true << QString();
    QTest::newRow("controls cannot be made") << kVideo << true << QStringLiteral("no controls");
}

void TestArticleVideo::failsWithoutAPlayer() {
    QFETCH(QString, url);
    QFETCH(bool, plugin);
    QFETCH(QString, controlsFailure);
    H h;
    // Taken out before the state is loaded. The fake itself stays in the harness, so its empty
    // list of records can still be checked below.
    if (!plugin)
        h.platform.registry.setVideoPlayer(nullptr);
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    if (!controlsFailure.isEmpty())
        player.controlsFailure = controlsFailure;
    ArticleVideo video(state, url, kPoster);
    if (!controlsFailure.isEmpty()) {
        // On this path a player did exist, so it must also be released; on the other one no record
        // may appear at all.
        QCOMPARE(player.records.size(), size_t(1));
        player.videos[0]->succeed(1.0);
        QTRY_VERIFY(player.records[0]->released());
    } else {
        QVERIFY(player.records.empty());
    }
    QTRY_COMPARE(video.view(), ArticleVideo::View::Failed);
    QVERIFY(video.error());
    QVERIFY(video.retryButton());
}

// The trimmed caption wins, then the trimmed alt text, then nothing. A caption of " \t " trims to
// empty, so the alt " Harbour\n" takes over and is shown as "Harbour".
void TestArticleVideo::imageCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("shown");
    QTest::newRow("caption wins") << QStringLiteral("  The harbour at dawn ") << QStringLiteral("Harbour")
                                  << QStringLiteral("The harbour at dawn");
    QTest::newRow("blank caption, alt") << QStringLiteral(" \t ") << QStringLiteral(" Harbour\n")
                                        << QStringLiteral("Harbour");
    QTest::newRow("no caption, alt") << QString() << QStringLiteral("Harbour") << QStringLiteral("Harbour");
    QTest::newRow("caption, no alt") << QStringLiteral("Dawn") << QString() << QStringLiteral("Dawn");
    QTest::newRow("neither") << QStringLiteral("  ") << QStringLiteral("   ") << QString();
    QTest::newRow("markup stays text") << QStringLiteral("<b>bold</b>") << QString() << QStringLiteral("<b>bold</b>");
}

// The chosen text appears twice, as the caption line and as the picture's accessible name. With no
// text the line widget is not made at all, so it takes no room below the picture.
void TestArticleVideo::imageCaption() {
    QFETCH(QString, caption);
    QFETCH(QString, alt);
    QFETCH(QString, shown);
    ArticleImageCard card(kPoster, alt, caption);
    QCOMPARE(card.shownCaption(), shown);
    QCOMPARE(card.picture()->accessibleName(), shown);
    QCOMPARE(card.hasCaptionLine(), !shown.isEmpty());
    auto *line = card.findChild<PaintedText *>(QStringLiteral("inlineCaption"));
    QCOMPARE(line != nullptr, !shown.isEmpty());
    if (line)
        QCOMPARE(line->text(), shown);
    // 14 above and below the picture and its caption.
    QCOMPARE(card.layout()->contentsMargins(), QMargins(0, 14, 0, 14));
}

// One card finds its file and one does not. Both keep their place in the column: the height comes
// from the picture, or from a fixed shape when there is none.
void TestArticleVideo::imageLoadsOrShowsTheCrossedOutPicture() {
    ThemeController theme;
    uitest::useTheme(theme, false);
    QWidget frame;
    auto *column = new QVBoxLayout(&frame);
    auto *good = new ArticleImageCard(kPoster, QString(), QStringLiteral("City"), &frame);
    auto *broken = new ArticleImageCard(QStringLiteral("assets/images/missing.jpg"), QString(),
                                        QStringLiteral("Still captioned"), &frame);
    column->addWidget(good);
    column->addWidget(broken);
    // Takes up the spare part of the 1200 pixels, which the layout would otherwise share out among
    // the cards.
    column->addStretch();
    frame.resize(400, 1200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QTRY_COMPARE(good->stage(), ArticleImageCard::Stage::Shown);
    QTRY_COMPARE(broken->stage(), ArticleImageCard::Stage::Failed);
    // The loaded picture keeps its own proportions at the full width; the broken one a 16:9 box.
    const QImage source(QStringLiteral(":/assets/images/city.jpg"));
    QVERIFY(!source.isNull());
    const int width = good->picture()->width();
    // The expected height is cut off by whole-number division, while the widget may round, so a
    // difference of one pixel is accepted.
    QVERIFY(qAbs(good->picture()->heightForWidth(width) - width * source.height() / source.width()) <= 1);
    QCOMPARE(broken->picture()->heightForWidth(320), 180);
    QVERIFY(broken->hasCaptionLine());

    // The failed box: placeholder colour around, the mark in the middle drawn darker.
    const QImage shot = broken->picture()->grab().toImage();
    // 30 pixels from the left at half height misses the mark in the middle. The colour is that of
    // the light theme chosen at the top.
    QCOMPARE(QColor(shot.pixel(30, shot.height() / 2)), QColor::fromRgb(0xF0F4FA));
}

// The video heads the body even when a picture is placed at paragraph 0. Its address and poster
// come from the article, and the inner block ends the body's life so that the player's end can be
// seen.
void TestArticleVideo::bodyPutsTheVideoFirst() {
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    ArticleImage image;
    image.url = QStringLiteral("assets/images/globe.jpg");
    image.after = 0;
    image.caption = QStringLiteral("Globe");
    {
        ArticleBody body(state, articleWith(kVideo, {image}), {});
        // Only the first three entries are compared: video, then the picture with after = 0, then
        // the paragraphs "p:0-1". What follows them is left open.
        QCOMPARE(body.outline().mid(0, 3),
                 (QStringList{QStringLiteral("video:") + kVideo, QStringLiteral("img:") + image.url,
                              QStringLiteral("p:0-1")}));
        QVERIFY(body.video());
        QCOMPARE(body.video()->url(), kVideo);
        QCOMPARE(body.video()->poster(), kPoster);
        QCOMPARE(body.findChildren<ArticleImageCard *>().size(), 1);
        QCOMPARE(body.findChildren<ArticleImageCard *>().at(0)->shownCaption(), QStringLiteral("Globe"));
        player.videos[0]->succeed(0);
        QTRY_COMPARE(body.video()->view(), ArticleVideo::View::Ready);
    }
    QVERIFY(player.records[0]->destroyed);

    ArticleBody plain(state, articleWith(QString(), {image}), {});
    QVERIFY(!plain.video());
    QCOMPARE(plain.outline().first(), QStringLiteral("img:") + image.url);
    // Still the single record of the first body: an article without a video address asks for no
    // player.
    QCOMPARE(player.records.size(), size_t(1));
}

// Puts the three views and two picture cards into one column, once per theme, and saves light and
// dark side by side.
void TestArticleVideo::screenshots() {
    H h;
    AppState &state = loadState(h);
    FakeVideoPlayer &player = *h.platform.videoPlayer;
    QList<QImage> shots;
    for (const bool dark : {false, true}) {
        uitest::ThemedWindow window(state, dark);
        auto *column = new QVBoxLayout(&window.frame);
        column->setContentsMargins(16, 16, 16, 16);
        // The player's lists grow across both rounds of the loop, so entries are counted from
        // here: 0 in the light round, 3 in the dark one.
        const size_t first = player.records.size();
        // The order of creation fixes the entries used below: `first` is the loading element,
        // first + 1 the failed one, first + 2 the ready one.
        auto *loading = new ArticleVideo(state, kVideo, kPoster, &window.frame);
        auto *failed = new ArticleVideo(state, kVideo, QString(), &window.frame);
        auto *ready = new ArticleVideo(state, kVideo, kPoster, &window.frame);
        for (ArticleVideo *video : {loading, failed, ready}) {
            video->setCornerRadius(14);
            column->addWidget(video);
        }
        column->addWidget(new ArticleImageCard(QStringLiteral("assets/images/globe.jpg"), QString(),
                                               QStringLiteral("A caption under the picture, in small grey type."),
                                               &window.frame));
        column->addWidget(new ArticleImageCard(QStringLiteral("assets/images/missing.jpg"), QStringLiteral("Alt text"),
                                               QString(), &window.frame));
        column->addStretch();
        player.videos[first + 1]->fail(QStringLiteral("x"));
        player.videos[first + 2]->succeed(0);
        window.frame.resize(420, 1500);
        window.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.frame));
        QTRY_COMPARE(failed->view(), ArticleVideo::View::Failed);
        QTRY_COMPARE(ready->view(), ArticleVideo::View::Ready);
        shots.append(uitest::settledGrab(&window.frame));
        // The loading element has been grabbed, so its initialisation is ended now. Left open, it
        // would hold its player beyond the window and the drain() at the end would have work
        // outstanding.
        player.videos[first]->fail(QStringLiteral("done"));
    }
    // Twice the width of one shot. Both windows were resized to the same 420 by 1500, so the
    // height of the first serves for both.
    QImage both(shots[0].width() * 2, shots[0].height(), QImage::Format_RGB32);
    QPainter painter(&both);
    painter.drawImage(0, 0, shots[0]);
    painter.drawImage(shots[0].width(), 0, shots[1]);
    // Ended by hand, since the painter must have finished with the image before it is saved.
    painter.end();
    QVERIFY(uitest::saveScreenshot(both, QStringLiteral("article_video.png")));
    QVERIFY(h.drain());
}

QTEST_MAIN(TestArticleVideo)
#include "tst_article_video.moc"
