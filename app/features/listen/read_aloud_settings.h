/*
 * Declares the settings sheet for reading aloud, the tile it uses for a voice and the function
 * that opens the sheet over a window. The sheet owns no settings: it holds a reference to the
 * shared state, so that state must outlive it. A refresh can be asked for directly through
 * refreshNow() or go through the private scheduleRefresh(), with separate rebuild steps for voices
 * and dialects. A voice test runs as a coroutine that gets the sheet through a guarded pointer, so
 * the sheet may be closed while the test is still under way.
 */
#pragma once

#include "core/l10n/l10n.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class OverlayEntry;
class PaintedText;
class QSlider;
class QVBoxLayout;

namespace listen {
class RoundIconButton;
class StatusLine;
class TextPill;
} // namespace listen

// Opens the voice and speed sheet over `context`'s window.
void showReadAloudSettings(QWidget *context, AppState &state);

namespace listen {

// One voice of the catalogue: gender mark, label, "Multilingual" badge, radio mark.
class VoiceTile : public TappableWidget {
    Q_OBJECT
public:
    VoiceTile(const QString &id, const QString &label, bool male, const QString &badge, bool selected,
              std::function<void()> action, QWidget *parent = nullptr);
    // Returned by reference into the tile, so copy it if it must live longer than the tile does;
    // label() hands out a copy instead.
    const QString &voiceId() const { return m_id; }
    QString label() const { return m_label.text(); }
    const QString &badge() const { return m_badge; }
    bool isSelected() const { return m_selected; }
    bool isMale() const { return m_male; }
    QSize sizeHint() const override { return QSize(300, 54); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;

private:
    QString m_id;
    TextPainter m_label;
    bool m_male;
    QString m_badge;
    bool m_selected;
    std::function<void()> m_action;
};

// The sheet's content. It reads the voices, dialects and speed from the state on every change and keeps
// only its test's state.
class ReadAloudSettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit ReadAloudSettingsSheet(AppState &state, QWidget *parent = nullptr);

    QString statusText() const;
    StatusLine *statusLine() const { return m_status; }
    PaintedText *fallbackNote() const { return m_fallback; }
    PaintedText *noVoicesText() const { return m_noVoices; }
    QList<VoiceTile *> voiceTiles() const;
    QList<TextPill *> dialectChoices() const;
    QWidget *dialectSection() const { return m_dialectSection; }
    QSlider *speedSlider() const { return m_slider; }
    double sliderMinimum() const { return m_min; }
    double sliderMaximum() const { return m_max; }
    // The value the slider stands for at `position` (0 .. steps).
    double sliderValue(int position) const;
    QString speedText() const;
    RoundIconButton *refreshButton() const { return m_refresh; }
    TextPill *testButton() const { return m_test; }
    TextPill *doneButton() const { return m_done; }
    bool isTesting() const { return m_testing; }
    bool testFailed() const { return m_testFailed; }
    const std::optional<QString> &testMessage() const { return m_testMessage; }
    StatusLine *resultLine() const { return m_result; }

    void refreshNow() { refresh(); }
    void runTest();

signals:
    void closeRequested();

private:
    // Static on purpose of lifetime: the coroutine has no implicit this and must find the sheet
    // through the QPointer, which turns null once the sheet is destroyed. Check it again after
    // each suspension. The state comes as a plain reference and has to outlive the coroutine.
    static QCoro::Task<void> test(QPointer<ReadAloudSettingsSheet> sheet, AppState &state);
    void scheduleRefresh();
    void refresh();
    void rebuildVoices();
    void rebuildDialects();

    AppState &m_state;
    L10n m_l10n;
    bool m_testing = false;
    // Empty means there is no message at all, which differs from a message whose text is empty.
    std::optional<QString> m_testMessage;
    bool m_testFailed = false;
    bool m_refreshPosted = false;
    // Range in force until other limits are set; sliderMinimum() and sliderMaximum() report these
    // two values.
    double m_min = 0.75;
    double m_max = 2.0;
    QString m_voiceShape;
    QString m_dialectShape;

    RoundIconButton *m_refresh;
    QWidget *m_statusPanel;
    StatusLine *m_status;
    PaintedText *m_fallback;
    PaintedText *m_noVoices;
    QWidget *m_voices;
    QVBoxLayout *m_voiceList;
    QWidget *m_dialectSection;
    QWidget *m_dialects;
    QSlider *m_slider;
    PaintedText *m_minLabel;
    PaintedText *m_maxLabel;
    PaintedText *m_speed;
    QWidget *m_resultPanel;
    StatusLine *m_result;
    TextPill *m_test;
    TextPill *m_done;
};

} // namespace listen
