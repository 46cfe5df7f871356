#pragma once

// Open of an animation: an ANI file (each step a frame, its CUR opened as Open opens a CUR, its
// entries kept byte for byte), an Xcursor file (each of its n-th images a frame), an animated
// GIF or PNG (each picture a frame, its delay the frame's duration). Every frame gets the same
// sizes: those of any frame, a size a frame lacks made from its largest.
//
// Bounded for the whole file: what the readers bound (read_ani, read_xcursor, the animation
// decoders), at most MAX_ANIMATION_FRAMES frames (the rest are left out, and said so), and the
// pixels of every frame's sizes together within the budget.

#include <QByteArray>
#include <stop_token>

#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "open_save/open_save.h"

namespace glimmer {

// `data` is an animation that Open gives as frames: an ANI or Xcursor file, a GIF of more than
// one picture, an animated PNG (of `data`'s first bytes alone for PNG).
bool opens_as_animation(const QByteArray& data, ImageFormat format);

OpenResult open_animation(const QByteArray& data, ImageFormat format, std::stop_token cancel = {},
                          const DecodeBudget& budget = {});

// The pixels a frame of `frames`' sizes holds.
qint64 frame_pixels(const FrameMap& frames);

}  // namespace glimmer
