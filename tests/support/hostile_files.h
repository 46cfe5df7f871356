#pragma once

// Files that a few bytes of description make and that cost a careless reader dearly: many
// entries or elements that repeat one part, pictures that claim far more pixels than their
// bytes, faults that other readers stumble on. Built byte by byte here (the same shapes as
// bench/hostile_icons.py writes for the whole-process measurements), small enough to make in
// a test; none of them is kept in the repository.

#include <zlib.h>

#include <QByteArray>
#include <vector>

#include "support/bytes.h"
#include "support/icns_builder.h"
#include "support/ico_builder.h"

namespace glimmer::fixtures {

// A PNG of `width` x `height` grey pixels of `bits` bits (1 or 8), all 0, or with `rgba` 8-bit
// RGBA pixels of one colour: deflate packs either to a few hundred bytes per megapixel.
inline QByteArray flat_png(quint32 width, quint32 height, int bits = 1, bool rgba = false) {
    auto chunk = [](QByteArray& out, const char* type, const QByteArray& data) {
        const QByteArray body = QByteArray(type, 4) + data;
        fixtures::be32(out, quint32(data.size()));
        out += body;
        fixtures::be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray ihdr;
    fixtures::be32(ihdr, width);
    fixtures::be32(ihdr, height);
    ihdr.append(char(rgba ? 8 : bits));
    ihdr.append(char(rgba ? 6 : 0));
    ihdr.append(3, '\0');
    const qsizetype row_bytes = 1 + (rgba ? qsizetype(width) * 4 : (qsizetype(width) * bits + 7) / 8);
    QByteArray row(row_bytes, '\0');
    if (rgba)
        for (quint32 x = 0; x < width; ++x) row.replace(1 + 4 * x, 4, QByteArray("\x30\x60\x90\xff", 4));
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray idat;
    QByteArray buffer(1 << 16, '\0');
    for (quint32 y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = uInt(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(buffer.constData(), buffer.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", idat);
    chunk(out, "IEND", {});
    return out;
}

// An ICO of `count` directory entries that all point at the one `data` after the directory.
inline QByteArray shared_ico(const QByteArray& data, int count, int side = 256, int type = 1) {
    QByteArray out;
    le16(out, 0);
    le16(out, quint32(type));
    le16(out, quint32(count));
    const quint32 at = quint32(6 + 16 * count);
    for (int i = 0; i < count; ++i) {
        out.append(char(side & 0xff));
        out.append(char(side & 0xff));
        out.append(2, '\0');
        le16(out, 1);
        le16(out, 32);
        le32(out, quint32(data.size()));
        le32(out, at);
    }
    return out + data;
}

// One channel of `n` equal bytes in the ICNS run-length packing (runs of 130 at most).
inline QByteArray packed_run(qint64 n, char value = char(0x80)) {
    QByteArray out;
    for (; n > 0; n -= 130) {
        const qint64 run = std::min<qint64>(n, 130);
        if (run >= 3) {
            out.append(char(0x80 + run - 3));
            out.append(value);
        } else {
            out.append(char(run - 1));
            out.append(QByteArray(run, value));
        }
    }
    return out;
}

// An ICNS file of `count` copies of one element, after `before`.
inline QByteArray repeated_icns(const IcnsElement& element, qint64 count, const std::vector<IcnsElement>& before = {}) {
    std::vector<IcnsElement> elements = before;
    for (qint64 i = 0; i < count; ++i) elements.push_back(element);
    return make_icns(elements);
}

}  // namespace glimmer::fixtures
