// The whole open path, from bytes to a frame set: content sniffing, our ICO/CUR reader, Qt's
// readers for other formats, and the frame builder with its Lanczos resampling. Shared by
// the libFuzzer target and the replay program, which runs it over fuzz/corpus/.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "icofile/ico.h"
#include "open_save/open_save.h"

// The target's own budget: pictures of up to 256 x 256 pixels and squares up to 512 x 512, so
// that its time goes to the paths rather than to resampling big pictures under the sanitizers
// (the full budgets are the ICO and ICNS targets' and the tests').
glimmer::DecodeBudget fuzz_budget() {
    glimmer::DecodeBudget budget;
    budget.pixels = 256 * 256;
    budget.icon_pixels = 256 * 256;
    budget.canvas_pixels = 512 * 512;
    return budget;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace glimmer;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    static const DecodeBudget budget = fuzz_budget();
    const OpenResult result = open_frames_from_data(bytes, FrameScope::All, {}, {}, false, budget);
    if (result.ok()) {
        // A successful open ends with at least one frame: an icon's or a cursor's own sizes, a
        // picture's five standard sizes among its frames; every frame square, 1 to 256 pixels
        // wide, RGBA8888; only frames can be locked, and only an icon's (or an animated
        // cursor's) sizes have a storage record.
        if (result.frames.empty()) std::abort();
        if (!result.is_ico && !result.is_cursor)
            for (int s : ALL_SIZES)
                if (!result.frames.count(s)) std::abort();
        for (const auto& [size, record] : result.storage)
            if (!result.frames.count(size) || !(result.is_ico || result.is_ani)) std::abort();
        // An animation: at most MAX_ANIMATION_FRAMES frames, each of the first one's sizes, with
        // a duration, its locks and hotspots among its sizes.
        if (result.animation.size() > size_t(MAX_ANIMATION_FRAMES)) std::abort();
        for (const AnimationFrame& f : result.animation) {
            if (f.frames.size() != result.frames.size() || f.duration_ms < 1 || f.duration_ms > kMaxFrameMs)
                std::abort();
            for (const auto& [size, image] : f.frames)
                if (!result.frames.count(size) || image.size() != QSize(size, size) ||
                    image.format() != QImage::Format_RGBA8888)
                    std::abort();
            for (int size : f.locked_frames)
                if (!f.frames.count(size)) std::abort();
            for (const auto& [size, at] : f.hotspots)
                if (!f.frames.count(size) || !QRect(0, 0, size, size).contains(at)) std::abort();
        }
        for (const auto& [size, image] : result.frames) {
            if (size < 1 || size > MAX_FRAME_SIDE || image.width() != size || image.height() != size ||
                image.format() != QImage::Format_RGBA8888)
                std::abort();
        }
        for (int size : result.locked)
            if (!result.frames.count(size)) std::abort();
    } else if (!result.frames.empty()) {
        std::abort();  // a failure leaves nothing half-built
    }
    const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(bytes);
    if (listed ? listed->empty() : listed.problem().describe().isEmpty()) std::abort();  // entries or a reason
    return 0;
}
