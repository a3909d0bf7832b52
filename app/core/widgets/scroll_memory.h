#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

class QScrollBar;
class QWidget;

// Keeps a page's scroll position on the window it is shown in, under `key`, so that a screen made anew in
// that window comes back to where the reader left it. A kept position the page cannot reach yet (it has no
// height before its content is laid out) waits for the page to grow; meanwhile moves are not kept.
//
//     m_memory = new ScrollMemory(m_scroll->verticalScrollBar(), "tidranews.pageStorage.saved", this);
//     m_memory->setWindow(window());     // when the screen's window changes
//     ~Screen() { m_memory->finish(); }
class ScrollMemory : public QObject {
public:
    ScrollMemory(QScrollBar *bar, const char *key, QObject *parent);

    // The window to keep the position on (null: keep nothing). A new window's kept position is restored.
    void setWindow(QWidget *window);
    // Stops waiting for the page to grow: goes as far as the page allows, so positions are kept again.
    void settle();
    // Keeps the position now and stops following the bar (for the screen's destructor: the page's pieces
    // going away afterwards must not overwrite it).
    void finish();

private:
    void remember();
    void restore();

    QPointer<QScrollBar> m_bar;
    const char *m_key;
    QPointer<QWidget> m_window;
    std::optional<int> m_pending;
};
