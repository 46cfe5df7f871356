#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "editing/pointer_map.h"

namespace glimmer {

// The editing surface. Shows `image` (one pixel per image pixel, already composited over
// white) enlarged `scale` times with the #ddd pixel grid over it (from scale 4 up) and white
// elsewhere. When the enlarged frame is larger than the view, scroll bars move it, and so
// does a drag with the middle button; when it fits, it sits at the top-left corner.
//
// Positions handed to the callbacks are in enlarged-frame coordinates: screen pixels from
// the enlarged frame's top-left corner, whatever part of it is scrolled into view. Holds no
// editor state: pointer events go out through the callbacks.
class CanvasView : public QAbstractScrollArea {
public:
    explicit CanvasView(QWidget* parent = nullptr);

    std::function<void(int cx, int cy)> on_left_press;
    std::function<void(int cx, int cy)> on_left_drag;
    std::function<void()> on_left_release;
    std::function<void()> on_right_press;
    // A wheel turn with a vertical component, and where the pointer is in the view.
    std::function<void(int delta, QPoint view_pos)> on_wheel_step;
    // After every pointer event on the view (press, motion with or without a button, release,
    // wheel): where the pointer now is. on_pointer_left when it leaves the view.
    std::function<void(int cx, int cy)> on_pointer;
    std::function<void()> on_pointer_left;

    // Shows `image` at `scale`, synchronously. With `anchor` (a position in the view), the
    // image point under it stays there (zooming around the pointer); otherwise the scroll
    // position is kept as far as the new size allows. `image` must outlive the view's use of
    // it (the editor keeps it in a field).
    void show_image(const QImage* image, int scale, std::optional<QPoint> anchor = std::nullopt);
    // Repaints the blocks of the given image pixels, whose colours `image` already holds,
    // synchronously; nothing else.
    void repaint_pixels(std::span<const PixelPos> pixels);

    // The scroll offset: the enlarged-frame position shown at the view's top-left corner.
    QPoint offset() const;
    // The view's size when no scroll bar takes room from it.
    QSize available_size() const { return maximumViewportSize(); }

    QSize sizeHint() const override { return {720, 640}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    QSize content_size() const;
    void update_scroll_bars();
    void paint_rect(class QPainter& painter, const QRect& view_rect) const;
    void render_view();
    void report_pointer(QPoint view_pos);

    const QImage* image_ = nullptr;
    int scale_ = 8;
    bool adjusting_ = false;  // scroll bar changes made by show_image repaint once, at its end
    // What the view shows, rendered whole after every change of picture, scale, scroll or
    // size; a stroke writes its blocks into it and the screen copies them from there.
    QImage view_;
    bool view_valid_ = false;
    std::optional<QPoint> pan_from_;  // view position where a middle-button pan began
    QPoint pan_offset_;               // the offset when it began
};

// Grid colour "#ddd".
inline constexpr QRgb kGridColor = 0xffdddddd;

// The colour that a pixel shows on the white canvas: its colour blended over white by alpha.
inline QRgb over_white(uchar r, uchar g, uchar b, uchar a) {
    const int inv = 255 - a;
    auto mix = [&](int c) { return (c * a + 255 * inv + 127) / 255; };
    return qRgb(mix(r), mix(g), mix(b));
}

// The frame composited over white, one screen pixel per image pixel (Format_RGB32).
QImage composite_over_white(const QImage& frame);

}  // namespace glimmer
