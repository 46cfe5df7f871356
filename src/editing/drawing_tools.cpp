// The canvas view and the drawing tools of the editor.
#include <QHBoxLayout>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/flood_fill.h"
#include "editing/pointer_map.h"

using glimmer::CanvasView;

void Glimmerdraw::_setup_canvas() {
    canvas = new CanvasView;
    canvas->on_left_press = [this](int cx, int cy) { _on_down(cx, cy); };
    canvas->on_left_drag = [this](int cx, int cy) { _on_drag(cx, cy); };
    canvas->on_left_release = [this] { _on_up(); };
    canvas->on_right_press = [this] { _on_right_click(); };
    canvas->on_wheel_step = [this](int delta) { _zoom(delta); };
    _body_layout->addWidget(canvas, 1);
}

void Glimmerdraw::update_canvas() {
    const QImage& frame = frames.at(active_frame);
    scale_factor = std::min(scale_factor, glimmer::max_scale_for(frame.width()));
    canvas_image = glimmer::composite_over_white(frame);
    canvas->show_image(&canvas_image, scale_factor);
}

void Glimmerdraw::_zoom(int delta) {
    scale_factor = glimmer::zoom_step(scale_factor, delta);
    update_canvas();
}

void Glimmerdraw::_set_tool(const QString& tool) {
    current_tool = tool;
}

void Glimmerdraw::_on_down(int cx, int cy) {
    _push_undo();
    is_drawing = true;
    _apply_tool(cx, cy);
    _update_file_status();
}

void Glimmerdraw::_on_drag(int cx, int cy) {
    if (is_drawing && (current_tool == QLatin1String("pencil") || current_tool == QLatin1String("eraser")))
        _apply_tool(cx, cy);
}

void Glimmerdraw::_on_up() {
    is_drawing = false;
    _settle_undo();  // a stroke that changed no pixel leaves no undo step
    _update_file_status();
}

void Glimmerdraw::_on_right_click() {
    undo();
}

void Glimmerdraw::_apply_tool(int cx, int cy) {
    QImage& frame = frames.at(active_frame);
    const auto [x, y] = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    if (x < 0 || x >= frame.width() || y < 0 || y >= frame.height()) return;

    if (current_tool == QLatin1String("dropper")) {
        _set_color(glimmer::pixel_at(frame, x, y));
        is_drawing = false;
        return;
    }
    if (current_tool == QLatin1String("fill")) {
        glimmer::flood_fill(frame, x, y, current_color);
        is_drawing = false;
        update_canvas();
        _refresh_thumbnails();
        return;
    }

    // Pencil and eraser change one pixel: the canvas image and the screen follow for that
    // pixel's block alone, which shows exactly what a full redraw would.
    const Rgba color = current_tool == QLatin1String("eraser") ? Rgba{0, 0, 0, 0} : current_color;
    glimmer::set_pixel(frame, x, y, color);
    if (canvas_image.width() == frame.width()) {
        reinterpret_cast<QRgb*>(canvas_image.scanLine(y))[x] = glimmer::over_white(color.r, color.g, color.b, color.a);
        canvas->repaint_pixel(x, y);
    } else {
        update_canvas();
    }
    _refresh_thumbnails();
}
