#pragma once

#include <QString>
#include <Qt>
#include <optional>

#include "document/pixel_pos.h"
#include "document/rgba.h"

class QWidget;

namespace glimmer {

// The canvas's keyboard cursor: a pixel of the active frame that the arrow keys move (with
// Shift, 8 pixels at a time) and that Space applies the current tool at; while Space is held,
// each move draws on, and the stroke, one undo step, ends when Space is let go.
struct KeyboardCursor {
    PixelPos at{0, 0};
    bool stroking = false;  // Space is held: a stroke under way

    // Where an arrow `key` with `modifiers` takes `from` within a frame `side` pixels square,
    // or nothing when `key` is no arrow. The cursor stops at the frame's edges.
    static std::optional<PixelPos> moved(PixelPos from, int key, Qt::KeyboardModifiers modifiers, int side);
    // `at` kept within a frame `side` pixels square (after the frame changed).
    static PixelPos within(PixelPos at, int side);
};

// What the canvas says to assistive technology: its name, and the frame, the pixel under the
// keyboard cursor and that pixel's colour ("32 × 32 frame, pixel 3, 4, #ff0000ff").
QString canvas_accessible_name();
QString canvas_pixel_words(int side, PixelPos at, Rgba color);

// Gives widgets for which `answers` holds the accessible interface of a canvas: its role is a
// canvas, its value the text `value` gives (canvas_pixel_words). Installed once per process.
void install_canvas_accessibility(bool (*answers)(QWidget*), QString (*value)(QWidget*));

}  // namespace glimmer
