#pragma once

#include "core/widgets/painted_list.h"

#include "account_page.h"

#include "core/widgets/text_painter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;

// The followed channels or tags of one kind as a painted flow of chips, each optionally with a remove
// button at its end. A tap on a remove button (or Enter or Space on the focused one) emits
// removeRequested() with the chip's slug; the rest of a chip is inert, so without remove buttons the
// chips take no focus.
class InterestChips : public PaintedList {
    Q_OBJECT
public:
    static constexpr qreal chipHeight = 34;
    static constexpr qreal spacing = 8;

    struct Chip {
        QString label; // shown as given
        QString slug;  // handed back on removal
    };

    explicit InterestChips(QWidget *parent = nullptr);

    void setChips(const QList<Chip> &chips, bool removable);
    int count() const { return int(m_chips.size()); }
    QString labelAt(int index) const { return m_chips[size_t(index)].label.text(); }
    QString slugAt(int index) const { return m_chips[size_t(index)].slug; }
    bool removable() const { return m_removable; }
    QRectF chipRect(int index) const;
    // The remove button of a chip; empty when the chips cannot be removed.
    QRectF removeRect(int index) const;

    int itemCount() const override { return count(); }
    QRectF itemRect(int index) const override { return chipRect(index); }
    // A chip's one stop is its remove button.
    QRectF partRect(int index, int) const override { return removeRect(index); }
    Hit hitAt(const QPointF &position) const override;
    QAccessible::Role stopRole(const Hit &) const override { return QAccessible::Button; }
    QString stopName(const Hit &stop) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void removeRequested(const QString &slug);

protected:
    void activate(const Hit &hit) override;
    bool isItemInteractive(int) const override { return m_removable; }
    void paintList(QPainter *painter, const QRect &exposed) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        TextPainter label;
        QString slug;
    };
    void restyle();
    qreal chipWidth(const Item &item, qreal available) const;
    // The chips' rectangles at `width`; the last entry's bottom is the height.
    std::vector<QRectF> layout(qreal width) const;
    int removeAt(const QPointF &position) const;
    void invalidate();

    std::vector<Item> m_chips;
    bool m_removable = false;
    mutable std::vector<QRectF> m_rects;
    mutable int m_rectsWidth = -1;
};

// The reader's interests, pushed over the shell: the followed channels and tags and the reader's own custom
// tags as chips (with remove buttons when signed in), and a form that creates a custom tag from a name and
// comma-separated keywords. Everything shown comes from the application state, which replaces its snapshot
// with the service's answer to every change; only the two inputs and the creating flag are the page's own.
// Opening the page starts a refresh of the interests.
class MyInterestsScreen : public AccountPage {
    Q_OBJECT
public:
    explicit MyInterestsScreen(AppState &state, QWidget *parent = nullptr);

    bool isCreating() const { return m_creating; }
    TextBlock *loginHint() const { return m_loginHint; }
    TextBlock *errorText() const { return m_error; }
    ThinProgressBar *progressBar() const { return m_progress; }
    InterestChips *channelChips() const { return m_channels; }
    InterestChips *tagChips() const { return m_tags; }
    InterestChips *customChips() const { return m_custom; }
    TextBlock *noChannelsText() const { return m_noChannels; }
    TextBlock *noTagsText() const { return m_noTags; }
    QLineEdit *nameInput() const { return m_name; }
    QLineEdit *keywordsInput() const { return m_keywords; }
    QPushButton *createButton() const { return m_create; }

    // What the create button does: nothing for a blank name or while a creation runs.
    void create();

protected:
    void refresh() override;
    void firstShown() override;

private:
    static QCoro::Task<void> runCreate(QPointer<MyInterestsScreen> page, AppState &state, QString name,
                                       QStringList keywords);
    void finishCreate(bool created);
    void updateCreateButton();
    bool signedIn() const;

    TextBlock *m_loginHint;
    ThinProgressBar *m_progress;
    TextBlock *m_error;
    TextBlock *m_channelsHeading;
    InterestChips *m_channels;
    TextBlock *m_noChannels;
    TextBlock *m_tagsHeading;
    InterestChips *m_tags;
    TextBlock *m_noTags;
    TextBlock *m_customHeading;
    InterestChips *m_custom;
    TextBlock *m_nameLabel;
    QLineEdit *m_name;
    TextBlock *m_keywordsLabel;
    QLineEdit *m_keywords;
    QPushButton *m_create;
    TextBlock *m_note;
    bool m_creating = false;
};

// Pushes the interests page onto the page stack of `from`'s window.
void showInterestsPage(QWidget *from, AppState &state);
