#pragma once

#include "box_shadow.h"

#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPalette>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <array>

class QPainter;

enum class Brightness { Light, Dark };

// The app's own colours, one column of the brand palette.
struct ThemePalette {
    QColor brandBlue;      // primary, seed of the scheme, focused input border, selected switch track
    QColor pageBackground; // pages, canvas, top bar, bottom sheets; text of brief notices
    QColor surface;        // cards, dialogs
    QColor text;           // every text but the muted ones, top-bar icons, brief-notice background
    QColor mutedText;      // small body text, medium labels, input hints and icons
    QColor line;           // outlines, dividers, input borders
    QColor raisedSurface;  // surface-container-highest
    QColor inputFill;      // filled input background
    QColor chip;           // chip background
    QColor switchTrackOff; // switch track when not selected
    QColor error;

    static ThemePalette forBrightness(Brightness brightness);
};

// The Material 3 colour roles: derived from the brand seed, then the app's overrides applied.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant, inversePrimary;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor onSurfaceVariant, outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, surfaceTint, shadow, scrim;
};

// The fifteen roles of the Material 3 type scale.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};
inline constexpr int textRoleCount = 15;

// One role of the type scale, with the reader's text scale already applied. Sizes are logical pixels.
struct TextStyle {
    qreal fontSize = 14;
    int weight = QFont::Normal; // 100 to 900, as QFont::Weight
    qreal letterSpacing = 0;    // absolute, logical pixels
    qreal lineHeight = 1.4;     // factor of the font size
    QColor color;
    QFont font; // families, size, weight and spacing set; ready for QWidget::setFont or QPainter

    qreal lineHeightPx() const { return fontSize * lineHeight; }
};

struct CardStyle {
    QColor color;
    qreal elevation = 0;
    QMarginsF margin; // none: cards sit flush in their layout
    qreal radius = 22;
    bool borderLine = false;
};

struct TopBarStyle {
    QColor background;
    qreal elevation = 0;
    bool tintWhenScrolledUnder = false;
    QColor iconColor;
    bool centerTitle = false;
    TextRole titleRole = TextRole::TitleLarge;
    bool darkStatusBarIcons = true; // dark icons on the light theme, light ones on the dark theme
};

struct DividerStyle {
    QColor color;
    qreal thickness = 1;
    qreal space = 1; // the height a horizontal divider takes in a layout
};

struct InputBorder {
    QColor color;
    qreal width = 1;
    qreal radius = 16;
};

struct InputFieldStyle {
    bool filled = true;
    QColor fillColor;
    QMarginsF contentPadding{18, 15, 18, 15};
    bool dense = false;
    bool floatingLabelAuto = true; // the label floats up once there is text or focus
    Qt::Alignment labelAlignment = Qt::AlignLeading;
    TextRole hintRole = TextRole::BodyMedium;
    QColor hintColor;
    QColor prefixIconColor;
    QColor suffixIconColor;
    InputBorder border;        // any state without one of its own
    InputBorder enabledBorder; // enabled and not focused
    InputBorder focusedBorder;
};

struct ChipStyle {
    QColor background;
    TextRole labelRole = TextRole::LabelMedium;
    QColor labelColor;
    qreal radius = 30; // a pill at any chip height
};

struct BottomSheetStyle {
    QColor background;
    bool surfaceTint = false;
    qreal topRadius = 28;
    qreal bottomRadius = 0;
};

struct DialogStyle {
    QColor background;
    bool surfaceTint = false;
    qreal radius = 24;
};

// The brief notice shown at the foot of the window.
struct NoticeStyle {
    bool floating = true;
    QColor background;
    TextRole textRole = TextRole::BodyMedium;
    QColor textColor;
    qreal radius = 14;
};

// Material 3 switch geometry; the colours are this theme's.
struct SwitchStyle {
    QColor selectedThumb;
    QColor unselectedThumb;
    QColor selectedTrack;
    QColor unselectedTrack;
    QColor unselectedTrackOutline;
    qreal trackWidth = 52;
    qreal trackHeight = 32;
    qreal trackOutlineWidth = 2;
    qreal selectedThumbDiameter = 24;
    qreal unselectedThumbDiameter = 16;
    qreal pressedThumbDiameter = 28;
};

struct PageTransitionStyle {
    enum Kind { FadeUpwards, SlideFromRight };
    Kind kind = FadeUpwards;
    int durationMs = 300;
    QEasingCurve curve;
    // FadeUpwards: the page starts this fraction of its height lower and rises while fading in.
    qreal riseFraction = 0.25;
};

// Touch feedback: Material 3's sparkle ink. The opacities are of the content colour over the control.
struct InkStyle {
    enum Kind { Sparkle };
    Kind kind = Sparkle;
    qreal hoverOpacity = 0.08;
    qreal focusOpacity = 0.10;
    qreal pressedOpacity = 0.10;
    int rippleDurationMs = 617;
};

// The look of the whole application, light or dark: colours, type scale, component styles and the
// one card shadow. A value type; building one is cheap and every call builds a fresh theme. The
// reader's text scale is applied to every text role of the theme it is built with.
class AppTheme {
public:
    static AppTheme light(qreal textScale = 1.0);
    static AppTheme dark(qreal textScale = 1.0);

    // The shadow of floating cards and panels under a theme of that brightness: exactly one.
    static QList<BoxShadow> softShadow(Brightness brightness);
    QList<BoxShadow> softShadow() const { return softShadow(m_brightness); }

    // The interface font families after the platform's default: used when present.
    static const QStringList &fontFallbacks();

    Brightness brightness() const { return m_brightness; }
    bool isDark() const { return m_brightness == Brightness::Dark; }
    qreal textScale() const { return m_textScale; }

    const ThemePalette &colors() const { return m_colors; }
    const ColorScheme &scheme() const { return m_scheme; }
    // Page and canvas background.
    QColor scaffoldBackground() const { return m_colors.pageBackground; }

    const TextStyle &textStyle(TextRole role) const { return m_text[size_t(role)]; }
    QFont font(TextRole role) const { return textStyle(role).font; }
    // The family list every text role uses: the platform's interface font, then fontFallbacks().
    QStringList fontFamilies() const { return m_families; }

    const CardStyle &card() const { return m_card; }
    const TopBarStyle &topBar() const { return m_topBar; }
    const DividerStyle &divider() const { return m_divider; }
    QColor dividerColor() const { return m_divider.color; }
    const InputFieldStyle &inputField() const { return m_input; }
    const ChipStyle &chip() const { return m_chip; }
    const BottomSheetStyle &bottomSheet() const { return m_bottomSheet; }
    const DialogStyle &dialog() const { return m_dialog; }
    const NoticeStyle &notice() const { return m_notice; }
    const SwitchStyle &switchStyle() const { return m_switch; }
    const PageTransitionStyle &pageTransition() const { return m_pageTransition; }
    const InkStyle &ink() const { return m_ink; }

    // For QApplication::setPalette / QWidget::setPalette: the colour roles mapped onto Qt's.
    QPalette palette() const;

    // Style-sheet pieces for Qt's standard controls, each for the given selector.
    QString inputFieldStyleSheet(
        const QString &selector = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit")) const;
    QString buttonStyleSheet(const QString &selector = QStringLiteral("QPushButton")) const;
    QString
    textButtonStyleSheet(const QString &selector = QStringLiteral("QPushButton[flat=\"true\"]")) const;
    QString menuStyleSheet(const QString &selector = QStringLiteral("QMenu")) const;
    QString toolTipStyleSheet(const QString &selector = QStringLiteral("QToolTip")) const;
    QString scrollBarStyleSheet(const QString &selector = QStringLiteral("QScrollBar")) const;
    // Boxes that screens build from a QFrame: cards, dialogs, bottom sheets, chips, brief notices.
    QString cardStyleSheet(const QString &selector) const;
    QString dialogStyleSheet(const QString &selector) const;
    QString bottomSheetStyleSheet(const QString &selector) const;
    QString chipStyleSheet(const QString &selector) const;
    QString noticeStyleSheet(const QString &selector) const;
    QString dividerStyleSheet(
        const QString &selector = QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"]")) const;
    // The standard controls together, for QApplication::setStyleSheet.
    QString applicationStyleSheet() const;

    // Painter helpers for custom-painted elements.
    void paintSoftShadow(QPainter *painter, const QRectF &rect, qreal radius) const;
    // A card: the soft shadow when `raised`, then the surface-coloured rounded box.
    void paintCard(QPainter *painter, const QRectF &rect, bool raised = false) const;
    void paintRoundedBox(QPainter *painter, const QRectF &rect, qreal radius, const QColor &fill,
                         const QColor &border = QColor(), qreal borderWidth = 0) const;
    void paintInputFrame(QPainter *painter, const QRectF &rect, bool focused) const;
    // The keyboard focus of a painted element: the focused input's border (colour and width) drawn just
    // inside `rect`, so a focused card, chip or button reads like a focused field.
    const InputBorder &focusBorder() const { return m_input.focusedBorder; }
    void paintFocusRing(QPainter *painter, const QRectF &rect, qreal radius) const;
    void paintChip(QPainter *painter, const QRectF &rect) const;
    // A switch centred in `rect`; `pressed` grows the thumb as Material 3 does.
    void paintSwitch(QPainter *painter, const QRectF &rect, bool selected, bool pressed = false) const;
    void paintDivider(QPainter *painter, const QPointF &from, const QPointF &to) const;

private:
    static AppTheme build(Brightness brightness, qreal textScale);

    Brightness m_brightness = Brightness::Light;
    qreal m_textScale = 1.0;
    ThemePalette m_colors;
    ColorScheme m_scheme;
    QStringList m_families;
    std::array<TextStyle, textRoleCount> m_text;
    CardStyle m_card;
    TopBarStyle m_topBar;
    DividerStyle m_divider;
    InputFieldStyle m_input;
    ChipStyle m_chip;
    BottomSheetStyle m_bottomSheet;
    DialogStyle m_dialog;
    NoticeStyle m_notice;
    SwitchStyle m_switch;
    PageTransitionStyle m_pageTransition;
    InkStyle m_ink;
};
