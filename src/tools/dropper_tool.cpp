// The dropper (d): a press inside the frame makes the pixel's colour, alpha included, the
// current colour; no pixel changes and nothing is redrawn, and the stroke ends at once. It
// picks what the frame shows (every layer), or with Ctrl the active layer's own pixel.
#include "tools/tool_registry.h"

namespace glimmer {

namespace {

class DropperTool : public Tool {
public:
    void press(ToolContext& ctx, PixelPos p, ToolModifiers mods) override {
        from_layer_ = mods.ctrl;
        Tool::press(ctx, p, mods);
        from_layer_ = false;
    }

    void apply(ToolContext& ctx, PixelPos p) override {
        if (!ctx.inside(p)) return;
        const QImage& source = from_layer_ && !ctx.frame().isNull() ? ctx.frame() : ctx.document.active_image();
        const Rgba picked = pixel_at(source, p.x, p.y);
        if (ctx.set_color) ctx.set_color(picked);
        if (ctx.color_used) ctx.color_used(picked);
        ctx.is_drawing = false;
    }

private:
    bool from_layer_ = false;
};

}  // namespace

std::unique_ptr<Tool> make_dropper_tool() {
    return std::make_unique<DropperTool>();
}

}  // namespace glimmer
