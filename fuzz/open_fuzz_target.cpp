// The whole open path, from bytes to a frame set: content sniffing, our ICO/CUR reader, Qt's
// readers for other formats, and the frame builder with its Lanczos resampling. Shared by
// the libFuzzer target and the replay program, which runs it over fuzz/corpus/.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "icofile/icon_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const OpenResult result = open_frames_from_data(bytes);
    if (result.ok()) {
        // A successful open always ends with the five standard square frames.
        if (result.frames.size() != ALL_SIZES.size()) std::abort();
        for (int s : ALL_SIZES) {
            const auto it = result.frames.find(s);
            if (it == result.frames.end() || it->second.width() != s || it->second.height() != s ||
                it->second.format() != QImage::Format_RGBA8888)
                std::abort();
        }
    } else if (!result.frames.empty()) {
        std::abort();  // a failure leaves nothing half-built
    }
    QString error;
    const std::vector<IcoEntryInfo> entries = list_ico_entries(bytes, &error);
    if (entries.empty() == error.isEmpty()) std::abort();  // either entries or a reason
    return 0;
}
