#pragma once

#include <QImage>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "document/icon_document.h"
#include "editing/canvas_view.h"
#include "editing/keyboard_cursor.h"
#include "tools/tool.h"
#include "tools/tool_box.h"

namespace glimmer {

class SelectionOverlay;

// The canvas of the editor: the active frame as the tools show it, at the zoom the frame was
// last shown at, with the tools' overlay (the selection's marching ants, a cursor's hotspot).
// Left presses, drags and releases go to the current tool in image pixels; a right press and
// the wheel go out through the callbacks.
class EditorCanvas : public CanvasView, public ToolView {
public:
    // `document` and `tools` are the editor's; the canvas is the tools' view from here on and
    // must not be used after them (the editor goes before its window).
    EditorCanvas(IconDocument& document, ToolBox& tools, QWidget* parent = nullptr);

    // ---- The view ----
    // The zoom of the frame shown: device pixels per image pixel.
    int scale_factor = 32;
    // The view is fitted to the canvas, and fitted again when the canvas changes size, until
    // the user zooms.
    bool _view_fitted = false;
    QImage canvas_image;  // the active frame as shown (Format_RGBA8888), one pixel per image pixel

    // Shows the active frame anew. Each frame keeps its own zoom and scroll position while
    // another is shown; a frame shown for the first time since Open or New is fitted.
    void update_canvas();
    void _show_canvas(std::optional<QPoint> anchor);
    // One zoom step (in when delta > 0) keeping the image point under `anchor`, a position in
    // the view, where it is; without one, around the view's centre.
    void _zoom(int delta, std::optional<QPoint> anchor = std::nullopt);
    void _zoom_to_fit();
    void _zoom_actual_size();  // one image pixel to one device pixel
    int _fit_scale() const;    // the largest zoom level at which the active frame shows whole
    // After New and Open every frame is new to the view.
    void _forget_frame_views();
    // The canvas image takes the frame's colours of these pixels (the caller repaints them);
    // false when it no longer matches the frame and must be shown anew.
    bool take_frame_pixels(std::span<const PixelPos> pixels);
    // The same for every pixel of a rectangle of the frame: at once where it is in view, the
    // rest when it is painted (or when a tool shows pixels of its own).
    bool take_frame_area(const QRect& area);
    // A picture shown under the frame (the onion skin: the previous animation frame, faint),
    // as large as the frame; a null one, or one of another size, shows nothing. The caller shows
    // the canvas anew (update_canvas).
    void set_underlay(QImage picture);
    // The image pixel under the pointer, while it is over the view (outside the frame too); the
    // keyboard cursor's when the keyboard moved it last.
    std::optional<PixelPos> pointer_pixel() const;

    // ---- The keyboard ----
    // The keyboard cursor, shown as an outline while the canvas has the focus from the keyboard
    // (Tab, or a key that moved the cursor) and hidden when it loses it: the arrow keys
    // move it (Shift: 8 pixels), Space applies the current tool at it, and Space held while it
    // moves draws one stroke, one undo step. The status bar (on_pointer_moved) and the canvas's
    // accessible description and value follow it.
    KeyboardCursor keyboard_cursor;
    // "32 × 32 frame, pixel 3, 4, #ff0000ff": the frame and the keyboard cursor's pixel.
    QString keyboard_cursor_words() const;

    std::function<void()> on_shown;          // after every showing: the frame, the zoom
    std::function<void()> on_pointer_moved;  // the pointer moved over the view or left it
    std::function<void()> on_right_click;    // the right press: the editor undoes

    // ---- The pointer on the tools ----
    void _on_down(int cx, int cy);
    void _on_drag(int cx, int cy);
    void _on_up();
    void _on_right_click();
    void _apply_tool(int cx, int cy);

    SelectionOverlay* selection_overlay = nullptr;  // the marching ants

    // ---- ToolView ----
    void show_pixel(PixelPos p, Rgba color) override;
    void repaint_shown(std::vector<PixelPos>& pixels) override;
    void redraw() override { update_canvas(); }
    void overlay_changed() override;
    QPoint visible_top_left() const override;

protected:
    void prepare(const QRect& pixels) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void keyboard_cursor_moved();
    void end_keyboard_stroke();
    struct FrameView {
        int scale;
        QPoint scroll;
        bool fitted;
    };
    PixelPos pixel_at(int cx, int cy) const;
    void keep_modifiers(const QMouseEvent& event);

    IconDocument& document_;
    ToolBox& tools_;
    std::map<int, FrameView> frame_views_;
    int shown_frame_ = 0;                // the frame shown; 0 before the first showing
    std::optional<QPoint> pointer_pos_;  // the pointer over the view, enlarged-frame position
    ToolModifiers modifiers_;            // those of the latest pointer event
    bool keyboard_last_ = false;         // the keyboard cursor moved after the pointer did
    // The part of canvas_image that the frame has changed since, not yet taken from it: it is
    // out of view (prepare takes it when it is painted).
    QRect stale_;
    QImage underlay_;  // Format_RGBA8888, see set_underlay
    void take_rows(const QRect& pixels);
    // The pixels [x, x + n) of row y of canvas_image laid over the underlay, when there is one.
    void over_underlay(int x, int y, int n);
};

}  // namespace glimmer
