#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// The block an empty list shows instead: a pale blue disc with an icon, a title, optionally a line of
// explanation, and optionally a button. A button with a label but no action shows disabled; without a
// label there is no button. Every text is plain.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    struct Spec {
        QString icon; // Material Symbols name
        QString title;
        QString body;        // empty: none
        QString actionLabel; // empty: no button
    };

    explicit EmptyState(Spec spec, std::function<void()> onAction = {}, QWidget *parent = nullptr);

    const Spec &spec() const { return m_spec; }
    // The action button, or nullptr when `actionLabel` is empty.
    QPushButton *actionButton() const { return m_button; }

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
        QRectF disc, title, body, button;
        qreal height = 0;
    };
    Geometry layout(qreal width) const;
    void styleButton();

    Spec m_spec;
    std::function<void()> m_onAction;
    QPushButton *m_button = nullptr;
};
