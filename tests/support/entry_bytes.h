#pragma once

// Reads a bitmap entry that our encoder wrote (40-byte header, doubled height, BI_RGB, a full
// colour table below 16 bits, rows bottom-up, then the AND mask) byte by byte, independently of
// the project's reader: its palette, the index of every pixel and the picture it shows.

#include <QByteArray>
#include <QImage>
#include <vector>

#include "support/bytes.h"

namespace glimmer::fixtures {

struct BitmapEntry {
    bool ok = false;
    int width = 0, height = 0, bits = 0;
    std::vector<QRgb> palette;  // the colour table as written
    std::vector<int> indices;   // palette depths: per pixel, top row first
    std::vector<bool> mask;     // per pixel, top row first: the AND mask bit
    QImage shown;               // RGBA: the colour (alpha from the data at 32 bits, else 0 or 255 by the mask)
};

inline BitmapEntry read_bitmap_entry(const QByteArray& b) {
    BitmapEntry e;
    if (b.size() < 40 || get_le32(b, 0) != 40 || get_le32(b, 16) != 0) return e;
    e.width = int(get_le32(b, 4));
    e.height = int(get_le32(b, 8)) / 2;
    e.bits = int(get_le16(b, 14));
    const int table = e.bits <= 8 ? 1 << e.bits : 0;
    const qsizetype stride = ((qsizetype(e.width) * e.bits + 31) / 32) * 4;
    const qsizetype mask_stride = ((e.width + 31) / 32) * 4;
    const qsizetype pixels_at = 40 + 4 * table;
    const qsizetype mask_at = pixels_at + stride * e.height;
    if (b.size() != mask_at + mask_stride * e.height) return e;
    for (int i = 0; i < table; ++i)
        e.palette.push_back(qRgb(uchar(b[40 + 4 * i + 2]), uchar(b[40 + 4 * i + 1]), uchar(b[40 + 4 * i])));
    e.shown = QImage(e.width, e.height, QImage::Format_RGBA8888);
    for (int y = 0; y < e.height; ++y) {
        const qsizetype row = pixels_at + stride * (e.height - 1 - y);
        const qsizetype mrow = mask_at + mask_stride * (e.height - 1 - y);
        for (int x = 0; x < e.width; ++x) {
            const bool masked = (uchar(b[mrow + x / 8]) >> (7 - x % 8)) & 1;
            e.mask.push_back(masked);
            QRgb c = 0;
            if (e.bits == 32) {
                const qsizetype p = row + 4 * x;
                c = qRgba(uchar(b[p + 2]), uchar(b[p + 1]), uchar(b[p]), uchar(b[p + 3]));
            } else if (e.bits == 24) {
                const qsizetype p = row + 3 * x;
                c = qRgba(uchar(b[p + 2]), uchar(b[p + 1]), uchar(b[p]), masked ? 0 : 255);
            } else {
                const qsizetype bit = qsizetype(x) * e.bits;
                const int index = (uchar(b[row + bit / 8]) >> (8 - e.bits - bit % 8)) & ((1 << e.bits) - 1);
                e.indices.push_back(index);
                const QRgb p = e.palette[size_t(index)];
                c = qRgba(qRed(p), qGreen(p), qBlue(p), masked ? 0 : 255);
            }
            e.shown.setPixel(x, y, c);
        }
    }
    e.ok = true;
    return e;
}

}  // namespace glimmer::fixtures
