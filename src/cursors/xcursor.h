#pragma once

// Xcursor files (the X11 cursor theme's format), read and written through libXcursor.
//
// Before libXcursor reads a file, its table of contents and every image chunk's header are
// checked here: each image must lie wholly inside the file, and all of them together (as the
// table lists them, so that a chunk listed a thousand times counts a thousand times) within
// MAX_DECODED_PIXELS. libXcursor allocates every image the table lists before it reads any
// pixel, so nothing reaches it that the file does not hold.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

#include "cursors/cursor_problem.h"
#include "result/result.h"

namespace glimmer {

// The most images an Xcursor file may list (libXcursor's own limit on its table).
inline constexpr int MAX_XCURSOR_IMAGES = 0x10000;

// One image of an Xcursor file. The images of one nominal size, in file order, are that
// size's animation.
struct XcursorFrame {
    int size = 0;  // nominal size
    QImage image;  // Format_RGBA8888, straight alpha
    QPoint hotspot;
    quint32 delay_ms = 0;  // until the next image of its size
};

// Every image of the Xcursor file `data`, in file order; the problem when the data is no
// Xcursor file, an image lies outside it, there are too many or too large images, or
// libXcursor cannot read it.
Result<std::vector<XcursorFrame>, CursorProblem> read_xcursor(const QByteArray& data);

// The Xcursor file holding `frames` in the given order, made by libXcursor; the problem when
// there are none, an image is null or beyond libXcursor's sides, or a hotspot lies outside its
// image.
Result<QByteArray, CursorProblem> encode_xcursor(const std::vector<XcursorFrame>& frames);

}  // namespace glimmer
