#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// Where one cover picture stands in its fallback chain: the network address first, else the packaged
// cover, else the default cover (when a network picture failed and no cover is named), else a painted
// tile. So a card always shows something.
//
// It holds no picture and starts nothing itself: lookup() says what to show now and what to load, and
// the owner passes the loader's answer to loaded(). Painted lists keep one per item.
class CoverPicture {
public:
    enum class Stage { Network, Packaged, Tile };

    CoverPicture() = default;
    CoverPicture(const QString &asset, const QString &url);

    Stage stage() const { return m_stage; }
    // The address tried now: the network address, "assets/images/<name>", or empty at the tile.
    QString address() const;
    // The size the current stage decodes at for a box of `box` device pixels: the box the picture fills,
    // so memory holds what is shown and painting it is a plain copy.
    QSize decodeSize(const QSize &box) const;

    // The picture to show in a box of `box` device pixels, when the loader has it in memory (at that size,
    // or at another one while that size is being decoded, as after a resize). When it has not and no load
    // is running, `*load` is set to true: the owner then loads address() at decodeSize(box) and passes
    // the answer to loaded().
    QImage lookup(const QSize &box, bool *load);
    // A load of `address` ended; a null image moves the chain on. Returns whether anything changed
    // (answers for an address no longer tried change nothing).
    bool loaded(const QString &address, const QImage &image);

    // Paints what the chain has for `rect` with corners of `radius`: the picture covering it (cropped),
    // the tile, or a quiet placeholder while loading. When a load is needed it calls `startLoad` with the
    // address and decode size; the owner loads and passes the answer to loaded(). Returns whether a
    // picture was painted.
    using LoadStarter = std::function<void(const QString &address, const QSize &size)>;
    bool paint(QPainter *painter, const QRectF &rect, qreal radius, const LoadStarter &startLoad);

    static void paintPicture(QPainter *painter, const QRectF &rect, const QImage &image, const QString &key,
                             qreal radius);
    static void paintTile(QPainter *painter, const QRectF &rect, qreal radius);
    static void paintPlaceholder(QPainter *painter, const QRectF &rect, qreal radius);

private:
    QString m_asset;
    QString m_url;
    Stage m_stage = Stage::Tile;
    bool m_loading = false;
};

// A cover picture filling its box (cropping what overflows), with the fallback chain of CoverPicture.
// `label` is the accessible name (callers pass the article's title).
class NewsImage : public QWidget {
    Q_OBJECT
public:
    NewsImage(const QString &asset, const QString &url, const QString &label = QString(), QWidget *parent = nullptr);

    const QString &asset() const { return m_asset; }
    const QString &url() const { return m_url; }
    CoverPicture::Stage stage() const { return m_picture.stage(); }
    QString currentAddress() const { return m_picture.address(); }
    // Whether a picture (not the placeholder or the tile) is showing.
    bool hasPicture() const { return m_shown; }

    void setCornerRadius(qreal radius);
    qreal cornerRadius() const { return m_radius; }

    QSize sizeHint() const override { return QSize(320, 180); }

signals:
    // The chain moved on or a picture arrived.
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_asset;
    QString m_url;
    CoverPicture m_picture;
    bool m_shown = false;
    qreal m_radius = 0;
};
