#pragma once

// Builds small ICNS files byte by byte for the tests, independently of the project's writer,
// and reads their elements back the same way.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <utility>
#include <vector>

namespace glimmer::fixtures {

inline void be32(QByteArray& b, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.append(char((v >> shift) & 0xff));
}
inline quint32 get_be32(const QByteArray& b, qsizetype at) {
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | uchar(b[at + i]);
    return v;
}

struct IcnsElement {
    QByteArray type;  // four characters
    QByteArray data;
};

// The magic, the file's length, then each element (type, length with its header, data).
inline QByteArray make_icns(const std::vector<IcnsElement>& elements) {
    QByteArray body;
    for (const IcnsElement& e : elements) {
        body.append(e.type.left(4));
        be32(body, quint32(8 + e.data.size()));
        body.append(e.data);
    }
    QByteArray out("icns");
    be32(out, quint32(8 + body.size()));
    return out + body;
}

// The elements of an ICNS file as its headers state them; empty when a header is cut short.
inline std::vector<IcnsElement> icns_elements(const QByteArray& file) {
    std::vector<IcnsElement> out;
    for (qsizetype at = 8; at + 8 <= file.size();) {
        const quint32 length = get_be32(file, at + 4);
        if (length < 8 || at + length > file.size()) return {};
        out.push_back({file.mid(at, 4), file.mid(at + 8, length - 8)});
        at += length;
    }
    return out;
}

// One channel (`offset` 0-3 of RGBA) of `image`, every pixel's byte in order.
inline QByteArray channel(const QImage& image, int offset) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) out.append(char(rgba.constScanLine(y)[4 * x + offset]));
    return out;
}

// `bytes` packed as literals of at most 128 bytes (control byte n - 1, then n bytes).
inline QByteArray literals(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype at = 0; at < bytes.size(); at += 128) {
        const QByteArray part = bytes.mid(at, 128);
        out.append(char(part.size() - 1));
        out.append(part);
    }
    return out;
}

// A run of `n` (3 to 130) copies of `value`.
inline QByteArray run(int n, char value) {
    return QByteArray(1, char(n + 125)) + QByteArray(1, value);
}

}  // namespace glimmer::fixtures
