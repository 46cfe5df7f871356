// The select tool (m): a rectangle of the frame, its pixels moved by dragging or by the arrow
// keys (floating until dropped, the whole move one undo step), cleared with Delete; and what
// the clipboard's Cut, Paste and Paste as New Frame do to the selection and the document. The
// selection is the context's: its keys act whichever tool is chosen.
#include <QCoreApplication>
#include "tools/selection.h"
#include "tools/shape_raster.h"
#include "tools/tool_pictures.h"
#include "tools/tool_registry.h"

namespace glimmer {

// ---- The selection, whichever tool is chosen ----------------------------------------------------

void ToolContext::lift_selection() {
    if (selection.floating || !selection.rect) return;
    const QRect r = *selection.rect;
    selection.floating = FloatingPixels{frame().copy(r), r.topLeft(), r};
}

void ToolContext::move_selection(int dx, int dy) {
    if (!selection.rect || (dx == 0 && dy == 0)) return;
    lift_selection();
    FloatingPixels& f = *selection.floating;
    f.at += QPoint(dx, dy);
    const QRect on_frame = f.rect() & frame().rect();
    // Moved off the frame whole, the pixels still float, outlined where they left it.
    if (!on_frame.isEmpty()) selection.rect = on_frame;
    redraw();
    overlay_changed();
}

void ToolContext::drop_selection() {
    if (!selection.floating) return;
    const FloatingPixels f = std::move(*selection.floating);
    selection.floating.reset();
    // What the drop can change, as it was and as it becomes, for the undo of the drop.
    const QRect area = (f.hole | f.rect()) & frame().rect();
    DroppedPixels dropped{
        active_frame(), area, frame().copy(area), {}, f.hole.isEmpty() ? std::nullopt : std::optional<QRect>(f.hole),
        selection.rect};
    document.begin_stroke();
    const int changed = document.edit_pixels(active_frame(), [&](QImage& image) {
        return clear_rect(image, f.hole) + composite_over(image, f.image, f.at);
    });
    document.settle_stroke();
    dropped.after = frame().copy(area);
    selection.dropped = std::move(dropped);
    if (changed == 0) redraw();  // the floating pixels leave the canvas all the same
}

ToolContext::DropLook ToolContext::drop_look() const {
    const std::optional<DroppedPixels>& d = selection.dropped;
    if (!d || d->frame != active_frame() || d->area.isEmpty() || !frame().rect().contains(d->area))
        return DropLook::Other;
    const QImage now = frame().copy(d->area);
    if (now == d->after) return DropLook::After;  // checked first: a drop that changed nothing is After
    return now == d->before ? DropLook::Before : DropLook::Other;
}

// Only a step that takes the drop's pixels from one look to the other moves the outline: the
// undo or redo of the drop itself, not of an edit elsewhere.
void ToolContext::outline_follows_drop(DropLook was) {
    const DropLook now = drop_look();
    if (was == DropLook::Other || now == DropLook::Other || now == was || selection.floating) return;
    selection.rect = now == DropLook::Before ? selection.dropped->outline_before : selection.dropped->outline_after;
    overlay_changed();
}

void ToolContext::cancel_floating() {
    if (!selection.floating) return;
    selection.rect = selection.floating->hole.isEmpty() ? std::nullopt : std::optional<QRect>(selection.floating->hole);
    selection.floating.reset();
    redraw();
    overlay_changed();
}

void ToolContext::delete_selection() {
    if (!selection.rect && !selection.floating) return;
    QRect clear;
    if (selection.floating) {
        clear = selection.floating->hole;
        selection.floating.reset();
    } else {
        clear = *selection.rect;
    }
    document.begin_stroke();
    const int changed = document.edit_pixels(active_frame(), [&](QImage& image) { return clear_rect(image, clear); });
    document.settle_stroke();
    if (changed == 0) redraw();
}

void ToolContext::float_picture(const QImage& picture, QPoint at) {
    const QRect on_frame = QRect(at, picture.size()) & frame().rect();
    if (on_frame.isEmpty()) return;
    selection.floating = FloatingPixels{picture.copy(QRect(QPoint(0, 0), on_frame.size())), at, QRect()};
    selection.rect = on_frame;
    redraw();
    overlay_changed();
}

QImage ToolContext::selected_pixels() const {
    if (selection.floating) return selection.floating->image;
    return selection.rect ? frame().copy(*selection.rect) : frame();
}

void ToolContext::clear_copied() {
    const bool whole_frame = !selection.rect && !selection.floating;
    if (whole_frame) selection.rect = frame().rect();
    delete_selection();
    if (whole_frame) selection.rect.reset();
}

void ToolContext::paste_picture(const QImage& picture) {
    choose_tool(QStringLiteral("select"));  // drops what floats now, so that the picture can be dragged
    float_picture(picture, view ? view->visible_top_left() : QPoint(0, 0));
}

void ToolContext::paste_new_frame(const QImage& framed) {
    const int side = framed.width();
    if (document.frames().count(side)) {
        choose_tool(QStringLiteral("select"));
        document.set_active_frame(side);
        float_picture(framed, QPoint(0, 0));
        if (status)
            status(QCoreApplication::translate("glimmer::SelectTool",
                                               "The icon has a %1 × %1 frame already: the picture is pasted onto it.")
                       .arg(side));
        return;
    }
    drop_selection();  // into the frame it floats on, before the frame set changes
    // Pasted pixels are drawn by hand: locked like any other hand edit of a frame but the master.
    if (document.add_frame(side, framed, side < document.frames().begin()->first)) document.set_active_frame(side);
}

namespace {

class SelectTool : public Tool {
public:
    bool keeps_floating() const override { return true; }

    // A press inside the selection lifts its pixels to move them; elsewhere it drops what
    // floats and starts a new rectangle.
    void press(ToolContext& ctx, PixelPos p, ToolModifiers) override {
        ctx.is_drawing = true;
        dragged_ = false;
        if (ctx.selection.rect && ctx.selection.rect->contains(p.x, p.y)) {
            ctx.lift_selection();
            move_from_ = p;
            return;
        }
        ctx.drop_selection();
        apply(ctx, p);
    }

    void apply(ToolContext& ctx, PixelPos p) override {
        select_from_ = p;
        ctx.selection.rect = box_within(p, p, ctx.frame().width());
        ctx.overlay_changed();
    }

    void drag(ToolContext& ctx, PixelPos, PixelPos p, ToolModifiers) override {
        if (move_from_) {
            ctx.move_selection(p.x - move_from_->x, p.y - move_from_->y);
            move_from_ = p;
            return;
        }
        if (!select_from_) return;
        dragged_ = true;
        ctx.selection.rect = box_within(*select_from_, p, ctx.frame().width());
        ctx.overlay_changed();
    }

    void release(ToolContext& ctx) override {
        // A click that did not drag selects nothing.
        if (select_from_ && !dragged_) {
            ctx.selection.rect.reset();
            ctx.overlay_changed();
        }
        forget(ctx);
    }

    void forget(ToolContext&) override {
        select_from_.reset();
        move_from_.reset();
    }

    bool cancel(ToolContext& ctx) override {
        forget(ctx);
        return false;
    }

    bool key(ToolContext& ctx, ToolKey key) override {
        struct Step {
            ToolKey key;
            int dx, dy;
        };
        static constexpr Step steps[] = {{ToolKey::Left, -1, 0}, {ToolKey::Right, 1, 0},  {ToolKey::Up, 0, -1},
                                         {ToolKey::Down, 0, 1},  {ToolKey::Left8, -8, 0}, {ToolKey::Right8, 8, 0},
                                         {ToolKey::Up8, 0, -8},  {ToolKey::Down8, 0, 8}};
        for (const Step& s : steps) {
            if (key != s.key) continue;
            if (!ctx.selection.rect) return false;  // the key scrolls the canvas as before
            ctx.move_selection(s.dx, s.dy);
            return true;
        }
        const bool selected = ctx.selection.rect || ctx.selection.floating;
        switch (key) {
            case ToolKey::SelectAll: {
                ctx.drop_selection();
                const int side = ctx.frame().width();
                ctx.selection.rect = QRect(0, 0, side, side);
                ctx.overlay_changed();
                return true;
            }
            case ToolKey::SelectNone:
                if (!selected) return false;
                ctx.drop_selection();
                ctx.selection.rect.reset();
                ctx.overlay_changed();
                return true;
            case ToolKey::Drop:
                if (!ctx.selection.floating) return false;
                ctx.drop_selection();
                return true;
            case ToolKey::Delete:
                if (!selected) return false;
                ctx.delete_selection();
                return true;
            default:
                return false;
        }
    }

    QImage picture(int size) const override {
        return outline_picture(size, [](ToolPictureInk& ink, int m, int e, int) {
            ink.draw(Shape::Rectangle, {m, m}, {e, e}, true);
        });
    }

private:
    std::optional<PixelPos> select_from_;  // where a drag that selects began
    std::optional<PixelPos> move_from_;    // where a drag that moves pixels is
    bool dragged_ = false;
};

}  // namespace

std::unique_ptr<Tool> make_select_tool() {
    return std::make_unique<SelectTool>();
}

}  // namespace glimmer
