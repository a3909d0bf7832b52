/*
 * Carries a scroll bar's value in a dynamic property of the window. While m_pending holds a value,
 * remember() writes nothing and each change of range tries restore() again; once the value is
 * reachable or settle() ends the wait, moves are written again.
 */
#include "scroll_memory.h"

#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>

ScrollMemory::ScrollMemory(QScrollBar *bar, const char *key, QObject *parent)
    : QObject(parent), m_bar(bar), m_key(key) {
    connect(bar, &QScrollBar::valueChanged, this, &ScrollMemory::remember);
    connect(bar, &QScrollBar::rangeChanged, this, &ScrollMemory::restore);
}

void ScrollMemory::setWindow(QWidget *window) {
    if (window == m_window)
        return;
    m_window = window;
    if (m_window) {
        const QVariant stored = m_window->property(m_key);
        if (stored.isValid() && stored.toInt() > 0)
            m_pending = stored.toInt();
    }
    restore();
}

void ScrollMemory::remember() {
    if (m_pending || !m_window || !m_bar)
        return;
    m_window->setProperty(m_key, m_bar->value());
}

void ScrollMemory::restore() {
    if (!m_pending || !m_bar)
        return;
    const int wanted = *m_pending;
    // Cleared first when reachable: setting the value reports it back through remember().
    if (m_bar->maximum() >= wanted)
        m_pending.reset();
    // With 900 wanted and a maximum of 300 the bar goes to 300 and 900 stays pending; when the
    // maximum grows to 1000, it goes to 900.
    m_bar->setValue(std::min(wanted, m_bar->maximum()));
}

void ScrollMemory::settle() {
    if (!m_pending || !m_bar)
        return;
    const int wanted = *m_pending;
    m_pending.reset();
    m_bar->setValue(wanted);
}

void ScrollMemory::finish() {
    // Writes nothing while a position is pending, so the stored one survives a page destroyed
    // before it grew.
    remember();
    if (m_bar)
        disconnect(m_bar, nullptr, this, nullptr);
}
