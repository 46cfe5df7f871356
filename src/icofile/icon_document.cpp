// The open and save pipelines: file -> decoded images -> frames, and the regeneration
// of the smaller frames from the largest before a save.
#include <algorithm>
#include <cstring>
#include <map>

#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "icofile/image_decoders.h"
#include "icofile/lanczos.h"

namespace glimmer {

namespace {

// The frames that a square picture of side `side` gives, in this order: the picture itself
// when it can be a frame, then every standard size that it is not; with ForSave only the
// largest of those (a save regenerates the others from the largest frame anyway).
std::vector<int> planned_sizes(int side, FrameScope scope) {
    std::vector<int> sizes;
    if (side <= MAX_FRAME_SIDE) sizes.push_back(side);
    for (int s : ALL_SIZES) {
        if (s == side) {
            if (scope == FrameScope::ForSave) break;
            continue;
        }
        sizes.push_back(s);
        if (scope == FrameScope::ForSave) break;
    }
    return sizes;
}

std::vector<QSize> squares(const std::vector<int>& sides) {
    std::vector<QSize> out;
    for (int s : sides) out.emplace_back(s, s);
    return out;
}

// The decoders that hand a single picture's rows to a sink, chosen by content; null for data
// that none of them reads (icons and GIF go through decode_image_data).
using RowDecoder = bool (*)(const QByteArray&, RowSink&, QString*);
RowDecoder row_decoder_for(const QByteArray& data) {
    if (starts_like_png(data)) return decode_png;
    if (starts_like_jpeg(data)) return decode_jpeg;
    if (starts_like_bmp(data)) return decode_bmp;
    return nullptr;
}

// A single picture in one pass over its rows: the decoder hands each row to the resampler,
// which centres the picture on its square and makes every frame at once; the whole picture
// never exists in memory. The frames are those that frames_from_images makes of the decoded
// picture, bit for bit.
OpenResult open_picture(const QByteArray& data, RowDecoder decode, FrameScope scope) {
    OpenResult result;
    std::vector<int> sizes;
    LanczosSink sink(
        [&](QSize canvas) {
            sizes = planned_sizes(canvas.width(), scope);
            return squares(sizes);
        },
        true);
    if (!decode(data, sink, &result.error)) {
        if (result.error.isEmpty()) result.error = QStringLiteral("There is not enough memory to open the picture.");
        return result;
    }
    std::vector<QImage> images = sink.finish();
    if (images.size() != sizes.size()) {
        result.error = QStringLiteral("There is not enough memory to open the picture.");
        return result;
    }
    for (size_t i = 0; i < sizes.size(); ++i) result.frames[sizes[i]] = std::move(images[i]);
    const int side = sink.canvas_size().width();
    if (side <= MAX_FRAME_SIDE) result.locked.insert(side);
    return result;
}

}  // namespace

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
    // The missing standard sizes, from the widest picture centred on its square, in one pass
    // over its rows. A save regenerates every one of them but the largest, so ForSave makes
    // only that one.
    std::vector<int> missing;
    for (int s : ALL_SIZES) {
        if (frames.count(s)) {
            if (scope == FrameScope::ForSave) break;
            continue;
        }
        missing.push_back(s);
        if (scope == FrameScope::ForSave) break;
    }
    if (missing.empty()) return frames;
    LanczosSink sink(squares(missing), true);
    feed_image(by_side.rbegin()->second, sink);
    std::vector<QImage> made = sink.finish();
    for (size_t i = 0; i < made.size(); ++i) frames[missing[i]] = std::move(made[i]);
    return frames;
}

OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope) {
    if (!looks_like_ico(data))
        if (const RowDecoder decode = row_decoder_for(data)) return open_picture(data, decode, scope);
    OpenResult result;
    DecodedImages decoded = decode_image_data(data, IconEntries::ForFrames);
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
