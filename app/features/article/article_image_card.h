#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

class PaintedText;

// One inline picture of an article at the full width, its own proportions kept, with its caption under
// it. While the picture loads a 16:9 box with a spinner stands in its place, and a crossed-out picture
// when it cannot be loaded; the caption shows either way.
class ArticleImageCard : public QWidget {
    Q_OBJECT
public:
    enum class Stage { Loading, Shown, Failed };

    ArticleImageCard(QString url, QString alt, QString caption, QWidget *parent = nullptr);

    // The caption when it has text, else the alternative text, each trimmed.
    static QString captionText(const QString &alt, const QString &caption);

    const QString &url() const { return m_url; }
    // What the line under the picture says; empty when there is no such line.
    const QString &shownCaption() const { return m_caption; }
    Stage stage() const;
    // The picture's own area (accessible by the caption text).
    QWidget *picture() const { return m_picture; }
    bool hasCaptionLine() const;

private:
    QString m_url;
    QString m_caption;
    QWidget *m_picture = nullptr;
    PaintedText *m_captionLine = nullptr;
};
