// The open and save pipelines: file -> decoded images -> frames, and the regeneration
// of the smaller frames from the largest before a save.
#include <algorithm>
#include <cstring>
#include <map>

#include <QDir>

#include "document/rgba.h"
#include "icofile/file_io.h"
#include "icofile/icon_io.h"
#include "icofile/image_decoders.h"
#include "icofile/lanczos.h"
#include "icofile/svg_input.h"
#include "icofile/svg_render.h"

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

// Hands the rows on to `sink` until the open is cancelled, and from then on drops them (the
// resampler does no more work) and tells the decoder to stop.
class CancellableSink final : public RowSink {
public:
    CancellableSink(RowSink& sink, std::stop_token cancel) : sink_(sink), cancel_(std::move(cancel)) {}
    bool begin(const RowFormat& format) override { return !cancelled() && sink_.begin(format); }
    void row(int y, const uchar* pixels) override {
        if (!cancelled()) sink_.row(y, pixels);
    }
    bool cancelled() const override { return cancel_.stop_requested(); }

private:
    RowSink& sink_;
    std::stop_token cancel_;
};

OpenResult cancelled_open() {
    OpenResult result;
    result.error = kOpenCancelled;
    return result;
}

// A single picture in one pass over its rows: the decoder hands each row to the resampler,
// which centres the picture on its square and makes every frame at once; the whole picture
// never exists in memory. The frames are those that frames_from_images makes of the decoded
// picture, bit for bit.
template <typename Input, typename Decode>
OpenResult open_picture_with(const Input& input, Decode decode, FrameScope scope, std::stop_token cancel) {
    OpenResult result;
    std::vector<int> sizes;
    LanczosSink resampler(
        [&](QSize canvas) {
            sizes = planned_sizes(canvas.width(), scope);
            return squares(sizes);
        },
        true);
    CancellableSink sink(resampler, cancel);
    const bool decoded = decode(input, sink, &result.error);
    if (sink.cancelled()) return cancelled_open();
    if (!decoded) {
        if (result.error.isEmpty()) result.error = QStringLiteral("There is not enough memory to open the picture.");
        return result;
    }
    std::vector<QImage> images = resampler.finish();
    if (images.size() != sizes.size()) {
        result.error = QStringLiteral("There is not enough memory to open the picture.");
        return result;
    }
    for (size_t i = 0; i < sizes.size(); ++i) result.frames[sizes[i]] = std::move(images[i]);
    const int side = resampler.canvas_size().width();
    if (side <= MAX_FRAME_SIDE) result.locked.insert(side);
    return result;
}

OpenResult open_picture(const QByteArray& data, RowDecoder decode, FrameScope scope, std::stop_token cancel) {
    return open_picture_with(data, decode, scope, std::move(cancel));
}

OpenResult open_picture(QIODevice& png_file, FrameScope scope, std::stop_token cancel) {
    return open_picture_with(
        &png_file, [](QIODevice* file, RowSink& sink, QString* error) { return decode_png_file(*file, sink, error); },
        scope, std::move(cancel));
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

namespace {
// Every frame of a vector picture is rendered from it at its own side, never resampled.
OpenResult open_vector(const SvgInput& svg, const std::vector<int>& vector_sizes, std::stop_token cancel) {
    OpenResult result;
    if (!svg.error.isEmpty()) {
        result.error = svg.error;
        return result;
    }
    const std::vector<int> sides =
        vector_sizes.empty() ? std::vector<int>(ALL_SIZES.begin(), ALL_SIZES.end()) : vector_sizes;
    SvgFrames rendered = render_svg(svg.text, sides, cancel);
    if (cancel.stop_requested()) return cancelled_open();
    if (!rendered.error.isEmpty()) {
        result.error = rendered.error;
        return result;
    }
    for (auto& [side, frame] : rendered.frames) {
        result.locked.insert(side);
        result.frames[side] = std::move(frame);
    }
    result.is_vector = true;
    return result;
}
}  // namespace

OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope, const std::vector<int>& vector_sizes,
                                 std::stop_token cancel) {
    const SvgInput svg = read_svg_input(data);
    if (cancel.stop_requested()) return cancelled_open();
    if (svg.is_svg) return open_vector(svg, vector_sizes, cancel);
    if (!looks_like_ico(data))
        if (const RowDecoder decode = row_decoder_for(data)) return open_picture(data, decode, scope, cancel);
    OpenResult result;
    DecodedImages decoded = decode_image_data(data, IconEntries::ForFrames);
    if (cancel.stop_requested()) return cancelled_open();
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

namespace {
OpenResult read_frames(const QString& path, FrameScope scope, const std::vector<int>& vector_sizes,
                       std::stop_token cancel) {
    OpenResult result;
    InputFile file;
    if (!file.open(path, &result.error)) return result;
    // A PNG is decoded straight from the file; should that fail, the whole data is read and
    // decoded again below, so that the message names the fault as it always does.
    if (starts_like_png(file.device().peek(8))) {
        result = open_picture(file.device(), scope, cancel);
        if (result.error.isEmpty() || cancel.stop_requested()) return result;
        result = {};
    }
    QByteArray data;
    if (!file.read_all(&data, &result.error)) return result;
    return open_frames_from_data(data, scope, vector_sizes, cancel);
}
}  // namespace

QString name_open_error(const QString& path, const QString& description) {
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || description.contains(QStringLiteral("“%1”").arg(shown))) return description;
    // "The file is damaged." -> "Cannot open “a.ico”: the file is damaged."; an initial
    // acronym ("PNG data ...") keeps its capitals.
    QString rest = description;
    if (rest.size() > 1 && rest[0].isUpper() && rest[1].isLower()) rest[0] = rest[0].toLower();
    return QStringLiteral("Cannot open “%1”: %2").arg(shown, rest);
}

OpenResult open_frames(const QString& path, FrameScope scope, const std::vector<int>& vector_sizes,
                       std::stop_token cancel) {
    OpenResult result = read_frames(path, scope, vector_sizes, cancel);
    if (!result.ok() && result.error != kOpenCancelled) result.error = name_open_error(path, result.error);
    return result;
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
