// The save pipeline: the smaller frames made anew from the largest, then the icon file.
#include "fileio/file_io.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {

FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked) {
    FrameMap out = frames;  // shares every frame's pixels until one is replaced
    if (frames.empty()) return out;
    const int master_size = frames.begin()->first;
    const QImage& master = frames.begin()->second;
    for (auto& [size, image] : out) {
        if (size == master_size || locked.count(size)) continue;
        image = resize_lanczos(master, size, size);
    }
    return out;
}

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams) {
    auto fail = [&](const QString& message) {
        *error = message;
        return false;
    };
    if (frames.empty()) return fail(QStringLiteral("There are no frames to write."));
    std::vector<QImage> images;
    for (const auto& [size, image] : frames) images.push_back(image);  // largest first
    const QByteArray bytes = encode_ico(images);
    if (bytes.isEmpty())
        return fail(QStringLiteral(
            "The frames cannot be written as an icon: each must be between 1 and 256 pixels wide and high."));
    return write_file_atomically(path, bytes, error, streams);
}

}  // namespace glimmer
