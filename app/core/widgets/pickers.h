#pragma once

#include "tappable_widget.h"

#include "core/models/app_language.h"

#include <QString>

class AppState;
class OverlayEntry;

// The small choosers that change one setting and close, and the plain information dialog. Each reads the
// state once when it opens, calls one setter when the reader chooses and closes itself; nothing comes back
// to the caller, who follows the state's change notification. Each returns the open sheet or dialog (for
// callers that want to know when it closes), or nullptr when `from` is in no window with an OverlayHost.
//
//     showLanguagePicker(this, state);
//     connect(showInfoDialog(this, state, title, body), &OverlayEntry::closed, ...);
//
// The content's tiles carry object names for tests and accessibility: "languageTile:<code>",
// "themeOption:<light|dark|system>", "textSizeTile:<factor>", each with a "selected" property.

// A grid of the nine languages; a tap on any tile, the current one included, sets that language.
OverlayEntry *showLanguagePicker(QWidget *from, AppState &state);
// Light, dark and follow-system, each with a small preview of a page in its colours.
OverlayEntry *showThemePicker(QWidget *from, AppState &state);
// Small, standard and large text.
OverlayEntry *showTextSizePicker(QWidget *from, AppState &state);
// `title` and `body` as plain text, and a close button.
OverlayEntry *showInfoDialog(QWidget *from, AppState &state, const QString &title, const QString &body);

// The text-size factors the picker offers, smallest first, and how close a stored factor must be to one of
// them for its tile to show as chosen.
inline constexpr double kTextSizeFactors[] = {0.92, 1.0, 1.12};
inline constexpr double kTextSizeTolerance = 0.01;

// The small rounded button of the shell's top bar and sidebar foot: the current language's flag, native
// name and a downward arrow. Follows the state; a tap opens the language picker.
class LanguagePill : public TappableWidget {
    Q_OBJECT
public:
    explicit LanguagePill(AppState &state, QWidget *parent = nullptr);

    // The language the pill shows now.
    AppLanguage language() const { return m_language; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void onTap() override;

private:
    void follow();

    AppState &m_state;
    AppLanguage m_language;
};
