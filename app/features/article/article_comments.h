#pragma once

#include "core/models/news_article.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AppState;
class PaintedText;
class QLineEdit;
class QPushButton;
class SoftIconButton;

// The article's comments: the count and the first three as the backend sends them, and a form to post
// one (signed in) or an invitation to sign in. The list is only ever replaced by a load, so a new comment
// shows once the reload returns it.
class ArticleComments : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShown = 3;
    static constexpr int kMaxLength = 200;

    ArticleComments(AppState &state, const NewsArticle &article, QWidget *parent = nullptr);

    const QList<QJsonObject> &comments() const { return m_comments; }
    bool isPosting() const { return m_posting; }
    const std::optional<QString> &error() const { return m_error; }
    // The shown rows ("name: body"), the header's count and the empty line, for tests.
    QStringList shownRows() const;
    QString countText() const;
    bool showsEmpty() const;
    // Null while signed out (then loginButton is set) and the other way round.
    QLineEdit *field() const { return m_field; }
    SoftIconButton *sendButton() const { return m_send; }
    QPushButton *loginButton() const { return m_login; }

    // Follows the application state: the form switches between field and invitation.
    void refresh();

    QCoro::Task<void> load();
    QCoro::Task<void> post();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Rows;
    void showComments(QList<QJsonObject> comments);
    void setError(std::optional<QString> error);
    void rebuildForm();

    AppState &m_state;
    NewsArticle m_article;
    QList<QJsonObject> m_comments;
    bool m_posting = false;
    std::optional<QString> m_error;
    Rows *m_rows = nullptr;
    QWidget *m_form = nullptr;
    QLineEdit *m_field = nullptr;
    SoftIconButton *m_send = nullptr;
    QPushButton *m_login = nullptr;
    PaintedText *m_errorText = nullptr;
    std::optional<bool> m_formSignedIn;
};
