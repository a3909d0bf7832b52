#pragma once

#include "core/platform/video_player.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class QAbstractButton;

// The article's network video with the player's own playback controls. While the player initialises it
// shows the cover as a poster (black without one) under a spinner; when the player fails, the poster under
// a dark veil with a retry button. Its height follows its width: 16:9 until the video tells its own shape.
//
// The player is released when the element goes, also when that happens during initialisation (then as
// soon as the initialisation ends), so nothing plays on behind a closed article.
class ArticleVideo : public QWidget {
    Q_OBJECT
public:
    enum class View { Loading, Ready, Failed };

    ArticleVideo(AppState &state, QString url, QString poster, QWidget *parent = nullptr);
    ~ArticleVideo() override;

    const QString &url() const { return m_url; }
    const QString &poster() const { return m_poster; }

    View view() const;
    bool isLoading() const { return m_loading; }
    // The last failure; never shown, kept for diagnostics.
    const std::optional<QString> &error() const { return m_error; }
    // The player's controls while ready, else null.
    QWidget *controls() const { return m_controls; }
    // The retry button while failed, else null.
    QAbstractButton *retryButton() const;
    // Whether the loading or failed box shows the poster picture (not a black box).
    bool showsPoster() const;
    // Width / height of what is shown.
    double aspectRatio() const;

    void setCornerRadius(qreal radius);
    // Pauses the video if it plays. Also done whenever the element goes out of sight (its article put
    // aside, covered by a page) and stays so, not when it only moves to another parent.
    void pause();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Loading, ready or failed began.
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    class StatusView;

    QCoro::Task<void> load();
    // The poster picture covering its box, black where it cannot be loaded; null without a poster.
    QWidget *posterPicture(QWidget *parent) const;
    void refresh();
    void applyMask();

    AppState &m_state;
    QString m_url;
    QString m_poster;
    std::unique_ptr<VideoPlayer::Video> m_video;
    QPointer<QWidget> m_controls;
    bool m_loading = true;
    std::optional<QString> m_error;
    double m_aspect = 16.0 / 9.0;
    qreal m_radius = 0;
    QWidget *m_shown = nullptr; // the status view or the controls
    StatusView *m_status = nullptr;
    bool m_pauseCheckPending = false;
};
