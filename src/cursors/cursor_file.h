#pragma once

// A cursor of any kind (ANI, CUR or ICO, Xcursor) as one animated cursor, and that cursor as the
// images of an Xcursor file.
//
// An AniCursor is the common form: an ANI file's as read; a CUR or ICO file's as one frame that
// is the file itself, byte for byte; an Xcursor file's frames made of its images (each size's
// n-th image in frame n), its delays in the steps' rates.

#include <QByteArray>
#include <QString>
#include <vector>

#include "anifile/ani.h"
#include "cursors/cursor_problem.h"
#include "cursors/xcursor.h"
#include "result/result.h"

namespace glimmer {

// The most pixels the Xcursor files of one conversion or theme may hold together: every step
// of an animation is an image of its own there, so a sequence that shows one large frame many
// times is bounded by what it writes, not by what it reads.
inline constexpr qint64 MAX_XCURSOR_OUTPUT_PIXELS = 32'000'000;

enum class CursorKind { Ani, Icon, Xcursor };

struct CursorFile {
    CursorKind kind = CursorKind::Icon;
    AniCursor cursor;
    QString note;  // what was left out (Xcursor sizes above 256), for the user
};

// The cursor in `data`, recognised by sniff_format; the problem when it is no cursor (a
// picture has no hotspot) or cannot be read.
Result<CursorFile, CursorProblem> read_cursor_file(const QByteArray& data);

// The images of an Xcursor file for `cursor`: for each side up to 256 that a frame has, every
// step's frame at that side (a frame that lacks the side gives its next larger image, else its
// largest, resized with Lanczos, the hotspot scaled), with the step's rate as its delay; sides
// largest first.
// `*pixel_budget` bounds what the frames decode to and `*output_budget` what the images hold,
// both for the whole set of files being made; each is lowered by what this cursor takes.
Result<std::vector<XcursorFrame>, CursorProblem> xcursor_frames(const AniCursor& cursor, qint64* pixel_budget,
                                                                qint64* output_budget);

// A one-frame cursor's frame as a CUR file: the frame as it is when it is a CUR, else made
// anew from its images (an icon's hotspots at their centres).
Result<QByteArray, CursorProblem> cursor_frame_as_cur(const QByteArray& frame, qint64* pixel_budget);

}  // namespace glimmer
