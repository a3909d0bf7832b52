/*
 * Builds the sign-in and registration sheet, checks its input, runs the account requests and opens
 * a second dialog when a sign-in needs a further code. A few flags in SignInSheet decide the mode,
 * and refreshView turns them into visible rows, labels and enabled states, so handlers change
 * flags first and refresh afterwards. Requests run as static coroutines that hold a guarded
 * pointer to their widget and, once the answer is there, go on only if its overlay entry is still
 * open. That entry has to be set right after the overlay is opened, since without it the answers
 * are dropped. The custom-painted parts (band, tabs, meter, error box) keep only display state and
 * report back through callbacks.
 */
#include "sign_in_sheet.h"
#include "core/widgets/plain_tooltip.h"

#include "account_page.h"
#include "sheet_parts.h"

#include "core/l10n/l10n.h"
#include "core/services/api_exceptions.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/tappable_widget.h"
#include "core/widgets/text_painter.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <optional>

namespace signin {

// Maps a password to 0 (empty) or 1 to 4, by adding up to five points and scaling them by 0.8,
// rounded up. "abcdefgh" earns one point for its length and gets level 1; "Abcdefgh1" earns three
// (length, mixed case, digit), 2.4 rounds up to level 3; "Abcdefghij1!" earns all five and gets
// level 4. The result indexes the meter's key and colour tables, so the range must stay 0 to 4.
int passwordStrengthLevel(const QString &password) {
    if (password.isEmpty())
        return 0;
    bool lower = false, upper = false, digit = false, other = false;
    for (const QChar c : password) {
        // Only ASCII letters and digits have classes of their own; anything else, such as an
        // accented letter, a space or a punctuation mark, counts as "other".
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            lower = true;
        else if (u >= 'A' && u <= 'Z')
            upper = true;
        else if (u >= '0' && u <= '9')
            digit = true;
        else
            other = true;
    }
    int score = 0;
    score += password.size() >= 8;
    score += password.size() >= 12;
    score += lower && upper;
    score += digit;
    score += other;
    // The lower bound matters for a short password of one letter case, such as "abc": it scores 0
    // but must still show as level 1, because level 0 is kept for an empty input.
    return std::clamp(int(std::ceil(score * 0.8)), 1, 4);
}

} // namespace signin

namespace {

constexpr int kPhoneMinLength = 8;
// Serves both as the input's maximum length and as the minimum that submit() accepts, so a code
// passes only with exactly six characters and no blanks at its ends.
constexpr int kCodeLength = 6;
// Equals the first length step in passwordStrengthLevel, so a password that submit() accepts has
// earned at least that point.
constexpr int kPasswordMinLength = 8;
constexpr int kMfaCodeMaxLength = 8;
constexpr int kTabSwitchMs = 160;
constexpr int kSidePadding = 20;

QColor darkBand() {
    return display::theme().isDark() ? QColor::fromRgba(0xFF0B1A33) : QColor::fromRgba(display::kNavy);
}

// Takes the weight last so that it can be left out; -1 is handed on as the block's weight when the
// caller names none.
TextBlock *textBlock(TextRole role, TextBlock::Tone tone, QWidget *parent, int weight = -1) {
    auto *block = new TextBlock(role, tone, weight, parent);
    return block;
}

// ---- the dark band at the top -------------------------------------------------------------------------

// The round close button on the dark band: a faint white disc with a white cross.
class BandCloseButton : public TappableWidget {
public:
    BandCloseButton(const QString &tooltip, std::function<void()> onClose, QWidget *parent)
        : TappableWidget(parent), m_onClose(std::move(onClose)) {
        setPlainToolTip(this, tooltip);
        setAccessibleName(tooltip);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return QSize(36, 36); }

protected:
    void onTap() override {
        // An empty callback is allowed and makes the tap do nothing.
        if (m_onClose)
            m_onClose();
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed is tested before hovered, because a pressed button is normally under the pointer
        // too and the hover value would otherwise win.
        const qreal opacity = isPressed() ? 0.26 : (isHovered() ? 0.2 : 0.12);
        painter.setPen(showsFocus() ? QPen(display::brandBlue(), 1.5) : Qt::NoPen);
        painter.setBrush(display::withAlpha(Qt::white, opacity));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        Icons::paint(&painter, QRectF(rect()).adjusted(9, 9, -9, -9), QStringLiteral("close"), Qt::white);
    }

private:
    std::function<void()> m_onClose;
};

// The dark band with the logo, the title, the body text and the feature pills. Its height depends
// on how the texts and pills wrap at the given width, so one function, layoutFor, both measures
// and paints; a change to a distance there reaches the two at once and they cannot drift apart.
class SheetHeader : public QWidget {
public:
    SheetHeader(const L10n &l10n, std::function<void()> onClose, QWidget *parent)
        : QWidget(parent),
          m_body(l10n.t(QStringLiteral("signInBody"))),
          m_pills{l10n.t(QStringLiteral("tenEditions")), l10n.t(QStringLiteral("rtl")),
                  l10n.t(QStringLiteral("readAloud")), l10n.t(QStringLiteral("offline"))} {
        setObjectName(QStringLiteral("signInHeader"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_close = new BandCloseButton(l10n.t(QStringLiteral("close")), std::move(onClose), this);
        m_close->setObjectName(QStringLiteral("signInClose"));
    }

    void setTitle(const QString &title) {
        // refreshView passes the title on every change of the sheet, so an equal one returns early
        // and costs neither a layout pass nor a repaint.
        if (title == m_title)
            return;
        m_title = title;
        setProperty("title", title);
        updateGeometry();
        update();
    }
    QString title() const { return m_title; }

    bool hasHeightForWidth() const override { return true; }
    // Without a painter, layoutFor only measures. The result is rounded up so that a fractional
    // text height is not cut off.
    int heightForWidth(int width) const override { return int(std::ceil(layoutFor(width, nullptr))); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    QSize minimumSizeHint() const override { return QSize(200, heightForWidth(200)); }

protected:
    void resizeEvent(QResizeEvent *) override {
        const int size = m_close->sizeHint().width();
        // At a width of 400 the button spans 348 to 384, 16 from the edge. Its middle is at 26 +
        // 18 = 44, the same as that of the logo, which starts one pixel lower and is 34 high (27 +
        // 17).
        m_close->setGeometry(width() - kSidePadding - size + 4, kLogoTop, size, size);
        // Setting the height inside a resize settles at once: the height follows from the width
        // alone, so the resize this causes computes the same value again.
        setFixedHeight(heightForWidth(width()));
    }

    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        const qreal radius = display::theme().bottomSheet().topRadius;
        // Only the top corners are rounded, with the radius the theme uses for bottom sheets. The
        // bottom edge stays straight because the form continues directly below it. The arcs have
        // negative sweeps since the path runs clockwise, up the left side and down the right.
        QPainterPath band;
        band.moveTo(r.left(), r.bottom() + 1);
        band.lineTo(r.left(), r.top() + radius);
        band.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
        band.lineTo(r.right() + 1 - radius, r.top());
        band.arcTo(QRectF(r.right() + 1 - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
        band.lineTo(r.right() + 1, r.bottom() + 1);
        band.closeSubpath();
        painter.fillPath(band, darkBand());
        // A soft blue glow in the far corner.
        QRadialGradient glow(QPointF(r.right() - 40, r.top() + 30), 220);
        glow.setColorAt(0, display::withAlpha(display::brandBlue(), 0.35));
        glow.setColorAt(1, display::withAlpha(display::brandBlue(), 0));
        painter.fillPath(band, glow);

        painter.setPen(Qt::NoPen);
        painter.setBrush(display::withAlpha(Qt::white, 0.3));
        // A grab bar of 36 by 4, centred near the top edge. The band paints its own because
        // showSignInSheet turns off the overlay's drag handle.
        painter.drawRoundedRect(QRectF(r.center().x() - 18, 10, 36, 4), 2, 2);

        layoutFor(width(), &painter);
    }

private:
    static constexpr int kLogoTop = 26;
    static constexpr qreal kLogoSize = 34;

    // Lays the band out for `width`, painting when `painter` is given; the band's height.
    qreal layoutFor(int width, QPainter *painter) const {
        // The lower bound of 40 keeps the text width positive when the band is measured at a very
        // small width.
        const qreal inner = std::max(40, width - 2 * kSidePadding);
        const qreal x = kSidePadding;
        qreal y = kLogoTop;
        if (painter) {
            const QRectF mark(x, y + 1, kLogoSize, kLogoSize);
            display::theme().paintRoundedBox(painter, mark, 10, display::brandBlue());
            TextPainter tn(QStringLiteral("TN"),
                           display::styleAt(TextRole::LabelLarge, 13, QFont::Black, 1.0, Qt::white, false));
            tn.setMaxLines(1);
            tn.setAlignment(Qt::AlignHCenter);
            tn.paint(painter, mark, Qt::AlignVCenter);
            TextPainter word(QStringLiteral("TIDRA NEWS"),
                             display::styleAt(TextRole::LabelLarge, 14, QFont::ExtraBold, 1.0, Qt::white, false));
            word.setMaxLines(1);
            // The name ends before the close button: at a width of 400 it starts at 64 and may
            // take 360 - 34 - 60 = 266, so it stops at 330 while the button begins at 348.
            word.paint(painter, QRectF(mark.right() + 10, mark.top(), inner - kLogoSize - 60, kLogoSize),
                       Qt::AlignVCenter);
        }
        // The logo row counts 36, the height of the close button, and then a gap of 16. These
        // steps run with and without a painter; moving one into an `if (painter)` block would make
        // the measured height wrong.
        y += 36 + 16;

        TextPainter title(m_title, display::styleAt(TextRole::HeadlineSmall, 26, QFont::ExtraBold, 1.2, Qt::white));
        const qreal titleH = title.heightForWidth(inner);
        if (painter)
            title.paint(painter, QPointF(x, y), inner);
        y += titleH + 6;

        TextPainter body(m_body, display::styleAt(TextRole::BodyMedium, 14, -1, 1.45,
                                                  display::withAlpha(Qt::white, 0.74)));
        const qreal bodyH = body.heightForWidth(inner);
        if (painter)
            body.paint(painter, QPointF(x, y), inner);
        y += bodyH + 14;

        // The pills, wrapping onto further rows where the band is narrow.
        constexpr qreal pillH = 26, pillPad = 10, gap = 8;
        qreal px = x;
        for (const QString &text : m_pills) {
            TextPainter label(text, display::styleAt(TextRole::LabelSmall, 11.5, QFont::Bold, 1.0,
                                                     display::withAlpha(Qt::white, 0.9)));
            label.setMaxLines(1);
            // A pill is never wider than the band's inner width, so even a long label fits a row
            // of its own.
            const qreal w = std::min(inner, display::lineWidth(label) + 2 * pillPad);
            // The first test keeps a row's first pill in place, so no empty row can arise. With an
            // inner width of 360 and four pills 100 wide, the first three start at 20, 128 and
            // 236; the fourth would run from 344 to 444, past the limit of 380, and moves to the
            // next row.
            if (px > x && px + w > x + inner) {
                px = x;
                y += pillH + gap;
            }
            if (painter) {
                const QRectF pill(px, y, w, pillH);
                display::theme().paintRoundedBox(painter, pill, pillH / 2, display::withAlpha(Qt::white, 0.1),
                                                 display::withAlpha(Qt::white, 0.16), 1);
                display::paintLine(painter, label, px + pillPad, pill);
            }
            px += w + gap;
        }
        // The loop adds height only when it wraps, so the last row is counted here, together with
        // the bottom margin.
        y += pillH + 22;
        return y;
    }

    QString m_title;
    QString m_body;
    QStringList m_pills;
    BandCloseButton *m_close;
};

// ---- the two tabs ---------------------------------------------------------------------------------------

// The sign-in and registration tabs: one track with a dark fill that slides to the chosen side. The two
// halves are tappable children of their own, for focus, keyboard and tests.
class AuthTabs : public QWidget {
public:
    // `onChoose` receives true for the registration tab. A tap does not move the fill by itself:
    // the sheet's chooseTab changes its flags and refreshView calls setSelected, so the tabs stay
    // where they are when the sheet refuses the change while busy.
    AuthTabs(const L10n &l10n, std::function<void(bool)> onChoose, QWidget *parent)
        : QWidget(parent), m_labels{l10n.t(QStringLiteral("signIn")), l10n.t(QStringLiteral("createAccount"))},
          m_slide(new QVariantAnimation(this)) {
        setFixedHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString names[] = {QStringLiteral("signInTab"), QStringLiteral("createAccountTab")};
        for (int i = 0; i < 2; ++i) {
            m_tabs[i] = new TappableWidget(this);
            m_tabs[i]->setObjectName(names[i]);
            m_tabs[i]->setAccessibleName(m_labels[i]);
            m_tabs[i]->setFocusPolicy(Qt::StrongFocus);
            connect(m_tabs[i], &TappableWidget::tapped, this, [onChoose, i] { onChoose(i == 1); });
            connect(m_tabs[i], &TappableWidget::tapped, this, [this] { update(); });
        }
        m_slide->setDuration(kTabSwitchMs);
        m_slide->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_position = v.toReal();
            update();
        });
    }

    // Safe to call on each refresh, as an unchanged index returns before the animation is touched.
    void setSelected(int index) {
        if (index == m_selected)
            return;
        m_selected = index;
        for (int i = 0; i < 2; ++i)
            m_tabs[i]->setProperty("selected", i == index);
        m_slide->stop();
        // The slide starts from the current position and not from the old tab, so a change made
        // halfway turns round smoothly: at 0.4 on the way to 1, choosing 0 runs from 0.4 back to
        // 0.
        m_slide->setStartValue(m_position);
        m_slide->setEndValue(qreal(index));
        m_slide->start();
    }
    // Places the fill without a slide. It also sets the "selected" property on both halves for the
    // first time, which setSelected would skip for index 0 because that is already the starting
    // value.
    void setInitial(int index) {
        m_selected = index;
        m_position = index;
        for (int i = 0; i < 2; ++i)
            m_tabs[i]->setProperty("selected", i == index);
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        // The right half takes the odd pixel: a width of 401 gives 200 and 201, leaving no strip
        // between the halves that would not react to a tap.
        const int half = width() / 2;
        m_tabs[0]->setGeometry(0, 0, half, height());
        m_tabs[1]->setGeometry(half, 0, width() - half, height());
    }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        theme.paintRoundedBox(&painter, r, 16, theme.colors().inputFill, theme.colors().line, 1);
        const qreal half = (r.width() - 8) / 2;
        // m_position runs from 0 to 1 and moves the fill by exactly one half. At a width of 401 a
        // half measures (400 - 8) / 2 = 196, so the fill's left edge travels from 4.5 to 200.5.
        const QRectF fill(r.left() + 4 + m_position * half, r.top() + 4, half, r.height() - 8);
        const QColor selectedFill = theme.isDark() ? display::brandBlue() : QColor::fromRgba(display::kNavy);
        theme.paintRoundedBox(&painter, fill, 12, display::withAlpha(selectedFill, isEnabled() ? 1.0 : 0.6));
        for (int i = 0; i < 2; ++i) {
            // How close the fill is to this tab, from 0 to 1. At position 0.3 the left tab has 0.7
            // and is white, the right one has 0.3 and is grey; the labels thus swap colour as the
            // fill passes the middle.
            const qreal nearness = 1.0 - std::min<qreal>(1.0, std::abs(m_position - i));
            QColor color = nearness > 0.5 ? QColor(Qt::white) : display::grey(theme);
            if (!isEnabled())
                color = display::withAlpha(color, 0.6);
            TextPainter label(m_labels[i], display::styleAt(TextRole::LabelLarge, 14, QFont::Bold, 1.1, color));
            label.setMaxLines(1);
            label.setAlignment(Qt::AlignHCenter);
            const QRectF slot(r.left() + 4 + i * half, r.top(), half, r.height());
            label.paint(&painter, slot.adjusted(8, 0, -8, 0), Qt::AlignVCenter);
            if (m_tabs[i]->showsFocus()) {
                painter.setPen(QPen(display::brandBlue(), 1.5));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(slot.adjusted(2, 3, -2, -3), 12, 12);
            }
        }
    }

    void changeEvent(QEvent *event) override {
        // The fill and the labels are painted fainter while disabled, so a change of the enabled
        // state needs a repaint. The sheet disables the tabs for as long as it is busy.
        if (event->type() == QEvent::EnabledChange)
            update();
        QWidget::changeEvent(event);
    }

private:
    QString m_labels[2];
    TappableWidget *m_tabs[2] = {};
    QVariantAnimation *m_slide;
    int m_selected = 0;
    qreal m_position = 0;
};

// ---- password strength ----------------------------------------------------------------------------------

class PasswordMeter : public QWidget {
public:
    PasswordMeter(AppLanguage language, QWidget *parent) : QWidget(parent), m_language(language) {
        setObjectName(QStringLiteral("passwordMeter"));
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setProperty("level", 0);
        setProperty("label", QString());
    }

    void setPassword(const QString &password) {
        const int level = signin::passwordStrengthLevel(password);
        if (level == m_level)
            return;
        // The level has to be stored before label() is called for the property, because label()
        // reads it.
        m_level = level;
        setProperty("level", level);
        setProperty("label", label());
        update();
    }

    QString label() const {
        // Indexed by level. The first entry only holds the place of level 0, for which an empty
        // text is returned without a lookup.
        static const char *const keys[] = {"", "passwordWeak", "passwordFair", "passwordGood", "passwordStrong"};
        return m_level == 0 ? QString() : L10n(m_language).t(QString::fromLatin1(keys[m_level]));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        static const QRgb colors[] = {0xFFE3EAF4, 0xFFF04438, 0xFFF79009, 0xFF1A5CFF, 0xFF12B76A};
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal labelWidth = 64, gap = 6;
        // Four bars, three gaps, a further 10 and the word's column fill the width: at 300 each
        // bar is (300 - 64 - 18 - 10) / 4 = 52 wide, the last one ends at 226 and the word's
        // column starts at 236.
        const qreal barWidth = (width() - labelWidth - 3 * gap - 10) / 4;
        painter.setPen(Qt::NoPen);
        for (int i = 1; i <= 4; ++i) {
            // All reached bars take the colour of the current level, not one each: at level 3 the
            // first three share colors[3] and the fourth shows the neutral colors[0].
            painter.setBrush(QColor::fromRgba(m_level >= i ? colors[m_level] : colors[0]));
            painter.drawRoundedRect(QRectF((i - 1) * (barWidth + gap), height() / 2.0 - 2.5, barWidth, 5), 2.5, 2.5);
        }
        if (m_level > 0) {
            TextPainter text(label(), display::styleAt(TextRole::LabelSmall, 12, QFont::Bold, 1.1,
                                                       QColor::fromRgba(colors[m_level])));
            text.setMaxLines(1);
            text.setAlignment(Qt::AlignRight);
            text.paint(&painter, QRectF(width() - labelWidth, 0, labelWidth, height()), Qt::AlignVCenter);
        }
    }

private:
    AppLanguage m_language;
    int m_level = 0;
};

// ---- the error box --------------------------------------------------------------------------------------

class ErrorBox : public QWidget {
public:
    explicit ErrorBox(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("signInError"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    void setText(const QString &text) {
        if (text == m_text)
            return;
        m_text = text;
        setProperty("text", text);
        // The box may still have no useful width when the first text arrives, as it starts out
        // hidden, so at least 200 is assumed. resizeEvent computes the height again once the real
        // width is known.
        setFixedHeight(heightForWidth(std::max(width(), 200)));
        updateGeometry();
        update();
    }
    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // The text gets what remains beside the icon column and the right padding: at a width of
        // 320 that is 320 - 40 - 12 = 268. The padding is then added above and below.
        return int(std::ceil(painterFor().heightForWidth(std::max(40, width - kTextLeft - kPad)))) + 2 * kPad;
    }
    QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }

protected:
    void resizeEvent(QResizeEvent *) override { setFixedHeight(heightForWidth(width())); }

    void paintEvent(QPaintEvent *) override {
        const AppTheme &theme = display::theme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = theme.colors().error;
        theme.paintRoundedBox(&painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12,
                              display::withAlpha(red, theme.isDark() ? 0.16 : 0.08), display::withAlpha(red, 0.3), 1);
        Icons::paint(&painter, QRectF(kPad, kPad, 18, 18), QStringLiteral("error"), red);
        painterFor().paint(&painter, QPointF(kTextLeft, kPad), width() - kTextLeft - kPad);
    }

private:
    static constexpr int kPad = 12;
    static constexpr int kTextLeft = 40;

    // Measuring and painting both use this painter, so they agree on the font and the wrapping. It
    // reads the theme on each call and therefore follows a change of colours.
    TextPainter painterFor() const {
        return TextPainter(m_text, display::styleAt(TextRole::BodyMedium, 13.5, QFont::Medium, 1.35,
                                                    display::theme().colors().error));
    }

    QString m_text;
};

// ---- the sheet ------------------------------------------------------------------------------------------

class SignInSheet;

// The two-step challenge: one code input, verified against the challenge the sign-in was given.
class MfaChallengeDialog : public QWidget {
public:
    // `onVerified` runs once a code was accepted and the dialog has been closed. The dialog works
    // only after setEntry: until then verify() returns without sending anything and Cancel has
    // nothing to close.
    MfaChallengeDialog(AppState &state, QString challengeToken, std::function<void()> onVerified)
        : m_state(state), m_challengeToken(std::move(challengeToken)), m_onVerified(std::move(onVerified)) {
        setObjectName(QStringLiteral("mfaChallenge"));
        const L10n l10n(state.language());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto *title = textBlock(TextRole::HeadlineSmall, TextBlock::Tone::Strong, this, QFont::ExtraBold);
        title->setText(l10n.t(QStringLiteral("mfaTitle")));
        column->addWidget(title);
        column->addSpacing(10);
        auto *body = textBlock(TextRole::BodyMedium, TextBlock::Tone::Grey, this);
        body->setText(l10n.t(QStringLiteral("mfaBody")));
        column->addWidget(body);
        column->addSpacing(16);
        m_code = new QLineEdit(this);
        m_code->setObjectName(QStringLiteral("mfaCodeInput"));
        m_code->setPlaceholderText(l10n.t(QStringLiteral("mfaCode")));
        m_code->setAccessibleName(l10n.t(QStringLiteral("mfaCode")));
        m_code->setMaxLength(kMfaCodeMaxLength);
        m_code->setInputMethodHints(Qt::ImhDigitsOnly);
        // This follows setInputMethodHints because it adds to the hints, whereas the setter
        // replaces them.
        accountsheet::markSensitive(m_code);
        column->addWidget(m_code);
        m_error = textBlock(TextRole::BodyMedium, TextBlock::Tone::Error, this);
        m_error->setObjectName(QStringLiteral("mfaError"));
        m_error->hide();
        column->addSpacing(8);
        column->addWidget(m_error);
        column->addSpacing(16);
        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        m_cancel = new QPushButton(l10n.t(QStringLiteral("cancel")), this);
        m_cancel->setObjectName(QStringLiteral("mfaCancel"));
        m_cancel->setFlat(true);
        m_cancel->setCursor(Qt::PointingHandCursor);
        actions->addWidget(m_cancel);
        m_verify = new QPushButton(l10n.t(QStringLiteral("mfaVerify")), this);
        m_verify->setObjectName(QStringLiteral("mfaVerify"));
        m_verify->setCursor(Qt::PointingHandCursor);
        actions->addWidget(m_verify);
        column->addLayout(actions);

        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (m_entry)
                m_entry->close();
        });
        connect(m_verify, &QPushButton::clicked, this, [this] { verify(); });
        connect(m_code, &QLineEdit::returnPressed, this, [this] {
            // Return reaches this handler even while the Verify button is disabled, so the running
            // request has to be checked here as well.
            if (!m_verifying)
                verify();
        });
    }

    void setEntry(OverlayEntry *entry) { m_entry = entry; }

private:
    void verify() {
        if (m_verifying || !accountsheet::isOpen(m_entry))
            return;
        setVerifying(true);
        // The challenge token is copied for each attempt and the dialog keeps its own, so another
        // code can be tried against the same challenge after a failure.
        m_state.detach(runVerify(QPointer<MfaChallengeDialog>(this), m_state, m_challengeToken, m_code->text()));
    }

    // Static, with its strings taken by value, since the dialog may be destroyed while the request
    // runs and a coroutine cannot rely on `this` or its members then. `state` is held by reference
    // and has to outlive the request.
    static QCoro::Task<void> runVerify(QPointer<MfaChallengeDialog> self, AppState &state, QString token,
                                       QString code) {
        QCoro::Task<void> call = state.completeMfa(std::move(token), std::move(code));
        const std::optional<QString> failure = co_await backend::failureOf(std::move(call));
        if (!self || !accountsheet::isOpen(self->m_entry))
            co_return;
        // A failure leaves the dialog open with its buttons enabled again. The error line is shown
        // only when there is a text to put in it.
        if (failure) {
            self->setVerifying(false);
            self->m_error->setText(*failure);
            self->m_error->setVisible(!failure->isEmpty());
            co_return;
        }
        // The callback is copied out first, because closing the entry may destroy the dialog and
        // its member with it. After close() nothing of `self` is used any more.
        const std::function<void()> onVerified = self->m_onVerified;
        self->m_entry->close();
        if (onVerified)
            onVerified();
    }

    // Cancel is disabled too, so neither button can close the dialog between sending a code and
    // learning the result.
    void setVerifying(bool verifying) {
        m_verifying = verifying;
        m_cancel->setEnabled(!verifying);
        m_verify->setEnabled(!verifying);
    }

    AppState &m_state;
    QString m_challengeToken;
    std::function<void()> m_onVerified;
    QPointer<OverlayEntry> m_entry;
    QLineEdit *m_code;
    TextBlock *m_error;
    QPushButton *m_cancel;
    QPushButton *m_verify;
    bool m_verifying = false;
};

// The sheet itself. Its rows are all created once in the constructor and afterwards only shown or
// hidden, so what the reader typed stays when the mode changes. The language is read at
// construction and the texts keep it for the sheet's lifetime.
class SignInSheet : public QWidget {
public:
    enum class Mode { Registration, Password, EmailCode, PhoneCode };

    explicit SignInSheet(AppState &state) : m_state(state), m_l10n(state.language()) {
        setObjectName(QStringLiteral("signInSheet"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_header = new SheetHeader(m_l10n, [this] { close(); }, this);
        column->addWidget(m_header);

        auto *body = new QWidget(this);
        auto *form = new QVBoxLayout(body);
        form->setContentsMargins(kSidePadding, 18, kSidePadding, 22);
        form->setSpacing(0);
        column->addWidget(body);

        m_tabs = new AuthTabs(m_l10n, [this](bool registering) { chooseTab(registering); }, body);
        form->addWidget(m_tabs);
        form->addSpacing(8);

        // field() creates the input and stores it through its last argument, so the member pointer
        // is valid only after the call; the lines that configure an input have to follow the one
        // that makes it.
        m_nameRow = field(body, form, QStringLiteral("displayName"), QStringLiteral("nameInput"), m_name);
        m_phoneRow = field(body, form, QStringLiteral("phoneNumber"), QStringLiteral("phoneInput"), m_phone);
        m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        m_emailRow = field(body, form, QStringLiteral("emailAddress"), QStringLiteral("emailInput"), m_email);
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
        m_passwordRow = field(body, form, QStringLiteral("password"), QStringLiteral("passwordInput"), m_password);
        m_passwordEye = secret(m_password, QStringLiteral("passwordEye"), m_showPassword);

        m_meter = new PasswordMeter(state.language(), body);
        form->addSpacing(8);
        form->addWidget(m_meter);

        m_confirmRow = field(body, form, QStringLiteral("confirmPassword"), QStringLiteral("confirmInput"), m_confirm);
        m_confirmEye = secret(m_confirm, QStringLiteral("confirmEye"), m_showConfirm);

        // The code row: the code input with its send button beside it.
        m_codeRow = new QWidget(body);
        auto *codeColumn = new QVBoxLayout(m_codeRow);
        codeColumn->setContentsMargins(0, 12, 0, 0);
        codeColumn->setSpacing(6);
        auto *codeLabel = textBlock(TextRole::LabelLarge, TextBlock::Tone::Strong, m_codeRow, QFont::DemiBold);
        codeLabel->setText(m_l10n.t(QStringLiteral("verificationCode")));
        codeColumn->addWidget(codeLabel);
        auto *codeLine = new QHBoxLayout;
        codeLine->setSpacing(10);
        m_code = new QLineEdit(m_codeRow);
        m_code->setObjectName(QStringLiteral("codeInput"));
        m_code->setAccessibleName(codeLabel->text());
        m_code->setMaxLength(kCodeLength);
        m_code->setInputMethodHints(Qt::ImhDigitsOnly);
        accountsheet::markSensitive(m_code);
        codeLine->addWidget(m_code, 1);
        m_sendCode = new QPushButton(m_codeRow);
        m_sendCode->setObjectName(QStringLiteral("sendCode"));
        m_sendCode->setFlat(true);
        m_sendCode->setCursor(Qt::PointingHandCursor);
        codeLine->addWidget(m_sendCode);
        codeColumn->addLayout(codeLine);
        form->addWidget(m_codeRow);

        // The links under the inputs.
        m_links = new QWidget(body);
        auto *flow = new FlowLayout(m_links, 4, 0);
        flow->setContentsMargins(0, 10, 0, 0);
        m_phoneLink = link(QStringLiteral("phoneLink"), flow);
        m_emailCodeLink = link(QStringLiteral("emailCodeLink"), flow);
        m_forgotLink = link(QStringLiteral("forgotLink"), flow);
        m_forgotLink->setText(m_l10n.t(QStringLiteral("forgotPassword")));
        m_passkeyLink = link(QStringLiteral("passkeyLink"), flow);
        m_passkeyLink->setText(m_l10n.t(QStringLiteral("passkeyLogin")));
        form->addWidget(m_links);

        form->addSpacing(14);
        m_error = new ErrorBox(body);
        form->addWidget(m_error);
        // The gap under the error box is a widget and not layout spacing, because it has to
        // disappear together with the box.
        m_errorGap = new QWidget(body);
        m_errorGap->setFixedHeight(14);
        form->addWidget(m_errorGap);

        m_submit = new SheetButton(QStringLiteral("submitButton"), display::brandBlue(), true, body);
        form->addWidget(m_submit);
        form->addSpacing(16);
        auto *footer = textBlock(TextRole::BodySmall, TextBlock::Tone::Grey, body);
        footer->setText(m_l10n.t(QStringLiteral("authFooter")));
        footer->setAlignment(Qt::AlignHCenter);
        form->addWidget(footer);

        connect(m_name, &QLineEdit::returnPressed, this, [this] { m_email->setFocus(); });
        // Return moves on to the input that is visible in the current mode: the code when signing
        // in by mailed code, otherwise the password.
        connect(m_email, &QLineEdit::returnPressed, this, [this] {
            (mode() == Mode::EmailCode ? m_code : m_password)->setFocus();
        });
        connect(m_phone, &QLineEdit::returnPressed, this, [this] { m_code->setFocus(); });
        for (QLineEdit *submitting : {m_password, m_confirm, m_code})
            connect(submitting, &QLineEdit::returnPressed, this, [this] {
                // The submit button is disabled while busy, but Return in an input still arrives
                // here, so the flag is tested to keep a second request from starting.
                if (!m_busy)
                    submit();
            });
        // The meter follows the password in every mode, also while hidden, so it is already right
        // when the reader switches to registration with a password typed in.
        connect(m_password, &QLineEdit::textChanged, m_meter,
                [this](const QString &text) { m_meter->setPassword(text); });
        connect(m_sendCode, &QPushButton::clicked, this, [this] { sendCode(); });
        connect(m_phoneLink, &QPushButton::clicked, this, [this] {
            // Going to phone sign-in or back clears the mailed-code choice, so leaving phone mode
            // always leads to the password form. The button works as a toggle and refreshView
            // swaps its text to match.
            m_phoneMode = !m_phoneMode;
            m_emailCodeMode = false;
            m_errorText.reset();
            refreshView();
        });
        connect(m_emailCodeLink, &QPushButton::clicked, this, [this] {
            m_emailCodeMode = !m_emailCodeMode;
            m_errorText.reset();
            refreshView();
        });
        connect(m_forgotLink, &QPushButton::clicked, this, [this] { forgotPassword(); });
        connect(m_passkeyLink, &QPushButton::clicked, this, [this] { passkeyLogin(); });
        connect(m_submit, &QPushButton::clicked, this, [this] {
            if (!m_busy)
                submit();
        });

        // setInitial comes before the first refreshView, so the tabs open at rest and not in a
        // slide.
        m_tabs->setInitial(0);
        refreshView();
    }

    void setEntry(OverlayEntry *entry) { m_entry = entry; }
    bool isOpen() const { return accountsheet::isOpen(m_entry); }

    // Derives the mode from three flags in a fixed order: registration wins over phone, and phone
    // over mailed code. Password sign-in is what remains when none of them is set, so the flags
    // need no fourth value that could disagree with them.
    Mode mode() const {
        if (m_registering)
            return Mode::Registration;
        if (m_phoneMode)
            return Mode::PhoneCode;
        return m_emailCodeMode ? Mode::EmailCode : Mode::Password;
    }

private:
    QWidget *field(QWidget *parent, QVBoxLayout *form, const QString &labelKey, const QString &name,
                   QLineEdit *&input) {
        auto *row = new QWidget(parent);
        auto *column = new QVBoxLayout(row);
        // The gap above a field belongs to its row, so hiding the row removes the gap as well and
        // leaves no hole in the form.
        column->setContentsMargins(0, 12, 0, 0);
        column->setSpacing(6);
        auto *label = textBlock(TextRole::LabelLarge, TextBlock::Tone::Strong, row, QFont::DemiBold);
        label->setText(m_l10n.t(labelKey));
        column->addWidget(label);
        input = new QLineEdit(row);
        input->setObjectName(name);
        input->setAccessibleName(label->text());
        column->addWidget(input);
        form->addWidget(row);
        return row;
    }

    // Hides what is typed unless the eye beside it is on.
    QAction *secret(QLineEdit *input, const QString &name, bool &shown) {
        input->setEchoMode(QLineEdit::Password);
        accountsheet::markSensitive(input);
        auto *eye = new QAction(input);
        eye->setObjectName(name);
        eye->setCheckable(true);
        input->addAction(eye, QLineEdit::TrailingPosition);
        // `shown` is captured by reference and written at each toggle, so it must refer to
        // something that lives as long as the input; both callers pass a member of the sheet.
        connect(eye, &QAction::toggled, this, [this, input, eye, &shown](bool on) {
            shown = on;
            input->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
            styleEye(eye, on);
        });
        styleEye(eye, false);
        return eye;
    }

    static void styleEye(QAction *eye, bool shown) {
        eye->setIcon(Icons::icon(shown ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                 display::grey(display::theme())));
    }

    QPushButton *link(const QString &name, FlowLayout *flow) {
        auto *button = new QPushButton(m_links);
        button->setObjectName(name);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        flow->addWidget(button);
        return button;
    }

    // Brings all the widgets in line with the flags. It only reads state and can be called at any
    // time and repeatedly; code that changes a flag relies on it to make the change visible. A new
    // row or button that depends on the mode belongs here and not in the handlers.
    void refreshView() {
        const Mode current = mode();
        m_header->setTitle(m_l10n.t(m_registering ? QStringLiteral("createAccount") : QStringLiteral("signIn")));
        m_tabs->setSelected(m_registering ? 1 : 0);
        m_tabs->setEnabled(!m_busy);

        // Rows by mode: registration shows name, email, password, meter and confirmation; password
        // sign-in shows email and password; a mailed code needs email and code; a phone code needs
        // phone and code.
        m_nameRow->setVisible(current == Mode::Registration);
        m_phoneRow->setVisible(current == Mode::PhoneCode);
        m_emailRow->setVisible(current != Mode::PhoneCode);
        m_passwordRow->setVisible(current == Mode::Registration || current == Mode::Password);
        m_meter->setVisible(current == Mode::Registration);
        m_confirmRow->setVisible(current == Mode::Registration);
        m_codeRow->setVisible(current == Mode::EmailCode || current == Mode::PhoneCode);
        m_sendCode->setText(m_l10n.t(m_codeSent ? QStringLiteral("resendCode") : QStringLiteral("sendCode")));

        m_links->setVisible(!m_registering);
        m_phoneLink->setText(m_l10n.t(m_phoneMode ? QStringLiteral("passwordLogin") : QStringLiteral("phoneLogin")));
        m_emailCodeLink->setText(
            m_l10n.t(m_emailCodeMode ? QStringLiteral("passwordLogin") : QStringLiteral("emailCodeLogin")));
        // In phone mode the only link left is the one that leads back to the password form; the
        // other three work on the email input, which is hidden then.
        m_emailCodeLink->setVisible(!m_phoneMode);
        m_forgotLink->setVisible(!m_phoneMode);
        m_passkeyLink->setVisible(!m_phoneMode);
        for (QPushButton *button : {m_phoneLink, m_emailCodeLink, m_forgotLink, m_passkeyLink, m_sendCode})
            button->setEnabled(!m_busy);

        m_error->setText(m_errorText.value_or(QString()));
        // Visibility follows whether an error is set, not its text, so an absent error and one
        // with an empty text are different states.
        m_error->setVisible(m_errorText.has_value());
        m_errorGap->setVisible(m_errorText.has_value());

        QString label;
        switch (current) {
        case Mode::Registration:
            label = m_l10n.t(QStringLiteral("createAccount"));
            break;
        case Mode::EmailCode:
        case Mode::PhoneCode:
            label = m_l10n.t(QStringLiteral("codeSignIn"));
            break;
        case Mode::Password:
            label = m_l10n.t(QStringLiteral("signIn"));
            break;
        }
        m_submit->setText(label);
        m_submit->setAccessibleName(label);
        m_submit->setBusy(m_busy);
        m_submit->setEnabled(!m_busy);
    }

    void chooseTab(bool registering) {
        // Guards the flags while a request runs, in addition to the tabs being disabled: the mode
        // must not change under an answer that is still to come.
        if (m_busy)
            return;
        m_registering = registering;
        // Registration has no phone or mailed-code variant, so both choices are dropped, and
        // coming back to the sign-in tab starts at the password form.
        if (registering) {
            m_phoneMode = false;
            m_emailCodeMode = false;
        }
        m_errorText.reset();
        refreshView();
    }

    void showError(const QString &text) {
        m_errorText = text;
        refreshView();
    }

    void setBusy(bool busy) {
        m_busy = busy;
        refreshView();
    }

    void notify(const QString &key) {
        if (OverlayHost *host = OverlayHost::of(this))
            host->showNotice(m_l10n.t(key));
    }

    void close() {
        if (m_entry)
            m_entry->close();
    }

    // ---- submitting ----

    void submit() {
        const Mode current = mode();
        const QString codeValidation = m_l10n.t(QStringLiteral("codeValidation"));
        const QString authValidation = m_l10n.t(QStringLiteral("authValidation"));
        if (current == Mode::PhoneCode) {
            if (m_phone->text().trimmed().size() < kPhoneMinLength || m_code->text().trimmed().size() < kCodeLength)
                return showError(codeValidation);
        } else {
            if (m_email->text().trimmed().isEmpty())
                return showError(current == Mode::EmailCode ? codeValidation : authValidation);
            if (current == Mode::EmailCode && m_code->text().trimmed().size() < kCodeLength)
                return showError(codeValidation);
            if ((current == Mode::Password || current == Mode::Registration) &&
                m_password->text().size() < kPasswordMinLength)
                return showError(authValidation);
        }
        m_busy = true;
        m_errorText.reset();
        // Reached only with an email and a password that is long enough, so the mismatch text
        // never hides one of those simpler errors. The busy flag is taken back before the refresh,
        // so the form stays usable.
        if (current == Mode::Registration && m_confirm->text() != m_password->text()) {
            m_errorText = m_l10n.t(QStringLiteral("passwordMismatch"));
            m_busy = false;
            refreshView();
            return;
        }
        refreshView();
        // The three strings mean different things in each mode, and signInBy unpacks them in the
        // same order: address and code, address and password, or email, password and name for
        // registration. `third` stays empty outside registration.
        QString first, second, third;
        switch (current) {
        case Mode::PhoneCode:
            first = m_phone->text();
            second = m_code->text();
            break;
        case Mode::EmailCode:
            first = m_email->text();
            second = m_code->text();
            break;
        case Mode::Registration:
            first = m_email->text();
            second = m_password->text();
            third = m_name->text();
            break;
        case Mode::Password:
            first = m_email->text();
            second = m_password->text();
            break;
        }
        m_state.detach(runSubmit(QPointer<SignInSheet>(this), m_state, current, std::move(first),
                                 std::move(second), std::move(third)));
    }

    // Not a coroutine itself: it picks the call on the state and returns that call's task for
    // runSubmit to await. Password sign-in sits after the switch so that every path returns a
    // task.
    static QCoro::Task<void> signInBy(AppState &state, Mode mode, QString first, QString second, QString third) {
        switch (mode) {
        case Mode::PhoneCode:
            return state.signInWithPhoneCode(std::move(first), std::move(second));
        case Mode::EmailCode:
            return state.signInWithEmailCode(std::move(first), std::move(second));
        case Mode::Registration:
            return state.registerAccount(std::move(first), std::move(second), std::move(third));
        case Mode::Password:
            break;
        }
        return state.signIn(std::move(first), std::move(second));
    }

    // Turns the outcome into one of three: a challenge, a failure text, or neither, which means
    // success. The handlers only record what happened and the sheet is touched afterwards, in one
    // place, once it is known to be still open.
    static QCoro::Task<void> runSubmit(QPointer<SignInSheet> self, AppState &state, Mode mode, QString first,
                                       QString second, QString third) {
        std::optional<QString> challenge;
        std::optional<QString> failure;
        try {
            co_await signInBy(state, mode, std::move(first), std::move(second), std::move(third));
        } catch (const MfaChallengeException &needed) {
            challenge = needed.challengeToken();
        } catch (const std::exception &error) {
            failure = backend::failureText(error);
        } catch (...) {
            failure = QString();
        }
        // The sheet may have been closed or destroyed during the wait. Both are tested, as an
        // entry can be closed while the widget still exists.
        if (!self || !self->isOpen())
            co_return;
        if (challenge) {
            // The sheet stays busy until the dialog closes, however it closes.
            self->showMfaDialog(*challenge);
            co_return;
        }
        if (failure) {
            self->m_errorText = *failure;
            // setBusy refreshes the view, so the error set just before appears in the same pass.
            self->setBusy(false);
            co_return;
        }
        // The host, the verification state and the notice text are all gathered before close(),
        // since closing may destroy the sheet. The notice is then shown by the host, which does
        // not depend on the sheet.
        OverlayHost *host = OverlayHost::of(self);
        const bool unverified = mode == Mode::Registration && state.profile() && !state.profile()->emailVerified;
        const QString notice = self->m_l10n.t(QStringLiteral("verificationSent"));
        self->close();
        if (unverified && host)
            host->showNotice(notice);
    }

    // Opens the dialog for the second factor above the sheet. Cancelling it makes the sheet usable
    // again; a verified code closes the dialog first and the sheet after it.
    void showMfaDialog(const QString &challengeToken) {
        OverlayHost *host = OverlayHost::of(this);
        // With no host there is no dialog whose closing could end the busy state, so it is ended
        // here; otherwise the form would stay locked.
        if (!host) {
            setBusy(false);
            return;
        }
        QPointer<SignInSheet> self(this);
        auto *dialog = new MfaChallengeDialog(m_state, challengeToken, [self] {
            if (self && self->isOpen())
                self->close();
        });
        OverlayOptions options;
        // The dialog is not dismissible and so is meant to be left through its own buttons, which
        // are disabled while a code is being checked.
        options.dismissible = false;
        options.maxWidth = 420;
        OverlayEntry *entry = host->showDialog(dialog, options);
        dialog->setEntry(entry);
        // Runs however the dialog ends. After a verified code it may clear the busy state shortly
        // before the callback closes the sheet, which does no harm; the open test covers a sheet
        // that is already gone.
        connect(entry, &OverlayEntry::closed, this, [self] {
            if (self && self->isOpen())
                self->setBusy(false);
        });
    }

    // ---- codes, reset mails and passkeys ----

    void sendCode() {
        const QString authValidation = m_l10n.t(QStringLiteral("authValidation"));
        const bool phone = m_phoneMode;
        const QString address = (phone ? m_phone : m_email)->text().trimmed();
        // The same minimum as in submit() applies to a phone number, while an email address only
        // has to be non-empty. Nothing is sent when the test fails.
        if (phone ? address.size() < kPhoneMinLength : address.isEmpty())
            return showError(authValidation);
        // The trimmed address and the kind of code are passed by value, so the request keeps what
        // was asked for even if the reader edits the input or switches the mode meanwhile.
        m_state.detach(runSendCode(QPointer<SignInSheet>(this), m_state, phone, address));
    }

    static QCoro::Task<void> runSendCode(QPointer<SignInSheet> self, AppState &state, bool phone, QString address) {
        std::optional<QString> failure;
        if (phone)
            failure = co_await backend::failureOf(state.requestPhoneCode(std::move(address)));
        else
            failure = co_await backend::failureOf(state.requestEmailCode(std::move(address)));
        if (!self || !self->isOpen())
            co_return;
        if (failure)
            co_return self->showError(*failure);
        // Switches the button's text to the resend wording at the next refresh.
        self->m_codeSent = true;
        self->m_errorText.reset();
        self->refreshView();
        self->notify(QStringLiteral("codeSent"));
    }

    void forgotPassword() {
        const QString email = m_email->text().trimmed();
        if (email.isEmpty())
            return showError(m_l10n.t(QStringLiteral("authValidation")));
        m_state.detach(runForgotPassword(QPointer<SignInSheet>(this), m_state, email));
    }

    // Success leaves the sheet open and shows a notice only, since the reader still has to sign in
    // after the reset; a failure goes to the error box.
    static QCoro::Task<void> runForgotPassword(QPointer<SignInSheet> self, AppState &state, QString email) {
        QCoro::Task<void> call = state.requestPasswordReset(std::move(email));
        const std::optional<QString> failure = co_await backend::failureOf(std::move(call));
        if (!self || !self->isOpen())
            co_return;
        if (failure)
            co_return self->showError(*failure);
        self->notify(QStringLiteral("resetSent"));
    }

    void passkeyLogin() {
        // Tests the busy flag before the email, so an attempt during a running request does not
        // put up an error either.
        if (m_busy)
            return;
        const QString email = m_email->text().trimmed();
        if (email.isEmpty())
            return showError(m_l10n.t(QStringLiteral("authValidation")));
        m_busy = true;
        m_errorText.reset();
        refreshView();
        m_state.detach(runPasskeyLogin(QPointer<SignInSheet>(this), m_state, email));
    }

    static QCoro::Task<void> runPasskeyLogin(QPointer<SignInSheet> self, AppState &state, QString email) {
        // A second factor asked for here is not continued: it shows as its text like any failure.
        QCoro::Task<void> call = state.signInWithPasskey(std::move(email));
        const std::optional<QString> failure = co_await backend::failureOf(std::move(call));
        if (!self || !self->isOpen())
            co_return;
        if (!failure) {
            self->close();
            co_return;
        }
        self->m_errorText = *failure;
        self->setBusy(false);
    }

    AppState &m_state;
    L10n m_l10n;
    // Guarded, so it turns null when the entry is destroyed. isOpen() and close() both rely on
    // that, and both treat a null entry as closed.
    QPointer<OverlayEntry> m_entry;

    bool m_registering = false;
    bool m_emailCodeMode = false;
    bool m_phoneMode = false;
    bool m_codeSent = false;
    // True from an accepted submit or passkey attempt until its outcome is known, and through the
    // whole second-factor dialog. Change it together with a refreshView(), because the buttons and
    // the ring take their state from it only there.
    bool m_busy = false;
    bool m_showPassword = false;
    bool m_showConfirm = false;
    std::optional<QString> m_errorText;

    SheetHeader *m_header;
    AuthTabs *m_tabs;
    QWidget *m_nameRow, *m_phoneRow, *m_emailRow, *m_passwordRow, *m_confirmRow, *m_codeRow;
    QLineEdit *m_name = nullptr, *m_phone = nullptr, *m_email = nullptr, *m_password = nullptr,
              *m_confirm = nullptr, *m_code = nullptr;
    QAction *m_passwordEye, *m_confirmEye;
    PasswordMeter *m_meter;
    QPushButton *m_sendCode;
    QWidget *m_links;
    QPushButton *m_phoneLink, *m_emailCodeLink, *m_forgotLink, *m_passkeyLink;
    ErrorBox *m_error;
    QWidget *m_errorGap;
    SheetButton *m_submit;
};

} // namespace

void showSignInSheet(QWidget *context, AppState &state) {
    auto *sheet = new SignInSheet(state);
    OverlayOptions options;
    // The sheet may take up to 92 percent of the height. The overlay's padding is zero so that the
    // dark band reaches the edges; the form below it brings its own margins.
    options.maxHeightFraction = 0.92;
    options.padding = QMargins(0, 0, 0, 0);
    options.dragHandle = false;
    options.maxWidth = 560;
    OverlayEntry *entry = accountsheet::openSheet(context, sheet, options);
    // With no host the sheet has already been deleted by openSheet, so the pointer may be used
    // only when an entry came back.
    if (entry)
        sheet->setEntry(entry);
}
