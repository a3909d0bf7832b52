/*
 * Draws a language's flag as a rounded box with a soft shadow and a thin outline, falling back to
 * a text label when no picture loads. The widget reserves a margin around the box, and its paint
 * event hands the box, the resource path and the label to the static painting routine, which other
 * code can call with its own painter. Decoded pictures go through Qt's application-wide pixmap
 * cache, so flags with the same path share one load.
 */
#include "language_flag.h"

#include "display_context.h"
#include "text_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace {
constexpr qreal kRadius = 3.5;
}

LanguageFlag::LanguageFlag(AppLanguage language, qreal width, QWidget *parent)
    : QWidget(parent), m_language(language), m_width(width)
{
    setFixedSize(sizeHint());
    setAccessibleName(language.nativeName());
}

// For a width of 24 the box is 24 by 16.32, giving a widget of 26 by 20. paintEvent starts the box
// at (1, 1), so the offset here and the margin there must change together.
QSize LanguageFlag::sizeHint() const
{
    // One pixel around the box for the shadow.
    return QSize(int(std::ceil(m_width)) + 2, int(std::ceil(m_width * 0.68)) + 3);
}

QString LanguageFlag::flagPath(AppLanguage language)
{
    return QStringLiteral(":/") + language.flagAsset();
}

QPixmap LanguageFlag::flagPicture(const QString &path)
{
    const QString key = QStringLiteral("tidranews-flag:") + path;
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    // A failed load is not cached, so a missing file is tried again at every paint.
    if (!picture.load(path))
        return QPixmap();
    QPixmapCache::insert(key, picture);
    return picture;
}

bool LanguageFlag::paint(QPainter *painter, const QRectF &rect, const QString &path, const QString &label)
{
    const AppTheme &theme = display::theme();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    paintBoxShadow(painter, rect, kRadius, BoxShadow{QPointF(0, 1), 3, 0, QColor(0, 0, 0, 30)});

    QPainterPath box;
    box.addRoundedRect(rect, kRadius, kRadius);
    const QPixmap picture = flagPicture(path);
    // This inner save confines the rounded clip to the picture; the outline drawn after the
    // restore straddles the edge and would otherwise lose its outer half.
    painter->save();
    painter->setClipPath(box);
    if (!picture.isNull()) {
        // Cover the box, cropping what overflows.
        const QSizeF source = picture.size();
        const qreal scale = std::max(rect.width() / source.width(), rect.height() / source.height());
        const QSizeF shown(rect.width() / scale, rect.height() / scale);
        const QRectF from(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
        painter->drawPixmap(rect, picture, from);
    } else {
        painter->fillRect(rect, theme.card().color);
        painter->fillRect(rect, display::withAlpha(display::brandBlue(), 0.1));
        TextPainter text(label,
                         display::styleAt(TextRole::LabelSmall, 7, QFont::Black, 0, display::brandBlue(), false));
        text.setLineHeight(0);
        text.setMaxLines(1);
        text.setAlignment(Qt::AlignHCenter);
        text.paint(painter, rect, Qt::AlignVCenter);
    }
    painter->restore();

    painter->setPen(QPen(display::withAlpha(theme.isDark() ? QColor(Qt::white) : QColor(Qt::black), 0.12), 0.6));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(box);
    painter->restore();
    return !picture.isNull();
}

void LanguageFlag::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(1, 1, m_width, m_width * 0.68), flagPath(m_language), m_language.shortLabel());
}
