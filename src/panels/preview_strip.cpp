#include "panels/preview_strip.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include "document/rgba.h"
#include "editing/pointer_map.h"

namespace glimmer {

namespace {
// In device pixels: the space around the row, between a frame's two pictures and between
// frames; each picture has a one-pixel border, the active frame's pair a two-pixel one.
constexpr int kMargin = 6;
constexpr int kPairGap = 4;
constexpr int kFrameGap = 14;
constexpr QRgb kBorder = 0xff808080;
}  // namespace

PreviewStrip::PreviewStrip(const FrameMap* frames, QWidget* parent) : QWidget(parent), frames_(frames) {
    // paintEvent gives every pixel of what it is asked for (pictures, borders, background):
    // nothing beneath the strip is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(QCoreApplication::translate("glimmer::PreviewStrip", "Preview strip"));
    setToolTip(QCoreApplication::translate("glimmer::PreviewStrip",
                                           "Every frame at its true size, 1× and 2×: click one to edit it"));
    setAccessibleDescription(toolTip());
}

qreal PreviewStrip::pixel_ratio() const {
    return devicePixelRatio();
}

QRect PreviewStrip::picture_rect(int size, int zoom) const {
    int x = kMargin;
    // Smallest first: the small frames, whose true size matters most, show without scrolling.
    for (auto it = frames_->rbegin(); it != frames_->rend(); ++it) {
        const int side = it->first;
        for (int z : kZooms) {
            if (side == size && z == zoom) return {x, kMargin, side * z, side * z};
            x += side * z + kPairGap;
        }
        x += kFrameGap - kPairGap;
    }
    return {};
}

QSize PreviewStrip::device_extent() const {
    if (frames_->empty()) return {2 * kMargin, 2 * kMargin};
    const int largest = frames_->begin()->first;
    const QRect last = picture_rect(largest, kZooms[std::size(kZooms) - 1]);
    return {last.right() + 1 + kMargin, largest * kZooms[std::size(kZooms) - 1] + 2 * kMargin};
}

QSize PreviewStrip::sizeHint() const {
    const QSize device = device_extent();
    const qreal r = pixel_ratio();
    return {qCeil(device.width() / r), qCeil(device.height() / r)};
}

QRectF PreviewStrip::logical(const QRect& device) const {
    const qreal r = pixel_ratio();
    return {device.x() / r, device.y() / r, device.width() / r, device.height() / r};
}

void PreviewStrip::refresh() {
    bool sizes_changed = false;
    for (auto it = shown_.begin(); it != shown_.end();) {
        sizes_changed |= !frames_->count(it->first);
        it = frames_->count(it->first) ? std::next(it) : shown_.erase(it);
    }
    for (const auto& [size, frame] : *frames_) {
        const auto shown = shown_.find(size);
        if (shown == shown_.end()) {
            sizes_changed = true;
        } else if (shown->second != frame.cacheKey()) {
            for (int z : kZooms) update(logical(picture_rect(size, z)).toAlignedRect());
        }
        shown_[size] = frame.cacheKey();
    }
    if (sizes_changed) {
        updateGeometry();
        update();
    }
}

void PreviewStrip::show_changed_pixels(int size, std::span<const PixelPos> pixels) {
    if (!frames_->count(size) || pixels.empty()) return;
    pixels_.assign(pixels.begin(), pixels.end());
    for (const QRect& r : covering_rects(pixels_)) show_changed_area(size, r);
}

void PreviewStrip::show_changed_area(int size, const QRect& area) {
    const auto frame = frames_->find(size);
    if (frame == frames_->end() || area.isEmpty()) return;
    const QRect pixels = area & frame->second.rect();
    for (int z : kZooms) {
        const QRect place = picture_rect(size, z);
        update(logical(QRect(place.topLeft() + pixels.topLeft() * z, pixels.size() * z)).toAlignedRect());
    }
    // Known to be shown as it is once this is painted: refresh() leaves the rest of it.
    if (shown_.count(size)) shown_[size] = frame->second.cacheKey();
}

void PreviewStrip::set_active(int size) {
    active_ = size;
    update();
}

void PreviewStrip::set_backdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    update();
}

std::optional<std::pair<int, int>> PreviewStrip::picture_at(QPoint device_pos) const {
    for (const auto& [size, frame] : *frames_)
        for (int z : kZooms)
            if (picture_rect(size, z).adjusted(-2, -2, 2, 2).contains(device_pos)) return std::pair{size, z};
    return std::nullopt;
}

void PreviewStrip::paintEvent(QPaintEvent* event) {
    // Every place is a whole number of device pixels, and each picture goes to the screen
    // device pixel for device pixel: none is scaled on the way. Only the parts of the pictures
    // that are to be painted are made, from the frames, over the backdrop.
    QPainter painter(this);
    const qreal r = pixel_ratio();
    for (const QRect& logical_part : event->region()) {
        const QRect exposed =
            QRectF(logical_part.x() * r, logical_part.y() * r, logical_part.width() * r, logical_part.height() * r)
                .toAlignedRect();
        // Each device pixel once: the background where no picture and no border is.
        QRegion background(exposed);
        // The borders show on the ground whatever the desktop's colours (dark, high contrast).
        const QColor ground = palette().color(QPalette::Base);
        const QColor plain_border = visible_on(QColor(kBorder), ground);
        const QColor active_border = visible_on(palette().color(QPalette::Highlight), ground);
        for (const auto& [size, frame] : *frames_) {
            for (int z : kZooms) {
                const QRect place = picture_rect(size, z);
                const int border = size == active_ ? 2 : 1;
                const QRect framed = place.adjusted(-border, -border, border, border);
                if ((framed & exposed).isEmpty()) continue;
                background -= framed;
                const QColor color = size == active_ ? active_border : plain_border;
                for (const QRect& edge : QRegion(framed & exposed) - QRegion(place))
                    painter.fillRect(logical(edge), color);
                const QRect part = place & exposed;
                if (part.isEmpty()) continue;
                if (picture_.width() < part.width() || picture_.height() < part.height())
                    picture_ = QImage(part.size().expandedTo(picture_.size()), QImage::Format_RGB32);
                paint_over_backdrop(picture_, QRect(QPoint(0, 0), part.size()), place.topLeft() - part.topLeft(), frame,
                                    z, backdrop_);
                painter.drawImage(logical(part), picture_, QRect(QPoint(0, 0), part.size()));
            }
        }
        for (const QRect& rest : background) painter.fillRect(logical(rest), ground);
    }
}

void PreviewStrip::mousePressEvent(QMouseEvent* event) {
    const qreal r = pixel_ratio();
    const QPoint device(qFloor(event->position().x() * r), qFloor(event->position().y() * r));
    if (event->button() == Qt::LeftButton) {
        if (const auto hit = picture_at(device); hit && on_select) on_select(hit->first);
    }
    QWidget::mousePressEvent(event);
}

bool PreviewStrip::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const qreal r = pixel_ratio();
        const auto hit = picture_at(QPoint(qFloor(help->pos().x() * r), qFloor(help->pos().y() * r)));
        if (hit) {
            QToolTip::showText(
                help->globalPos(),
                QCoreApplication::translate("glimmer::PreviewStrip", "%1 × %1 at %2×: click to edit this frame")
                    .arg(hit->first)
                    .arg(hit->second),
                this);
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace glimmer
