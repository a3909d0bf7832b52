#pragma once

#include "core/models/clock.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppState;
class ScrollMemory;
class OverlayEntry;
class QScrollArea;
class QVBoxLayout;
class ProfileAccountCard;
class ProfileHeader;
class ProfileSectionLabel;
class ProfileSettingsCard;
class ProfileShortcutsCard;

namespace profile {

// Local midnight at the start of the time's local calendar date, in milliseconds since the epoch.
qint64 dayKey(const QDateTime &time);
// How many of the read times fall on the local day of `now`.
int todayReadCount(const QList<QDateTime> &reads, const QDateTime &now);
// Consecutive local days with a reading, ending today, or yesterday while nothing is read yet today.
int readingStreak(const QList<QDateTime> &reads, const QDateTime &now);
// A speech rate as the settings show it: the shortest decimal form with at least one decimal, then "x".
QString rateText(double rate);

// One row of a settings card.
struct SettingRow {
    enum class Trail { None, Chevron, Switch };

    QString id; // the title's text key, for tests and accessibility
    QString icon;
    QColor accent;
    QString title;
    QString value; // "" for none
    Trail trail = Trail::None;
    bool on = false;      // switch rows
    bool enabled = true;  // switch rows: usable
    std::function<void()> action;       // chevron rows
    std::function<void(bool)> toggle;   // switch rows, with the new value
};

} // namespace profile

// The profile and settings section: the reader's account card and every setting in one scrolling list,
// with shortcuts to the account pages and sheets. It holds nothing of the application's own; each change of
// the state refreshes what it shows (one coalesced refresh per burst of notifications).
class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxListWidth = 860;
    static constexpr int narrowBelow = 760;
    // The cache size shown until the cache is cleared; nothing measures it.
    static inline const QString kInitialCacheLabel = QStringLiteral("24.8 MB");
    static inline const QString kClearedCacheLabel = QStringLiteral("0 MB");

    explicit ProfileScreen(AppState &state, QWidget *parent = nullptr);
    ~ProfileScreen() override;

    // "Now" for the reading statistics.
    void setClock(Clock clock);

    // Reads the state again at once.
    void refreshNow();

    QScrollArea *scrollArea() const { return m_scroll; }
    bool isNarrow() const { return m_narrow; }
    bool showsShortcuts() const;
    const QString &cacheSizeLabel() const { return m_cacheLabel; }

    // What the rows show, in order over all cards.
    QStringList rowIds() const;
    const profile::SettingRow *row(const QString &id) const;
    // The row's rectangle in this screen's coordinates; empty when absent.
    QRect rowRect(const QString &id) const;

    QString accountName() const;
    QString accountLine() const;
    QString accountButtonText() const;
    // The three figures of the account card: favourites, history, language.
    QStringList accountFigures() const;
    QRect accountButtonRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleRefresh();
    void updateNarrow();
    void watchWindow();
    void openSpeedPicker();
    void confirmClearCache();
    void clearCache();
    void checkContentSource();
    std::vector<profile::SettingRow> appearanceRows() const;
    std::vector<profile::SettingRow> readingRows() const;
    std::vector<profile::SettingRow> cacheRows() const;
    const std::vector<ProfileSettingsCard *> cards() const;

    AppState &m_state;
    Clock m_clock;
    QString m_cacheLabel = kInitialCacheLabel;
    bool m_narrow = false;
    bool m_refreshPosted = false;
    ScrollMemory *m_scrollMemory = nullptr;
    QPointer<QWidget> m_window;

    QScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_columnLayout;
    ProfileHeader *m_header;
    ProfileAccountCard *m_account;
    ProfileSectionLabel *m_appearanceLabel;
    ProfileSettingsCard *m_appearance;
    ProfileSectionLabel *m_readingLabel;
    ProfileSettingsCard *m_reading;
    ProfileSectionLabel *m_cacheLabelHeading;
    ProfileSettingsCard *m_cache;
    ProfileSectionLabel *m_desktopLabel;
    ProfileShortcutsCard *m_shortcuts;
};
