#pragma once

#include "core/widgets/painted_list.h"

#include "core/widgets/tappable_widget.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace search {

// Page geometry shared by the head and the body: the content stands in a centred column of at most
// maxColumnWidth, with a side margin inside it.
inline constexpr int maxColumnWidth = 920;
inline constexpr int narrowBelow = 760; // window width
int sideMargin(bool narrow);
// The column's left edge and width inside a page `pageWidth` wide (the margins already taken off).
QPair<int, int> column(int pageWidth, bool narrow);

} // namespace search

// The search field: a rounded box holding a magnifier, one line of text and, while the field holds any
// text, a round clear button. The text is a QLineEdit without a frame of its own; the box draws the frame
// and marks the focus.
class SearchFieldBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxHeight = 50;

    explicit SearchFieldBox(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    TappableWidget *clearButton() const { return m_clear; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clearRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void place();

    QLineEdit *m_edit;
    TappableWidget *m_clear;
};

// The head of the page on its soft shade: the title with the edition's story count in a pill, the tagline
// with the language's name, and the search field. The shade spans the page; the content keeps to the
// page's centred column.
class SearchHead : public QWidget {
    Q_OBJECT
public:
    explicit SearchHead(QWidget *parent = nullptr);

    SearchFieldBox *field() const { return m_field; }

    void setNarrow(bool narrow);
    void setTexts(const QString &title, const QString &countLabel, const QString &tagline);
    const QString &title() const { return m_title; }
    const QString &countLabel() const { return m_count; }
    const QString &tagline() const { return m_tagline; }
    qreal titlePixelSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Geometry {
        QRectF title, tagline, field;
        qreal height = 0;
    };
    Geometry layout(qreal width) const;

    SearchFieldBox *m_field;
    QString m_title;
    QString m_count;
    QString m_tagline;
    bool m_narrow = false;
};

// One line with a text at the start and a shorter one at the end: the results header ("Results for …"
// and the count) and the section headings of the suggestions (optionally after the flame, with a note
// or an action at the end).
class SearchHeading : public QWidget {
    Q_OBJECT
public:
    enum class Kind {
        Results, // 17 px title, count in 11 px grey
        Section, // 17 px title, note in 10 px grey
    };

    explicit SearchHeading(Kind kind, bool flame = false, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &note);
    const QString &title() const { return m_title; }
    const QString &note() const { return m_note; }
    // The title as it fits (ellipsis included), for tests.
    QString shownTitle() const;
    // An element at the end of the line (the recent searches' "Clear"); the heading places it.
    void setAction(QWidget *action);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRectF titleRect() const;
    qreal noteWidth() const;

    Kind m_kind;
    bool m_flame;
    QString m_title;
    QString m_note;
    QPointer<QWidget> m_action;
};

// A text button in brand blue.
class SearchTextButton : public TappableWidget {
    Q_OBJECT
public:
    explicit SearchTextButton(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
};

// A wrapping row of search chips painted as one element, 8 px apart both ways. Recent chips show a history
// icon, the term and a small cross that removes the term; trending chips show their rank (for the first
// three) and the term, cut at 240 px. A tap on a chip emits termActivated, a tap on a cross
// removeRequested. From the keyboard every chip, and the cross of a recent one, is a Tab stop; the arrow
// keys move between chips, Home and End to the first and last, Enter or Space uses the marked one, Delete
// or Backspace removes a recent one.
class SearchChips : public PaintedList {
    Q_OBJECT
public:
    enum class Kind { Recent, Hot };
    static constexpr int spacing = 8;
    static constexpr qreal chipHeight = 34;
    static constexpr qreal maxTermWidth = 240; // trending chips
    static constexpr int rankedChips = 3;

    explicit SearchChips(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setTerms(const QStringList &terms);
    const QStringList &terms() const { return m_terms; }
    int count() const { return int(m_terms.size()); }

    // Where chip `index` stands at the current width, its cross (recent chips) and its rank ("" when it
    // has none).
    QRectF chipRect(int index) const;
    QRectF crossRect(int index) const;
    QString rankText(int index) const;
    // The term as the chip shows it (ellipsis included).
    QString shownTerm(int index) const;
    int rowCount() const;
    // The chip the keyboard marks.
    int currentIndex() const { return std::max(0, focusStop().index); }

    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override { return chipRect(index); }
    QRectF partRect(int index, int part) const override;
    Hit hitAt(const QPointF &position) const override;
    QString stopName(const Hit &stop) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void termActivated(const QString &term);
    void removeRequested(const QString &term);

protected:
    void activate(const Hit &hit) override;
    int partCount(int index) const override;
    QRectF focusRect(const Hit &stop) const override;
    qreal focusRadius(const Hit &stop) const override;
    QRect updateRect(const Hit &) const override { return rect(); }
    void paintList(QPainter *painter, const QRect &exposed) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The chips' rectangles at `width`; the last entry's bottom is the height.
    QList<QRectF> layoutFor(int width) const;
    const QList<QRectF> &rects() const;
    qreal naturalChipWidth(int index) const;
    qreal termRoom(int index, qreal chipWidth) const;

    Kind m_kind;
    QStringList m_terms;
    mutable QList<QRectF> m_rects;
    mutable int m_rectsWidth = -1;
};

// A thin divider line.
class SearchDivider : public QWidget {
    Q_OBJECT
public:
    explicit SearchDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The page body: the centred column of at most search::maxColumnWidth that holds the sections. It lays the
// column out itself, so the page's height follows the column's height at the column's own width.
class SearchColumn : public QWidget {
    Q_OBJECT
public:
    explicit SearchColumn(QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    void setNarrow(bool narrow);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QWidget *m_content;
    bool m_narrow = false;
};
