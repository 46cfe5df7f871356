// The ANI container: what read_ani gives is a cursor within the limits or a fault that words its reason;
// a cursor it gives is written again and read back as the same cursor, and what we wrote comes
// back byte for byte; its frames decode within the pixel budget of the one file; the listing
// agrees; and the X11 cursor made of it stays within what the images may hold.
#include <cstdint>
#include <cstdlib>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "cursors/cursor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!starts_like_ani(bytes)) return 0;  // the container only
    const Result<AniCursor, ani::Fault> read = read_ani(bytes);
    if (!read) {
        if (ani::describe(read.problem()).isEmpty()) std::abort();
        return 0;
    }
    const AniCursor& cursor = *read;
    const size_t frames = cursor.frames.size();
    if (frames == 0 || frames > size_t(MAX_ANI_FRAMES) || cursor.steps.empty() ||
        cursor.steps.size() > size_t(MAX_ANI_STEPS))
        std::abort();
    for (const AniStep& step : cursor.steps)
        if (step.frame < 0 || size_t(step.frame) >= frames) std::abort();

    const Result<QByteArray, ani::Fault> encoded = encode_ani(cursor);
    if (!encoded || encoded->isEmpty()) std::abort();
    const QByteArray& written = *encoded;
    const Result<AniCursor, ani::Fault> again = read_ani(written);
    if (!again || again->frames != cursor.frames || again->steps != cursor.steps ||
        again->default_rate != cursor.default_rate || again->title != cursor.title || again->author != cursor.author)
        std::abort();
    const Result<QByteArray, ani::Fault> rewritten = encode_ani(*again);
    if (!rewritten || *rewritten != written) std::abort();

    const Result<AniInfo, ani::Fault> info = list_ani(bytes);
    if (!info) {
        if (ani::describe(info.problem()).isEmpty()) std::abort();
    } else if (info->frames.size() != frames || info->steps != cursor.steps) {
        std::abort();
    }

    qint64 budget = MAX_DECODED_PIXELS;
    for (const QByteArray& frame : cursor.frames) {
        const Result<CursorFrameImages, ani::Fault> images = decode_ani_frame(frame, &budget);
        if (!images) {
            if (ani::describe(images.problem()).isEmpty()) std::abort();
            continue;
        }
        for (const auto& [side, picture] : *images)
            if (picture.image.isNull() || picture.image.format() != QImage::Format_RGBA8888 ||
                !acceptable_size(picture.image.width(), picture.image.height()))
                std::abort();
    }
    if (budget < 0) std::abort();

    qint64 pixels = MAX_DECODED_PIXELS, output = MAX_XCURSOR_OUTPUT_PIXELS;
    const Result<std::vector<XcursorFrame>, CursorProblem> x11 = xcursor_frames(cursor, &pixels, &output);
    if (x11) {
        if (x11->empty() || output < 0 || pixels < 0) std::abort();
        for (const XcursorFrame& f : *x11)
            if (f.image.isNull() || !QRect(0, 0, f.image.width(), f.image.height()).contains(f.hotspot)) std::abort();
    } else if (x11.problem().describe().isEmpty()) {
        std::abort();
    }
    return 0;
}
