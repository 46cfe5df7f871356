#pragma once

// The pictures of animated GIF and PNG (APNG) files, each as it is shown: the canvas with every
// picture before it composed under it as the file says (disposal, blending).
//
// Both are bounded for the whole file: the canvas's pixels times the pictures decoded stay
// within `budget`, and at most `most` pictures are decoded (the rest are said to be left out).

#include <QByteArray>
#include <QImage>
#include <vector>

#include "codecs/decode_problem.h"
#include "codecs/limits.h"

namespace glimmer {

struct AnimationPicture {
    QImage image;      // Format_RGBA8888, the canvas's size
    int delay_ms = 0;  // how long it shows (0: the file says nothing)
};

struct DecodedAnimation {
    std::vector<AnimationPicture> pictures;
    bool cut = false;  // the file held more than `most` pictures: the rest are left out
};

// How many pictures the GIF `data` holds, as Qt's reader counts them (1 for a still GIF, 0 when
// it cannot tell).
int gif_picture_count(const QByteArray& data);
bool decode_gif_animation(const QByteArray& data, DecodedAnimation* out, DecodeProblem* problem, int most,
                          qint64 budget = MAX_DECODED_PIXELS);

// The PNG `data` is animated: an acTL chunk comes before its first IDAT.
bool is_animated_png(const QByteArray& data);
// Every picture of an animated PNG; a PNG without an animation gives its one picture.
bool decode_apng_animation(const QByteArray& data, DecodedAnimation* out, DecodeProblem* problem, int most,
                           qint64 budget = MAX_DECODED_PIXELS);

}  // namespace glimmer
