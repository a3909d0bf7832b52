/*
 * Lays out and paints a page's top bar by hand, without a QLayout. place() positions the two child
 * widgets, and titleRect() derives the title's room from the trailing control's geometry, so
 * place() has to run before the title is measured or painted. Theme, palette and font changes pass
 * through restyle(), which refreshes the text style before the repaint.
 */
#include "page_bar.h"
#include "plain_tooltip.h"

#include "core/widgets/display_context.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/theme_controller.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kBackLeft = 8;
constexpr qreal kBackSize = 40;
// The title follows the back arrow closely, leaving narrow windows room for a control at the end.
constexpr qreal kTitleLeft = 60;
constexpr qreal kTitleGap = 12;

} // namespace

PageBar::PageBar(std::function<void()> onBack, QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_back = new SoftIconButton({QStringLiteral("arrow_back"), kBackSize, QString(), QColor(), false},
                                std::move(onBack), this);
    m_title.setMaxLines(1);
    restyle();
    // With no controller there is nothing to connect to, and the style set above stays until a
    // palette or font change.
    if (ThemeController *theme = ThemeController::instance())
        connect(theme, &ThemeController::themeChanged, this, [this] {
            restyle();
            update();
        });
    place();
}

void PageBar::setTitle(const QString &title) {
    if (title == m_title.text())
        return;
    m_title.setText(title);
    setAccessibleName(title);
    update();
}

QString PageBar::shownTitle() const {
    return m_title.shownText(std::max<qreal>(1, titleRect().width()));
}

void PageBar::setBackTooltip(const QString &tooltip) {
    setPlainToolTip(m_back, tooltip);
    m_back->setAccessibleName(tooltip);
}

// Takes ownership: the former control is deleted, and null just empties the place. The early
// return keeps a control that is set twice from being deleted and then used.
void PageBar::setTrailing(QWidget *trailing) {
    if (m_trailing == trailing)
        return;
    delete m_trailing;
    m_trailing = trailing;
    if (m_trailing) {
        if (m_trailing->parentWidget() != this)
            m_trailing->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        m_trailing->show();
    }
    place();
    update();
}

QSize PageBar::sizeHint() const {
    return QSize(360, barHeight);
}

QSize PageBar::minimumSizeHint() const {
    return QSize(kBackLeft + int(kBackSize), barHeight);
}

void PageBar::restyle() {
    const AppTheme &theme = display::theme();
    TextStyle style = theme.textStyle(theme.topBar().titleRole);
    style.color = theme.colors().text;
    m_title.setStyle(style);
}

// In a bar 400 px wide, a 100 by 32 control lands at x = 400 - 12 - 100 = 288 and y = (56 - 32) /
// 2 = 12.
void PageBar::place() {
    m_back->move(kBackLeft, int((barHeight - kBackSize) / 2));
    if (m_trailing) {
        const QSize size = m_trailing->sizeHint();
        m_trailing->setGeometry(width() - endMargin - size.width(), (barHeight - size.height()) / 2,
                                size.width(), size.height());
    }
}

// With a control at x 288 the title ends at 288 - 12 = 276 and is 216 px wide; with none it ends
// 12 px from the bar's edge. A bar too narrow for a title gives width 0, not a negative one.
QRectF PageBar::titleRect() const {
    const qreal right = m_trailing ? m_trailing->geometry().left() - kTitleGap : width() - kTitleGap;
    return QRectF(kTitleLeft, 0, std::max<qreal>(0, right - kTitleLeft), barHeight);
}

void PageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const AppTheme &theme = display::theme();
    painter.fillRect(rect(), theme.topBar().background.isValid() ? theme.topBar().background
                                                                 : theme.scaffoldBackground());
    const QRectF box = titleRect();
    if (box.width() < 1)
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_title.paint(&painter, box, Qt::AlignVCenter);
}

void PageBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
}

void PageBar::changeEvent(QEvent *event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        restyle();
        update();
    }
    QWidget::changeEvent(event);
}

bool PageBar::event(QEvent *event) {
    // The control at the end asked for another size (a switch whose chosen segment moved).
    if (event->type() == QEvent::LayoutRequest) {
        place();
        update();
    }
    return QWidget::event(event);
}
