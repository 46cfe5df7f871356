#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace glimmer {

// The editing surface. Shows `image` (one pixel per image pixel, already composited over
// white) enlarged `scale` times at the top-left corner, with the #ddd pixel grid over it and
// white elsewhere. Holds no editor state: pointer events go out through the callbacks.
class CanvasView : public QWidget {
public:
    explicit CanvasView(QWidget* parent = nullptr);

    std::function<void(int cx, int cy)> on_left_press;
    std::function<void(int cx, int cy)> on_left_drag;
    std::function<void()> on_left_release;
    std::function<void()> on_right_press;
    std::function<void(int delta)> on_wheel_step;

    // `image` must outlive the view's use of it (the editor keeps it in a field).
    void show_image(const QImage* image, int scale);
    // Repaints the block of image pixel (x, y) and the grid lines around it, synchronously.
    void repaint_pixel(int x, int y);

    QSize sizeHint() const override { return {720, 640}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const QImage* image_ = nullptr;
    int scale_ = 8;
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
