#pragma once

// JPEG 2000 through OpenJPEG, read from memory: a JP2 file or a bare codestream, as the ICNS
// elements of the macOS 10.5 to 10.7 years store their images. Like the other decoders it hands
// the picture to a RowSink, top row first, each row once, and refuses before decoding anything a
// picture beyond kMaxSide, beyond the caller's budget of pixels, or of more pixels than its data
// could plausibly hold (limits.h). OpenJPEG keeps every component at 32 bits a sample while it
// decodes, so a picture is also refused beyond kMaxJpeg2000Pixels.
//
// Grey, grey with alpha, RGB and RGBA pictures are read, at any precision up to 16 bits (scaled
// to 8) and signed or not; alpha premultiplied into the colours is taken out again. Components
// of their own resolution (subsampled) and colour spaces other than sRGB and grey (YCC, CMYK)
// are refused. A codestream that ends early is refused too, not decoded in part.

#include <QByteArray>

#include "codecs/byte_view.h"
#include "codecs/decode_problem.h"
#include "codecs/image_decoders.h"
#include "codecs/limits.h"

namespace glimmer {

// The most pixels of one JPEG 2000 picture: 4 components of 4 bytes for each (256 MB).
inline constexpr qint64 kMaxJpeg2000Pixels = 16 * 1024 * 1024;

// The JP2 signature box, or a codestream's SOC and SIZ markers.
bool starts_like_jpeg2000(const ByteView& data);

bool read_jpeg2000_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem);
// `budget`: the most pixels the picture may have (what is left of a file's MAX_DECODED_PIXELS).
bool decode_jpeg2000(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget = MAX_DECODED_PIXELS);

}  // namespace glimmer
