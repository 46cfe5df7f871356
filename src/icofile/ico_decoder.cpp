// Decoding: our own ICO/CUR reader, and Qt's image readers for every other format.
//
// ICO and CUR files never go through Qt's "ico" plug-in: it ignores the AND mask of 24-bit
// entries, assumes a 40-byte bitmap header, cannot read 16-bit entries and misses valid
// files when sniffing. Everything that is read from the file is bounds-checked against the
// bytes really present; nothing is allocated on the strength of a size the file claims
// before the data for it is known to exist (bitmaps) or the total stays within
// MAX_DECODED_PIXELS (PNG entries and other formats).
#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <cstring>

#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "icofile/le_bytes.h"

namespace glimmer {

namespace {

using ico::ByteView;

constexpr uchar kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
constexpr int kDirectoryEntrySize = 16;
constexpr int kIcoHeaderSize = 6;

// Bitmap compression values of BITMAPINFOHEADER.
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 BI_JPEG = 4;
constexpr quint32 BI_PNG = 5;
constexpr quint32 BI_ALPHABITFIELDS = 6;

// BITMAPV5HEADER colour-space types that place an ICC profile after the pixel data.
constexpr quint32 PROFILE_LINKED = 0x4C494E4B;    // 'LINK'
constexpr quint32 PROFILE_EMBEDDED = 0x4D424544;  // 'MBED'

bool starts_with_png(const ByteView& v) {
    return v.has(0, 8) && std::memcmp(v.data(), kPngSignature, 8) == 0;
}

// Qt's reader may allocate up to this much for one image; our own pixel limit comes first.
void ensure_allocation_limit() {
    static const bool once = [] {
        QImageReader::setAllocationLimit(int((MAX_DECODED_PIXELS * 8) / (1024 * 1024)) + 16);
        return true;
    }();
    (void)once;
}

// Compressed formats can claim far more pixels than their data holds, and some readers
// fill what is missing instead of failing: a few bytes would then cost seconds of decoding
// and resampling. No real picture packs more than about 1000 pixels into a byte (deflate and
// LZW top out near that on flat colour), so beyond a floor that every small picture passes,
// a claim larger than that is refused before anything is decoded.
constexpr qint64 kPixelsWithoutProof = 4'000'000;
constexpr qint64 kMaxPixelsPerByte = 1024;

bool plausible_pixels(qint64 pixels, qint64 bytes) {
    return pixels <= std::max(kPixelsWithoutProof, bytes * kMaxPixelsPerByte);
}

// The resampler's taps grow with the source's side (about six per source pixel), so a
// 100-megapixel image one pixel high would need gigabytes of them: sides are capped too.
constexpr qint64 kMaxSide = 32768;

bool acceptable_size(qint64 w, qint64 h, qint64 budget) {
    return w <= kMaxSide && h <= kMaxSide && w * h <= budget;
}

QString sentence(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("Unknown error");
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

// ---- ICO / CUR directory ---------------------------------------------------------------------

struct DirEntry {
    int index = 0;          // position in the directory
    int dir_width = 0;      // width byte, 0 meaning 256
    int dir_height = 0;     // height byte, 0 meaning 256
    quint16 bit_count = 0;  // as the directory states (a hotspot for cursors, often 0 or wrong)
    quint32 bytes = 0;      // bytes in resource, as the directory states (often wrong)
    quint32 offset = 0;     // from the start of the file
};

struct Directory {
    int type = 0;  // 1 icon, 2 cursor
    std::vector<DirEntry> entries;
};

bool read_directory(const ByteView& file, Directory* dir, QString* error) {
    quint16 reserved = 1, type = 0, count = 0;
    if (!file.u16(0, &reserved) || !file.u16(2, &type) || !file.u16(4, &count) || reserved != 0 ||
        (type != 1 && type != 2)) {
        *error = QStringLiteral("The file is not an icon or cursor file.");
        return false;
    }
    dir->type = type;
    if (count == 0) {
        *error = QStringLiteral("The icon file contains no images.");
        return false;
    }
    if (!file.has(kIcoHeaderSize, qint64(count) * kDirectoryEntrySize)) {
        *error = QStringLiteral("The file is truncated: its directory lists %1 images but the file ends inside it.")
                     .arg(count);
        return false;
    }
    dir->entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 at = kIcoHeaderSize + qint64(i) * kDirectoryEntrySize;
        quint8 w = 0, h = 0;
        DirEntry e;
        e.index = i;
        file.u8(at + 0, &w);
        file.u8(at + 1, &h);
        file.u16(at + 6, &e.bit_count);
        file.u32(at + 8, &e.bytes);
        file.u32(at + 12, &e.offset);
        // A width or height byte of 0 stands for 256.
        e.dir_width = w == 0 ? 256 : w;
        e.dir_height = h == 0 ? 256 : h;
        dir->entries.push_back(e);
    }
    return true;
}

QString image_label(const DirEntry& e, int count) {
    return QStringLiteral("image %1 of %2").arg(e.index + 1).arg(count);
}

QString truncated_message(const DirEntry& e, int count) {
    return QStringLiteral("The file is truncated: %1 ends past the end of the file.").arg(image_label(e, count));
}

QString past_end_message(const DirEntry& e, int count, qint64 file_size) {
    return QStringLiteral("The file is damaged: %1 starts at byte %2, past the end of the file (%3 bytes).")
        .arg(image_label(e, count))
        .arg(e.offset)
        .arg(file_size);
}

QString too_large_message(const DirEntry& e, int count, qint64 w, qint64 h) {
    return QStringLiteral("The file is too large to open: %1 claims %2 × %3 pixels.")
        .arg(image_label(e, count))
        .arg(w)
        .arg(h);
}

// ---- Bitmap entries -----------------------------------------------------------------------------

struct BitmapHeader {
    quint32 header_size = 0;
    qint32 width = 0;
    qint32 height = 0;  // colour rows and mask rows together
    quint16 bpp = 0;
    quint32 compression = 0;
    quint32 colors_used = 0;
    quint32 masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for bit fields
    quint32 cs_type = 0;
    quint32 profile_offset = 0;  // from the header's start
};

// One channel from a bit-field mask, scaled to 0..255.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint32 max = 0;
    explicit Channel(quint32 m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uchar get(quint32 v) const {
        if (!mask) return 0;
        const quint64 value = (v & mask) >> shift;
        return uchar((value * 255 + max / 2) / max);
    }
};

struct EntryResult {
    QImage image;
    int bits_per_pixel = 0;
    bool is_png = false;
};

bool decode_bitmap(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                   QString* error) {
    // The resource is taken to run to the end of the file: its stated size is often wrong
    // (too small) in real files, and the bitmap header says exactly what it needs.
    const ByteView res = file.sub(e.offset, file.size() - e.offset);
    const QString label = image_label(e, count);
    BitmapHeader h;
    if (!res.u32(0, &h.header_size)) {
        *error = truncated_message(e, count);
        return false;
    }
    if (h.header_size < 40) {
        *error = QStringLiteral("The file uses a format that cannot be read: %1 has a bitmap header of %2 bytes.")
                     .arg(label)
                     .arg(h.header_size);
        return false;
    }
    if (!res.has(0, h.header_size)) {
        *error = truncated_message(e, count);
        return false;
    }
    quint16 bpp = 0;
    res.i32(4, &h.width);
    res.i32(8, &h.height);
    res.u16(14, &bpp);
    res.u32(16, &h.compression);
    res.u32(32, &h.colors_used);
    h.bpp = bpp;
    // Bit-field masks: inside the header from the 52-byte version on, else right after it.
    qint64 pixel_offset = h.header_size;
    if (h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS) {
        const int mask_count = h.compression == BI_ALPHABITFIELDS ? 4 : 3;
        if (h.header_size == 40) pixel_offset += 4 * mask_count;
        for (int i = 0; i < mask_count; ++i) {
            if (!res.u32(40 + 4 * i, &h.masks[i])) {
                *error = truncated_message(e, count);
                return false;
            }
        }
        if (h.header_size >= 56) res.u32(52, &h.masks[3]);
    }
    if (h.header_size >= 124) {
        res.u32(56, &h.cs_type);
        res.u32(112, &h.profile_offset);
    }

    switch (h.compression) {
        case BI_RGB:
            break;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS:
            if (h.bpp != 16 && h.bpp != 32) {
                *error = QStringLiteral("The file is damaged: %1 uses bit fields with %2 bits per pixel.")
                             .arg(label)
                             .arg(h.bpp);
                return false;
            }
            break;
        case BI_RLE8:
        case BI_RLE4:
            *error =
                QStringLiteral("The file uses a compression that cannot be read: %1 is RLE-compressed.").arg(label);
            return false;
        case BI_JPEG:
        case BI_PNG:
            *error = QStringLiteral(
                         "The file uses a compression that cannot be read: %1 embeds JPEG or PNG data in a bitmap.")
                         .arg(label);
            return false;
        default:
            *error = QStringLiteral("The file is damaged: %1 has an unknown compression (%2).")
                         .arg(label)
                         .arg(h.compression);
            return false;
    }
    if (h.bpp != 1 && h.bpp != 2 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32) {
        *error = QStringLiteral("The file is damaged: %1 has an unsupported depth of %2 bits per pixel.")
                     .arg(label)
                     .arg(h.bpp);
        return false;
    }

    // Size: the header's height counts colour rows and mask rows together. Some writers
    // leave width and height 0 (the directory's values hold) or give an odd height that was
    // never doubled (no mask rows then, or a mask we read only as far as it is there).
    qint64 width = h.width;
    qint64 height_field = h.height;
    bool top_down = false;
    if (height_field < 0) {
        top_down = true;
        height_field = -height_field;
    }
    qint64 height = 0;
    if (width == 0 || height_field == 0) {
        width = e.dir_width;
        height = e.dir_height;
    } else {
        height = (height_field % 2 == 1) ? height_field : height_field / 2;
    }
    if (width < 0) {
        *error = QStringLiteral("The file is damaged: %1 has a negative width.").arg(label);
        return false;
    }
    if (!acceptable_size(width, height, *pixel_budget)) {
        *error = too_large_message(e, count, width, height);
        return false;
    }

    // Colour table: colours-used entries, or 1 << bpp when that is 0.
    qint64 palette_count = 0;
    if (h.bpp <= 8) palette_count = h.colors_used ? qint64(h.colors_used) : (qint64(1) << h.bpp);
    const qint64 palette_offset = pixel_offset;
    pixel_offset += palette_count * 4;

    // Every colour row is padded to a multiple of 4 bytes; so is every mask row.
    const qint64 stride = ((width * h.bpp + 31) / 32) * 4;
    const qint64 xor_size = stride * height;
    if (!res.has(pixel_offset, xor_size)) {
        *error = truncated_message(e, count);
        return false;
    }
    // The data for every pixel is there: from here on the allocation is bounded by the file.
    const qint64 mask_stride = ((width + 31) / 32) * 4;
    const qint64 mask_offset = pixel_offset + xor_size;
    qint64 mask_available = std::max<qint64>(0, res.size() - mask_offset);
    // A V5 header may place its ICC profile where the mask would be: no mask there.
    if ((h.cs_type == PROFILE_EMBEDDED || h.cs_type == PROFILE_LINKED) && h.profile_offset >= mask_offset)
        mask_available = std::min<qint64>(mask_available, h.profile_offset - mask_offset);
    const ByteView mask = res.sub(mask_offset, mask_available);

    QImage image(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull()) {
        *error = QStringLiteral("There is not enough memory to open %1.").arg(label);
        return false;
    }

    uchar palette[256][4] = {};
    const qint64 palette_used = std::min<qint64>(palette_count, 256);
    for (qint64 i = 0; i < palette_used; ++i) {
        const uchar* p = res.data() + palette_offset + 4 * i;  // B, G, R, reserved
        palette[i][0] = p[2];
        palette[i][1] = p[1];
        palette[i][2] = p[0];
        palette[i][3] = 255;
    }

    const bool bitfields = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    // 16-bit without bit fields is 5-5-5; 32-bit without bit fields is B, G, R, A.
    quint32 m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    if (!bitfields && h.bpp == 16) {
        m[0] = 0x7C00;
        m[1] = 0x03E0;
        m[2] = 0x001F;
        m[3] = 0;
    }
    const Channel red(m[0]), green(m[1]), blue(m[2]), alpha(m[3]);
    // Only a 32-bit entry can carry its own alpha.
    const bool carries_alpha = h.bpp == 32 && (!bitfields || m[3] != 0);
    bool any_alpha = false;

    for (qint64 row = 0; row < height; ++row) {
        const uchar* src = res.data() + pixel_offset + row * stride;
        const int y = int(top_down ? row : height - 1 - row);
        uchar* dst = image.scanLine(y);
        for (qint64 x = 0; x < width; ++x) {
            uchar* px = dst + 4 * x;
            switch (h.bpp) {
                case 1:
                case 2:
                case 4:
                case 8: {
                    const qint64 bit = x * h.bpp;
                    const int shift = 8 - h.bpp - int(bit % 8);
                    const int index = (src[bit / 8] >> shift) & ((1 << h.bpp) - 1);
                    // An index past the colour table gives black.
                    if (index < palette_used) {
                        std::memcpy(px, palette[index], 4);
                    } else {
                        px[0] = px[1] = px[2] = 0;
                        px[3] = 255;
                    }
                    break;
                }
                case 16: {
                    const quint32 v = quint32(src[2 * x]) | (quint32(src[2 * x + 1]) << 8);
                    px[0] = red.get(v);
                    px[1] = green.get(v);
                    px[2] = blue.get(v);
                    px[3] = 255;
                    break;
                }
                case 24:
                    px[0] = src[3 * x + 2];
                    px[1] = src[3 * x + 1];
                    px[2] = src[3 * x];
                    px[3] = 255;
                    break;
                case 32: {
                    const uchar* s = src + 4 * x;
                    if (bitfields) {
                        const quint32 v =
                            quint32(s[0]) | (quint32(s[1]) << 8) | (quint32(s[2]) << 16) | (quint32(s[3]) << 24);
                        px[0] = red.get(v);
                        px[1] = green.get(v);
                        px[2] = blue.get(v);
                        px[3] = carries_alpha ? alpha.get(v) : 255;
                    } else {
                        px[0] = s[2];
                        px[1] = s[1];
                        px[2] = s[0];
                        px[3] = s[3];
                    }
                    if (px[3]) any_alpha = true;
                    break;
                }
            }
        }
    }

    // The AND mask (1 = transparent) gives the transparency of every entry below 32 bits and
    // of a 32-bit entry whose alpha is zero everywhere (0RGB, as Windows shows it). A mask
    // cut short by the end of the file counts as opaque where it is missing.
    if (!carries_alpha || !any_alpha) {
        for (qint64 row = 0; row < height; ++row) {
            const int y = int(top_down ? row : height - 1 - row);
            uchar* dst = image.scanLine(y);
            for (qint64 x = 0; x < width; ++x) {
                quint8 byte = 0;
                mask.u8(row * mask_stride + x / 8, &byte);
                dst[4 * x + 3] = (byte >> (7 - x % 8)) & 1 ? 0 : 255;
            }
        }
    }

    *pixel_budget -= width * height;
    out->image = image;
    out->bits_per_pixel = h.bpp;
    out->is_png = false;
    return true;
}

// ---- PNG entries and other formats ----------------------------------------------------------------

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    quint8 bit_depth = 0;
    quint8 color_type = 0;
};

bool read_png_header(const ByteView& v, PngHeader* h) {
    static const char kIhdr[4] = {'I', 'H', 'D', 'R'};
    if (!starts_with_png(v) || !v.has(12, 14) || std::memcmp(v.data() + 12, kIhdr, 4) != 0) return false;
    v.u32_be(16, &h->width);
    v.u32_be(20, &h->height);
    v.u8(24, &h->bit_depth);
    v.u8(25, &h->color_type);
    return true;
}

int png_bits_per_pixel(const PngHeader& h) {
    int channels = 1;
    switch (h.color_type) {
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            channels = 1;
            break;
    }
    return channels * h.bit_depth;
}

bool decode_png(const ByteView& file, const DirEntry& e, int count, qint64* pixel_budget, EntryResult* out,
                QString* error) {
    // The PNG stream runs at most to the end of the file; the decoder stops at its IEND.
    const ByteView res = file.sub(e.offset, file.size() - e.offset);
    const bool claimed_past_end = qint64(e.offset) + qint64(e.bytes) > file.size();
    const QString label = image_label(e, count);
    PngHeader ph;
    if (!read_png_header(res, &ph)) {
        *error = claimed_past_end
                     ? truncated_message(e, count)
                     : QStringLiteral("The file is damaged: %1 is a PNG image without a header.").arg(label);
        return false;
    }
    // Decide on the header's size before anything is decoded or allocated.
    if (ph.width == 0 || ph.height == 0 || ph.width > 0x7fffffffu || ph.height > 0x7fffffffu ||
        !acceptable_size(ph.width, ph.height, *pixel_budget) ||
        !plausible_pixels(qint64(ph.width) * qint64(ph.height), res.size())) {
        *error = too_large_message(e, count, ph.width, ph.height);
        return false;
    }
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), res.size());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() != int(ph.width) || image.height() != int(ph.height)) {
        *error = claimed_past_end ? truncated_message(e, count)
                                  : QStringLiteral("The file is damaged: %1 could not be decoded as PNG (%2).")
                                        .arg(label, reader.errorString());
        return false;
    }
    *pixel_budget -= qint64(ph.width) * qint64(ph.height);
    out->image = to_rgba(image);
    out->bits_per_pixel = png_bits_per_pixel(ph);
    out->is_png = true;
    return true;
}

// How good an entry is among entries of the same width; higher is better.
int richness(const EntryResult& r) {
    int rank = r.is_png ? 1000 : r.bits_per_pixel;
    if (r.image.width() == r.image.height()) rank += 10000;  // a square image beats a mis-shaped one
    return rank;
}

DecodedImages decode_ico(const QByteArray& data) {
    DecodedImages out;
    out.is_ico = true;
    const ByteView file(data);
    Directory dir;
    if (!read_directory(file, &dir, &out.error)) return out;
    const int count = int(dir.entries.size());

    struct Ranked {
        EntryResult result;
        int index;
    };
    std::vector<Ranked> ranked;
    qint64 budget = MAX_DECODED_PIXELS;
    for (const DirEntry& e : dir.entries) {
        if (qint64(e.offset) >= file.size()) {
            out.error = past_end_message(e, count, file.size());
            return out;
        }
        EntryResult result;
        const ByteView res = file.sub(e.offset, file.size() - e.offset);
        const bool ok = starts_with_png(res) ? decode_png(file, e, count, &budget, &result, &out.error)
                                             : decode_bitmap(file, e, count, &budget, &result, &out.error);
        if (!ok) return out;
        ranked.push_back({std::move(result), e.index});
    }
    // Within one width, poorer first: the width map keeps the last, so the best entry wins;
    // between equals the earlier in the directory wins, as Windows picks the first match.
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.result.image.width() != b.result.image.width()) return a.result.image.width() > b.result.image.width();
        const int ra = richness(a.result), rb = richness(b.result);
        if (ra != rb) return ra < rb;
        return a.index > b.index;
    });
    for (Ranked& r : ranked) out.images.push_back(std::move(r.result.image));
    return out;
}

// The formats tried for anything that is not ICO: the common ones first; the rest of what
// Qt can read (never its ICO plug-in) only when none of those takes the data, since listing
// them loads every image plug-in.
const QList<QByteArray>& common_formats() {
    static const QList<QByteArray> formats = {"png", "jpeg", "gif", "bmp"};
    return formats;
}

const QList<QByteArray>& further_formats() {
    static const QList<QByteArray> formats = [] {
        QList<QByteArray> list;
        for (const QByteArray& f : QImageReader::supportedImageFormats()) {
            if (f == "ico" || f == "cur" || f == "jpg" || common_formats().contains(f)) continue;
            list.push_back(f);
        }
        return list;
    }();
    return formats;
}

// Reads `data` as `format`. False when that format does not take the data; otherwise true,
// with the image or the error in `out`.
bool read_as(const QByteArray& data, const QByteArray& format, DecodedImages* out) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) return false;
    // The header's size first: refuse before the reader allocates it.
    const QSize size = reader.size();
    if (size.isValid() && (!acceptable_size(size.width(), size.height(), MAX_DECODED_PIXELS) ||
                           !plausible_pixels(qint64(size.width()) * size.height(), data.size()))) {
        out->error = QStringLiteral("The image is too large to open: it claims %1 × %2 pixels.")
                         .arg(size.width())
                         .arg(size.height());
        return true;
    }
    QImage image = reader.read();  // of a multi-image file, the first image
    if (image.isNull()) {
        out->error = sentence(reader.errorString());
        return true;
    }
    if (!acceptable_size(image.width(), image.height(), MAX_DECODED_PIXELS) ||
        !plausible_pixels(qint64(image.width()) * image.height(), data.size())) {
        out->error = QStringLiteral("The image is too large to open: it has %1 × %2 pixels.")
                         .arg(image.width())
                         .arg(image.height());
        return true;
    }
    out->images.push_back(to_rgba(image));
    return true;
}

DecodedImages decode_other(const QByteArray& data) {
    DecodedImages out;
    for (const QByteArray& format : common_formats())
        if (read_as(data, format, &out)) return out;
    for (const QByteArray& format : further_formats())
        if (read_as(data, format, &out)) return out;
    out.error = QStringLiteral("The file is not in an image format that can be read.");
    return out;
}

}  // namespace

bool looks_like_ico(const QByteArray& data) {
    const ByteView v(data);
    quint16 reserved = 1, type = 0;
    return v.u16(0, &reserved) && v.u16(2, &type) && reserved == 0 && (type == 1 || type == 2);
}

DecodedImages decode_image_data(const QByteArray& data) {
    ensure_allocation_limit();
    if (data.isEmpty()) {
        DecodedImages out;
        out.error = QStringLiteral("The file is empty.");
        return out;
    }
    if (looks_like_ico(data)) {
        DecodedImages ico = decode_ico(data);
        if (ico.error.isEmpty()) return ico;
        // The ICO signature is short and a few other formats (some TGA files) can start the
        // same way: when the data is not a readable icon, give the other readers a chance.
        DecodedImages other = decode_other(data);
        return other.error.isEmpty() ? other : ico;
    }
    return decode_other(data);
}

std::vector<IcoEntryInfo> list_ico_entries(QIODevice& device, QString* error) {
    std::vector<IcoEntryInfo> list;
    const auto fail = [&](const QString& message) {
        if (error) *error = message;
        list.clear();
        return list;
    };
    // Up to `length` bytes from `offset` (fewer where the file ends); false on a read error.
    const auto read_at = [&](qint64 offset, qint64 length, QByteArray* out) {
        out->resize(length);
        if (!device.seek(offset)) return false;
        qint64 got = 0;
        while (got < length) {
            const qint64 n = device.read(out->data() + got, length - got);
            if (n < 0) return false;
            if (n == 0) break;
            got += n;
        }
        out->resize(got);
        return true;
    };
    const auto read_failed = [&] {
        return fail(QStringLiteral("The file cannot be read: %1.").arg(device.errorString()));
    };
    // Only the directory and the first bytes of each entry are read, never the pixels, so a
    // listing takes as long for a huge file as for a small one.
    const qint64 file_size = device.size();
    QByteArray head;
    if (!read_at(0, kIcoHeaderSize, &head)) return read_failed();
    quint16 count = 0;
    ByteView(head).u16(4, &count);
    if (head.size() == kIcoHeaderSize && !read_at(0, kIcoHeaderSize + qint64(count) * kDirectoryEntrySize, &head))
        return read_failed();
    Directory dir;
    QString message;
    if (!read_directory(ByteView(head), &dir, &message)) return fail(message);
    for (const DirEntry& e : dir.entries) {
        // An entry that does not lie wholly inside the file is damage, as for Open.
        if (qint64(e.offset) >= file_size) return fail(past_end_message(e, count, file_size));
        if (qint64(e.offset) + qint64(e.bytes) > file_size) return fail(truncated_message(e, count));
        IcoEntryInfo info;
        info.width = e.dir_width;
        info.height = e.dir_height;
        info.bits_per_pixel = e.bit_count;
        info.bytes = e.bytes;
        // The PNG signature and IHDR chunk take 33 bytes, a bitmap header's fields 16.
        QByteArray entry_head;
        if (!read_at(e.offset, 64, &entry_head)) return read_failed();
        const ByteView res(entry_head);
        PngHeader ph;
        if (read_png_header(res, &ph)) {
            info.is_png = true;
            info.width = int(std::min<quint32>(ph.width, 0x7fffffff));
            info.height = int(std::min<quint32>(ph.height, 0x7fffffff));
            info.bits_per_pixel = png_bits_per_pixel(ph);
        } else {
            qint32 w = 0, h = 0;
            quint16 bpp = 0;
            if (res.i32(4, &w) && res.i32(8, &h) && res.u16(14, &bpp)) {
                if (w > 0 && h != 0) {
                    const qint64 hf = h < 0 ? -qint64(h) : qint64(h);
                    info.width = w;
                    info.height = int(hf % 2 == 1 ? hf : hf / 2);
                }
                info.bits_per_pixel = bpp;
            }
        }
        list.push_back(info);
    }
    if (error) error->clear();
    return list;
}

std::vector<IcoEntryInfo> list_ico_entries(const QByteArray& data, QString* error) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return list_ico_entries(buffer, error);
}

}  // namespace glimmer
