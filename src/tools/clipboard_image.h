#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <stop_token>
#include <vector>

#include "codecs/limits.h"

class QMimeData;

namespace glimmer {

inline const QString kPngMimeType = QStringLiteral("image/png");

// `image` as a PNG stream, 8-bit RGBA, its alpha kept as it is (straight); empty when it
// cannot be encoded.
QByteArray png_with_alpha(const QImage& image);

// What Copy puts on the clipboard for `image`: its PNG bytes under image/png, and the image
// itself, from which the platform makes the other picture types that programs ask for.
// The caller owns the result (QClipboard::setMimeData takes it).
QMimeData* mime_for_picture(const QImage& image);

// What the clipboard holds, taken on the GUI thread without decoding any picture: the bytes of
// every image/ type (image/png first, then the others in the order offered); the image the
// platform makes, only where there is no such type (the platform may have decoded it already);
// and the local file the data names (the first local URL, or text that is one absolute path
// or one file URL on a line of its own).
struct ClipboardContent {
    std::vector<QByteArray> pictures;
    QImage platform_image;
    QString file;
    bool empty() const { return pictures.empty() && platform_image.isNull() && file.isEmpty(); }
};
ClipboardContent clipboard_content(const QMimeData& mime);

// How a paste uses the picture.
enum class PasteShape {
    AsItIs,  // at its own size, of which only the part within `crop` from its top-left corner is kept
    Frame,   // made a frame as Open makes one (frame_from_picture)
};

struct PastedPicture {
    QImage image;   // Format_RGBA8888; null when there is none
    QString error;  // why a picture the clipboard holds cannot be pasted, when none can (too large, damaged)
};

// The picture of `content`, decoded as an open decodes a file (on a worker's thread): from the
// first of its pictures that the open pipeline's decoders read (PNG, JPEG, BMP, GIF, ICO, CUR,
// ICNS; of an icon's images the widest), else the platform's image, else the file, sized
// before it is read as Open sizes one. Each picture within `budget`, as an open. A picture's
// rows stream into what `shape` keeps, so that a huge picture never exists whole in memory;
// `crop` empty keeps all of it. Stops as soon as it can once `cancel` is requested, and then
// gives nothing.
PastedPicture picture_to_paste(const ClipboardContent& content, PasteShape shape, QSize crop = {},
                               std::stop_token cancel = {}, const DecodeBudget& budget = {});

// A pasted picture made a frame as Open makes one: centred on a transparent square as wide as
// its longer side, and when that is wider than MAX_FRAME_SIDE, resized to it with Lanczos.
QImage frame_from_picture(const QImage& picture);

}  // namespace glimmer
