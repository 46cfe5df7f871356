// What shows through transparent pixels: the row-by-row painter gives what painting block by
// block gives.
#include <gtest/gtest.h>

#include <string>

#include "editing/backdrop.h"
#include "editing/pointer_map.h"
#include "support/patterns.h"

using namespace glimmer;
using glimmer::fixtures::gradient_pattern;

namespace {

// Block by block, each frame pixel with fill_over_backdrop.
QImage painted_by_blocks(const QImage& premultiplied, QSize target_size, const QRect& area, QPoint at, int zoom,
                         const Backdrop& backdrop) {
    QImage out(target_size, QImage::Format_RGB32);
    out.fill(0xff123456);
    for (int y = 0; y < premultiplied.height(); ++y)
        for (int x = 0; x < premultiplied.width(); ++x)
            fill_over_backdrop(out, QRect(at.x() + x * zoom, at.y() + y * zoom, zoom, zoom) & area, at,
                               reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y))[x], backdrop);
    return out;
}

}  // namespace

TEST(Backdrop, PaintingRowByRowGivesWhatBlocksGive) {
    const QImage gradient = gradient_pattern(37, 29, 4);  // every alpha from 0 to 255
    // Rows through which the backdrop shows between rows through which it does not: every
    // third row made opaque.
    QImage banded = gradient.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < banded.height(); y += 3)
        for (int x = 0; x < banded.width(); ++x) banded.scanLine(y)[4 * x + 3] = 255;
    for (const QImage& frame : {gradient, banded}) {
        const QImage premultiplied = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        struct Case {
            int zoom;
            QPoint at;
            QRect area;
        };
        const Case cases[] = {
            {1, {0, 0}, {0, 0, 37, 29}},     {2, {0, 0}, {0, 0, 74, 58}},      {8, {-13, -70}, {0, 0, 200, 180}},
            {3, {5, 7}, {9, 10, 40, 33}},    {13, {-100, 3}, {2, 2, 150, 90}}, {8, {4, 4}, {30, 30, 1, 1}},
            {1, {20, 20}, {0, 0, 100, 100}},  // the frame inside a larger area
        };
        const Backdrop backdrops[] = {Backdrop::checkerboard(), Backdrop::solid(QColor(10, 200, 30))};
        for (const Backdrop& backdrop : backdrops) {
            for (const Case& c : cases) {
                SCOPED_TRACE(backdrop.to_text().toStdString() + " zoom " + std::to_string(c.zoom));
                const QSize size(220, 200);
                const QImage expected = painted_by_blocks(premultiplied, size, c.area, c.at, c.zoom, backdrop);
                for (const QImage& source : {frame, premultiplied}) {
                    QImage got(size, QImage::Format_RGB32);
                    got.fill(0xff123456);
                    paint_over_backdrop(got, c.area, c.at, source, c.zoom, backdrop);
                    EXPECT_EQ(got, expected);
                }
            }
        }
    }
    const QImage& frame = gradient;
    const QImage premultiplied = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(enlarged_over_backdrop(frame, 2, Backdrop::checkerboard()),
              painted_by_blocks(premultiplied, {74, 58}, {0, 0, 74, 58}, {0, 0}, 2, Backdrop::checkerboard()));
}
