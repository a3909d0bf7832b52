#pragma once

#include "features/shell/shell_parts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppState;

namespace shell {

class TabChip;
class TabChipRow;

// The wide mode's row of reader tabs under the top bar: a home chip, a chip per open article and the
// keyboard shortcut hint at its end.
class ReaderTabStrip : public QWidget {
public:
    ReaderTabStrip(AppState &state, QWidget *parent);

    QList<TabChip *> chips() const { return m_tabs; }
    QString hintText() const { return m_hintText; }
    // The row the chips stand in, and the index (home chip 0) of the first chip in view.
    QWidget *chipRow() const;
    int firstShownChip() const;

    void refresh();

protected:
    const TextPainter &hintPainter() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void paintEvent(QPaintEvent *) override;

private:
    AppState &m_state;
    TabChipRow *m_row = nullptr;
    TabChip *m_home = nullptr;
    QList<TabChip *> m_tabs;
    QStringList m_ids;
    QWidget *m_hint = nullptr;
    QString m_hintText;
    mutable LineCache m_hintLine;
};

} // namespace shell
