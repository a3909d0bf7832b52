#pragma once

#include <QWidget>

class AppState;

// The root view of the application. It reads the one AppState, which outlives it.
class TidraNewsApp : public QWidget {
    Q_OBJECT

public:
    explicit TidraNewsApp(AppState &state, QWidget *parent = nullptr);

    AppState &state() const { return m_state; }

private:
    AppState &m_state;
};
