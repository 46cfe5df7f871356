#include "panels/preview_strip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include "document/rgba.h"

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
    setToolTip(QStringLiteral("Every frame at its true size, 1\u00d7 and 2\u00d7: click one to edit it"));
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
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        sizes_changed |= !frames_->count(it->first);
        it = frames_->count(it->first) ? std::next(it) : pictures_.erase(it);
    }
    for (const auto& [size, frame] : *frames_) {
        const auto made = pictures_.find(size);
        if (made == pictures_.end()) {
            sizes_changed = true;
        } else if (made->second.key != frame.cacheKey()) {
            for (int z : kZooms) update(logical(picture_rect(size, z)).toAlignedRect());
        }
    }
    if (sizes_changed) {
        updateGeometry();
        update();
    }
}

void PreviewStrip::show_changed_pixels(int size, std::span<const PixelPos> pixels) {
    const auto made = pictures_.find(size);
    if (made == pictures_.end() || made->second.zoom.empty()) return;
    const QImage& frame = frames_->at(size);
    for (int z : kZooms) {
        QImage& picture = made->second.zoom[z];
        const QRect place = picture_rect(size, z);
        for (const PixelPos& p : pixels) {
            const Rgba c = pixel_at(frame, p.x, p.y);
            const QRect block(p.x * z, p.y * z, z, z);
            fill_over_backdrop(picture, block, {0, 0}, qPremultiply(qRgba(c.r, c.g, c.b, c.a)), backdrop_);
            update(logical(block.translated(place.topLeft())).toAlignedRect());
        }
    }
    made->second.key = frame.cacheKey();
}

void PreviewStrip::set_active(int size) {
    active_ = size;
    update();
}

void PreviewStrip::set_backdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    pictures_.clear();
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
    // device pixel for device pixel: none is scaled on the way.
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    for (const auto& [size, frame] : *frames_) {
        const QRect around = picture_rect(size, 1).united(picture_rect(size, 2)).adjusted(-2, -2, 2, 2);
        if (!logical(around).intersects(event->rect())) continue;
        Pictures& made = pictures_[size];
        if (made.key != frame.cacheKey() || made.zoom.empty()) {
            made.zoom.clear();
            for (int z : kZooms) made.zoom[z] = enlarged_over_backdrop(frame, z, backdrop_);
            made.key = frame.cacheKey();
        }
        for (int z : kZooms) {
            const QRect place = picture_rect(size, z);
            const int border = size == active_ ? 2 : 1;
            const QColor color = size == active_ ? palette().color(QPalette::Highlight) : QColor(kBorder);
            painter.fillRect(logical(place.adjusted(-border, -border, border, border)), color);
            painter.drawImage(logical(place), made.zoom[z]);
        }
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
                QStringLiteral("%1 \u00d7 %1 at %2\u00d7: click to edit this frame").arg(hit->first).arg(hit->second),
                this);
            return true;
        }
    }
    return QWidget::event(event);
}

}  // namespace glimmer
