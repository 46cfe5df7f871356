#include "tools/tool_box.h"

namespace glimmer {

ToolBox::ToolBox(IconDocument& document) : ctx_(document) {
    for (const ToolInfo& info : tool_registry()) tools_.push_back({info.tool_id(), info.make()});
    current_ = &tools_.front();
    ctx_.choose_tool = [this](const QString& id) { set_tool(id); };
}

ToolBox::~ToolBox() = default;

void ToolBox::set_tool(const QString& id) {
    for (Entry& entry : tools_) {
        if (entry.tool_id != id) continue;
        finish();
        current_ = &entry;
        if (on_tool_changed) on_tool_changed(id);
        return;
    }
}

void ToolBox::press(PixelPos p, ToolModifiers mods) {
    stroke_last_ = p;
    if (!current_->tool->keeps_floating()) ctx_.drop_selection();
    current_->tool->press(ctx_, p, mods);
}

void ToolBox::drag(PixelPos p, ToolModifiers mods) {
    if (!ctx_.is_drawing) return;
    // Also while another tool is chosen mid-stroke: a switch back to the pencil goes on from
    // where the pointer is, not from where it was when the switch happened.
    current_->tool->drag(ctx_, stroke_last_.value_or(p), p, mods);
    stroke_last_ = p;
}

void ToolBox::release() {
    current_->tool->release(ctx_);
    ctx_.is_drawing = false;
    stroke_last_.reset();
    ctx_.document.settle_stroke();  // a stroke that changed no pixel leaves no undo step
}

void ToolBox::apply(PixelPos p) {
    current_->tool->apply(ctx_, p);
}

bool ToolBox::cancel() {
    if (current_->tool->cancel(ctx_)) return true;
    // Pixels being moved go back: the move was not a step yet.
    if (!ctx_.selection.floating) return false;
    ctx_.cancel_floating();
    return true;
}

void ToolBox::finish() {
    current_->tool->finish(ctx_);
    ctx_.drop_selection();
}

void ToolBox::undo() {
    if (cancel()) return;  // pixels being moved go back: the move was not a step yet
    const ToolContext::DropLook was = ctx_.drop_look();
    ctx_.document.undo();
    ctx_.outline_follows_drop(was);
}

void ToolBox::redo() {
    finish();
    const ToolContext::DropLook was = ctx_.drop_look();
    ctx_.document.redo();
    ctx_.outline_follows_drop(was);
}

void ToolBox::forget() {
    ctx_.selection = {};
    for (Entry& entry : tools_) entry.tool->forget(ctx_);
    ctx_.overlay_changed();
}

bool ToolBox::key(ToolKey key) {
    if (current_->tool->key(ctx_, key)) return true;
    for (Entry& entry : tools_)
        if (&entry != current_ && entry.tool->key(ctx_, key)) return true;
    return false;
}

QImage ToolBox::shown_frame() const {
    return current_->tool->shown(ctx_);
}

ToolOverlay ToolBox::overlay() const {
    return current_->tool->overlay(ctx_);
}

// ---- The defaults of every tool ----------------------------------------------------------------

void Tool::press(ToolContext& ctx, PixelPos p, ToolModifiers) {
    ctx.begin_stroke();
    apply(ctx, p);
}

void Tool::drag(ToolContext&, PixelPos, PixelPos, ToolModifiers) {}

void Tool::release(ToolContext&) {}

bool Tool::cancel(ToolContext&) {
    return false;
}

void Tool::finish(ToolContext& ctx) {
    cancel(ctx);
}

void Tool::forget(ToolContext&) {}

bool Tool::key(ToolContext&, ToolKey) {
    return false;
}

// What the frame shows: every layer, with the floating pixels over the active one.
QImage Tool::shown(const ToolContext& ctx) const {
    // Another appearance shows its own composite, with the floating pixels in the active layer,
    // or over the composite where that layer does not show in it.
    if (ctx.document.shown_appearance() != Appearance::Default) {
        if (!ctx.selection.floating || ctx.frame().isNull()) return ctx.document.shown_image();
        if (!ctx.document.is_layered() || ctx.document.active_layer_hidden_in_shown())
            return with_floating(ctx.document.shown_image(), *ctx.selection.floating);
        return ctx.document.composite_with_active(with_floating(ctx.frame(), *ctx.selection.floating));
    }
    if (!ctx.document.is_layered()) {
        const QImage& frame = ctx.frame();
        return ctx.selection.floating ? with_floating(frame, *ctx.selection.floating) : frame;
    }
    if (!ctx.selection.floating || ctx.frame().isNull()) return ctx.document.active_image();
    return ctx.document.composite_with_active(with_floating(ctx.frame(), *ctx.selection.floating));
}

ToolOverlay Tool::overlay(const ToolContext& ctx) const {
    ToolOverlay overlay;
    overlay.ants = ctx.selection.rect;
    if (ctx.document.has_hotspots()) {
        const QPoint at = ctx.document.hotspot(ctx.active_frame());
        overlay.crosshair = PixelPos{at.x(), at.y()};
    }
    return overlay;
}

QImage Tool::picture(int) const {
    return {};
}

}  // namespace glimmer
