#include "editing/canvas_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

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

namespace {
// The smallest view the canvas keeps, whatever the window's size.
constexpr int kMinViewSide = 256;

void fill_rect(QImage& image, const QRect& rect, QRgb color) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(row + rect.left(), row + rect.right() + 1, color);
    }
}

QPoint whole(const QPointF& p) {
    return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}
}  // namespace

CanvasView::CanvasView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::ClickFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);  // the status bar follows the pointer without a button
    // Room for both scroll bars and still kMinViewSide square of canvas.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setMinimumSize(kMinViewSide + bar, kMinViewSide + bar);
}

QPoint CanvasView::offset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QSize CanvasView::content_size() const {
    if (!image_ || image_->isNull()) return {0, 0};
    return {enlarged_extent(image_->width(), scale_), enlarged_extent(image_->height(), scale_)};
}

void CanvasView::update_scroll_bars() {
    const QSize content = content_size();
    QSize view = viewport()->size();
    const QSize whole_view = maximumViewportSize();
    // Content that fits the view without scroll bars needs none, whatever shows now.
    if (content.width() <= whole_view.width() && content.height() <= whole_view.height()) view = whole_view;
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(16, scale_));
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(16, scale_));
}

void CanvasView::show_image(const QImage* image, int scale, std::optional<QPoint> anchor) {
    const int old_scale = scale_;
    const QPoint old_offset = offset();
    image_ = image;
    scale_ = scale;
    adjusting_ = true;
    update_scroll_bars();
    if (anchor) {
        horizontalScrollBar()->setValue(anchored_offset(old_offset.x(), anchor->x(), old_scale, scale));
        verticalScrollBar()->setValue(anchored_offset(old_offset.y(), anchor->y(), old_scale, scale));
    }
    adjusting_ = false;
    view_valid_ = false;
    viewport()->repaint();
}

void CanvasView::repaint_pixels(std::span<const PixelPos> pixels) {
    if (pixels.empty() || !image_) return;
    const int s = scale_;
    const int inset = grid_shown(s) ? 1 : 0;  // the grid lines along a block's top and left stay
    const QPoint off = offset();
    const bool cached = view_valid_ && view_.size() == viewport()->size();
    QRegion region;
    for (const PixelPos& p : pixels) {
        const QRect block(p.x * s - off.x(), p.y * s - off.y(), s, s);
        if (!block.intersects(viewport()->rect())) continue;
        region += block;
        if (cached) fill_rect(view_, block.adjusted(inset, inset, 0, 0) & view_.rect(), image_->pixel(p.x, p.y));
    }
    if (!region.isEmpty()) viewport()->repaint(region);
}

void CanvasView::paint_rect(QPainter& painter, const QRect& view_rect) const {
    painter.fillRect(view_rect, Qt::white);
    if (!image_ || image_->isNull()) return;

    const int s = scale_;
    const int w = image_->width();
    const int h = image_->height();
    const QPoint off = offset();
    const QRect exposed = view_rect.translated(off);  // in enlarged-frame coordinates

    // Image pixels whose blocks meet the exposed rectangle.
    const int x0 = std::max(0, floor_div(exposed.left(), s));
    const int y0 = std::max(0, floor_div(exposed.top(), s));
    const int x1 = std::min(w - 1, floor_div(exposed.right(), s));
    const int y1 = std::min(h - 1, floor_div(exposed.bottom(), s));
    if (x0 <= x1 && y0 <= y1) {
        const QRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        const QRect target(x0 * s - off.x(), y0 * s - off.y(), source.width() * s, source.height() * s);
        painter.drawImage(target, *image_, source);  // no smoothing: nearest neighbour
    }
    if (!grid_shown(s)) return;

    // Grid lines at p = i * s, one screen pixel wide, over the image: w + 1 columns as tall
    // as the enlarged frame and h + 1 rows as wide as it.
    const QColor grid(kGridColor);
    const int gx0 = std::max(0, floor_div(exposed.left(), s));
    const int gx1 = std::min(w, floor_div(exposed.right(), s));
    for (int i = gx0; i <= gx1; ++i) painter.fillRect(QRect(i * s, 0, 1, h * s + 1).translated(-off) & view_rect, grid);
    const int gy0 = std::max(0, floor_div(exposed.top(), s));
    const int gy1 = std::min(h, floor_div(exposed.bottom(), s));
    for (int i = gy0; i <= gy1; ++i) painter.fillRect(QRect(0, i * s, w * s + 1, 1).translated(-off) & view_rect, grid);
}

void CanvasView::render_view() {
    if (view_.size() != viewport()->size()) view_ = QImage(viewport()->size(), QImage::Format_RGB32);
    if (!view_.isNull()) {
        QPainter painter(&view_);
        paint_rect(painter, view_.rect());
    }
    view_valid_ = true;
}

void CanvasView::paintEvent(QPaintEvent* event) {
    if (!view_valid_ || view_.size() != viewport()->size()) render_view();
    // One copy of the exposed region, however many blocks it holds.
    QPainter painter(viewport());
    const QRect bounds = event->region().boundingRect();
    painter.drawImage(bounds.topLeft(), view_, bounds);
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    view_valid_ = false;
    update_scroll_bars();
}

void CanvasView::scrollContentsBy(int, int) {
    view_valid_ = false;
    if (!adjusting_) viewport()->update();
}

bool CanvasView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave && on_pointer_left) on_pointer_left();
    return QAbstractScrollArea::viewportEvent(event);
}

void CanvasView::report_pointer(QPoint view_pos) {
    if (!on_pointer) return;
    const QPoint p = view_pos + offset();
    on_pointer(p.x(), p.y());
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    const QPoint view_pos = whole(event->position());
    const QPoint p = view_pos + offset();
    if (event->button() == Qt::LeftButton) {
        if (on_left_press) on_left_press(p.x(), p.y());
    } else if (event->button() == Qt::RightButton) {
        if (on_right_press) on_right_press();
    } else if (event->button() == Qt::MiddleButton) {
        pan_from_ = view_pos;
        pan_offset_ = offset();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    report_pointer(view_pos);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint view_pos = whole(event->position());
    if (pan_from_ && (event->buttons() & Qt::MiddleButton)) {
        const QPoint moved = view_pos - *pan_from_;
        horizontalScrollBar()->setValue(pan_offset_.x() - moved.x());
        verticalScrollBar()->setValue(pan_offset_.y() - moved.y());
    }
    if ((event->buttons() & Qt::LeftButton) && on_left_drag) {
        const QPoint p = view_pos + offset();
        on_left_drag(p.x(), p.y());
    }
    report_pointer(view_pos);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        if (on_left_release) on_left_release();
    } else if (event->button() == Qt::MiddleButton && pan_from_) {
        pan_from_.reset();
        viewport()->unsetCursor();
    }
    report_pointer(whole(event->position()));
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    // Touchpads bracket a scroll with begin and end events that carry no scrolling.
    if (event->phase() == Qt::ScrollBegin || event->phase() == Qt::ScrollEnd) {
        event->accept();
        return;
    }
    // Only a turn with a vertical component zooms; a purely sideways one (tilt wheel,
    // sideways swipe) scrolls the view instead.
    if (event->angleDelta().y() == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const QPoint view_pos = whole(event->position());
    if (on_wheel_step) on_wheel_step(event->angleDelta().y(), view_pos);
    event->accept();
    report_pointer(view_pos);
}

}  // namespace glimmer
