// Minimal stand-ins until the codec lands; replaced by the real decoder/writer/resampler.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include "document/rgba.h"
#include "icofile/icon_io.h"

namespace glimmer {

// Keeps one image at most: the first the reader yields, converted to RGBA. On failure `images`
// stays empty and `error` is set, so callers must test `error` before using the images.
DecodedImages decode_image_data(const QByteArray& data) {
    DecodedImages out;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    if (image.isNull()) {
        out.error = reader.errorString();
        return out;
    }
    out.images.push_back(to_rgba(image));
    return out;
}

QByteArray encode_ico(const std::vector<QImage>&) {
    return {};
}

QImage resize_lanczos(const QImage& src, int width, int height) {
    // Ignoring the aspect ratio makes the result exactly width by height. Smooth scaling may
    // return another pixel format, hence the conversion afterwards.
    return src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGBA8888);
}

QImage resize_nearest(const QImage& src, int width, int height) {
    return src.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

FrameMap frames_from_images(const std::vector<QImage>& images) {
    // Keyed by width, so of several images with one width the last wins; this relies on the
    // decoder's poorer-to-richer order.
    std::map<int, QImage> by_width;
    for (const QImage& image : images) by_width[image.width()] = image;
    // The last key is the greatest width. `images` must not be empty, since an empty map has no
    // last element.
    const QImage& widest = by_width.rbegin()->second;
    FrameMap frames;
    for (int s : ALL_SIZES) {
        auto it = by_width.find(s);
        frames[s] = it != by_width.end() ? it->second : resize_lanczos(widest, s, s);
    }
    return frames;
}

OpenResult open_frames(const QString& path) {
    OpenResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    DecodedImages decoded = decode_image_data(file.readAll());
    if (!decoded.error.isEmpty()) {
        result.error = decoded.error;
        return result;
    }
    result.is_ico = decoded.is_ico;
    result.frames = frames_from_images(decoded.images);
    return result;
}

FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked) {
    FrameMap out = frames;
    // Refers into `frames`, not `out`, so overwriting entries below cannot change the source.
    // Needs at least one frame.
    const QImage& master = frames.begin()->second;
    for (auto& [size, image] : out) {
        // With a 256-pixel master and 32 locked, a 48 entry is resized while 256 and 32 stay as
        // copied.
        if (!locked.count(size) && size != master.width()) image = resize_lanczos(master, size, size);
    }
    return out;
}

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error) {
    std::vector<QImage> images;
    for (const auto& [size, image] : frames) images.push_back(image);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    file.write(encode_ico(images));
    // QSaveFile replaces the target only here, and an earlier failed write also makes commit fail.
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace glimmer

namespace glimmer {
std::vector<IcoEntryInfo> list_ico_entries(const QByteArray&, QString* error) {
    if (error) *error = QStringLiteral("not implemented");
    return {};
}
}  // namespace glimmer
