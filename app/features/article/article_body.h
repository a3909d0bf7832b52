#pragma once

#include "core/models/news_article.h"
#include "core/services/keyword_analysis.h"

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class AppState;
class ArticleVideo;
class QTextLayout;
class QVBoxLayout;
class QVariantAnimation;

// A run of consecutive paragraphs of an article, painted in one widget: the first paragraph of the
// article a little larger and heavier, the well-known names in each paragraph as dotted blue links, and
// the paragraph being read aloud marked. The mark follows the read-aloud controller by repainting only;
// the laid-out text (keyword search included) is kept until the width, the text scale or the theme
// changes, because the controller notifies many times a second while it plays.
class ArticleParagraphs : public QWidget {
    Q_OBJECT
public:
    // `first` is the index in the article of the first paragraph of this run.
    ArticleParagraphs(AppState &state, NewsArticle article, int first, QStringList paragraphs,
                      std::function<void(int)> onParagraphTap, std::function<void(const QString &)> onKeyword,
                      QWidget *parent = nullptr);
    ~ArticleParagraphs() override;

    int first() const { return m_first; }
    const QStringList &paragraphs() const { return m_paragraphs; }
    // The article index of the marked paragraph, or -1.
    int markedParagraph() const;
    const QList<KeywordHit> &hits(int localIndex) const;
    // Where paragraph `localIndex` of this run stands, and a point on a keyword hit of it.
    QRectF paragraphRect(int localIndex) const;
    QPointF hitPoint(int localIndex, int hitIndex) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Block;
    struct Layout;
    const Layout &layoutFor(int width) const;
    // Paragraph (local index) and keyword (index into its hits, -1 for none) under `position`.
    std::pair<int, int> locate(const QPointF &position) const;

    AppState &m_state;
    NewsArticle m_article;
    int m_first;
    QStringList m_paragraphs;
    QList<QList<KeywordHit>> m_hits;
    std::function<void(int)> m_onParagraphTap;
    std::function<void(const QString &)> m_onKeyword;
    mutable std::unique_ptr<Layout> m_layout;
    QPointF m_pressAt;
    bool m_pressed = false;
    int m_shownMark = -1;
    int m_fadingMark = -1;
    QVariantAnimation *m_fade = nullptr;
};

// Where the inline pictures of an article stand: for every place 0..n (n paragraphs; place p follows the
// first p paragraphs) the pictures in their order. Pictures without an address and the cover are left out.
QList<QList<ArticleImage>> placeArticleImages(const NewsArticle &article, int paragraphCount);

// The body of an article: the video when it has one, inline pictures, paragraph runs and, after the
// second of more than two paragraphs, the compact advertisement.
class ArticleBody : public QWidget {
    Q_OBJECT
public:
    // `keep`: the video element of an earlier body of the same article, taken with takeVideo(); it is used
    // instead of a new one when it plays the article's video, so a playing video goes on when the body is
    // made again (another language, other related stories). Otherwise it is deleted.
    ArticleBody(AppState &state, const NewsArticle &article, std::function<void(int)> onParagraphTap,
                QWidget *parent = nullptr, ArticleVideo *keep = nullptr);

    const QList<ArticleParagraphs *> &runs() const { return m_runs; }
    // In order from the top: "video:<url>", "p:<first>-<last>", "img:<url>", "ad".
    const QStringList &outline() const { return m_outline; }
    // Null when the article has no video.
    ArticleVideo *video() const { return m_video; }
    // Hands the video element over to `parent` (for the next body) and forgets it; null without one.
    ArticleVideo *takeVideo(QWidget *parent);

    // True once every part of the body is in place (a long body is completed over a few turns of the event
    // loop).
    bool isComplete() const { return m_pending.isEmpty(); }

private:
    // The characters of paragraph text per run, and how many of them are put in place at once.
    static constexpr qsizetype kRunLength = 4096;
    static constexpr qsizetype kFirstLength = 2 * kRunLength;

    QVBoxLayout *bodyLayout() const;
    // Puts in place the waiting parts until about `budget` characters of paragraphs were added; what is left
    // follows on the next turn of the event loop.
    void addPending(qsizetype budget);

    QList<ArticleParagraphs *> m_runs;
    ArticleVideo *m_video = nullptr;
    QStringList m_outline;
    // The parts still to add, in order; each adds its widget and gives its number of paragraph characters.
    QList<std::function<qsizetype()>> m_pending;
};

// The article's tags as "# tag" pills under a "Topics" heading; a tap searches for the tag. Nothing when
// the article has no tags in the language.
class ArticleTags : public QWidget {
    Q_OBJECT
public:
    ArticleTags(AppState &state, const NewsArticle &article, QWidget *parent = nullptr);
};
