#pragma once

#include <QImage>
#include <cstdint>

namespace glimmer {

// One colour of four 8-bit channels. Equal only when all four channels are equal:
// (0, 0, 0, 0) and (255, 255, 255, 0) are different colours.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Frames are QImage::Format_RGBA8888 (bytes R, G, B, A, not premultiplied).
// Callers check bounds; these helpers do not.
inline Rgba pixel_at(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Writing detaches the image from any snapshot that shares its pixels.
inline void set_pixel(QImage& image, int x, int y, Rgba c) {
    uchar* p = image.scanLine(y) + 4 * x;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// "#rrggbbaa", two lower-case hexadecimal digits per channel, alpha included.
inline QString hex_rgba(Rgba c) {
    // Written digit by digit: the status bar shows one for every move of the pointer.
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    const uchar channels[] = {c.r, c.g, c.b, c.a};
    QString text(9, u'#');
    QChar* out = text.data() + 1;
    for (const uchar v : channels) {
        *out++ = QChar(kDigits[v >> 4]);
        *out++ = QChar(kDigits[v & 15]);
    }
    return text;
}

// Converts any image to the frame format once, at the edge.
inline QImage to_rgba(const QImage& image) {
    return image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace glimmer
