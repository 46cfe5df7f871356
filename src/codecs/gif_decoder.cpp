// GIF through Qt's reader, the only format that reaches one of Qt's image plug-ins: its
// fuzz target covers it, and no other plug-in (SVG, TGA, ...) ever sees the data.
#include <QBuffer>
#include <QImageReader>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "resample/lanczos.h"

namespace glimmer {

namespace {

// Qt's reader may allocate up to this much for one image; our own pixel limit comes first.
void ensure_allocation_limit() {
    static const bool once = [] {
        QImageReader::setAllocationLimit(int((MAX_DECODED_PIXELS * 8) / (1024 * 1024)) + 16);
        return true;
    }();
    (void)once;
}

// An image of `size` that the limits refuse, or none.
bool too_large(QSize size, qint64 data_bytes, qint64 budget, const char* claims, DecodeProblem* problem) {
    if (acceptable_size(size.width(), size.height(), budget) &&
        plausible_pixels(qint64(size.width()) * size.height(), data_bytes))
        return false;
    problem->width = size.width();
    problem->height = size.height();
    problem->fail(DecodeProblem::Kind::ReaderTooLarge, QString::fromLatin1(claims));
    return true;
}

}  // namespace

bool decode_gif(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    *problem = {};
    problem->format = QStringLiteral("GIF");
    if (!starts_like_gif(data)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    ensure_allocation_limit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAutoDetectImageFormat(false);
    // The header's size first: refuse before the reader allocates it.
    const QSize size = reader.size();
    if (size.isValid() && too_large(size, data.size(), budget, "claims", problem)) return false;
    const QImage image = reader.read();  // of a multi-image file, the first image
    if (image.isNull()) return problem->fail(DecodeProblem::Kind::ReaderFailed, reader.errorString());
    if (too_large(image.size(), data.size(), budget, "has", problem)) return false;
    return feed_image(image.convertToFormat(QImage::Format_RGBA8888), sink) ||
           problem->fail(DecodeProblem::Kind::Declined);
}

}  // namespace glimmer
