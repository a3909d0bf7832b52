#pragma once

#include "core/models/app_language.h"
#include "core/models/news_article.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppState;
class KindSwitch;
class LeaderboardList;
class PageBar;
class QScrollArea;
class QVariantAnimation;

// The week's most-read or most-saved articles of the current language as the backend ranks them, a page
// pushed over the shell. When the backend gives nothing (an empty answer, a refusal, or no answer at
// all) the page falls back to what this machine knows: the five most viewed articles for "read", the
// reader's saved articles for "saved". The ranking is loaded when the page starts and whenever the
// reader picks the other kind; notifications of the application state only redraw it (labels and card
// texts in the current language), they never load it again. A tap on a card opens it through openStory.
class LeaderboardScreen : public QWidget {
    Q_OBJECT
public:
    static inline const QString mostRead = QStringLiteral("read");
    static inline const QString mostSaved = QStringLiteral("saved");

    explicit LeaderboardScreen(AppState &state, QWidget *parent = nullptr);

    const QString &kind() const { return m_kind; }
    // None while loading.
    const std::optional<QList<NewsArticle>> &items() const { return m_items; }
    bool isLoading() const { return !m_items.has_value(); }
    // What a tap on a segment does: another kind shows the spinner and loads.
    void chooseKind(const QString &kind);

    PageBar *bar() const { return m_bar; }
    KindSwitch *kindSwitch() const { return m_switch; }
    LeaderboardList *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_area; }
    int refreshCount() const { return m_refreshes; }

    // Refreshes now instead of at the next turn of the event loop.
    void refreshNow();

signals:
    // A load ended and its list is shown.
    void itemsChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QCoro::Task<void> fetch(QPointer<LeaderboardScreen> page, AppState &state, AppLanguage language,
                                   QString kind, int serial);
    void load();
    void receive(int serial, const QList<NewsArticle> &answer);
    void scheduleRefresh();
    void updateSpinner();
    void close();

    AppState &m_state;
    QString m_kind = mostRead;
    std::optional<QList<NewsArticle>> m_items;
    // Numbers the loads; only the newest one's answer is shown.
    int m_serial = 0;
    PageBar *m_bar;
    KindSwitch *m_switch;
    QScrollArea *m_area;
    LeaderboardList *m_list;
    QVariantAnimation *m_spin;
    qreal m_angle = 0;
    bool m_refreshPosted = false;
    int m_refreshes = 0;
};
