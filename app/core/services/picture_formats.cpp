#include "core/services/picture_formats.h"

#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <iterator>

bool holdToNetworkPictureFormat(QImageReader &reader) {
    static const QByteArray allowed[] = {"png", "jpeg", "jpg", "gif", "webp", "bmp"};
    if (!reader.device())
        return false;
    const QByteArray format = QImageReader::imageFormat(reader.device()).toLower();
    if (std::find(std::begin(allowed), std::end(allowed), format) == std::end(allowed))
        return false;
    reader.setFormat(format);
    reader.setAutoDetectImageFormat(false);
    return true;
}
