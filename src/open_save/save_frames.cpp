// The save pipeline: the smaller frames made anew from the largest, then the icon file.
#include <algorithm>

#include "fileio/file_io.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {

FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked) {
    FrameMap out = frames;  // shares every frame's pixels until one is replaced
    if (frames.empty()) return out;
    const int master_size = frames.begin()->first;
    const QImage& master = frames.begin()->second;
    // The icon sizes come from the largest of them, as they did before frames grew beyond
    // them: an ICO file's bytes do not change with the larger frames of its document.
    const auto icon_master = out.lower_bound(ICO_MAX_SIDE);  // largest first: the first side <= 256
    for (auto it = out.begin(); it != out.end(); ++it) {
        auto& [size, image] = *it;
        if (size == master_size || locked.count(size)) continue;
        const bool from_icon_master = icon_master != out.end() && size < icon_master->first;
        image = resize_lanczos(from_icon_master ? icon_master->second : master, size, size);
    }
    return out;
}

std::vector<int> enlarged_sizes(const FrameMap& frames, const std::vector<int>& wanted, bool has_vector) {
    std::vector<int> out;
    if (has_vector) return out;
    const int largest = frames.empty() ? 0 : frames.begin()->first;
    for (int size : wanted)
        if (size > largest && !frames.count(size)) out.push_back(size);
    return out;
}

namespace {

// Writes the bytes that `encode` makes of `frames` (largest first).
template <typename Encode>
bool write_frames(const QString& path, const FrameMap& frames, Encode encode, const QString& no_frame, QString* error,
                  StreamTarget streams) {
    if (frames.empty()) {
        *error = QStringLiteral("There are no frames to write.");
        return false;
    }
    std::vector<QImage> images;
    for (const auto& [size, image] : frames) images.push_back(image);  // largest first
    const QByteArray bytes = encode(images);
    if (bytes.isEmpty()) {
        *error = no_frame;
        return false;
    }
    return write_file_atomically(path, bytes, error, streams);
}

}  // namespace

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams) {
    FrameMap icon_frames(frames.lower_bound(ICO_MAX_SIDE), frames.end());
    if (icon_frames.empty() && !frames.empty()) {
        *error = QStringLiteral("An icon file holds frames up to 256 pixels wide, and the document has none.");
        return false;
    }
    return write_frames(path, icon_frames, encode_ico,
                        QStringLiteral("The frames cannot be written as an icon: each must be between 1 and 256 "
                                       "pixels wide and high."),
                        error, streams);
}

bool write_icns_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams) {
    return write_frames(path, frames, encode_icns,
                        QStringLiteral("A macOS icon holds frames of 16, 32, 64, 128, 256, 512 and 1024 pixels, "
                                       "and the document has none of them."),
                        error, streams);
}

}  // namespace glimmer
