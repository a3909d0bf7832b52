#pragma once

#include "text_painter.h"

#include <QWidget>

class QPainter;

struct BrandMarkSpec {
    bool compact = false;     // the smaller variant
    bool light = false;       // white lettering for dark backgrounds
    bool showTagline = false;
};

class BrandMarkLayout;

// The TidraNews word mark: "TIDRA NEWS" in heavy italics with an orange flame, optionally the tagline
// (the interface text `appTagline`, in capitals) and a short blue bar that fades out.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    using Spec = BrandMarkSpec;

    explicit BrandMark(Spec spec = {}, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    // Another variant in place, e.g. the light lettering when the theme turns dark.
    void setSpec(const Spec &spec);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The mark's size and painting, for elements that draw it themselves; `tagline` is the text shown
    // when `showTagline` asks for it.
    static QSizeF measure(const Spec &spec, const QString &tagline);
    static void paint(QPainter *painter, const QPointF &topLeft, const Spec &spec, const QString &tagline);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString tagline() const;

    Spec m_spec;
};

// The mark laid out once, for elements that paint it on every frame of an animation. Colours follow the
// theme as it was when the layout was made: make a new one when the theme changes.
class BrandMarkLayout {
public:
    BrandMarkLayout(const BrandMarkSpec &spec, const QString &tagline);

    const BrandMarkSpec &spec() const { return m_spec; }
    const QString &tagline() const { return m_taglineText; }
    QSizeF size() const;
    void paint(QPainter *painter, const QPointF &topLeft) const;

private:
    BrandMarkSpec m_spec;
    QString m_taglineText;
    TextPainter m_tidra;
    TextPainter m_news;
    TextPainter m_tagline;
    qreal m_fontPx;
    qreal m_rowHeight;
    qreal m_flame;
    qreal m_barWidth;
};
