#include "editing/editor_canvas.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "editing/pointer_map.h"
#include "editing/selection_overlay.h"

namespace glimmer {

EditorCanvas::EditorCanvas(IconDocument& document, ToolBox& tools, QWidget* parent)
    : CanvasView(parent), document_(document), tools_(tools) {
    // Before anything asks for the canvas's accessible interface (a change of its name does):
    // the first answer is kept.
    install_canvas_accessibility([](QWidget* w) { return dynamic_cast<EditorCanvas*>(w) != nullptr; },
                                 [](QWidget* w) { return static_cast<EditorCanvas*>(w)->keyboard_cursor_words(); });
    on_left_press = [this](int cx, int cy) { _on_down(cx, cy); };
    on_left_drag = [this](int cx, int cy) { _on_drag(cx, cy); };
    on_left_release = [this] { _on_up(); };
    on_right_press = [this] { _on_right_click(); };
    on_wheel_step = [this](int delta, QPoint at) { _zoom(delta, at); };
    on_pointer = [this](int cx, int cy) {
        pointer_pos_ = QPoint(cx, cy) - offset();
        keyboard_last_ = false;
        if (on_pointer_moved) on_pointer_moved();
    };
    on_pointer_left = [this] {
        pointer_pos_.reset();
        if (on_pointer_moved) on_pointer_moved();
    };
    on_resized = [this] {
        if (_view_fitted) _zoom_to_fit();
    };
    selection_overlay = new SelectionOverlay(viewport(), [this]() -> std::optional<QRect> {
        const std::optional<QRect> ants = tools_.overlay().ants;
        if (!ants) return std::nullopt;
        // The canvas measures in device pixels (the offset carries the centring); the overlay
        // is a widget, in logical pixels.
        const QRect r = *ants;
        const QRectF device(r.topLeft() * scale_factor - offset(), r.size() * scale_factor);
        const qreal ratio = pixel_ratio();
        return QRectF(device.topLeft() / ratio, device.size() / ratio).toAlignedRect();
    });
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, selection_overlay, [this] { selection_overlay->refresh(); });
    tools_.context().view = this;
    // Tab reaches the canvas as well as a click does.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(canvas_accessible_name());
}

void EditorCanvas::update_canvas() {
    _show_canvas(std::nullopt);
}

void EditorCanvas::_show_canvas(std::optional<QPoint> anchor) {
    const QImage frame = tools_.shown_frame();
    std::optional<QPoint> scroll_to;
    if (document_.active_frame() != shown_frame_) {
        // Another frame: the one left keeps its view, and the one shown gets its own back, or
        // is fitted when it has none yet.
        if (shown_frame_ != 0) frame_views_[shown_frame_] = {scale_factor, offset(), _view_fitted};
        shown_frame_ = document_.active_frame();
        anchor.reset();
        if (const auto known = frame_views_.find(shown_frame_); known != frame_views_.end()) {
            scale_factor = known->second.scale;
            scroll_to = known->second.scroll;
            _view_fitted = known->second.fitted;
        } else {
            scale_factor = _fit_scale();
            _view_fitted = true;
        }
    }
    scale_factor = std::min(scale_factor, max_scale_for(frame.width()));
    // A picture of its own: the tools write what they show into it, never into the frame.
    canvas_image = to_rgba(frame);
    canvas_image.detach();
    if (underlay_.size() == canvas_image.size())
        for (int y = 0; y < canvas_image.height(); ++y) over_underlay(0, y, canvas_image.width());
    stale_ = QRect();
    show_image(&canvas_image, scale_factor, anchor, scroll_to);
    selection_overlay->refresh();
    keyboard_cursor.at = KeyboardCursor::within(keyboard_cursor.at, frame.width());
    if (outline()) set_outline(keyboard_cursor.at);
    setAccessibleDescription(keyboard_cursor_words());
    if (on_shown) on_shown();
}

int EditorCanvas::_fit_scale() const {
    const QImage& frame = document_.shown_image();
    const QSize room = frame_room();
    return fit_scale(frame.width(), frame.height(), room.width(), room.height(), grid_on());
}

void EditorCanvas::_zoom(int delta, std::optional<QPoint> anchor) {
    _view_fitted = false;
    scale_factor = zoom_step(scale_factor, delta);
    _show_canvas(anchor.value_or(view_centre()));
}

void EditorCanvas::_zoom_to_fit() {
    _view_fitted = true;
    scale_factor = _fit_scale();
    update_canvas();
}

void EditorCanvas::_zoom_actual_size() {
    _view_fitted = false;
    scale_factor = 1;
    _show_canvas(view_centre());
}

void EditorCanvas::_forget_frame_views() {
    frame_views_.clear();
    shown_frame_ = 0;
}

bool EditorCanvas::take_frame_pixels(std::span<const PixelPos> pixels) {
    const QImage& frame = document_.shown_image();
    if (canvas_image.size() != frame.size()) return false;
    for (const PixelPos& p : pixels) show_pixel(p, glimmer::pixel_at(frame, p.x, p.y));
    return true;
}

bool EditorCanvas::take_frame_area(const QRect& area) {
    const QImage& frame = document_.shown_image();
    if (canvas_image.size() != frame.size()) return false;
    // Floating pixels or a live shape over the frame: the canvas is shown anew.
    if (tools_.context().selection.floating || tools_.shown_frame().constBits() != frame.constBits()) return false;
    const QRect r = area & frame.rect();
    if (r.isEmpty()) return true;
    // What is in view now; the rest when it is painted.
    const QSize view = device_size();
    const QPoint off = offset();
    const QRect in_view = QRect(QPoint(floor_div(off.x(), scale_factor), floor_div(off.y(), scale_factor)),
                                QPoint(floor_div(off.x() + view.width() - 1, scale_factor),
                                       floor_div(off.y() + view.height() - 1, scale_factor)));
    stale_ |= r;
    take_rows(r & in_view);
    return true;
}

void EditorCanvas::take_rows(const QRect& pixels) {
    const QRect r = pixels & stale_;
    if (r.isEmpty()) return;
    const QImage& frame = document_.shown_image();
    uchar* const bits = canvas_image.bits();
    const qsizetype stride = canvas_image.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::memcpy(bits + y * stride + qsizetype(r.left()) * 4, frame.constScanLine(y) + qsizetype(r.left()) * 4,
                    size_t(r.width()) * 4);
        over_underlay(r.left(), y, r.width());
    }
    // What is left stale: the bounding box of the rest.
    if (r == stale_) {
        stale_ = QRect();
    } else if (r.left() == stale_.left() && r.right() == stale_.right()) {
        if (r.top() == stale_.top())
            stale_.setTop(r.bottom() + 1);
        else if (r.bottom() == stale_.bottom())
            stale_.setBottom(r.top() - 1);
    } else if (r.top() == stale_.top() && r.bottom() == stale_.bottom()) {
        if (r.left() == stale_.left())
            stale_.setLeft(r.right() + 1);
        else if (r.right() == stale_.right())
            stale_.setRight(r.left() - 1);
    }
}

void EditorCanvas::prepare(const QRect& pixels) {
    if (!stale_.isEmpty() && canvas_image.size() == document_.shown_image().size()) take_rows(pixels);
}

std::optional<PixelPos> EditorCanvas::pointer_pixel() const {
    if (keyboard_last_) return keyboard_cursor.at;
    if (!pointer_pos_) return std::nullopt;
    const QPoint at = *pointer_pos_ + offset();
    return pixel_at(at.x(), at.y());
}

PixelPos EditorCanvas::pixel_at(int cx, int cy) const {
    return canvas_to_pixel(cx, cy, scale_factor);
}

void EditorCanvas::_on_down(int cx, int cy) {
    tools_.press(pixel_at(cx, cy), modifiers_);
}

void EditorCanvas::_on_drag(int cx, int cy) {
    tools_.drag(pixel_at(cx, cy), modifiers_);
}

void EditorCanvas::_on_up() {
    tools_.release();
}

void EditorCanvas::_on_right_click() {
    if (on_right_click) on_right_click();
}

void EditorCanvas::_apply_tool(int cx, int cy) {
    tools_.apply(pixel_at(cx, cy));
}

void EditorCanvas::show_pixel(PixelPos p, Rgba c) {
    if (p.x < 0 || p.y < 0 || p.x >= canvas_image.width() || p.y >= canvas_image.height()) return;
    // A tool's own colours go over the frame as it is now, all of it.
    if (!stale_.isEmpty()) take_rows(stale_);
    set_pixel(canvas_image, p.x, p.y, c);
    over_underlay(p.x, p.y, 1);
}

void EditorCanvas::set_underlay(QImage picture) {
    underlay_ = picture.isNull() ? QImage() : to_rgba(picture);
}

// "Source over" of straight alpha: the canvas pixel over the underlay's.
void EditorCanvas::over_underlay(int x, int y, int n) {
    if (underlay_.size() != canvas_image.size()) return;
    uchar* d = canvas_image.scanLine(y) + 4 * x;
    const uchar* u = underlay_.constScanLine(y) + 4 * x;
    for (int i = 0; i < n; ++i, d += 4, u += 4) {
        const int sa = d[3];
        if (sa == 255 || u[3] == 0) continue;
        const int ua = u[3];
        const int oa = sa * 255 + ua * (255 - sa);
        for (int c = 0; c < 3; ++c) d[c] = uchar((d[c] * sa * 255 + u[c] * ua * (255 - sa) + oa / 2) / oa);
        d[3] = uchar((oa + 127) / 255);
    }
}

void EditorCanvas::repaint_shown(std::vector<PixelPos>& pixels) {
    repaint_pixels(pixels);
}

void EditorCanvas::overlay_changed() {
    const ToolOverlay overlay = tools_.overlay();
    selection_overlay->set_shown(overlay.ants.has_value());
    set_marker(overlay.crosshair);
    if (overlay.cursor == Qt::ArrowCursor)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(overlay.cursor);
}

QPoint EditorCanvas::visible_top_left() const {
    const int last = document_.shown_image().width() - 1;
    // Rounded up: a pixel only partly in view is passed over.
    const auto first_whole = [&](int at) { return std::clamp(-floor_div(-std::max(at, 0), scale_factor), 0, last); };
    const QPoint at = offset();
    return {first_whole(at.x()), first_whole(at.y())};
}

QString EditorCanvas::keyboard_cursor_words() const {
    const QImage& frame = document_.active_image();
    const PixelPos at = KeyboardCursor::within(keyboard_cursor.at, frame.width());
    return canvas_pixel_words(frame.width(), at, glimmer::pixel_at(frame, at.x, at.y));
}

void EditorCanvas::keyboard_cursor_moved() {
    keyboard_last_ = true;
    set_outline(keyboard_cursor.at);
    scroll_to_pixel(keyboard_cursor.at);
    const QString words = keyboard_cursor_words();
    setAccessibleDescription(words);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, words);
        QAccessible::updateAccessibility(&changed);
    }
    if (on_pointer_moved) on_pointer_moved();
}

void EditorCanvas::end_keyboard_stroke() {
    if (!keyboard_cursor.stroking) return;
    keyboard_cursor.stroking = false;
    tools_.release();
}

void EditorCanvas::keyPressEvent(QKeyEvent* event) {
    const int side = document_.active_image().width();
    if (const auto to = KeyboardCursor::moved(keyboard_cursor.at, event->key(), event->modifiers(), side)) {
        keyboard_cursor.at = *to;
        // A stroke goes on to where the cursor now is.
        if (keyboard_cursor.stroking) tools_.drag(*to, modifiers_);
        keyboard_cursor_moved();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        // Held, the key repeats: the stroke began at its first press.
        if (!event->isAutoRepeat() && !keyboard_cursor.stroking) {
            modifiers_ = {};
            keyboard_cursor.stroking = true;
            keyboard_cursor_moved();
            tools_.press(keyboard_cursor.at, modifiers_);
        }
        event->accept();
        return;
    }
    CanvasView::keyPressEvent(event);
}

void EditorCanvas::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        end_keyboard_stroke();
        event->accept();
        return;
    }
    CanvasView::keyReleaseEvent(event);
}

// The canvas draws no focus frame: a change of focus repaints nothing but the cursor's outline
// (QWidget's own handlers would repaint the whole view).
void EditorCanvas::focusInEvent(QFocusEvent* event) {
    // Reached from the keyboard, the canvas shows where its cursor is; a click or the window's
    // first focus shows it only once a key moves it.
    const Qt::FocusReason why = event->reason();
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::ShortcutFocusReason)
        set_outline(keyboard_cursor.at);
}

void EditorCanvas::focusOutEvent(QFocusEvent*) {
    // A stroke of a held Space ends with the focus: its release goes elsewhere.
    end_keyboard_stroke();
    set_outline(std::nullopt);
}

void EditorCanvas::keep_modifiers(const QMouseEvent& event) {
    modifiers_.shift = event.modifiers() & Qt::ShiftModifier;
    modifiers_.ctrl = event.modifiers() & Qt::ControlModifier;
}

void EditorCanvas::mousePressEvent(QMouseEvent* event) {
    keep_modifiers(*event);
    CanvasView::mousePressEvent(event);
}

void EditorCanvas::mouseMoveEvent(QMouseEvent* event) {
    keep_modifiers(*event);
    CanvasView::mouseMoveEvent(event);
}

void EditorCanvas::mouseReleaseEvent(QMouseEvent* event) {
    keep_modifiers(*event);
    CanvasView::mouseReleaseEvent(event);
}

}  // namespace glimmer
