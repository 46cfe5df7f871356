// X11 cursors: our bounds, then libXcursor. What read_xcursor gives is images within the limits
// or a reason and nothing; images it gives are written by libXcursor again and read back the same.
#include <cstdint>
#include <cstdlib>

#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "cursors/xcursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!starts_like_xcursor(bytes)) return 0;
    const Result<std::vector<XcursorFrame>, CursorProblem> read = read_xcursor(bytes);
    if (!read) {
        if (read.problem().describe().isEmpty()) std::abort();
        return 0;
    }
    const std::vector<XcursorFrame>& frames = *read;
    if (frames.empty() || frames.size() > size_t(MAX_XCURSOR_IMAGES)) std::abort();
    qint64 pixels = 0;
    for (const XcursorFrame& f : frames) {
        if (f.image.isNull() || f.image.format() != QImage::Format_RGBA8888 ||
            !QRect(0, 0, f.image.width(), f.image.height()).contains(f.hotspot))
            std::abort();
        pixels += qint64(f.image.width()) * f.image.height();
    }
    if (pixels > MAX_DECODED_PIXELS) std::abort();
    const Result<QByteArray, CursorProblem> written = encode_xcursor(frames);
    if (!written) std::abort();
    const Result<std::vector<XcursorFrame>, CursorProblem> reread = read_xcursor(*written);
    if (!reread || reread->size() != frames.size()) std::abort();
    const std::vector<XcursorFrame>& back = *reread;
    for (size_t i = 0; i < frames.size(); ++i)
        if (back[i].size != frames[i].size || back[i].hotspot != frames[i].hotspot ||
            back[i].delay_ms != frames[i].delay_ms ||
            back[i].image.convertToFormat(QImage::Format_ARGB32_Premultiplied) !=
                frames[i].image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            std::abort();
    return 0;
}
