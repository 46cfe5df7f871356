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

QString sentence(QString text) {
    text = text.trimmed();
    if (text.isEmpty()) text = QStringLiteral("Unknown error");
    if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
    return text;
}

}  // namespace

bool decode_gif(const QByteArray& data, RowSink& sink, QString* error) {
    error->clear();
    if (!starts_like_gif(data)) {
        *error = QStringLiteral("The file is not a GIF image.");
        return false;
    }
    ensure_allocation_limit();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAutoDetectImageFormat(false);
    // The header's size first: refuse before the reader allocates it.
    const QSize size = reader.size();
    if (size.isValid() && (!acceptable_size(size.width(), size.height()) ||
                           !plausible_pixels(qint64(size.width()) * size.height(), data.size()))) {
        *error = QStringLiteral("The image is too large to open: it claims %1 × %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return false;
    }
    const QImage image = reader.read();  // of a multi-image file, the first image
    if (image.isNull()) {
        *error = sentence(reader.errorString());
        return false;
    }
    if (!acceptable_size(image.width(), image.height()) ||
        !plausible_pixels(qint64(image.width()) * image.height(), data.size())) {
        *error = QStringLiteral("The image is too large to open: it has %1 × %2 pixels.")
                     .arg(image.width())
                     .arg(image.height());
        return false;
    }
    return feed_image(image.convertToFormat(QImage::Format_RGBA8888), sink);
}

}  // namespace glimmer
