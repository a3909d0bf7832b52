#pragma once

class QImageReader;

// Pictures that arrive from the network (covers, inline pictures, advertisements, the disk cache of those) are
// decoded only as PNG, JPEG, GIF, WebP or BMP. Everything else counts as no picture: SVG above all, whose
// decoder is a document parser, but also the many rarely used formats whose plugins would otherwise run on
// whatever a server sends. Packaged pictures and icons keep every format Qt has.
//
// Holds `reader` (over an open device positioned at the picture's first byte) to the format its bytes show,
// so that it tries no other decoder when that one fails; false, and the reader untouched, when the format is
// not one of the allowed.
bool holdToNetworkPictureFormat(QImageReader &reader);
