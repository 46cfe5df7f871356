#include "tools/clipboard_image.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "codecs/png_encoder.h"
#include "codecs/sniff.h"
#include "document/frame_set.h"
#include "fileio/file_io.h"
#include "open_save/open_save.h"
#include "resample/lanczos.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

// The local file that the data names: the first local URL, or text that is one absolute
// path or one file URL on a line of its own.
QString named_file(const QMimeData& mime) {
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile()) return url.toLocalFile();
    if (!mime.hasText()) return {};
    const QString text = mime.text().trimmed();
    if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return {};
    if (text.startsWith(QLatin1String("file:"))) return QUrl(text).toLocalFile();
    return QDir::isAbsolutePath(text) ? text : QString();
}

// Keeps the part of a picture within `crop` from its top-left corner (all of it when `crop` is
// empty), as RGBA rows; the rest of each row, and the rows below, are dropped as they come.
class PasteCropSink final : public RowSink {
public:
    PasteCropSink(QSize crop, std::stop_token cancel) : crop_(crop), cancel_(std::move(cancel)) {}
    bool begin(const RowFormat& format) override {
        const int w = crop_.isEmpty() ? format.width : std::min(format.width, crop_.width());
        const int h = crop_.isEmpty() ? format.height : std::min(format.height, crop_.height());
        image_ = QImage(w, h, QImage::Format_RGBA8888);
        layout_ = format.layout;
        rows_ = 0;
        return !image_.isNull() && !cancelled();
    }
    void row(int y, const uchar* pixels) override {
        if (y >= image_.height()) return;
        uchar* out = image_.scanLine(y);
        if (layout_ == RowLayout::Rgba8888) {
            std::memcpy(out, pixels, size_t(image_.width()) * 4);
        } else {
            for (int x = 0; x < image_.width(); ++x) {
                std::memcpy(out + 4 * x, pixels + 3 * x, 3);
                out[4 * x + 3] = 255;
            }
        }
        ++rows_;
    }
    bool cancelled() const override { return cancel_.stop_requested(); }
    QImage image() const { return rows_ == image_.height() ? image_ : QImage(); }

private:
    QSize crop_;
    std::stop_token cancel_;
    QImage image_;
    RowLayout layout_ = RowLayout::Rgba8888;
    int rows_ = 0;
};

// A whole picture (an icon's image, the platform's) in the shape the paste wants.
QImage shaped(const QImage& picture, PasteShape shape, QSize crop) {
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (shape == PasteShape::Frame) return frame_from_picture(rgba);
    return crop.isEmpty() ? rgba : rgba.copy(QRect(QPoint(0, 0), crop) & rgba.rect());
}

// The picture of one piece of data: nothing (not even an error) when it is in no format
// that a paste reads.
PastedPicture decode_for_paste(const QByteArray& data, PasteShape shape, QSize crop, std::stop_token cancel,
                               const DecodeBudget& budget) {
    PastedPicture out;
    if (data.isEmpty()) return out;
    const ImageFormat format = sniff_format(data);
    if (const PictureDecoder decode = picture_decoder(format)) {
        DecodeProblem problem;
        if (shape == PasteShape::AsItIs) {
            PasteCropSink sink(crop, cancel);
            if (decode(data, sink, &problem, budget.pixels)) out.image = sink.image();
        } else {
            // Centred on its square and made a frame as the rows come (frame_from_picture, bit for bit).
            LanczosSink resampler(
                [](QSize canvas) {
                    const int side = std::min(canvas.width(), MAX_FRAME_SIDE);
                    return std::vector<QSize>{QSize(side, side)};
                },
                true);
            StoppableSink sink(resampler, cancel);
            if (decode(data, sink, &problem, budget.pixels)) {
                std::vector<QImage> made = resampler.finish();
                if (made.size() == 1) out.image = std::move(made.front());
            }
        }
        if (out.image.isNull() && !cancel.stop_requested())
            out.error =
                problem.ok() ? describe(DecodeProblem{DecodeProblem::Kind::NotEnoughMemory}) : describe(problem);
        return out;
    }
    if (format != ImageFormat::Ico && format != ImageFormat::Icns) return out;
    const DecodedImages decoded = decode_image_data(data, IconEntries::Every, budget);
    if (!decoded.ok() || decoded.images.empty()) {
        out.error = decoded.error;
        return out;
    }
    // The widest; of several as wide, the last: the richest.
    const QImage* widest = &decoded.images.front();
    for (const QImage& image : decoded.images)
        if (std::max(image.width(), image.height()) >= std::max(widest->width(), widest->height())) widest = &image;
    out.image = shaped(*widest, shape, crop);
    return out;
}

}  // namespace

QByteArray png_with_alpha(const QImage& image) {
    return encode_png(image.convertToFormat(QImage::Format_RGBA8888));
}

QMimeData* mime_for_picture(const QImage& image) {
    auto* mime = new QMimeData;
    mime->setData(kPngMimeType, png_with_alpha(image));
    mime->setImageData(image);
    return mime;
}

ClipboardContent clipboard_content(const QMimeData& mime) {
    ClipboardContent content;
    if (mime.hasFormat(kPngMimeType)) content.pictures.push_back(mime.data(kPngMimeType));
    for (const QString& type : mime.formats())
        if (type.startsWith(QLatin1String("image/")) && type != kPngMimeType)
            content.pictures.push_back(mime.data(type));
    if (content.pictures.empty() && mime.hasImage()) content.platform_image = qvariant_cast<QImage>(mime.imageData());
    content.file = named_file(mime);
    return content;
}

PastedPicture picture_to_paste(const ClipboardContent& content, PasteShape shape, QSize crop, std::stop_token cancel,
                               const DecodeBudget& budget) {
    QString first_error;
    const auto keep_error = [&](const PastedPicture& p) {
        if (first_error.isEmpty()) first_error = p.error;
    };
    for (const QByteArray& data : content.pictures) {
        if (cancel.stop_requested()) return {};
        // Held to the size of a file read whole, as an open holds a file.
        if (data.size() > MAX_WHOLE_READ_BYTES) continue;
        PastedPicture p = decode_for_paste(data, shape, crop, cancel, budget);
        if (!p.image.isNull()) return p;
        keep_error(p);
    }
    if (!content.platform_image.isNull() &&
        acceptable_size(content.platform_image.width(), content.platform_image.height(), budget.pixels))
        return {shaped(content.platform_image, shape, crop), {}};
    if (!content.file.isEmpty() && !cancel.stop_requested()) {
        // A file that cannot be read, or holds no picture, gives none; the caller says so.
        InputFile file;
        ImageFormat format = ImageFormat::Unknown;
        QByteArray data;
        QString unreadable;
        if (file.open(content.file) && sniff_input(file, &format, &unreadable) &&
            read_input(file, format, &data, &unreadable)) {
            PastedPicture p = decode_for_paste(data, shape, crop, cancel, budget);
            if (!p.image.isNull()) return p;
            keep_error(p);
        }
    }
    if (cancel.stop_requested()) return {};
    return {QImage(), first_error};
}

QImage frame_from_picture(const QImage& picture) {
    const QImage square = square_on_transparent(picture.convertToFormat(QImage::Format_RGBA8888));
    if (square.width() <= MAX_FRAME_SIDE) return square;
    return resize_lanczos(square, MAX_FRAME_SIDE, MAX_FRAME_SIDE);
}

}  // namespace glimmer
