// The open and save pipelines: file -> decoded images -> five frames, and the regeneration
// of the smaller frames from the largest before a save.
#include <map>

#include "document/rgba.h"
#include "icofile/icon_io.h"

namespace glimmer {

FrameMap frames_from_images(const std::vector<QImage>& images, FrameScope scope) {
    // The width map: of several images of one width, the later wins.
    std::map<int, QImage> by_width;
    for (const QImage& image : images)
        if (!image.isNull()) by_width[image.width()] = image;
    FrameMap frames;
    if (by_width.empty()) return frames;
    const QImage widest = to_rgba(by_width.rbegin()->second);
    for (int s : ALL_SIZES) {
        const auto it = by_width.find(s);
        if (it == by_width.end()) {
            frames[s] = resize_lanczos(widest, s, s);
        } else if (it->second.height() != s) {
            // A standard width with another height: squared like any other source.
            frames[s] = resize_lanczos(it->second, s, s);
        } else {
            frames[s] = to_rgba(it->second);  // taken unchanged
        }
        if (scope == FrameScope::LargestOnly) break;
    }
    return frames;
}

OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope) {
    OpenResult result;
    DecodedImages decoded = decode_image_data(data);
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        return result;
    }
    if (decoded.images.empty()) {
        result.error = QStringLiteral("The file contains no images.");
        return result;
    }
    result.is_ico = decoded.is_ico;
    result.frames = frames_from_images(decoded.images, scope);
    return result;
}

OpenResult open_frames(const QString& path, FrameScope scope) {
    OpenResult result;
    QByteArray data;
    if (!read_input_file(path, &data, &result.error)) return result;
    return open_frames_from_data(data, scope);
}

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

}  // namespace glimmer
