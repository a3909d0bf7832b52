#pragma once

#include "core/models/app_language.h"

#include <QPixmap>
#include <QWidget>

// A language's flag as a small rounded picture, `width` wide and 0.68 × `width` high. When the flag
// picture cannot be loaded it shows the language's two-letter label on a pale blue tile instead.
class LanguageFlag : public QWidget {
    Q_OBJECT
public:
    explicit LanguageFlag(AppLanguage language, qreal width = 24, QWidget *parent = nullptr);

    AppLanguage language() const { return m_language; }
    QSize sizeHint() const override;

    // The flag picture at `path` (a resource or file path), or a null pixmap when it cannot be read.
    static QPixmap flagPicture(const QString &path);
    // Paints the flag of `path` into `rect`, or the label tile when the picture is missing. Returns
    // whether the picture was shown.
    static bool paint(QPainter *painter, const QRectF &rect, const QString &path, const QString &label);

    // Where the language's flag is read from.
    static QString flagPath(AppLanguage language);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppLanguage m_language;
    qreal m_width;
};
