/*
 * Draws an article's comment card: a header with the count, the first loaded comments, and below
 * them either a field with a send button or a sign-in button. Comments arrive through coroutines
 * that ask AppState for them, once on construction and again after a comment was sent, and
 * showComments() stores them and has the inner widget measured and painted again. That inner
 * widget keeps no text of its own but reads the card's list whenever it is measured or painted.
 * The posting flag, shared by the form and the sending coroutine, lets one send run at a time.
 */
#include "article_comments.h"

#include "core/l10n/l10n.h"
#include "core/services/api_exceptions.h"
#include "core/services/content_api.h"
#include "core/state/app_state.h"
#include "core/widgets/display_context.h"
#include "core/widgets/icons.h"
#include "core/widgets/painted_text.h"
#include "core/widgets/soft_icon_button.h"
#include "core/widgets/text_painter.h"
#include "core/widgets/theme_controller.h"
#include "features/account/sign_in_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr qreal kPad = 18;
// The header height and the row gap enter both the measuring and the painting of the rows; the two
// sums must stay alike or the last row is cut off.
constexpr qreal kHeader = 26;
constexpr qreal kRowGap = 10;

// Turns a JSON value of uncertain type into text. Null, a missing key, an array or an object gives
// an empty string.
QString valueText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because QString::number(double) keeps six significant
        // digits: 1234567 would read 1.23457e+06. Below 1e15 the conversion is exact; 2.5 takes
        // the other branch and stays "2.5".
        return number == std::floor(number) && std::abs(number) < 1e15 ? QString::number(qint64(number))
                                                                        : QString::number(number);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

TextPainter rowPainter(const QJsonObject &comment) {
    const QString name = valueText(comment.value(QStringLiteral("name"))) + QStringLiteral(": ");
    TextPainter row(name + valueText(comment.value(QStringLiteral("body"))),
                    display::styleAt(TextRole::BodyMedium, 13.5, -1, 1.45, display::strongText(display::theme())));
    row.setMaxLines(2);
    TextHighlight mark;
    mark.start = 0;
    // The highlight covers the name with its colon and space: "Ann: " gives length 5, so the body
    // starts in the plain style.
    mark.length = int(name.size());
    mark.foreground = display::brandBlue();
    mark.weight = QFont::Bold;
    row.setHighlights({mark});
    return row;
}

} // namespace

// The header, the rows and the empty line, painted together.
class ArticleComments::Rows : public QWidget {
public:
    Rows(ArticleComments *card, QWidget *parent) : QWidget(parent), m_card(card) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Mouse events go to the card beneath, as the rows react to none.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Built anew on each call, so language, theme and comments are the current ones. The list is
    // never empty: without comments it holds the one line that says so.
    QList<TextPainter> rows() const {
        QList<TextPainter> out;
        const QList<QJsonObject> &comments = m_card->comments();
        for (int i = 0; i < std::min<int>(kShown, int(comments.size())); ++i)
            out.append(rowPainter(comments.at(i)));
        if (out.isEmpty())
            out.append(TextPainter(display::l10nOf(this).t(QStringLiteral("commentsEmpty")),
                                   display::styleAt(TextRole::BodyMedium, 13.5, -1, 1.45,
                                                    display::grey(display::theme()))));
        return out;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // For two rows 20 high: 26 + 10, then 20 + 10 for each, gives 96. The sum is rounded up so
        // that a fraction of a pixel is not lost at the bottom.
        qreal h = kHeader + kRowGap;
        for (const TextPainter &row : rows())
            h += row.heightForWidth(width) + kRowGap;
        return int(std::ceil(h));
    }
    // Until the widget has been given a size, width() is only Qt's default, so the height is
    // measured for a width of 800 instead.
    QSize sizeHint() const override { return {400, heightForWidth(width() > 0 && testAttribute(Qt::WA_Resized) ? width() : 800)}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = ThemeController::current();
        Icons::paint(&painter, QRectF(0, 3, 20, 20), QStringLiteral("forum"), display::brandBlue());
        TextPainter title(display::l10nOf(this).t(QStringLiteral("comments")),
                          display::styleAt(TextRole::TitleMedium, 16, QFont::Bold, 0, display::strongText(theme)));
        title.paint(&painter, QRectF(28, 0, width() - 80, kHeader), Qt::AlignVCenter);
        TextPainter count(m_card->countText(),
                          display::styleAt(TextRole::LabelLarge, 13, QFont::DemiBold, 0, display::grey(theme)));
        count.setAlignment(Qt::AlignRight);
        count.paint(&painter, QRectF(width() - 60, 0, 60, kHeader), Qt::AlignVCenter);
        qreal y = kHeader + kRowGap;
        for (const TextPainter &row : rows()) {
            // Every row starts where the measured height of the one before it ends, plus the gap,
            // just as heightForWidth() adds them up.
            row.paint(&painter, QPointF(0, y), width());
            y += row.heightForWidth(width()) + kRowGap;
        }
    }

private:
    ArticleComments *m_card;
};

ArticleComments::ArticleComments(AppState &state, const NewsArticle &article, QWidget *parent)
    : QWidget(parent), m_state(state), m_article(article) {
    setObjectName(QStringLiteral("articleComments"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(int(kPad), int(kPad), int(kPad), int(kPad));
    column->setSpacing(8);
    // Must exist before load() starts, since showComments() uses it without a check.
    m_rows = new Rows(this, this);
    column->addWidget(m_rows);
    m_form = new QWidget(this);
    auto *formLayout = new QHBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(8);
    column->addWidget(m_form);
    m_errorText = new PaintedText(
        [] { return display::styleAt(TextRole::BodySmall, 12, -1, 1.4, display::theme().colors().error); }, 0,
        this);
    m_errorText->hide();
    column->addWidget(m_errorText);
    rebuildForm();
    // Comes last: the coroutine may run at once up to its first suspension, when all child widgets
    // have to be in place.
    m_state.detach(load());
}

// Uses the same painter as the card, so the texts match the painted rows, but the line for an
// empty list is not included.
QStringList ArticleComments::shownRows() const {
    QStringList out;
    for (int i = 0; i < std::min<int>(kShown, int(m_comments.size())); ++i)
        out.append(rowPainter(m_comments.at(i)).text());
    return out;
}

QString ArticleComments::countText() const {
    // Counts all loaded comments, also those beyond the kShown rows.
    return QString::number(m_comments.size());
}

bool ArticleComments::showsEmpty() const {
    return m_comments.isEmpty();
}

void ArticleComments::refresh() {
    // Does nothing while the sign-in state is unchanged, which is why the texts are set again
    // below for a changed language.
    rebuildForm();
    if (m_field) {
        m_field->setPlaceholderText(L10n(m_state.language()).t(QStringLiteral("commentHint")));
        // A field's hint is also its name for screen readers, which read no placeholder.
        m_field->setAccessibleName(m_field->placeholderText());
    }
    if (m_login)
        m_login->setText(L10n(m_state.language()).t(QStringLiteral("commentLogin")));
    m_rows->updateGeometry();
    m_rows->update();
}

void ArticleComments::rebuildForm() {
    const bool signedIn = m_state.profile().has_value();
    // Keeps the existing widgets, and with them the text being typed, when a refresh has another
    // cause.
    if (m_formSignedIn == signedIn)
        return;
    m_formSignedIn = signedIn;
    QString typed;
    if (m_field)
        typed = m_field->text();
    // Deleting a widget also takes it out of the row's layout. The pointers are cleared because
    // refresh() and post() test them to learn which form is present.
    delete m_field;
    delete m_send;
    delete m_login;
    m_field = nullptr;
    m_send = nullptr;
    m_login = nullptr;
    auto *row = static_cast<QHBoxLayout *>(m_form->layout());
    const L10n texts(m_state.language());
    if (signedIn) {
        m_field = new QLineEdit(m_form);
        m_field->setObjectName(QStringLiteral("commentField"));
        m_field->setMaxLength(kMaxLength);
        m_field->setPlaceholderText(texts.t(QStringLiteral("commentHint")));
        // A field's hint is also its name for screen readers, which read no placeholder.
        m_field->setAccessibleName(m_field->placeholderText());
        m_field->setText(typed);
        row->addWidget(m_field, 1);
        m_send = new SoftIconButton({QStringLiteral("send"), 40, QString(), display::brandBlue(), false},
                                    [this] { m_state.detach(post()); }, m_form);
        // The form can be rebuilt while a comment is being sent; the new button then starts
        // disabled and post() enables it at the end.
        m_send->setEnabled(!m_posting);
        row->addWidget(m_send);
        // The return key does not pass through the button, so its disabled state does not hold
        // here and the flag is tested instead.
        connect(m_field, &QLineEdit::returnPressed, this, [this] {
            if (!m_posting)
                m_state.detach(post());
        });
    } else {
        m_login = new QPushButton(texts.t(QStringLiteral("commentLogin")), m_form);
        m_login->setObjectName(QStringLiteral("commentLogin"));
        m_login->setFlat(true);
        m_login->setCursor(Qt::PointingHandCursor);
        connect(m_login, &QPushButton::clicked, this, [this] { showSignInSheet(this, m_state); });
        row->addWidget(m_login);
        row->addStretch(1);
    }
}

void ArticleComments::showComments(QList<QJsonObject> comments) {
    m_comments = std::move(comments);
    m_rows->updateGeometry();
    m_rows->update();
    // The number of rows changes the card's own height too, so the layout around it has to ask
    // again.
    updateGeometry();
}

// Without a value the line is hidden and takes no room in the column.
void ArticleComments::setError(std::optional<QString> error) {
    m_error = std::move(error);
    m_errorText->setText(m_error.value_or(QString()));
    m_errorText->setVisible(m_error.has_value());
}

QCoro::Task<void> ArticleComments::load() {
    // The card may be deleted while the request runs. What is needed is taken into locals first,
    // and after the wait the card is reached through this pointer only.
    QPointer<ArticleComments> self(this);
    AppState &state = m_state;
    const QString id = m_article.id();
    try {
        QList<QJsonObject> comments = co_await state.fetchArticleComments(id);
        if (self)
            self->showComments(std::move(comments));
    } catch (const std::exception &) {
        // A failed load keeps what the card shows.
    }
}

QCoro::Task<void> ArticleComments::post() {
    if (m_posting || !m_field)
        co_return;
    const QString text = m_field->text().trimmed();
    // Counted after trimming: " a " leaves one character and is dropped without a message.
    if (text.size() < 2)
        co_return;
    QPointer<ArticleComments> self(this);
    AppState &state = m_state;
    const QString id = m_article.id();
    // Set before the first wait, so a second press of return ends at the check above.
    m_posting = true;
    setError(std::nullopt);
    if (m_send)
        m_send->setEnabled(false);
    // Kept until after the handlers, so that one check for a deleted card covers success and
    // failure alike.
    std::optional<QString> failure;
    try {
        co_await state.postArticleComment(id, text);
        // Cleared only once the send succeeded; after a failure the text stays for another try.
        // The field itself may be gone by now if the user signed out.
        if (self && self->m_field)
            self->m_field->clear();
        // A failed reload after a sent comment is shown like a failed send.
        QList<QJsonObject> comments = co_await state.fetchArticleComments(id);
        if (self)
            self->showComments(std::move(comments));
    } catch (const BackendError &error) {
        failure = error.text();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    if (failure)
        self->setError(failure);
    // Reached after success and failure alike; otherwise no further comment could be sent from
    // this card.
    self->m_posting = false;
    if (self->m_send)
        self->m_send->setEnabled(true);
}

int ArticleComments::heightForWidth(int width) const {
    return layout()->heightForWidth(width);
}

QSize ArticleComments::sizeHint() const {
    return layout()->sizeHint();
}

void ArticleComments::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ThemeController::current();
    QPainterPath box;
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the border on whole
    // pixels: at width 100 the path runs from 0.5 to 99.5.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    painter.fillPath(box, theme.colors().surface);
    painter.setPen(QPen(theme.colors().line, 1));
    painter.drawPath(box);
}

void ArticleComments::changeEvent(QEvent *event) {
    // Another font can change how the rows wrap, so their height is asked for again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        m_rows->updateGeometry();
    QWidget::changeEvent(event);
}
