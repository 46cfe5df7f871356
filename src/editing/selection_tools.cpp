// The selection tool: a rectangle of the frame, its pixels moved by dragging or by the arrow
// keys (floating until dropped, the whole move one undo step), cleared with Delete.
#include <QScrollBar>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/selection.h"
#include "editing/selection_overlay.h"

using glimmer::PixelPos;

// The overlay calls this function whenever it paints, so it reads the selection, scale and offset
// of that moment.
void Glimmerdraw::_setup_selection() {
    selection_overlay = new glimmer::SelectionOverlay(canvas->viewport(), [this]() -> std::optional<QRect> {
        if (!selection.rect) return std::nullopt;
        // The canvas measures in device pixels (the offset carries the centring); the overlay
        // is a widget, in logical pixels.
        const QRect r = *selection.rect;
        // At scale 8 with offset (-20, -10), pixel (2, 3) starts at device position (36, 34),
        // which a pixel ratio of 2 turns into (18, 17). Rounding to an aligned rectangle goes
        // outwards, so no part of a selected pixel is cut off.
        const QRectF device(r.topLeft() * scale_factor - canvas->offset(), r.size() * scale_factor);
        const qreal ratio = canvas->pixel_ratio();
        return QRectF(device.topLeft() / ratio, device.size() / ratio).toAlignedRect();
    });
    // Scrolling moves the outline on screen without touching the selection, so nothing else here
    // would repaint it.
    for (QScrollBar* bar : {canvas->horizontalScrollBar(), canvas->verticalScrollBar()})
        QObject::connect(bar, &QScrollBar::valueChanged, selection_overlay, [this] { selection_overlay->refresh(); });
}

// Floating pixels are not in the document until they are dropped; this merges them into the
// returned image.
QImage Glimmerdraw::_frame_as_shown() const {
    const QImage& frame = document.active_image();
    return selection.floating ? glimmer::with_floating(frame, *selection.floating) : frame;
}

void Glimmerdraw::_show_selection() {
    if (selection_overlay) selection_overlay->set_shown(selection.rect.has_value());
}

bool Glimmerdraw::_select_press(PixelPos p) {
    is_drawing = true;
    _select_dragged = false;
    // A press inside the rectangle starts a move, one outside starts a new rectangle. _move_from
    // or _select_from records which, and the drag and release go by that.
    if (selection.rect && selection.rect->contains(p.x, p.y)) {
        _lift_selection();
        _move_from = p;
        return true;
    }
    // Pixels still floating are written to the frame before their rectangle is replaced.
    drop_selection();
    _select_from = p;
    selection.rect = glimmer::box_within(p, p, document.active_image().width());
    _show_selection();
    return true;
}

bool Glimmerdraw::_select_drag(PixelPos p) {
    if (_move_from) {
        _move_selection(p.x - _move_from->x, p.y - _move_from->y);
        // Each move is relative to the previous one: a drag over x = 5, 7, 8 moves by 2, then 1.
        // Without this line the first 2 would be counted again.
        _move_from = p;
        return true;
    }
    // With neither start point set the drag is not a selection's, and _tool_drag goes on to the
    // live shape.
    if (!_select_from) return false;
    _select_dragged = true;
    selection.rect = glimmer::box_within(*_select_from, p, document.active_image().width());
    _show_selection();
    return true;
}

void Glimmerdraw::_select_release() {
    // A click that did not drag selects nothing.
    if (_select_from && !_select_dragged) {
        selection.rect.reset();
        _show_selection();
    }
    // A start point left set would make _select_drag claim the next tool's drags.
    _select_from.reset();
    _move_from.reset();
}

void Glimmerdraw::select_all() {
    // Otherwise pixels still floating would be what the next move shifts, not the whole frame.
    drop_selection();
    const int side = document.active_image().width();
    selection.rect = QRect(0, 0, side, side);
    _show_selection();
}

void Glimmerdraw::select_none() {
    drop_selection();
    selection.rect.reset();
    _show_selection();
}

// Unlike select_none, this discards floating pixels without writing them to the document.
void Glimmerdraw::_forget_selection() {
    selection = {};
    _select_from.reset();
    _move_from.reset();
    _show_selection();
}

void Glimmerdraw::_lift_selection() {
    // Lifting again would replace the moved pixels with a new copy from the frame and lose the
    // original hole.
    if (selection.floating || !selection.rect) return;
    const QRect r = *selection.rect;
    // The frame is only copied from here; the hole is cleared in it at the drop or delete.
    selection.floating = glimmer::FloatingPixels{document.active_image().copy(r), r.topLeft(), r};
}

void Glimmerdraw::_move_selection(int dx, int dy) {
    if (!selection.rect || (dx == 0 && dy == 0)) return;
    _lift_selection();
    // There is a value to dereference: a rectangle is set, so the lift has either made one or
    // found one.
    glimmer::FloatingPixels& f = *selection.floating;
    f.at += QPoint(dx, dy);
    // Only the outline is cut to the frame. A block 4 wide at x = 30 of a 32-pixel frame is
    // outlined 2 wide, but its image keeps all 4 columns and comes back whole when moved left.
    const QRect on_frame = f.rect() & document.active_image().rect();
    // Moved off the frame whole, the pixels still float, outlined where they left it.
    if (!on_frame.isEmpty()) selection.rect = on_frame;
    update_canvas();
    _show_selection();
}

void Glimmerdraw::drop_selection() {
    if (!selection.floating) return;
    const glimmer::FloatingPixels f = std::move(*selection.floating);
    // Emptied before the edit, so that a redraw during it does not show the pixels as floating
    // too.
    selection.floating.reset();
    document.begin_stroke();
    const int changed = document.edit_pixels(document.active_frame(), [&](QImage& frame) {
        return glimmer::clear_rect(frame, f.hole) + glimmer::composite_over(frame, f.image, f.at);
    });
    document.settle_stroke();
    if (changed == 0) update_canvas();  // the floating pixels leave the canvas all the same
}

void Glimmerdraw::_cancel_floating() {
    if (!selection.floating) return;
    // The outline returns to where the pixels were lifted from. The lift left the document
    // unchanged, so there is nothing to undo there.
    selection.rect = selection.floating->hole.isEmpty() ? std::nullopt : std::optional<QRect>(selection.floating->hole);
    selection.floating.reset();
    update_canvas();
    _show_selection();
}

// Floating pixels are taken away (their hole stays, one undo step); otherwise the selected
// pixels become transparent, one undo step.
void Glimmerdraw::delete_selection() {
    if (!selection.rect && !selection.floating) return;
    QRect clear;
    if (selection.floating) {
        // The hole is cleared, not the present outline: pixels lifted at (0, 0) and moved to (10,
        // 10) leave what lies under them at (10, 10) untouched.
        clear = selection.floating->hole;
        selection.floating.reset();
    } else {
        clear = *selection.rect;
    }
    document.begin_stroke();
    const int changed =
        document.edit_pixels(document.active_frame(), [&](QImage& frame) { return glimmer::clear_rect(frame, clear); });
    document.settle_stroke();
    // The hole may have been transparent already, yet the floating pixels must still vanish from
    // the canvas.
    if (changed == 0) update_canvas();
}

// Returns true when the action was used. False means it had nothing to act on or is unknown here,
// and the key is left to the caller.
bool Glimmerdraw::_on_edit_key(const QString& action) {
    struct Step {
        const char* action;
        int dx, dy;
    };
    static constexpr Step steps[] = {{"left", -1, 0},  {"right", 1, 0},  {"up", 0, -1},  {"down", 0, 1},
                                     {"left8", -8, 0}, {"right8", 8, 0}, {"up8", 0, -8}, {"down8", 0, 8}};
    for (const Step& s : steps) {
        if (action != QLatin1String(s.action)) continue;
        if (!selection.rect) return false;  // the key scrolls the canvas as before
        _move_selection(s.dx, s.dy);
        return true;
    }
    if (action == QLatin1String("select_all")) {
        select_all();
        return true;
    }
    if (action == QLatin1String("select_none")) {
        if (!selection.rect && !selection.floating) return false;
        select_none();
        return true;
    }
    if (action == QLatin1String("drop")) {
        if (!selection.floating) return false;
        drop_selection();
        return true;
    }
    if (action == QLatin1String("delete")) {
        if (!selection.rect && !selection.floating) return false;
        delete_selection();
        return true;
    }
    return false;
}
