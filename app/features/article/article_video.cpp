/*
 * Plays an article's network video by running one asynchronous load and showing whichever widget
 * fits its state. load() releases the previous player, creates and initialises a new one, and
 * leaves the outcome in m_loading, m_error, m_video and m_controls; view() derives the state from
 * these, and refresh() fills the element with either the status box or the player's controls. The
 * retry button of the failed box starts load() again. The element may be deleted while load() is
 * suspended, so load() tests a guarded pointer before it touches members again.
 */
#include "article_video.h"

#include "core/platform/platform_registry.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/image_loader.h"
#include "core/widgets/news_image.h"
#include "features/listen/listen_parts.h"

#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr double kDefaultAspect = 16.0 / 9.0;
constexpr QRgb kPlayed = 0xFF1C8DC9;

// The same two-language label whatever the interface language.
QString retryLabel() {
    return QStringLiteral("Retry / 重试");
}

QUrl networkAddress(const QString &text) {
    const QUrl url(text.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw VideoPlayerError(QStringLiteral("Not a network address: %1").arg(text));
    return url;
}

// A network picture covering its box; black while it loads and when it cannot be loaded.
class PosterPicture : public QWidget {
public:
    PosterPicture(QString url, QWidget *parent) : QWidget(parent), m_url(std::move(url)) {
        setObjectName(QStringLiteral("videoPoster"));
        // Clicks pass through the picture, so it takes none from the widgets it is shown with.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (m_failed || width() <= 0 || height() <= 0)
            return;
        const qreal dpr = devicePixelRatioF();
        // The box is in device pixels and rounded up, so the picture never falls short of the
        // widget: 333 units at a ratio of 1.5 give 499.5, hence 500.
        const QSize box(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
        const QImage ready = ImageLoader::instance()->cached(m_url, box);
        if (!ready.isNull())
            m_image = ready;
        else if (m_loadingBox != box) {
            // Remembering the requested box keeps repaints from asking for the same size again.
            // Until the new size arrives, the picture of the earlier size is still painted.
            m_loadingBox = box;
            ImageLoader::instance()->load(m_url, box, this, [this, box](const QImage &image) {
                // The widget was resized since this request; the answer for the newer box is the
                // one that counts.
                if (box != m_loadingBox)
                    return;
                // A failure is final only when there is no picture at all. If a larger size cannot
                // be loaded, the smaller one already held stays in use.
                if (image.isNull() && m_image.isNull())
                    m_failed = true;
                else if (!image.isNull())
                    m_image = image;
                update();
            });
        }
        if (!m_image.isNull())
            CoverPicture::paintPicture(&painter, QRectF(rect()), m_image, m_url, 0);
    }

private:
    QString m_url;
    QImage m_image;
    QSize m_loadingBox;
    bool m_failed = false;
};

} // namespace

// The box shown while the player initialises or after it failed: the poster (or black) and, over it, the
// spinner, or the veil with the error mark and the retry button.
class ArticleVideo::StatusView : public QWidget {
public:
    // Takes over `poster`, which may be null, as its child. The overlay with the spinner or the
    // error mark is a separate widget so that it can lie above the poster.
    StatusView(bool failed, QWidget *poster, std::function<void()> retry, QWidget *parent)
        : QWidget(parent), m_failed(failed), m_poster(poster) {
        setObjectName(failed ? QStringLiteral("videoFailed") : QStringLiteral("videoLoading"));
        if (m_poster)
            m_poster->setParent(this);
        m_overlay = new Overlay(failed, this);
        auto *column = new QVBoxLayout(m_overlay);
        column->setAlignment(Qt::AlignCenter);
        column->setSpacing(6);
        if (!failed) {
            column->addWidget(new listen::Spinner(36, Qt::white, m_overlay), 0, Qt::AlignCenter);
            return;
        }
        auto *mark = new QLabel(m_overlay);
        mark->setObjectName(QStringLiteral("videoErrorIcon"));
        mark->setPixmap(Icons::pixmap(QStringLiteral("error"), 40, Qt::white, false, devicePixelRatioF()));
        column->addWidget(mark, 0, Qt::AlignCenter);
        m_retry = new QPushButton(Icons::icon(QStringLiteral("refresh"), Qt::white), retryLabel(), m_overlay);
        m_retry->setObjectName(QStringLiteral("videoRetry"));
        m_retry->setFlat(true);
        m_retry->setCursor(Qt::PointingHandCursor);
        m_retry->setIconSize(QSize(18, 18));
        m_retry->setStyleSheet(QStringLiteral("QPushButton { color: white; background: transparent; border: none;"
                                              " padding: 6px 12px; font-weight: 600; }"
                                              "QPushButton:hover { background: rgba(255,255,255,36); border-radius: 8px; }"));
        connect(m_retry, &QPushButton::clicked, this, std::move(retry));
        column->addWidget(m_retry, 0, Qt::AlignCenter);
    }

    bool failed() const { return m_failed; }
    bool showsPoster() const { return m_poster != nullptr; }
    QPushButton *retry() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }
    void resizeEvent(QResizeEvent *) override {
        if (m_poster)
            m_poster->setGeometry(rect());
        m_overlay->setGeometry(rect());
        m_overlay->raise();
    }

private:
    class Overlay : public QWidget {
    public:
        Overlay(bool veil, QWidget *parent) : QWidget(parent), m_veil(veil) {}

    protected:
        void paintEvent(QPaintEvent *) override {
            if (!m_veil)
                return;
            QPainter painter(this);
            // 0.54 * 255 is 137.7, rounded to an alpha of 138.
            painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(0.54 * 255))));
        }

    private:
        bool m_veil;
    };

    bool m_failed;
    QWidget *m_poster;
    Overlay *m_overlay = nullptr;
    QPushButton *m_retry = nullptr;
};

ArticleVideo::ArticleVideo(AppState &state, QString url, QString poster, QWidget *parent)
    : QWidget(parent), m_state(state), m_url(std::move(url)), m_poster(std::move(poster)) {
    setObjectName(QStringLiteral("articleVideo"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask heightForWidth() only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // m_loading starts out true, so this puts up the loading box before the load begins.
    refresh();
    m_state.detach(load());
}

// Left to itself, C++ would destroy the members, m_video among them, before the QWidget base
// deletes the child widgets; hence the explicit order here.
ArticleVideo::~ArticleVideo() {
    // The controls borrow the player's picture: they go first, then the player.
    delete m_controls.data();
    m_video.reset();
}

// Makes a new picture at each call, because the status box and the player's controls each need one
// of their own.
QWidget *ArticleVideo::posterPicture(QWidget *parent) const {
    if (m_poster.isEmpty())
        return nullptr;
    return new PosterPicture(m_poster, parent);
}

// One attempt from start to finish, used for the first load and for retries. What is needed across
// a suspension is kept in locals, since `this` may be gone on resumption.
QCoro::Task<void> ArticleVideo::load() {
    QPointer<ArticleVideo> self(this);
    AppState &state = m_state;
    const QString url = m_url;

    // Moved into a local, the old player outlives the element if that is deleted while the release
    // is awaited.
    std::unique_ptr<VideoPlayer::Video> previous = std::move(m_video);
    if (QWidget *controls = m_controls.data()) {
        m_controls = nullptr;
        // m_shown is a raw pointer and would dangle after the delete, unlike the guarded
        // m_controls.
        if (m_shown == controls)
            m_shown = nullptr;
        delete controls;
    }
    if (previous) {
        co_await previous->release();
        previous.reset();
    }
    if (!self)
        co_return;

    m_loading = true;
    m_error.reset();
    refresh();

    std::unique_ptr<VideoPlayer::Video> video;
    QString failure;
    try {
        VideoPlayer *player = state.platform().videoPlayer();
        if (!player)
            throw VideoPlayerError(QStringLiteral("No video player on this platform."));
        video = player->createVideo(networkAddress(url));
        const double reported = co_await video->initialize();
        // The element went during initialisation: the player is still released, and no member is
        // touched.
        if (!self) {
            co_await video->release();
            co_return;
        }
        // Zero, negative, NaN and infinite ratios fall back to 16:9, as heightForWidth() divides
        // by this value.
        const double aspect = reported > 0 && std::isfinite(reported) ? reported : kDefaultAspect;
        VideoPlayer::ControlsOptions options;
        options.aspectRatio = aspect;
        QPointer<QWidget> placeholder = posterPicture(this);
        if (placeholder)
            placeholder->hide();
        options.placeholder = placeholder.data();
        options.playedColor = kPlayed;
        options.handleColor = kPlayed;
        options.bufferedColor = display::withAlpha(Qt::white, 0.54).rgba();
        options.backgroundColor = display::withAlpha(Qt::white, 0.24).rgba();
        QWidget *controls = nullptr;
        try {
            controls = player->createControls(*video, options, this);
        } catch (...) {
            // Removes the placeholder only if it still exists and is still a child of this
            // element; otherwise it was already deleted or handed to another parent.
            if (placeholder && placeholder->parent() == this)
                delete placeholder.data();
            throw;
        }
        // Ownership moves to the member only once the controls exist. Had createControls() thrown,
        // the local would still hold the player for the release below.
        m_video = std::move(video);
        m_controls = controls;
        m_aspect = aspect;
        m_loading = false;
        refresh();
        co_return;
    } catch (const VideoPlayerError &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // C++ forbids co_await inside a catch handler, so the handlers only note the text and the
    // release happens here. `video` is null if the failure came before the player was created.
    if (video) {
        co_await video->release();
        video.reset();
    }
    if (!self)
        co_return;
    m_error = failure;
    m_loading = false;
    refresh();
}

// Loading outranks the rest, so leftovers of an earlier attempt do not matter. Ready needs both no
// error and living controls.
ArticleVideo::View ArticleVideo::view() const {
    if (m_loading)
        return View::Loading;
    if (!m_error && m_controls)
        return View::Ready;
    return View::Failed;
}

QAbstractButton *ArticleVideo::retryButton() const {
    return m_status && m_status->failed() ? m_status->retry() : nullptr;
}

bool ArticleVideo::showsPoster() const {
    return m_status && m_status->showsPoster();
}

double ArticleVideo::aspectRatio() const {
    return view() == View::Ready ? m_aspect : kDefaultAspect;
}

// Brings the widgets in line with view(). To be called after each change of m_loading, m_error or
// m_controls.
void ArticleVideo::refresh() {
    const View now = view();
    if (now == View::Ready) {
        if (m_status) {
            // Possibly inside the retry button's own click: let it finish first.
            m_status->hide();
            m_status->deleteLater();
            m_status = nullptr;
        }
        m_shown = m_controls;
        m_controls->show();
    } else {
        const bool failed = now == View::Failed;
        // A box of the right kind is kept: the loading box made in the constructor also serves the
        // refresh() at the start of load(). Going from failed to loading replaces it, with
        // deleteLater() because the retry button's click may still be running.
        if (!m_status || m_status->failed() != failed) {
            if (m_status) {
                m_status->hide();
                m_status->deleteLater();
            }
            QPointer<ArticleVideo> self(this);
            m_status = new StatusView(failed, posterPicture(nullptr),
                                      [self] {
                                          // Once a retry has begun the view is Loading, so a
                                          // further click does not start a second load.
                                          if (self && self->view() == View::Failed)
                                              self->m_state.detach(self->load());
                                      },
                                      this);
            m_status->show();
        }
        m_shown = m_status;
    }
    if (m_shown)
        m_shown->setGeometry(rect());
    // The ratio may have changed with the view, so the parent layout has to ask for the height
    // again.
    updateGeometry();
    emit viewChanged();
}

void ArticleVideo::setCornerRadius(qreal radius) {
    m_radius = radius;
    applyMask();
}

// The mask is a fixed region in widget coordinates, so it is rebuilt at each change of size or
// radius. A radius of zero or less removes it.
void ArticleVideo::applyMask() {
    if (m_radius <= 0 || width() <= 0 || height() <= 0) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

int ArticleVideo::heightForWidth(int width) const {
    return int(std::lround(width / aspectRatio()));
}

// Before the first layout the width is 0 and 640 stands in, giving 640 x 360 at 16:9.
QSize ArticleVideo::sizeHint() const {
    const int w = width() > 0 ? width() : 640;
    return {w, heightForWidth(w)};
}

QSize ArticleVideo::minimumSizeHint() const {
    return {160, heightForWidth(160)};
}

// Does nothing while loading or after a failure, when m_video is null.
void ArticleVideo::pause() {
    if (m_video)
        m_video->pause();
}

void ArticleVideo::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A minimised window keeps playing. Moving to another parent hides the element too, and it is shown
    // again straight away: what counts is whether it is still out of sight once the event loop turns.
    if (event->spontaneous() || m_pauseCheckPending)
        return;
    // One queued check covers several hide events in the same turn. It is bound to `this`, so Qt
    // drops it if the element is deleted first.
    m_pauseCheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pauseCheckPending = false;
            if (!isVisible())
                pause();
        },
        Qt::QueuedConnection);
}

// The shown widget is in no layout and has to be sized by hand.
void ArticleVideo::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_shown)
        m_shown->setGeometry(rect());
    applyMask();
}
