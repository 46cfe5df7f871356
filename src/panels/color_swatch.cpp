#include "panels/color_swatch.h"

#include <QPainter>
#include <QtMath>

namespace glimmer {

void ColorSwatch::set_color(Rgba color) {
    color_ = color;
    update();
}

void ColorSwatch::set_backdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*) {
    // In device pixels, like every view of pixels, so the checkerboard's squares are whole.
    const qreal r = devicePixelRatio();
    QImage out(qCeil(width() * r), qCeil(height() * r), QImage::Format_RGB32);
    // The border shows on the panel whatever the desktop's colours (dark, high contrast).
    out.fill(visible_on(QColor(0xff808080), palette().color(QPalette::Window)));
    fill_over_backdrop(out, out.rect().adjusted(1, 1, -1, -1), {1, 1},
                       qPremultiply(qRgba(color_.r, color_.g, color_.b, color_.a)), backdrop_);
    QPainter painter(this);
    painter.drawImage(QRectF(0, 0, out.width() / r, out.height() / r), out);
}

}  // namespace glimmer
