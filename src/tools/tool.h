#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <span>

#include "document/icon_document.h"
#include "document/pixel_pos.h"
#include "document/rgba.h"
#include "tools/selection.h"

namespace glimmer {

// What shows the frame being edited (the canvas), as a tool sees it: pixels that are shown
// but not yet the document's (a live shape), the overlay, and where the view is.
class ToolView {
public:
    virtual ~ToolView() = default;
    // Image pixel `p` of the active frame looks `color` on the canvas alone; repainted later.
    virtual void show_pixel(PixelPos p, Rgba color) = 0;
    // The blocks of these pixels are repainted now, with the looks show_pixel gave them.
    virtual void repaint_shown(std::vector<PixelPos>& pixels) = 0;
    // The frame as the tool shows it (ToolBox::shown_frame) changed as a whole: drawn anew.
    virtual void redraw() = 0;
    // What the overlay shows (ToolBox::overlay) changed.
    virtual void overlay_changed() = 0;
    // The first image pixel shown whole at the view's top-left corner.
    virtual QPoint visible_top_left() const = 0;
};

// The keys and menu commands of the selection and the clipboard. The tools take the
// selection's; the clipboard's (Copy to PasteNewFrame) are the window's, which moves the
// pictures and hands them to the selection's verbs below.
enum class ToolKey {
    SelectAll,
    SelectNone,
    Drop,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Left8,
    Right8,
    Up8,
    Down8,
    Copy,
    Cut,
    Paste,
    PasteNewFrame,
};

// The choices that shape what a tool draws.
struct ToolOptions {
    bool fill_shapes = false;  // rectangles and ellipses filled (Ctrl while drawing: the other way)
    // The fill's region is that of what the frame shows (every layer), not the active layer's.
    bool fill_from_composite = false;
};

// What a pointer event carries besides its pixel.
struct ToolModifiers {
    bool shift = false;  // constrains a shape
    // Fills a shape, or outlines it while fill_shapes is on. Ctrl, not Alt: many window
    // managers take Alt+drag to move the window, and none of the editor's pointer gestures
    // uses Ctrl (its keys are keys, the wheel zooms whatever is held).
    bool ctrl = false;
};

// What the canvas draws over the frame for the tools: the selection's marching ants around
// `ants` (image pixels), a cursor's hotspot as a crosshair on pixel `crosshair`, and the
// pointer's look over the canvas.
struct ToolOverlay {
    std::optional<QRect> ants;
    std::optional<PixelPos> crosshair;
    Qt::CursorShape cursor = Qt::ArrowCursor;
};

// Everything a tool works through: the document and its active frame, the current colour,
// the options, the selection (shared by every tool: its ants show whichever tool is chosen),
// the stroke under way, and the editor's answers (a picked colour, a colour drawn with, a
// message, the clipboard's picture). A tool never reaches the window.
struct ToolContext {
    explicit ToolContext(IconDocument& doc) : document(doc) {}

    IconDocument& document;
    ToolView* view = nullptr;
    Rgba current_color{0, 0, 0, 255};
    ToolOptions options;
    Selection selection;
    // True while a stroke is under way: from a left press until its release; the dropper
    // and the fill end it at once where they are applied inside the image.
    bool is_drawing = false;

    // The dropper's pick: becomes the current colour (the window's _set_color).
    std::function<void(Rgba)> set_color;
    // A colour drawn with, picked or chosen: the recent colours take it.
    std::function<void(Rgba)> color_used;
    // A short message for the status bar.
    std::function<void(const QString&)> status;
    // Makes another tool current (the ToolBox's set_tool): a paste chooses the select tool.
    std::function<void(const QString& id)> choose_tool;

    int active_frame() const { return document.active_frame(); }
    // The picture the tools read and paint: the active layer's of the active frame.
    const QImage& frame() const { return document.active_layer_image(); }
    bool inside(PixelPos p) const {
        const QImage& f = frame();
        return p.x >= 0 && p.y >= 0 && p.x < f.width() && p.y < f.height();
    }
    // A colour is used when it is drawn with: a press at `p` inside the frame gives the
    // current colour to the recent colours.
    void use_color_at(PixelPos p) const {
        if (inside(p) && color_used) color_used(current_color);
    }
    // The press of a stroke: its undo step is recorded at once and the stroke is under way.
    void begin_stroke() {
        document.begin_stroke();
        is_drawing = true;
    }
    void redraw() const {
        if (view) view->redraw();
    }
    void overlay_changed() const {
        if (view) view->overlay_changed();
    }

    // ---- The selection's own operations (select_tool.cpp), whichever tool is chosen ----
    // The selected pixels float, leaving their hole; nothing when they float already.
    void lift_selection();
    // The selection moves by (dx, dy), its pixels lifted first; shown at once.
    void move_selection(int dx, int dy);
    // Floating pixels are dropped into the frame: one undo step (a stroke of their own). The
    // drop is kept (Selection::dropped) so that its undo brings the outline back.
    void drop_selection();
    // Around an undo or redo of the document: where the frame's pixels of the last drop stand
    // (Before: as before it, After: as after it, Other), and, once the step is taken, the
    // outline that goes with the look the step gave them when it went from one to the other.
    enum class DropLook { Other, Before, After };
    DropLook drop_look() const;
    void outline_follows_drop(DropLook was);
    // Floating pixels go back where they were lifted from; no step.
    void cancel_floating();
    // Floating pixels are taken away (their hole stays), or else the selected pixels become
    // transparent: one undo step.
    void delete_selection();
    // `picture` floats with its top-left corner at `at`, cut where it passes the frame's
    // right or bottom edge, leaving no hole.
    void float_picture(const QImage& picture, QPoint at);
    // The floating pixels as they float, else the selected ones, else the whole frame.
    QImage selected_pixels() const;

    // ---- The clipboard's verbs (select_tool.cpp): the window brings and takes the pictures ----
    // Copy takes selected_pixels(), as a picture with its alpha. Cut then clears what was
    // copied, one undo step: the floating pixels, else the selected ones, else the whole frame.
    void clear_copied();
    // Paste: `picture` floats at the top-left of the visible part of the frame, at its own size,
    // cut where it passes the frame's edge, with the select tool chosen.
    void paste_picture(const QImage& picture);
    // Paste as New Frame: `framed` (square, as frame_from_picture makes it) becomes a frame of
    // its own, the active one; where the document has a frame of its side, the status bar says
    // so and the picture floats at that frame's top-left corner instead.
    void paste_new_frame(const QImage& framed);
};

// One tool: what a left press, a drag with the button held and the release do on the
// active frame, and what it leaves undone when the editor moves on. Pixels come mapped from
// the canvas (they may lie outside the frame); each change reaches the document through its
// operations, one undo step a stroke.
class Tool {
public:
    virtual ~Tool() = default;

    // The left press at `p`: by default the stroke's undo step, then apply().
    virtual void press(ToolContext& ctx, PixelPos p, ToolModifiers mods);
    // The tool's work at one pixel of the press; nothing outside the frame.
    virtual void apply(ToolContext& ctx, PixelPos p) = 0;
    // A motion with the button held, to `to` from the stroke's previous pixel `from`
    // (dealt with already). Nothing by default: only the pencil and the eraser paint along.
    virtual void drag(ToolContext& ctx, PixelPos from, PixelPos to, ToolModifiers mods);
    // The left release.
    virtual void release(ToolContext& ctx);
    // Before an undo: what is under way ends without being written. True when that was all
    // the undo should take back (pixels that floated without being a step yet).
    virtual bool cancel(ToolContext& ctx);
    // Another tool is chosen, or a redo comes: what is under way ends as cancel() ends it,
    // but floating pixels are dropped into the frame.
    virtual void finish(ToolContext& ctx);
    // The active frame or the frame set changed: nothing of the old frame is kept.
    virtual void forget(ToolContext& ctx);
    // A key or menu command of the tool's; true when it acted (the key goes no further).
    virtual bool key(ToolContext& ctx, ToolKey key);
    // The frame as the tool shows it: by default with the floating pixels over it.
    virtual QImage shown(const ToolContext& ctx) const;
    // What the canvas draws over the frame: by default the selection's ants and a cursor's
    // hotspot.
    virtual ToolOverlay overlay(const ToolContext& ctx) const;
    // The tool bar's picture of a tool that brings no picture file, `size` pixels square.
    virtual QImage picture(int size) const;
    // The tool works on floating pixels: its press does not drop them first.
    virtual bool keeps_floating() const { return false; }
};

}  // namespace glimmer
