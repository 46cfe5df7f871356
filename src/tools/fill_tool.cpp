// The fill (f): a press inside the frame gives the current colour to the 4-connected region of
// the pixel's colour; the stroke ends at once. The region is the active layer's, or, with the
// option fill_from_composite, the region of what the frame shows, painted on the active layer.
#include "tools/flood_fill.h"
#include "tools/tool_registry.h"

namespace glimmer {

namespace {

class FillTool : public Tool {
public:
    void press(ToolContext& ctx, PixelPos p, ToolModifiers mods) override {
        ctx.use_color_at(p);
        Tool::press(ctx, p, mods);
    }

    void apply(ToolContext& ctx, PixelPos p) override {
        if (!ctx.inside(p)) return;
        ctx.is_drawing = false;
        const Rgba color = ctx.current_color;
        const bool from_composite = ctx.options.fill_from_composite && ctx.document.is_layered();
        const int painted = ctx.document.edit_pixels(ctx.active_frame(), [&](QImage& image) {
            return from_composite ? fill_region_of(ctx.document.active_image(), image, p.x, p.y, color)
                                  : flood_fill(image, p.x, p.y, color);
        });
        if (painted == 0) ctx.redraw();  // a fill redraws even when the colour was there already
    }
};

}  // namespace

std::unique_ptr<Tool> make_fill_tool() {
    return std::make_unique<FillTool>();
}

}  // namespace glimmer
