#include "large_inputs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace bench {

// A photograph-like picture: smooth gradients, soft discs, fine noise; with `alpha`, a
// transparent surround with a soft edge. Noise keeps the encoders honest (no huge flat runs).
QImage photo_like(int w, int h, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QRandomGenerator rng(7);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += channels) {
            const double u = double(x) / w, v = double(y) / h;
            const double disc = std::hypot(u - 0.4, v - 0.55);
            const int noise = int(rng.bounded(9)) - 4;
            p[0] = uchar(std::clamp(int(255 * u * (1 - v)) + noise, 0, 255));
            p[1] = uchar(std::clamp(int(180 + 70 * std::sin(9 * u + 5 * v)) + noise, 0, 255));
            p[2] = uchar(std::clamp(disc < 0.25 ? 230 + noise : int(90 * v) + noise, 0, 255));
            if (alpha) {
                const double r = std::hypot(u - 0.5, v - 0.5);
                p[3] = uchar(r < 0.42 ? 255 : r < 0.48 ? int(255 * (0.48 - r) / 0.06) : 0);
            }
        }
    }
    return img;
}

QString large_input(const QString& dir, bool jpeg) {
    const QString path = QDir(dir).filePath(jpeg ? QStringLiteral("large.jpg") : QStringLiteral("large.png"));
    if (QFile::exists(path)) return path;
    const QImage picture = jpeg ? photo_like(6000, 4000, false) : photo_like(4096, 4096, true);
    QImageWriter writer(path, jpeg ? "jpeg" : "png");
    writer.setQuality(jpeg ? 90 : 50);
    return writer.write(picture) ? path : QString();
}

}  // namespace bench
