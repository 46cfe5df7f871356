#include "panels/preview_strip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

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

void PreviewStrip::refresh() {
    for (auto it = pictures_.begin(); it != pictures_.end();)
        it = frames_->count(it->first) ? std::next(it) : pictures_.erase(it);
    updateGeometry();
    update();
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

void PreviewStrip::paintEvent(QPaintEvent*) {
    // Drawn into a picture of the strip in device pixels, then copied to the screen pixel for
    // pixel: no picture is scaled on the way.
    const qreal r = pixel_ratio();
    const QSize device(qCeil(width() * r), qCeil(height() * r));
    QImage out(device, QImage::Format_RGB32);
    out.fill(palette().color(QPalette::Base).rgb());
    QPainter canvas(&out);
    for (const auto& [size, frame] : *frames_) {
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
            canvas.fillRect(place.adjusted(-border, -border, border, border), color);
            canvas.drawImage(place.topLeft(), made.zoom[z]);
        }
    }
    canvas.end();
    QPainter painter(this);
    painter.drawImage(QRectF(0, 0, device.width() / r, device.height() / r), out);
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
