// The canvas view and the drawing tools of the editor.
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QToolButton>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/flood_fill.h"
#include "editing/line_raster.h"
#include "editing/pointer_map.h"

using glimmer::CanvasView;
using glimmer::PixelPos;

void Glimmerdraw::_setup_canvas() {
    canvas = new CanvasView;
    canvas->on_left_press = [this](int cx, int cy) { _on_down(cx, cy); };
    canvas->on_left_drag = [this](int cx, int cy) { _on_drag(cx, cy); };
    canvas->on_left_release = [this] { _on_up(); };
    canvas->on_right_press = [this] { _on_right_click(); };
    canvas->on_wheel_step = [this](int delta, QPoint at) { _zoom(delta, at); };
    canvas->on_pointer = [this](int cx, int cy) {
        _pointer_pos = QPoint(cx, cy) - canvas->offset();
        _show_pointer_status();
    };
    canvas->on_pointer_left = [this] {
        _pointer_pos.reset();
        _show_pointer_status();
    };
    _body_layout->addWidget(canvas, 1);
}

void Glimmerdraw::update_canvas() {
    _show_canvas(std::nullopt);
}

void Glimmerdraw::_show_canvas(std::optional<QPoint> anchor) {
    const QImage& frame = frames.at(active_frame);
    scale_factor = std::min(scale_factor, glimmer::max_scale_for(frame.width()));
    canvas_image = glimmer::composite_over_white(frame);
    canvas->show_image(&canvas_image, scale_factor, anchor);
    _show_view_status();
    _show_pointer_status();
}

void Glimmerdraw::_zoom(int delta, std::optional<QPoint> anchor) {
    scale_factor = glimmer::zoom_step(scale_factor, delta);
    if (!anchor) anchor = canvas->viewport()->rect().center();
    _show_canvas(anchor);
}

void Glimmerdraw::_zoom_to_fit() {
    const QImage& frame = frames.at(active_frame);
    const QSize room = canvas->available_size();
    scale_factor = glimmer::fit_scale(frame.width(), frame.height(), room.width(), room.height());
    update_canvas();
}

void Glimmerdraw::_set_tool(const QString& tool) {
    current_tool = tool;
    // The chosen tool's button shows as pressed, whether a button or a key chose it.
    for (const auto& [id, button] : tool_buttons) button->setChecked(id == tool);
}

void Glimmerdraw::_on_down(int cx, int cy) {
    _push_undo();
    is_drawing = true;
    _stroke_last = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    _apply_tool(cx, cy);
    _update_file_status();
}

void Glimmerdraw::_on_drag(int cx, int cy) {
    if (!is_drawing) return;
    const PixelPos to = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    // The line from the previous event's pixel, which that event has dealt with already.
    if (current_tool == QLatin1String("pencil") || current_tool == QLatin1String("eraser"))
        _paint_line(_stroke_last.value_or(to), to, false);
    // Also while another tool is chosen mid-stroke: a switch back to the pencil goes on from
    // where the pointer is, not from where it was when the switch happened.
    _stroke_last = to;
}

void Glimmerdraw::_on_up() {
    is_drawing = false;
    _stroke_last.reset();
    _settle_undo();  // a stroke that changed no pixel leaves no undo step
    _update_file_status();
}

void Glimmerdraw::_on_right_click() {
    undo();
}

void Glimmerdraw::_apply_tool(int cx, int cy) {
    QImage& frame = frames.at(active_frame);
    const PixelPos p = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    if (p.x < 0 || p.x >= frame.width() || p.y < 0 || p.y >= frame.height()) return;

    if (current_tool == QLatin1String("dropper")) {
        _set_color(glimmer::pixel_at(frame, p.x, p.y));
        is_drawing = false;
        return;
    }
    if (current_tool == QLatin1String("fill")) {
        glimmer::flood_fill(frame, p.x, p.y, current_color);
        is_drawing = false;
        update_canvas();
        _refresh_thumbnails();
        return;
    }
    _paint_line(p, p, true);
}

void Glimmerdraw::_paint_line(PixelPos from, PixelPos to, bool with_from) {
    QImage& frame = frames.at(active_frame);
    const Rgba color = current_tool == QLatin1String("eraser") ? Rgba{0, 0, 0, 0} : current_color;
    const int w = frame.width();
    const int h = frame.height();
    std::vector<PixelPos> changed;
    glimmer::for_each_line_pixel(from.x, from.y, to.x, to.y, [&](int x, int y) {
        if (!with_from && x == from.x && y == from.y) return;
        if (x < 0 || x >= w || y < 0 || y >= h) return;  // clipped to the frame
        // A pixel that has the colour already looks the same: it is neither written (the frame
        // stays shared with the undo snapshot) nor repainted.
        if (glimmer::pixel_at(frame, x, y) == color) return;
        glimmer::set_pixel(frame, x, y, color);
        changed.push_back({x, y});
    });
    if (changed.empty()) return;

    // The canvas image and the screen follow for the changed blocks alone, which shows
    // exactly what a full redraw would.
    if (canvas_image.size() == frame.size()) {
        const QRgb shown = glimmer::over_white(color.r, color.g, color.b, color.a);
        for (const PixelPos& p : changed) reinterpret_cast<QRgb*>(canvas_image.scanLine(p.y))[p.x] = shown;
        canvas->repaint_pixels(changed);
    } else {
        update_canvas();
    }
    _refresh_thumbnails();
}

// ---- Status bar ---------------------------------------------------------------------------

void Glimmerdraw::_setup_status_bar() {
    QStatusBar* bar = root->statusBar();
    auto add = [bar](const QString& widest) {
        auto* label = new QLabel;
        // Wide enough for its longest text, so the fields do not shift while the pointer moves.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
        bar->addWidget(label);
        return label;
    };
    status_pointer = add(QStringLiteral("(255, 255) #ffffffff"));
    status_pointer->setToolTip(QStringLiteral("The pixel under the pointer and its color"));
    status_view = add(QStringLiteral("256 \u00d7 256 at 512\u00d7"));
    status_view->setToolTip(QStringLiteral("The frame being edited and the zoom"));
    status_color = add(QStringLiteral("Color #ffffffff"));
    status_color->setToolTip(QStringLiteral("The current color, alpha included"));
    _show_view_status();
    _show_pointer_status();
    _set_color(current_color);
}

void Glimmerdraw::_show_pointer_status() {
    if (!status_pointer) return;
    QString text;
    if (_pointer_pos) {
        const QPoint at = *_pointer_pos + canvas->offset();
        const PixelPos p = glimmer::canvas_to_pixel(at.x(), at.y(), scale_factor);
        const QImage& frame = frames.at(active_frame);
        if (p.x >= 0 && p.x < frame.width() && p.y >= 0 && p.y < frame.height())
            text = QStringLiteral("(%1, %2) %3")
                       .arg(p.x)
                       .arg(p.y)
                       .arg(glimmer::hex_rgba(glimmer::pixel_at(frame, p.x, p.y)));
    }
    if (status_pointer->text() != text) status_pointer->setText(text);
}

void Glimmerdraw::_show_view_status() {
    if (!status_view) return;
    const QImage& frame = frames.at(active_frame);
    status_view->setText(
        QStringLiteral("%1 \u00d7 %2 at %3\u00d7").arg(frame.width()).arg(frame.height()).arg(scale_factor));
}
