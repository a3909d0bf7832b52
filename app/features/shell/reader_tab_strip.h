#pragma once

#include "features/shell/shell_parts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppState;
class QHBoxLayout;
class QScrollArea;

namespace shell {

class TabChip;

// The wide mode's row of reader tabs under the top bar: a home chip, a chip per open article and the
// keyboard shortcut hint at its end.
class ReaderTabStrip : public QWidget {
public:
    ReaderTabStrip(AppState &state, QWidget *parent);

    QList<TabChip *> chips() const { return m_tabs; }
    QString hintText() const { return m_hintText; }

    void refresh();

protected:
    const TextPainter &hintPainter() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void paintEvent(QPaintEvent *) override;

private:
    AppState &m_state;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_chips = nullptr;
    QHBoxLayout *m_chipRow = nullptr;
    TabChip *m_home = nullptr;
    QList<TabChip *> m_tabs;
    QStringList m_ids;
    QWidget *m_hint = nullptr;
    QString m_hintText;
    mutable LineCache m_hintLine;
    QPointer<TabChip> m_lastSelected;
};

} // namespace shell
