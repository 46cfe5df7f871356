// The line (l), rectangle (r) and ellipse (o) tools: the press fixes one end, the drag shows
// the shape on the canvas alone, the release writes it into the frame with
// IconDocument::set_pixels inside the stroke the press began, one undo step. Shift
// constrains the shape (constrain_end); Ctrl fills, or outlines while "Fill shapes" is on.
#include <vector>

#include "tools/shape_raster.h"
#include "tools/tool_pictures.h"
#include "tools/tool_registry.h"

namespace glimmer {

namespace {

class ShapeTool : public Tool {
public:
    explicit ShapeTool(Shape shape) : shape_(shape) {}

    void press(ToolContext& ctx, PixelPos p, ToolModifiers mods) override {
        ctx.use_color_at(p);
        cancel(ctx);
        ctx.begin_stroke();
        from_ = p;
        const QImage& frame = ctx.frame();
        mask_.assign(static_cast<size_t>(frame.width()) * frame.height(), 0);
        show(ctx, p, mods);
    }

    void apply(ToolContext& ctx, PixelPos p) override { show(ctx, p, {}); }

    void drag(ToolContext& ctx, PixelPos, PixelPos to, ToolModifiers mods) override {
        if (from_) show(ctx, to, mods);
    }

    // The shape is written into the frame: the document reports the pixels that changed
    // colour; the canvas shows the others in that colour already.
    void release(ToolContext& ctx) override {
        if (!from_) return;
        from_.reset();
        ctx.document.set_pixels(ctx.active_frame(), shown_, ctx.current_color);
        shown_.clear();
    }

    // The live shape is taken off the canvas.
    bool cancel(ToolContext& ctx) override {
        if (!from_) return false;
        from_.reset();
        const QImage& frame = ctx.frame();
        if (ctx.view && mask_.size() == static_cast<size_t>(frame.width()) * frame.height()) {
            for (const PixelPos& p : shown_) ctx.view->show_pixel(p, pixel_at(frame, p.x, p.y));
            ctx.view->repaint_shown(shown_);
        }
        shown_.clear();
        return false;
    }

    // On another frame the shape is gone: nothing of it is written there.
    void forget(ToolContext&) override {
        from_.reset();
        shown_.clear();
    }

    // The live shape stays over the frame when the canvas is drawn anew.
    QImage shown(const ToolContext& ctx) const override {
        QImage frame = Tool::shown(ctx);
        if (!from_ || shown_.empty()) return frame;
        for (const PixelPos& p : shown_) set_pixel(frame, p.x, p.y, ctx.current_color);
        return frame;
    }

    QImage picture(int size) const override {
        return outline_picture(size, [this](ToolPictureInk& ink, int m, int e, int) {
            switch (shape_) {
                case Shape::Line:
                    ink.draw(Shape::Line, {m, e}, {e, m});
                    ink.draw(Shape::Line, {m + 1, e}, {e, m + 1});
                    break;
                case Shape::Rectangle:
                    ink.draw(Shape::Rectangle, {m, m + 2}, {e, e - 2});
                    ink.draw(Shape::Rectangle, {m + 1, m + 3}, {e - 1, e - 3});
                    break;
                case Shape::Ellipse:
                    ink.draw(Shape::Ellipse, {m, m}, {e, e});
                    ink.draw(Shape::Ellipse, {m + 1, m + 1}, {e - 1, e - 1});
                    break;
            }
        });
    }

private:
    // Only the pixels whose look changes are shown anew and repainted: those the shape
    // leaves and those it reaches. mask_ marks per pixel of the frame what the canvas shows
    // of it (1: the shape; 2 while the next shape is made: in it).
    void show(ToolContext& ctx, PixelPos to, ToolModifiers mods) {
        const QImage& frame = ctx.frame();
        const int w = frame.width();
        const int h = frame.height();
        if (!from_ || !ctx.view || mask_.size() != static_cast<size_t>(w) * h) return;
        const PixelPos end = mods.shift ? constrain_end(shape_, *from_, to) : to;
        const bool filled = ctx.options.fill_shapes != mods.ctrl;
        next_.clear();
        for_each_shape_pixel(shape_, *from_, end, filled, [&](int x, int y) {
            if (x < 0 || x >= w || y < 0 || y >= h) return;
            next_.push_back({x, y});
            mask_[static_cast<size_t>(y) * w + x] |= 2;
        });
        changed_.clear();
        for (const PixelPos& p : shown_) {
            uint8_t& mark = mask_[static_cast<size_t>(p.y) * w + p.x];
            if (mark & 2) continue;
            mark = 0;
            ctx.view->show_pixel(p, pixel_at(frame, p.x, p.y));
            changed_.push_back(p);
        }
        for (const PixelPos& p : next_) {
            uint8_t& mark = mask_[static_cast<size_t>(p.y) * w + p.x];
            if (mark == 2) {
                ctx.view->show_pixel(p, ctx.current_color);
                changed_.push_back(p);
            }
            mark = 1;
        }
        shown_.swap(next_);
        ctx.view->repaint_shown(changed_);
    }

    Shape shape_;
    std::optional<PixelPos> from_;  // the press's pixel, while the shape is live
    std::vector<PixelPos> shown_;   // the shape as the canvas shows it now
    // Kept to spare allocations per event.
    std::vector<PixelPos> next_;
    std::vector<PixelPos> changed_;
    std::vector<uint8_t> mask_;
};

}  // namespace

std::unique_ptr<Tool> make_line_tool() {
    return std::make_unique<ShapeTool>(Shape::Line);
}

std::unique_ptr<Tool> make_rectangle_tool() {
    return std::make_unique<ShapeTool>(Shape::Rectangle);
}

std::unique_ptr<Tool> make_ellipse_tool() {
    return std::make_unique<ShapeTool>(Shape::Ellipse);
}

}  // namespace glimmer
