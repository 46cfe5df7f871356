#include "editing/canvas_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "editing/pointer_map.h"

namespace glimmer {

QImage composite_over_white(const QImage& frame) {
    QImage out(frame.width(), frame.height(), QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y) {
        const uchar* src = frame.constScanLine(y);
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < frame.width(); ++x, src += 4) dst[x] = over_white(src[0], src[1], src[2], src[3]);
    }
    return out;
}

CanvasView::CanvasView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void CanvasView::show_image(const QImage* image, int scale) {
    image_ = image;
    scale_ = scale;
    repaint();
}

void CanvasView::repaint_pixel(int x, int y) {
    repaint(QRect(x * scale_, y * scale_, scale_ + 1, scale_ + 1));
}

void CanvasView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, Qt::white);
    if (!image_ || image_->isNull()) return;

    const int s = scale_;
    const int w = image_->width();
    const int h = image_->height();
    const int side = w * s;

    // Image pixels whose blocks meet the exposed rectangle.
    const int x0 = std::max(0, floor_div(exposed.left(), s));
    const int y0 = std::max(0, floor_div(exposed.top(), s));
    const int x1 = std::min(w - 1, floor_div(exposed.right(), s));
    const int y1 = std::min(h - 1, floor_div(exposed.bottom(), s));
    if (x0 <= x1 && y0 <= y1) {
        const QRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        const QRect target(x0 * s, y0 * s, source.width() * s, source.height() * s);
        painter.drawImage(target, *image_, source);  // no smoothing: nearest neighbour
    }

    // Grid lines at p = i * s for i = 0 .. w, one screen pixel wide, over the image.
    const QColor grid(kGridColor);
    const int gx0 = std::max(0, floor_div(exposed.left(), s));
    const int gx1 = std::min(w, floor_div(exposed.right(), s));
    for (int i = gx0; i <= gx1; ++i) painter.fillRect(QRect(i * s, 0, 1, side + 1) & exposed, grid);
    const int gy0 = std::max(0, floor_div(exposed.top(), s));
    const int gy1 = std::min(w, floor_div(exposed.bottom(), s));
    for (int i = gy0; i <= gy1; ++i) painter.fillRect(QRect(0, i * s, side + 1, 1) & exposed, grid);
}

namespace {
QPoint whole(const QPointF& p) {
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}
}  // namespace

void CanvasView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = whole(event->position());
    if (event->button() == Qt::LeftButton) {
        if (on_left_press) on_left_press(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        if (on_right_press) on_right_press();
    }
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    const QPoint p = whole(event->position());
    if (on_left_drag) on_left_drag(p.x(), p.y());
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && on_left_release) on_left_release();
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    // Touchpads bracket a scroll with begin and end events that carry no scrolling.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd) {
        event->accept();
        return;
    }
    if (on_wheel_step) on_wheel_step(event->angleDelta().y());
    event->accept();
}

}  // namespace glimmer
