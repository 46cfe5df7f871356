#pragma once

// The pictures that tests are made of, all deterministic.

#include <QImage>
#include <QRandomGenerator>
#include <vector>

namespace glimmer::fixtures {

// A picture whose every pixel differs from its neighbours, with alpha from 0 to 255.
inline QImage gradient_pattern(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            p[4 * x + 0] = uchar((x * 7 + y * 3 + seed * 41) & 0xff);
            p[4 * x + 1] = uchar((x * x + y * 5 + seed) & 0xff);
            p[4 * x + 2] = uchar((y * y / 3 + x + seed * 13) & 0xff);
            // A transparent band (its colour must still come out of the resampler right),
            // then a ramp of alpha values.
            p[4 * x + 3] = (x + y) % 17 == 0 ? 0 : uchar(((x ^ y) * 5 + seed) & 0xff);
        }
    }
    return image;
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
