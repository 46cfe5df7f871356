// The open and save pipelines: file -> decoded images -> five frames, and the regeneration
// of the smaller frames from the largest before a save.
#include <map>

#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "icofile/svg_input.h"
#include "icofile/svg_render.h"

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

namespace {
// Every frame of a vector picture is rendered from it at its own side, never resampled.
OpenResult open_vector(const SvgInput& svg, const std::vector<int>& vector_sizes) {
    OpenResult result;
    if (!svg.error.isEmpty()) {
        result.error = svg.error;
        return result;
    }
    const std::vector<int> sides =
        vector_sizes.empty() ? std::vector<int>(ALL_SIZES.begin(), ALL_SIZES.end()) : vector_sizes;
    SvgFrames rendered = render_svg(svg.text, sides);
    if (!rendered.error.isEmpty()) {
        result.error = rendered.error;
        return result;
    }
    for (auto& [side, frame] : rendered.frames) {
        result.taken.insert(side);
        result.frames[side] = std::move(frame);
    }
    result.is_vector = true;
    return result;
}
}  // namespace

OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope, const std::vector<int>& vector_sizes) {
    const SvgInput svg = read_svg_input(data);
    if (svg.is_svg) return open_vector(svg, vector_sizes);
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

OpenResult open_frames(const QString& path, FrameScope scope, const std::vector<int>& vector_sizes) {
    OpenResult result;
    QByteArray data;
    if (!read_input_file(path, &data, &result.error)) return result;
    return open_frames_from_data(data, scope, vector_sizes);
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
