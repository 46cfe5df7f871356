#include "panels/tool_pictures.h"

#include <QImage>

#include "document/rgba.h"
#include "editing/shape_raster.h"

namespace glimmer {

QPixmap drawn_tool_picture(const QString& tool, int size) {
    if (size < 8) return {};
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(QColor(0xe4, 0xea, 0xf2));
    const Rgba ink{0x24, 0x38, 0x58, 255};
    const int m = size / 6;  // margin
    const int e = size - 1 - m;
    // Two pixels wide at the toolbar's size: each shape drawn twice, the second one pixel in.
    auto draw = [&](Shape shape, PixelPos from, PixelPos to, bool dashed) {
        for_each_shape_pixel(shape, from, to, false, [&](int x, int y) {
            if (!dashed || (x + y) / 3 % 2 == 0) set_pixel(image, x, y, ink);
        });
    };
    if (tool == QLatin1String("line")) {
        draw(Shape::Line, {m, e}, {e, m}, false);
        draw(Shape::Line, {m + 1, e}, {e, m + 1}, false);
    } else if (tool == QLatin1String("rectangle")) {
        draw(Shape::Rectangle, {m, m + 2}, {e, e - 2}, false);
        draw(Shape::Rectangle, {m + 1, m + 3}, {e - 1, e - 3}, false);
    } else if (tool == QLatin1String("ellipse")) {
        draw(Shape::Ellipse, {m, m}, {e, e}, false);
        draw(Shape::Ellipse, {m + 1, m + 1}, {e - 1, e - 1}, false);
    } else if (tool == QLatin1String("select")) {
        draw(Shape::Rectangle, {m, m}, {e, e}, true);
    } else if (tool == QLatin1String("hotspot")) {
        // A crosshair through a ring: the point a cursor clicks with.
        const int c = size / 2;
        const int ring = size / 5;
        draw(Shape::Ellipse, {c - ring, c - ring}, {c + ring, c + ring}, false);
        draw(Shape::Ellipse, {c - ring + 1, c - ring + 1}, {c + ring - 1, c + ring - 1}, false);
        draw(Shape::Line, {m, c}, {e, c}, false);
        draw(Shape::Line, {c, m}, {c, e}, false);
    } else {
        return {};
    }
    return QPixmap::fromImage(image);
}

}  // namespace glimmer
