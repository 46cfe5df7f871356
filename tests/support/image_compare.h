#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstring>

namespace glimmer::testing {

// An RGBA8888 image of w x h from tightly packed RGBA bytes (a peer's raw output); null when
// the byte count is not w * h * 4.
inline QImage image_from_rgba_bytes(const QByteArray& bytes, int w, int h) {
    if (bytes.size() != qint64(w) * h * 4) return {};
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), bytes.constData() + qint64(y) * w * 4, size_t(w) * 4);
    return img;
}

// Compares two images channel by channel (both converted to RGBA8888) and reports the first
// differing pixel with both colours.
inline ::testing::AssertionResult SameRgba(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << " != " << expected.width() << "x" << expected.height();
    const QImage a = actual.convertToFormat(QImage::Format_RGBA8888);
    const QImage e = expected.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pe = e.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            const uchar* ca = pa + 4 * x;
            const uchar* ce = pe + 4 * x;
            if (memcmp(ca, ce, 4) != 0)
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): got (" << int(ca[0]) << ", " << int(ca[1])
                       << ", " << int(ca[2]) << ", " << int(ca[3]) << "), want (" << int(ce[0]) << ", " << int(ce[1])
                       << ", " << int(ce[2]) << ", " << int(ce[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace glimmer::testing
