#pragma once

#include "core/l10n/l10n.h"
#include "core/models/news_article.h"
#include "core/models/news_category.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/tappable_widget.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PaintedText;
class QVBoxLayout;
class StoryCard;

// The brand mark as the home pages show it: white lettering on the dark theme, so it reads on dark
// backgrounds.
class HomeBrandMark : public QWidget {
    Q_OBJECT
public:
    explicit HomeBrandMark(bool compact, bool showTagline, QWidget *parent = nullptr);

    void setTagline(const QString &tagline);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_compact;
    bool m_showTagline;
    QString m_tagline;
};

// A soft icon button with a small orange dot on its upper end corner while the dot is on.
class DotIconButton : public SoftIconButton {
    Q_OBJECT
public:
    DotIconButton(Spec spec, std::function<void()> onTap, QWidget *parent = nullptr);

    bool showsDot() const { return m_dot; }
    void setDot(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dot = false;
};

// One row of story cards that scrolls sideways when it is wider than its room: by dragging, or by a
// sideways wheel turn. Upright wheel turns pass on to the page. A plain clipping widget rather than a
// scroll area: the home page holds a dozen of these, and scroll bars that never show would be made and
// styled for each.
class StoryShelf : public QWidget {
    Q_OBJECT
public:
    StoryShelf(int cardWidth, int cardHeight, int spacing, QWidget *parent = nullptr);

    // Replaces the cards only when the articles are other ones.
    void setArticles(const QList<NewsArticle> &articles);
    const QList<NewsArticle> &articles() const { return m_articles; }
    QList<StoryCard *> cards() const;

    // How far the row is moved to the start, 0..maximumOffset().
    int offset() const { return m_offset; }
    int maximumOffset() const;
    void setOffset(int offset);

signals:
    void activated(const NewsArticle &article);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_cardWidth;
    int m_cardHeight;
    int m_spacing;
    QList<NewsArticle> m_articles;
    QWidget *m_row;
    int m_offset = 0;
    bool m_pressing = false;
    bool m_dragging = false;
    QPointF m_pressGlobal;
    int m_pressOffset = 0;
};

// Highlights of the channels: for every category with stories, its label and a sideways row of its
// newest stories. Shows nothing when no category has any.
class ChannelHighlights : public QWidget {
    Q_OBJECT
public:
    using Group = QPair<NewsCategory, QList<NewsArticle>>;

    // `wide` gives the larger start margin of the wide page.
    ChannelHighlights(bool wide, std::function<void(const NewsArticle &)> onOpen, QWidget *parent = nullptr);

    // The kept categories and their stories, in order; rows are replaced only when their stories change.
    void setGroups(const QList<Group> &groups, const L10n &l10n);
    int groupCount() const { return int(m_rows.size()); }
    StoryShelf *shelf(int index) const;

private:
    struct Row {
        NewsCategory category;
        QWidget *box;
        PaintedText *label;
        StoryShelf *shelf;
    };

    bool m_wide;
    std::function<void(const NewsArticle &)> m_onOpen;
    QVBoxLayout *m_layout;
    PaintedText *m_heading;
    PaintedText *m_note;
    QList<Row> m_rows;
};

// The groups of the channel highlights from the state's channel lists (categories without stories left
// out).
class AppState;
QList<ChannelHighlights::Group> highlightGroups(const AppState &state);

// The strip for the newest breaking story: an orange-tinted bar with the label, the title on one line
// and a chevron. A tap opens the story.
class BreakingStrip : public TappableWidget {
    Q_OBJECT
public:
    explicit BreakingStrip(QWidget *parent = nullptr);

    void setStory(const NewsArticle &article, const QString &label);
    const std::optional<NewsArticle> &story() const { return m_article; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void activated(const NewsArticle &article);

protected:
    void onTap() override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<NewsArticle> m_article;
    QString m_label;
};

// The foot of the home pages: the brand mark, the service's web address and the number of editions.
class HomeFooter : public QWidget {
    Q_OBJECT
public:
    explicit HomeFooter(bool wide, QWidget *parent = nullptr);

    void setTexts(const L10n &l10n);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HomeBrandMark *m_mark;
    PaintedText *m_line;
};
