#include "editing/canvas_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QtMath>
#include <algorithm>
#include <vector>

namespace glimmer {

namespace {
// The smallest view the canvas keeps, whatever the window's size: small enough that the
// window fits a 1280 x 800 screen at twice the scale (640 x 400) with every panel beside it.
constexpr int kMinViewSide = 128;
// The outline takes one device pixel on each side of the enlarged frame.
constexpr int kOutline = 1;

// The colour of a pixel of the shown image, premultiplied.
QRgb premultiplied_at(const QImage& image, int x, int y) {
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
    const uchar* c = image.constScanLine(y) + 4 * x;
    return qPremultiply(qRgba(c[0], c[1], c[2], c[3]));
}

void fill_rect(QImage& image, const QRect& area, QRgb color) {
    const QRect rect = area & image.rect();
    if (rect.isEmpty()) return;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(row + rect.left(), row + rect.right() + 1, color);
    }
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

qreal CanvasView::pixel_ratio() const {
    return viewport()->devicePixelRatio();
}

QSize CanvasView::device_size() const {
    const qreal r = pixel_ratio();
    return {qCeil(viewport()->width() * r), qCeil(viewport()->height() * r)};
}

QPoint CanvasView::view_centre() const {
    const QSize size = device_size();
    return {size.width() / 2, size.height() / 2};
}

QSize CanvasView::frame_room() const {
    const QSize whole = maximumViewportSize();
    const qreal r = pixel_ratio();
    return {qFloor(whole.width() * r) - 2 * kOutline, qFloor(whole.height() * r) - 2 * kOutline};
}

QPoint CanvasView::device_pos(const QPointF& logical) const {
    const qreal r = pixel_ratio();
    return {qFloor(logical.x() * r), qFloor(logical.y() * r)};
}

QRect CanvasView::logical_rect(const QRect& device) const {
    const qreal r = pixel_ratio();
    return QRectF(device.x() / r, device.y() / r, device.width() / r, device.height() / r).toAlignedRect();
}

QPoint CanvasView::offset() const {
    return {centred_x_.value_or(horizontalScrollBar()->value()), centred_y_.value_or(verticalScrollBar()->value())};
}

QSize CanvasView::content_size() const {
    if (!image_ || image_->isNull()) return {0, 0};
    return {enlarged_extent(image_->width(), scale_, grid_on_), enlarged_extent(image_->height(), scale_, grid_on_)};
}

void CanvasView::update_scroll_bars() {
    const QSize content = content_size() + QSize(2 * kOutline, 2 * kOutline);
    QSize view = device_size();
    const QSize whole_view = frame_room() + QSize(2 * kOutline, 2 * kOutline);
    // Content that fits the view without scroll bars needs none, whatever shows now.
    if (content.width() <= whole_view.width() && content.height() <= whole_view.height()) view = whole_view;
    auto set_axis = [this](QScrollBar* bar, std::optional<int>& centred, int content_side, int view_side) {
        if (content_side <= view_side) {
            centred = -kOutline - (view_side - content_side) / 2;
            bar->setRange(0, 0);
        } else {
            centred.reset();
            bar->setRange(-kOutline, content_side - kOutline - view_side);
        }
        bar->setPageStep(view_side);
        bar->setSingleStep(std::max(16, scale_));
    };
    set_axis(horizontalScrollBar(), centred_x_, content.width(), view.width());
    set_axis(verticalScrollBar(), centred_y_, content.height(), view.height());
}

void CanvasView::show_image(const QImage* image, int scale, std::optional<QPoint> anchor,
                            std::optional<QPoint> scroll_to) {
    const int old_scale = scale_;
    const QPoint old_offset = offset();
    image_ = image;
    scale_ = scale;
    adjusting_ = true;
    update_scroll_bars();
    if (scroll_to) {
        horizontalScrollBar()->setValue(scroll_to->x());
        verticalScrollBar()->setValue(scroll_to->y());
    } else if (anchor) {
        horizontalScrollBar()->setValue(anchored_offset(old_offset.x(), anchor->x(), old_scale, scale));
        verticalScrollBar()->setValue(anchored_offset(old_offset.y(), anchor->y(), old_scale, scale));
    }
    adjusting_ = false;
    view_valid_ = false;
    viewport()->repaint();
}

void CanvasView::set_backdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    view_valid_ = false;
    viewport()->update();
}

void CanvasView::set_grid_on(bool on) {
    grid_on_ = on;
    update_scroll_bars();
    view_valid_ = false;
    viewport()->update();
}

void CanvasView::repaint_pixels(std::span<const PixelPos> pixels) {
    if (pixels.empty() || !image_) return;
    const int s = scale_;
    const int inset = grid_shown(s, grid_on_) ? 1 : 0;  // the grid lines along a block's top and left stay
    const QPoint off = offset();
    const QRect view_rect(QPoint(0, 0), device_size());
    if (view_valid_ && view_.size() == device_size()) {
        int left = pixels.front().x, right = left, top = pixels.front().y, bottom = top;
        for (const PixelPos& p : pixels) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        prepare(QRect(QPoint(left, top), QPoint(right, bottom)));
        for (const PixelPos& p : pixels) {
            const QRect block(p.x * s - off.x(), p.y * s - off.y(), s, s);
            if (!block.intersects(view_rect)) continue;
            const QRgb color = premultiplied_at(*image_, p.x, p.y);
            fill_over_backdrop(view_, block.adjusted(inset, inset, 0, 0), -off, color, backdrop_);
        }
    }
    // One repaint of exactly the blocks: a row's adjacent pixels make one rectangle, and the
    // rows, in order, make the region at once (Qt's banded form: a band a row of blocks) where
    // device and logical pixels are the same.
    pixels_.assign(pixels.begin(), pixels.end());
    std::sort(pixels_.begin(), pixels_.end(),
              [](const PixelPos& a, const PixelPos& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    rects_.clear();
    for (size_t i = 0; i < pixels_.size();) {
        size_t end = i + 1;
        while (end < pixels_.size() && pixels_[end].y == pixels_[i].y && pixels_[end].x <= pixels_[end - 1].x + 1)
            ++end;
        const QRect run(pixels_[i].x * s, pixels_[i].y * s, (pixels_[end - 1].x - pixels_[i].x + 1) * s, s);
        const QRect shown = run.translated(-off) & view_rect;
        if (!shown.isEmpty()) rects_.push_back(shown);
        i = end;
    }
    if (rects_.empty()) return;
    QRegion region;
    const qreal r = pixel_ratio();
    if (r == 1.0) {
        region.setRects(rects_.data(), int(rects_.size()));
    } else {
        for (const QRect& shown : rects_)
            region += QRectF(shown.x() / r, shown.y() / r, shown.width() / r, shown.height() / r).toAlignedRect();
    }
    viewport()->repaint(region);
}

void CanvasView::repaint_area(const QRect& pixels) {
    if (!image_ || pixels.isEmpty()) return;
    const int s = scale_;
    const QRect area = pixels & image_->rect();
    if (area.isEmpty()) return;
    // The blocks, and the grid lines along their right and bottom edges.
    const int line = grid_shown(s, grid_on_) ? 1 : 0;
    const QRect blocks =
        QRect(area.x() * s, area.y() * s, area.width() * s + line, area.height() * s + line).translated(-offset());
    const QRect shown = blocks & QRect(QPoint(0, 0), device_size());
    if (shown.isEmpty()) return;
    if (view_valid_ && view_.size() == device_size()) paint_rect(shown);
    viewport()->repaint(logical_rect(shown));
}

// White around the frame; the frame's pixels over the backdrop, row by row; the grid over
// them; the outline around the enlarged frame.
void CanvasView::paint_rect(const QRect& view_rect) {
    const QRect rect = view_rect & view_.rect();
    if (!image_ || image_->isNull()) {
        fill_rect(view_, rect, 0xffffffff);
        return;
    }
    const int s = scale_;
    const int w = image_->width();
    const int h = image_->height();
    const QPoint off = offset();
    const QRect picture = QRect(QPoint(0, 0), QSize(w * s, h * s)).translated(-off) & rect;
    const QRect exposed = rect.translated(off);  // in enlarged-frame positions
    const QSize extent = content_size();
    const bool grid = grid_shown(s, grid_on_);
    // Grid lines at p = i * s, one device pixel wide, over the image: w + 1 columns as tall as
    // the enlarged frame and h + 1 rows as wide as it. The columns over the picture go into each
    // row of it as the row is made.
    const int gx0 = std::max(0, floor_div(exposed.left(), s));
    const int gx1 = std::min(w, floor_div(exposed.right(), s));
    const auto grid_columns = [&](QRgb* row, int, int left, int right) {
        for (int i = gx0; i <= gx1; ++i) {
            const int x = i * s - off.x();
            if (x >= left && x <= right) row[x] = kGridColor;
        }
    };
    if (picture.isEmpty()) {
        fill_rect(view_, rect, 0xffffffff);
    } else {
        // White above, below, left and right of the picture.
        fill_rect(view_, QRect(rect.left(), rect.top(), rect.width(), picture.top() - rect.top()), 0xffffffff);
        fill_rect(view_, QRect(rect.left(), picture.bottom() + 1, rect.width(), rect.bottom() - picture.bottom()),
                  0xffffffff);
        fill_rect(view_, QRect(rect.left(), picture.top(), picture.left() - rect.left(), picture.height()), 0xffffffff);
        fill_rect(view_, QRect(picture.right() + 1, picture.top(), rect.right() - picture.right(), picture.height()),
                  0xffffffff);
        const QRect translated = picture.translated(off);
        prepare(QRect(QPoint(floor_div(translated.left(), s), floor_div(translated.top(), s)),
                      QPoint(floor_div(translated.right(), s), floor_div(translated.bottom(), s))));
        paint_over_backdrop(view_, picture, -off, *image_, s, backdrop_, grid ? FinishRow(grid_columns) : FinishRow());
    }

    if (grid) {
        // The columns beside the picture (the last, just past its right edge), then the rows.
        uchar* const bits = view_.bits();
        const qsizetype stride = view_.bytesPerLine();
        const int column_top = std::max(rect.top(), -off.y());
        const int column_bottom = std::min(rect.bottom(), extent.height() - 1 - off.y());
        std::vector<int> beside;  // the columns in the rect that the picture's rows did not take
        for (int i = gx0; i <= gx1; ++i) {
            const int x = i * s - off.x();
            if (x >= rect.left() && x <= rect.right() &&
                (picture.isEmpty() || x < picture.left() || x > picture.right()))
                beside.push_back(x);
        }
        for (int y = column_top; y <= column_bottom; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            if (y >= picture.top() && y <= picture.bottom()) {
                for (int x : beside) row[x] = kGridColor;
            } else {
                grid_columns(row, y, rect.left(), rect.right());
            }
        }
        const int gy0 = std::max(0, floor_div(exposed.top(), s));
        const int gy1 = std::min(h, floor_div(exposed.bottom(), s));
        for (int i = gy0; i <= gy1; ++i)
            fill_rect(view_, QRect(0, i * s, extent.width(), 1).translated(-off) & rect, kGridColor);
    }

    const QRect around =
        QRect(QPoint(-kOutline, -kOutline), extent + QSize(2 * kOutline, 2 * kOutline)).translated(-off);
    fill_rect(view_, QRect(around.topLeft(), QSize(around.width(), 1)) & rect, kOutlineColor);
    fill_rect(view_, QRect(around.bottomLeft(), QSize(around.width(), 1)) & rect, kOutlineColor);
    fill_rect(view_, QRect(around.topLeft(), QSize(1, around.height())) & rect, kOutlineColor);
    fill_rect(view_, QRect(around.topRight(), QSize(1, around.height())) & rect, kOutlineColor);
}

void CanvasView::render_view() {
    if (view_.size() != device_size()) view_ = QImage(device_size(), QImage::Format_RGB32);
    if (!view_.isNull()) paint_rect(view_.rect());
    view_valid_ = true;
}

void CanvasView::paintEvent(QPaintEvent* event) {
    if (!view_valid_ || view_.size() != device_size()) render_view();
    // The exposed region copied device pixel for device pixel, band by band: each band's part
    // of the region at once (clipped to the region, however many blocks of a stroke it holds),
    // and the bands few rows tall, so that the copy stays on this thread: handing a few hundred
    // rows to Qt's painting threads costs more than copying them.
    constexpr int kBandRows = 16;
    const QRegion& region = event->region();
    const QRect bounds = region.boundingRect();
    if (bounds.isEmpty()) return;
    // Each band's part of the region, bounded, from one walk over its rectangles.
    bands_.assign(size_t((bounds.height() + kBandRows - 1) / kBandRows), QRect());
    for (const QRect& part : region) {
        const int first = (part.top() - bounds.top()) / kBandRows;
        const int last = (part.bottom() - bounds.top()) / kBandRows;
        for (int b = first; b <= last; ++b) {
            const int top = bounds.top() + b * kBandRows;
            bands_[size_t(b)] |= part & QRect(bounds.left(), top, bounds.width(), kBandRows);
        }
    }
    QPainter painter(viewport());
    const qreal r = pixel_ratio();
    for (const QRect& band : bands_) {
        if (band.isEmpty()) continue;
        const QRect device =
            QRectF(band.x() * r, band.y() * r, band.width() * r, band.height() * r).toAlignedRect() & view_.rect();
        painter.drawImage(QRectF(device.x() / r, device.y() / r, device.width() / r, device.height() / r), view_,
                          device);
    }
    if (marker_) paint_marker(painter);
    if (outline_) paint_outline(painter);
}

void CanvasView::set_outline(std::optional<PixelPos> pixel) {
    if (pixel == outline_) return;
    outline_ = pixel;
    viewport()->update();
}

void CanvasView::paint_outline(QPainter& painter) const {
    painter.save();
    const qreal r = pixel_ratio();
    painter.scale(1 / r, 1 / r);  // device pixels from here on
    const int s = scale_;
    const QRect block = QRect(outline_->x * s, outline_->y * s, s, s).translated(-offset());
    // Around the block, so that the pixel's own colour stays in sight.
    painter.setPen(Qt::NoPen);
    const QRect white = block.adjusted(-1, -1, 1, 1);
    const QRect black = block.adjusted(-2, -2, 2, 2);
    for (const auto& [ring, colour] : {std::pair{black, Qt::black}, std::pair{white, Qt::white}}) {
        painter.fillRect(QRect(ring.left(), ring.top(), ring.width(), 1), colour);
        painter.fillRect(QRect(ring.left(), ring.bottom(), ring.width(), 1), colour);
        painter.fillRect(QRect(ring.left(), ring.top(), 1, ring.height()), colour);
        painter.fillRect(QRect(ring.right(), ring.top(), 1, ring.height()), colour);
    }
    painter.restore();
}

void CanvasView::scroll_to_pixel(PixelPos pixel) {
    const QSize view = device_size();
    const int s = scale_;
    const auto bring = [s](QScrollBar* bar, int first, int extent) {
        // The block with its outline around it, [first - 2, first + s + 2), in view.
        if (first - 2 < bar->value())
            bar->setValue(first - 2);
        else if (first + s + 2 > bar->value() + extent)
            bar->setValue(first + s + 2 - extent);
    };
    if (!centred_x_) bring(horizontalScrollBar(), pixel.x * s, view.width());
    if (!centred_y_) bring(verticalScrollBar(), pixel.y * s, view.height());
}

void CanvasView::set_marker(std::optional<PixelPos> pixel) {
    if (pixel == marker_) return;
    marker_ = pixel;
    viewport()->update();
}

void CanvasView::paint_marker(QPainter& painter) const {
    painter.save();
    const qreal r = pixel_ratio();
    painter.scale(1 / r, 1 / r);  // device pixels from here on
    const int s = scale_;
    const QPoint c = QPoint(marker_->x * s + s / 2, marker_->y * s + s / 2) - offset();
    const int arm = std::max(6, s * 3 / 2);  // beyond the pixel's own block, at every zoom
    painter.fillRect(QRect(c.x() - arm, c.y() - 1, 2 * arm + 1, 3), Qt::black);
    painter.fillRect(QRect(c.x() - 1, c.y() - arm, 3, 2 * arm + 1), Qt::black);
    painter.fillRect(QRect(c.x() - arm + 1, c.y(), 2 * arm - 1, 1), Qt::white);
    painter.fillRect(QRect(c.x(), c.y() - arm + 1, 1, 2 * arm - 1), Qt::white);
    painter.restore();
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    view_valid_ = false;
    update_scroll_bars();
    if (on_resized) on_resized();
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
    const QPoint view_pos = device_pos(event->position());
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
    const QPoint view_pos = device_pos(event->position());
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
    report_pointer(device_pos(event->position()));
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
    const QPoint view_pos = device_pos(event->position());
    if (on_wheel_step) on_wheel_step(event->angleDelta().y(), view_pos);
    event->accept();
    report_pointer(view_pos);
}

}  // namespace glimmer
