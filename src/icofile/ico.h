#pragma once

// The ICO/CUR container: our own reader (every entry, PNG and bitmap), the listing of its
// directory, and the writer.
//
// ICO and CUR files never go through Qt's "ico" plug-in: it ignores the AND mask of 24-bit
// entries, assumes a 40-byte bitmap header, cannot read 16-bit entries and misses valid files
// when sniffing. Everything that is read from the file is bounds-checked against the bytes
// really present; nothing is allocated on the strength of a size the file claims before the
// data for it is known to exist (bitmaps) or the total stays within MAX_DECODED_PIXELS (PNG
// entries).

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "codecs/image_decoders.h"

namespace glimmer {

// What places an entry among the others, read from its header alone.
struct IcoEntryRank {
    int index = 0;  // in the directory
    qint64 width = 0, height = 0;
    bool is_png = false;
    int bits_per_pixel = 0;
    qint64 side() const { return std::max(width, height); }
    // How good an entry is among entries of the same side; higher is better: a square image
    // beats a mis-shaped one, PNG beats a bitmap, more bits per pixel beat fewer.
    int richness() const;
};

// Every entry of an ICO/CUR container ranked from its header, in directory order; nothing
// when the data is no container or some header cannot be read (decoding then gives the reason).
std::optional<std::vector<IcoEntryRank>> rank_ico_entries(const QByteArray& data);

// Decodes the entries of an ICO/CUR container: every entry, or where `needed` is not empty
// those whose directory index it marks. The images come largest side first and, within one
// side, poorer first (the earlier in the directory last among equals), so that a side map
// that keeps the last image of each side keeps the best.
DecodedImages decode_ico(const QByteArray& data, const std::vector<bool>& needed = {});

// One directory entry of an ICO or CUR file, as listed by `glimmerdraw-ico --list`.
struct IcoEntryInfo {
    int width = 0;  // from the entry's own data (PNG header or bitmap header) when readable
    int height = 0;
    int bits_per_pixel = 0;
    bool is_png = false;
    quint32 bytes = 0;  // bytes in resource, as the directory states
};

// The directory of an ICO/CUR file in directory order; false with `error` set when the data
// is no ICO/CUR container, cannot be read or an entry does not lie wholly inside it. Of
// `device` (open for reading, seekable) only the directory and the first bytes of each entry
// are read.
bool list_ico_entries(QIODevice& device, std::vector<IcoEntryInfo>* entries, QString* error);
bool list_ico_entries(const QByteArray& data, std::vector<IcoEntryInfo>* entries, QString* error);

// An ICO file holding `images` in the given order (callers pass them largest first): the
// 256 entry as PNG, every smaller one as a 32-bit bitmap. Empty when an image is null or
// larger than 256 or there are none.
QByteArray encode_ico(const std::vector<QImage>& images);

// One entry of an ICO or CUR file, already encoded (encode_ico_entry in ico_storage.h).
struct EncodedIcoEntry {
    QByteArray bytes;
    int width = 0;  // 1 to 256
    int height = 0;
    int bits_per_pixel = 32;  // as the directory states it: 32 for PNG entries
    int hotspot_x = 0;        // cursors only
    int hotspot_y = 0;
};

// An ICO file (a CUR file with `cursor`, each entry's hotspot in place of planes and bit
// count) holding `entries` in the given order, their bytes unchanged, one after the other
// right after the directory. Empty when there are none or more than 65535, a side lies
// outside 1 to 256 or an entry has no bytes.
QByteArray encode_ico_entries(const std::vector<EncodedIcoEntry>& entries, bool cursor = false);

}  // namespace glimmer
