#pragma once

#include <QString>
#include <QWidget>

class AppState;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class PaintedText;

namespace listen {
class RoundIconButton;
class TextPill;
} // namespace listen

// The online radio's card: the story on air, where the run stands, whether music is on, and the radio's
// controls. Everything it shows is read from the radio, its music and the read-aloud controller each time
// one of them (or the state) notifies; it keeps nothing of its own. Below 560 wide the controls take a row
// of their own.
class RadioBar : public QWidget {
    Q_OBJECT
public:
    explicit RadioBar(AppState &state, QWidget *parent = nullptr);

    QString title() const;
    QString status() const;
    listen::TextPill *startButton() const { return m_start; }
    listen::RoundIconButton *retryButton() const { return m_retry; }
    listen::RoundIconButton *musicButton() const { return m_music; }
    listen::RoundIconButton *previousButton() const { return m_previous; }
    listen::RoundIconButton *playButton() const { return m_play; }
    listen::RoundIconButton *nextButton() const { return m_next; }
    listen::RoundIconButton *stopButton() const { return m_stop; }
    // The row of icon buttons (shown while the radio runs).
    QWidget *controls() const { return m_controls; }

    // Runs the coalesced refresh now (tests).
    void refreshNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void placeControls();

    AppState &m_state;
    bool m_refreshPosted = false;
    bool m_controlsBelow = false;
    bool m_controlsShown = false;
    QVBoxLayout *m_outer;
    QHBoxLayout *m_top;
    QHBoxLayout *m_below;
    QWidget *m_badge;
    PaintedText *m_title;
    PaintedText *m_status;
    QWidget *m_controls;
    listen::RoundIconButton *m_retry;
    listen::RoundIconButton *m_music;
    listen::RoundIconButton *m_previous;
    listen::RoundIconButton *m_play;
    listen::RoundIconButton *m_next;
    listen::RoundIconButton *m_stop;
    listen::TextPill *m_start;
};
