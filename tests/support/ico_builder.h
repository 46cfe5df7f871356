#pragma once

// Builds small ICO/CUR files byte by byte for the tests, independently of the project's
// writer: every depth, header size and quirk that real files show; and reads a directory back
// the same way.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <vector>

#include "support/bytes.h"

namespace glimmer::fixtures {

struct Entry {
    QByteArray data;
    int dir_width = 0;  // as stored: 0 means 256
    int dir_height = 0;
    quint16 dir_bpp = 32;  // real files often say 0 here
    quint16 dir_planes = 1;
    qint64 bytes_override = -1;   // bytes in resource, when it should lie
    qint64 offset_override = -1;  // offset, when it should lie
};

// Header, directory, then the entries' data in order.
inline QByteArray make_ico(const std::vector<Entry>& entries, int type = 1) {
    QByteArray out;
    le16(out, 0);
    le16(out, quint32(type));
    le16(out, quint32(entries.size()));
    quint32 offset = quint32(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        out.append(char(e.dir_width & 0xff));
        out.append(char(e.dir_height & 0xff));
        out.append(char(0));
        out.append(char(0));
        le16(out, e.dir_planes);
        le16(out, e.dir_bpp);
        le32(out, e.bytes_override >= 0 ? quint32(e.bytes_override) : quint32(e.data.size()));
        le32(out, e.offset_override >= 0 ? quint32(e.offset_override) : offset);
        offset += quint32(e.data.size());
    }
    for (const Entry& e : entries) out.append(e.data);
    return out;
}

struct BitmapOptions {
    int header_size = 40;       // 40, or 124 for a V5 header
    bool write_mask = true;     // the AND mask after the colour rows
    bool zero_alpha = false;    // 32-bit: store alpha 0 everywhere (0RGB)
    bool bitfields565 = false;  // 16-bit: BI_BITFIELDS with 5-6-5 masks
    quint32 compression = 0;    // forced compression value (for refusal tests)
    int height_field = -1;      // forced biHeight
    int width_field = -1;       // forced biWidth
};

// A bitmap entry for `image` (RGBA8888) at `bpp`. For bpp <= 8 the palette is made of the
// image's distinct colours (ignoring alpha) in order of appearance; the caller keeps them
// within 1 << bpp. Transparency below 32 bits goes to the mask (alpha 0 -> bit set).
inline QByteArray bitmap_entry(const QImage& image, int bpp, const BitmapOptions& o = {}) {
    const int w = image.width(), h = image.height();
    QByteArray out;
    le32(out, quint32(o.header_size));
    le32(out, quint32(o.width_field >= 0 ? o.width_field : w));
    le32(out, quint32(o.height_field >= 0 ? o.height_field : 2 * h));
    le16(out, 1);
    le16(out, quint32(bpp));
    const quint32 compression = o.compression ? o.compression : (o.bitfields565 ? 3u : 0u);
    le32(out, compression);
    le32(out, 0);  // image size
    le32(out, 0);
    le32(out, 0);
    std::vector<QRgb> palette;
    std::map<QRgb, int> index_of;
    if (bpp <= 8) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = image.pixel(x, y) | 0xff000000u;
                if (!index_of.count(c)) {
                    index_of[c] = int(palette.size());
                    palette.push_back(c);
                }
            }
    }
    le32(out, quint32(palette.size()));  // colours used
    le32(out, 0);
    // Header beyond 40 bytes (V5): masks, colour space and the rest left zero.
    while (out.size() < o.header_size) out.append(char(0));
    if (o.bitfields565 && o.header_size == 40) {
        le32(out, 0xF800);
        le32(out, 0x07E0);
        le32(out, 0x001F);
    } else if (o.bitfields565) {
        set_le32(out, 40, 0xF800);
        set_le32(out, 44, 0x07E0);
        set_le32(out, 48, 0x001F);
    }
    for (QRgb c : palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }
    const int stride = ((w * bpp + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(stride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    const int idx = index_of[c | 0xff000000u];
                    const int bit = x * bpp;
                    row[bit / 8] = char(uchar(row[bit / 8]) | (idx << (8 - bpp - bit % 8)));
                    break;
                }
                case 16: {
                    quint16 v;
                    if (o.bitfields565)
                        v = quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
                    else
                        v = quint16(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
                    row[2 * x] = char(v & 0xff);
                    row[2 * x + 1] = char(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = char(qBlue(c));
                    row[3 * x + 1] = char(qGreen(c));
                    row[3 * x + 2] = char(qRed(c));
                    break;
                case 32:
                    row[4 * x] = char(qBlue(c));
                    row[4 * x + 1] = char(qGreen(c));
                    row[4 * x + 2] = char(qRed(c));
                    row[4 * x + 3] = char(o.zero_alpha ? 0 : qAlpha(c));
                    break;
            }
        }
        out.append(row);
    }
    if (o.write_mask) {
        const int mstride = ((w + 31) / 32) * 4;
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(mstride, '\0');
            for (int x = 0; x < w; ++x)
                if (qAlpha(image.pixel(x, y)) == 0) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
            out.append(row);
        }
    }
    return out;
}

inline QByteArray png_bytes(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return png;
}

inline QByteArray encode_with_qt(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// An 8-bit palette entry of `size` x `size`: a grey ramp, the left column transparent by mask.
inline QByteArray grey_ramp_entry(int size) {
    QByteArray out(40, '\0');
    set_le32(out, 0, 40);
    set_le32(out, 4, quint32(size));
    set_le32(out, 8, quint32(2 * size));
    set_le16(out, 12, 1);
    set_le16(out, 14, 8);
    for (int i = 0; i < 256; ++i) {
        const char bgrx[4] = {char(i), char(i), char(255 - i), 0};
        out.append(bgrx, 4);
    }
    const int row_bytes = (size + 3) / 4 * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(row_bytes, '\0');
        for (int x = 0; x < size; ++x) row[x] = char((x * 16 + y) & 0xff);
        out.append(row);
    }
    const int mask_row = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(mask_row, '\0');
        row[0] = char(0x80);
        out.append(row);
    }
    return out;
}

// The directory of an ICO file as its bytes state it, read without the codec.
struct DirectoryEntry {
    int width = 0;
    int height = 0;
    int bpp = 0;
    quint32 bytes = 0;
    quint32 offset = 0;
    bool png = false;
};

inline std::vector<DirectoryEntry> read_ico_directory(const QByteArray& ico) {
    std::vector<DirectoryEntry> out;
    if (ico.size() < 6) return out;
    const int count = int(get_le16(ico, 4));
    for (int i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const qsizetype d = 6 + 16 * i;
        DirectoryEntry e;
        e.width = uchar(ico[d]) == 0 ? 256 : uchar(ico[d]);
        e.height = uchar(ico[d + 1]) == 0 ? 256 : uchar(ico[d + 1]);
        e.bpp = int(get_le16(ico, d + 6));
        e.bytes = get_le32(ico, d + 8);
        e.offset = get_le32(ico, d + 12);
        e.png = ico.mid(e.offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8);
        out.push_back(e);
    }
    return out;
}

}  // namespace glimmer::fixtures
