#pragma once

#include "core/models/news_article.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class ArticleBody;
class ArticleComments;
class QScrollArea;
class QVBoxLayout;
class SoftIconButton;
class ReadAloudController;

// One article in the reader's language: toolbar, reading-progress line, the scrolling column (heading,
// cover, body, source, tags, translation, save and share, related reading, comments, previous and next)
// and the read-aloud bar at the foot. While shown it reports how far the reader got; once on screen it
// loads the article for reading aloud, keeps it for offline reading and refreshes the advertisements of
// its category; when it goes away it pauses the reading aloud.
class ArticleScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 760;
    static constexpr int kPrintFrom = 900;
    static constexpr int kColumnWidth = 800;

    ArticleScreen(AppState &state, const NewsArticle &article, bool embedded, std::function<void()> onBack,
                  QWidget *parent = nullptr);
    ~ArticleScreen() override;

    const NewsArticle &article() const { return m_article; }
    bool isEmbedded() const { return m_embedded; }
    // Null when the toolbar has no back button.
    SoftIconButton *backButton() const { return m_back; }
    SoftIconButton *saveButton() const { return m_save; }
    SoftIconButton *printButton() const { return m_print; }
    SoftIconButton *pdfButton() const { return m_pdf; }
    SoftIconButton *translateButton() const { return m_translate; }
    SoftIconButton *shareButton() const { return m_share; }
    QScrollArea *scrollArea() const { return m_scroll; }
    ArticleBody *body() const { return m_body; }
    ArticleComments *comments() const {
        completeColumn();
        return m_comments;
    }
    QWidget *readAloudBar() const { return m_readAloudBar; }
    // The column's blocks by name ("heading", "cover", "credit", "body", "source", "tags", "translation",
    // "actions", "related", "comments", "prevNext"); null when absent.
    QWidget *block(const QString &name) const;
    QString titleText() const;
    QStringList paragraphTexts() const;
    // The title's type size in logical pixels.
    qreal titlePixelSize() const;

    double progress() const { return m_progress; }
    int reportedPercent() const { return m_reportedPercent; }

    // The neighbours in the language's reading order (newest first): previous is the newer one.
    static std::optional<NewsArticle> previousOf(const NewsArticle &article, const AppState &state);
    static std::optional<NewsArticle> nextOf(const NewsArticle &article, const AppState &state);
    // Goes on to another article from this one: a reader tab from 760 on, else in place of this page.
    void openRelated(const NewsArticle &article);

    // The shell keeps the screens of recently shown reader tabs instead of making them anew. Putting one
    // aside ends it as closing would (the voice pauses); bringing it back starts it as a new screen would
    // (reading progress from the top, the article handed to the read-aloud controller, the advertisements
    // refreshed), without building its column again.
    void park();
    void resume();
    // Bookmarks or un-bookmarks the article with a notice; signed out, the sign-in sheet.
    void toggleSave();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildColumn();
    void buildLowerBlocks();
    void completeColumn() const;
    void buildToolbarActions();
    void keepFocusOrder();
    void scheduleRefresh();
    void refresh();
    void onScroll();
    void goBack();
    void start();
    void followLanguage();
    void updateToolbarWidth();
    void followWindowWidth();
    void wireReadAloudNeighbours();
    QString shapeKey() const;

    AppState &m_state;
    NewsArticle m_article;
    bool m_embedded;
    std::function<void()> m_onBack;
    ReadAloudController *m_readAloud = nullptr;
    double m_progress = 0.0;
    int m_reportedPercent = 0;

    QWidget *m_toolbar = nullptr;
    QWidget *m_breadcrumb = nullptr;
    SoftIconButton *m_back = nullptr;
    SoftIconButton *m_print = nullptr;
    SoftIconButton *m_pdf = nullptr;
    SoftIconButton *m_translate = nullptr;
    SoftIconButton *m_save = nullptr;
    SoftIconButton *m_share = nullptr;
    std::optional<bool> m_saveShownFilled;
    QWidget *m_progressLine = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    ArticleBody *m_body = nullptr;
    ArticleComments *m_comments = nullptr;
    QWidget *m_readAloudBar = nullptr;
    QString m_shownLanguage;
    QString m_shownShape;
    bool m_started = false;
    bool m_parked = false; // put aside by the shell, paused
    bool m_startAfterPaint = false; // shown, and starts once its first frame is painted
    bool m_refreshPosted = false;
    // The blocks below the body (source, tags, translation, actions, related, comments, previous and next)
    // wait for the screen's first frame: opening an article then costs no more than what shows.
    bool m_lowerPending = true;
    bool m_lowerScheduled = false;
    int m_measuredWindowWidth = -1; // the window width the column's blocks were last measured for
    bool m_refreshWhenShown = false; // the state changed while the screen was out of sight
    std::optional<NewsArticle> m_previous;
    std::optional<NewsArticle> m_next;
};
