// The open and save pipelines: file -> decoded images -> frames, and the regeneration
// of the smaller frames from the largest before a save.
#include <algorithm>
#include <cstring>
#include <map>

#include "document/rgba.h"
#include "icofile/icon_io.h"

namespace glimmer {

QImage square_on_transparent(const QImage& image) {
    const int w = image.width();
    const int h = image.height();
    if (w == h) return image;
    const int side = std::max(w, h);
    QImage square(side, side, QImage::Format_RGBA8888);
    square.fill(Qt::transparent);
    const int left = (side - w) / 2;
    const int top = (side - h) / 2;
    const QImage rgba = to_rgba(image);
    for (int y = 0; y < h; ++y)
        std::memcpy(square.scanLine(top + y) + qsizetype(left) * 4, rgba.constScanLine(y), qsizetype(w) * 4);
    return square;
}

FrameMap frames_from_images(const std::vector<QImage>& images, FrameScope scope, std::set<int>* taken) {
    // The side map: of several images of one side, the later wins.
    std::map<int, QImage> by_side;
    for (const QImage& image : images)
        if (!image.isNull()) by_side[std::max(image.width(), image.height())] = image;
    FrameMap frames;
    if (taken) taken->clear();
    if (by_side.empty()) return frames;

    for (const auto& [side, image] : by_side) {
        if (side > MAX_FRAME_SIDE) break;
        frames[side] = to_rgba(square_on_transparent(image));
        if (taken) taken->insert(side);
    }
    // The missing standard sizes, from the widest picture. A save regenerates every one of
    // them but the largest, so ForSave makes only that one.
    const QImage widest = to_rgba(square_on_transparent(by_side.rbegin()->second));
    for (int s : ALL_SIZES) {
        if (frames.count(s)) {
            if (scope == FrameScope::ForSave) break;
            continue;
        }
        frames[s] = resize_lanczos(widest, s, s);
        if (scope == FrameScope::ForSave) break;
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
    result.is_cursor = decoded.is_cursor;
    result.frames = frames_from_images(decoded.images, scope, &result.locked);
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
