#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "editing/backdrop.h"
#include "editing/pointer_map.h"

class QPainter;

namespace glimmer {

// The editing surface. Shows `image` (Format_RGBA8888 or Format_ARGB32_Premultiplied, one
// pixel per image pixel)
// enlarged `scale` times over the backdrop, with the #ddd pixel grid over it (from scale 4 up,
// unless hidden) and a one-pixel outline around it, white elsewhere. When the enlarged frame
// is larger than the view, scroll bars move it, and so does a drag with the middle button;
// along an axis where it fits, it is centred.
//
// Everything is measured in device pixels, so that each image pixel is a whole number of them
// on any screen: `scale` is device pixels per image pixel, the checkerboard's squares and the
// grid lines are device pixels. "View positions" are device pixels from the view's top-left
// corner; "enlarged-frame positions" are device pixels from the enlarged frame's top-left
// corner, whatever part of it is in view. Holds no editor state: pointer events go out
// through the callbacks, in enlarged-frame positions.
class CanvasView : public QAbstractScrollArea {
public:
    explicit CanvasView(QWidget* parent = nullptr);

    std::function<void(int cx, int cy)> on_left_press;
    std::function<void(int cx, int cy)> on_left_drag;
    std::function<void()> on_left_release;
    std::function<void()> on_right_press;
    // A wheel turn with a vertical component, and the view position of the pointer.
    std::function<void(int delta, QPoint view_pos)> on_wheel_step;
    // After every pointer event on the view (press, motion with or without a button, release,
    // wheel): where the pointer now is. on_pointer_left when it leaves the view.
    std::function<void(int cx, int cy)> on_pointer;
    std::function<void()> on_pointer_left;
    // After the view changed size.
    std::function<void()> on_resized;

    // Shows `image` at `scale`, synchronously. With `scroll_to`, the view is scrolled there (an
    // offset() the view had before, kept within range); with `anchor` (a view position), the
    // image point under it stays there (zooming around the pointer); otherwise the scroll
    // position is kept as far as the new size allows. `image` must outlive the view's use of
    // it (the editor keeps it in a field).
    void show_image(const QImage* image, int scale, std::optional<QPoint> anchor = std::nullopt,
                    std::optional<QPoint> scroll_to = std::nullopt);
    // Repaints the blocks of the given image pixels, whose colours `image` already holds,
    // synchronously, in one repaint; nothing else.
    void repaint_pixels(std::span<const PixelPos> pixels);
    // Repaints the blocks of the image pixels of `pixels` (a rectangle of the image), whose
    // colours `image` already holds, synchronously, row by row; nothing else.
    void repaint_area(const QRect& pixels);
    // What shows through transparent pixels, and whether the grid is drawn. Both repaint.
    void set_backdrop(const Backdrop& backdrop);
    void set_grid_on(bool on);
    bool grid_on() const { return grid_on_; }
    // A crosshair at the centre of image pixel `pixel` (a cursor's hotspot), over the frame and
    // the grid: a white line one device pixel wide inside a black one three wide, so that it
    // shows on any colour; none when empty. Repaints.
    void set_marker(std::optional<PixelPos> pixel);
    std::optional<PixelPos> marker() const { return marker_; }
    // A square around image pixel `pixel`'s block (the keyboard cursor), over everything else:
    // a black line outside a white one, each a device pixel wide, so that it shows on any colour
    // and on any backdrop; none when empty. Repaints.
    void set_outline(std::optional<PixelPos> pixel);
    std::optional<PixelPos> outline() const { return outline_; }
    // Scrolls the least that brings the block of image pixel `pixel` into view.
    void scroll_to_pixel(PixelPos pixel);

    // The enlarged-frame position shown at the view's top-left corner: negative along an axis
    // where the frame is centred in a larger view.
    QPoint offset() const;
    // Device pixels per pixel of the view's widget.
    qreal pixel_ratio() const;
    // The view's size in device pixels, and its centre.
    QSize device_size() const;
    QPoint view_centre() const;
    // The room a frame may take, in device pixels, to show whole with its outline when no
    // scroll bar takes room from the view.
    QSize frame_room() const;

    QSize sizeHint() const override { return {720, 640}; }

protected:
    // Before the view reads the pixels of `pixels` (a rectangle of the image) to paint them:
    // a view that brings its image up to date only where it is shown does it here.
    virtual void prepare(const QRect& pixels) { (void)pixels; }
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
    void paint_rect(const QRect& view_rect);
    void render_view();
    void report_pointer(QPoint view_pos);
    void paint_marker(QPainter& painter) const;
    void paint_outline(QPainter& painter) const;
    QPoint device_pos(const QPointF& logical) const;
    QRect logical_rect(const QRect& device) const;

    const QImage* image_ = nullptr;
    int scale_ = 8;
    bool grid_on_ = true;
    Backdrop backdrop_;
    // Along an axis where the frame fits the view, the offset that centres it; the scroll bar
    // gives it otherwise.
    std::optional<int> centred_x_, centred_y_;
    bool adjusting_ = false;  // scroll bar changes made by show_image repaint once, at its end
    // What the view shows, in device pixels, rendered whole after every change of picture,
    // scale, scroll or size; a stroke writes its blocks into it and the screen copies them
    // from there.
    QImage view_;
    bool view_valid_ = false;
    std::optional<PixelPos> marker_;
    std::optional<PixelPos> outline_;
    // repaint_pixels' own copy of the pixels, and the rectangles it repaints, kept to spare
    // allocations per call.
    std::vector<PixelPos> pixels_;
    std::vector<QRect> rects_;
    std::vector<QRect> bands_;        // paintEvent's, the same way
    std::optional<QPoint> pan_from_;  // view position where a middle-button pan began
    QPoint pan_offset_;               // the offset when it began
};

// Grid colour "#ddd", and the outline around the frame.
inline constexpr QRgb kGridColor = 0xffdddddd;
inline constexpr QRgb kOutlineColor = 0xff808080;

}  // namespace glimmer
