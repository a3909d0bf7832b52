#pragma once

#include <QWidget>

class AppState;
class HomeText;
class EmptyState;

// What the narrow home's leaderboard shortcut opens until the leaderboard page exists: a page with a
// back button and the trending heading that says the page is coming.
class LeaderboardInterimPage : public QWidget {
    Q_OBJECT
public:
    explicit LeaderboardInterimPage(AppState &state, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
