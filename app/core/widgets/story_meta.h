#pragma once

#include "core/l10n/l10n.h"
#include "core/models/news_article.h"

#include <QWidget>

class QPainter;

struct StoryMetaSpec {
    bool onDark = false;     // white at 70 % over pictures, grey otherwise
    bool showSource = false; // "· source" after the time
    bool compact = false;    // the smaller variant
};

// The time-and-source line of a story: a clock, how long ago it was published and, when asked, a middle
// dot and the source's name on one line, cut with an ellipsis where room runs out.
class StoryMeta : public QWidget {
    Q_OBJECT
public:
    using Spec = StoryMetaSpec;

    explicit StoryMeta(const NewsArticle &article, Spec spec = {}, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static qreal height(const Spec &spec);
    static void paint(QPainter *painter, const QRectF &rect, const NewsArticle &article, const Spec &spec,
                      const L10n &l10n);
    // The line's text as a reader sees it: the time, then " · " and the source when shown.
    static QString text(const NewsArticle &article, const Spec &spec, const L10n &l10n);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    NewsArticle m_article;
    Spec m_spec;
};
