#pragma once

// Builds small ICO/CUR files byte by byte for the codec tests, independently of the
// project's writer: every depth, header size and quirk that real files show.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QString>
#include <map>
#include <vector>

namespace glimmer::fixtures {

inline void le16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
inline void le32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}
inline void set_le32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}

struct Entry {
    QByteArray data;
    int dir_width = 0;  // as stored: 0 means 256
    int dir_height = 0;
    quint16 dir_planes = 1;
    quint16 dir_bpp = 32;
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

inline QByteArray encode_with_qt(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A deterministic image of `colors` distinct opaque colours with some fully transparent
// pixels (alpha 0 with non-zero colour, so that a decoder that loses the colour shows).
inline QImage patterned(int w, int h, int colors, bool with_transparency, quint32 seed = 1) {
    QImage img(w, h, QImage::Format_RGBA8888);
    QRandomGenerator rng(seed);
    std::vector<QRgb> palette;
    for (int i = 0; i < colors; ++i)
        palette.push_back(qRgba(rng.bounded(256), rng.bounded(256), rng.bounded(256), 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            QRgb c = palette[(x * 7 + y * 3 + (x * y) % 5) % colors];
            if (with_transparency && (x + 2 * y) % 5 == 0) c = qRgba(qRed(c), qGreen(c), qBlue(c), 0);
            img.setPixel(x, y, c);
        }
    return img;
}

// Random RGBA with every alpha value possible.
inline QImage random_rgba(int w, int h, quint32 seed) {
    QImage img(w, h, QImage::Format_RGBA8888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < 4 * w; ++x) p[x] = uchar(rng.bounded(256));
        // Some fully opaque and fully transparent pixels too.
        for (int x = 0; x < w; ++x) {
            const int r = rng.bounded(8);
            if (r == 0) p[4 * x + 3] = 0;
            if (r == 1) p[4 * x + 3] = 255;
        }
    }
    return img;
}

}  // namespace glimmer::fixtures
