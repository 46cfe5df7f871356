// The canvas view and the drawing tools of the editor.
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/flood_fill.h"
#include "editing/line_raster.h"
#include "editing/pointer_map.h"
#include "editing/selection_overlay.h"
#include "panels/findings_bar.h"
#include "panels/preview_strip.h"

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
    canvas->on_resized = [this] {
        if (_view_fitted) _zoom_to_fit();
    };
    canvas->set_backdrop(backdrop);

    // Under the canvas, every frame at its true size; the divider between them moves.
    preview_strip = new glimmer::PreviewStrip(&document.frames());
    preview_strip->set_backdrop(backdrop);
    preview_strip->on_select = [this](int size) { _select_frame(size); };
    preview_scroll = new QScrollArea;
    preview_scroll->setWidget(preview_strip);
    preview_scroll->setFrameShape(QFrame::NoFrame);
    preview_scroll->setMinimumHeight(40);
    auto* split = new QSplitter(Qt::Vertical);
    split->setChildrenCollapsible(false);
    // Over the canvas, the checker's findings about the file just opened, while they matter.
    auto* canvas_column = new QWidget;
    auto* column = new QVBoxLayout(canvas_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    findings_bar = new glimmer::FindingsBar;
    column->addWidget(findings_bar);
    column->addWidget(canvas, 1);
    split->addWidget(canvas_column);
    split->addWidget(preview_scroll);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({canvas->sizeHint().height(), 170});
    _body_layout->addWidget(split, 1);
}

void Glimmerdraw::update_canvas() {
    _show_canvas(std::nullopt);
}

void Glimmerdraw::_show_canvas(std::optional<QPoint> anchor) {
    const QImage frame = _frame_as_shown();
    std::optional<QPoint> scroll_to;
    if (document.active_frame() != _shown_frame) {
        // Another frame: the one left keeps its view, and the one shown gets its own back, or
        // is fitted when it has none yet.
        if (_shown_frame != 0) frame_views[_shown_frame] = {scale_factor, canvas->offset(), _view_fitted};
        _shown_frame = document.active_frame();
        anchor.reset();
        if (const auto known = frame_views.find(_shown_frame); known != frame_views.end()) {
            scale_factor = known->second.scale;
            scroll_to = known->second.scroll;
            _view_fitted = known->second.fitted;
        } else {
            scale_factor = _fit_scale();
            _view_fitted = true;
        }
    }
    scale_factor = std::min(scale_factor, glimmer::max_scale_for(frame.width()));
    canvas_image = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    canvas->show_image(&canvas_image, scale_factor, anchor, scroll_to);
    if (selection_overlay) selection_overlay->refresh();
    _show_view_status();
    _show_pointer_status();
}

int Glimmerdraw::_fit_scale() const {
    const QImage& frame = document.active_image();
    const QSize room = canvas->frame_room();
    return glimmer::fit_scale(frame.width(), frame.height(), room.width(), room.height(), canvas->grid_on());
}

void Glimmerdraw::_zoom(int delta, std::optional<QPoint> anchor) {
    _view_fitted = false;
    scale_factor = glimmer::zoom_step(scale_factor, delta);
    _show_canvas(anchor.value_or(canvas->view_centre()));
}

void Glimmerdraw::_zoom_to_fit() {
    _view_fitted = true;
    scale_factor = _fit_scale();
    update_canvas();
}

void Glimmerdraw::_zoom_actual_size() {
    _view_fitted = false;
    scale_factor = 1;
    _show_canvas(canvas->view_centre());
}

// After New and Open every frame is new to the view: each is fitted when first shown.
void Glimmerdraw::_forget_frame_views() {
    frame_views.clear();
    _shown_frame = 0;
}

void Glimmerdraw::_set_tool(const QString& tool) {
    _end_live_shape(false);
    drop_selection();
    current_tool = tool;
    // The chosen tool's button shows as pressed, whether a button or a key chose it.
    for (const auto& [id, button] : tool_buttons) button->setChecked(id == tool);
}

void Glimmerdraw::_on_down(int cx, int cy) {
    if (_tool_press(glimmer::canvas_to_pixel(cx, cy, scale_factor))) return;
    _push_undo();
    is_drawing = true;
    _stroke_last = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    _apply_tool(cx, cy);
}

void Glimmerdraw::_on_drag(int cx, int cy) {
    if (!is_drawing) return;
    const PixelPos to = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    if (_tool_drag(to)) return;
    // The line from the previous event's pixel, which that event has dealt with already.
    if (current_tool == QLatin1String("pencil") || current_tool == QLatin1String("eraser"))
        _paint_line(_stroke_last.value_or(to), to, false);
    // Also while another tool is chosen mid-stroke: a switch back to the pencil goes on from
    // where the pointer is, not from where it was when the switch happened.
    _stroke_last = to;
}

void Glimmerdraw::_on_up() {
    _tool_release();
    is_drawing = false;
    _stroke_last.reset();
    document.settle_stroke();  // a stroke that changed no pixel leaves no undo step
}

void Glimmerdraw::_on_right_click() {
    undo();
}

void Glimmerdraw::_apply_tool(int cx, int cy) {
    const QImage& frame = document.active_image();
    const PixelPos p = glimmer::canvas_to_pixel(cx, cy, scale_factor);
    if (p.x < 0 || p.x >= frame.width() || p.y < 0 || p.y >= frame.height()) return;

    if (current_tool == QLatin1String("dropper")) {
        _set_color(glimmer::pixel_at(frame, p.x, p.y));
        _remember_color(current_color);
        is_drawing = false;
        return;
    }
    if (current_tool == QLatin1String("fill")) {
        is_drawing = false;
        const Rgba color = current_color;
        const int painted = document.edit_pixels(
            document.active_frame(), [&](QImage& image) { return glimmer::flood_fill(image, p.x, p.y, color); });
        if (painted == 0) update_canvas();  // a fill redraws even when the colour was there already
        return;
    }
    _paint_line(p, p, true);
}

void Glimmerdraw::_paint_line(PixelPos from, PixelPos to, bool with_from) {
    const Rgba color = current_tool == QLatin1String("eraser") ? Rgba{0, 0, 0, 0} : current_color;
    _line_pixels.clear();
    glimmer::for_each_line_pixel(from.x, from.y, to.x, to.y, [&](int x, int y) {
        if (!with_from && x == from.x && y == from.y) return;
        _line_pixels.push_back({x, y});
    });
    // The document clips the line to the frame and reports the pixels that changed colour.
    document.set_pixels(document.active_frame(), _line_pixels, color);
}

// The canvas image and the screen follow for the changed blocks alone, which shows exactly
// what a full redraw would.
void Glimmerdraw::_show_changed_pixels(std::span<const PixelPos> pixels) {
    const QImage& frame = document.active_image();
    if (canvas_image.size() != frame.size()) {
        update_canvas();
        return;
    }
    for (const PixelPos& p : pixels) _put_canvas_pixel(p, glimmer::pixel_at(frame, p.x, p.y));
    // The strip first: the canvas's repaint paints the whole window's pending updates at once.
    preview_strip->show_changed_pixels(document.active_frame(), pixels);
    canvas->repaint_pixels(pixels);
}

void Glimmerdraw::_put_canvas_pixel(PixelPos p, Rgba c) {
    reinterpret_cast<QRgb*>(canvas_image.scanLine(p.y))[p.x] = qPremultiply(qRgba(c.r, c.g, c.b, c.a));
}
