#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "tools/tool.h"
#include "tools/tool_registry.h"

namespace glimmer {

// The tools of one editor: an instance of every row of the registry, the one that is
// current, and the context they work through. The canvas hands it pointer events in image
// pixels; the window, keys and menu commands. Knows no widget.
class ToolBox {
public:
    explicit ToolBox(IconDocument& document);
    ~ToolBox();

    ToolContext& context() { return ctx_; }
    const ToolContext& context() const { return ctx_; }

    // The tool identifier of the current tool; "pencil" at first.
    const QString& current_tool() const { return current_->tool_id; }
    bool is_drawing() const { return ctx_.is_drawing; }
    // Makes the tool of `id` current (an id the registry lacks changes nothing). What the
    // tool that was current had under way ends first (Tool::finish), also when it is chosen
    // again; on_tool_changed follows.
    void set_tool(const QString& id);
    std::function<void(const QString& id)> on_tool_changed;

    // The left press, the motion with the left button held and the left release, at image
    // pixels of the active frame (outside it too).
    void press(PixelPos p, ToolModifiers mods = {});
    void drag(PixelPos p, ToolModifiers mods = {});
    void release();
    // The current tool's work at one pixel, without the press's undo step.
    void apply(PixelPos p);

    // Before an undo: true when the current tool took it (floating pixels went back).
    bool cancel();
    // Before a redo: whatever is under way ends (a live shape goes, floating pixels drop).
    void finish();
    // The editor's undo and redo: cancel() (which may be all the undo does) or finish() first,
    // then the document's step; the outline of the last drop of moved pixels follows them
    // back to where they were lifted from, and forward again.
    void undo();
    void redo();
    // The active frame or the frame set changed: the selection and what the tools had of the
    // old frame are gone.
    void forget();
    // A key or menu command: the current tool's first, then any other tool's (the
    // selection's keys act whichever tool is chosen). True when one acted.
    bool key(ToolKey key);

    // The active frame as the canvas shows it, and what goes over it.
    QImage shown_frame() const;
    ToolOverlay overlay() const;

private:
    struct Entry {
        QString tool_id;
        std::unique_ptr<Tool> tool;
    };
    ToolContext ctx_;
    std::vector<Entry> tools_;
    Entry* current_ = nullptr;
    std::optional<PixelPos> stroke_last_;  // the pixel of the stroke's previous event
};

}  // namespace glimmer
