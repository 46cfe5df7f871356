// Animated GIF through Qt's reader, which composes each picture on the ones before it; animated
// PNG by our own walk over its chunks, each picture's data decoded by libpng as a PNG stream of
// its own and composed here.
#include "codecs/animation_decoder.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageReader>
#include <cstring>
#include <optional>

#include "codecs/byte_view.h"
#include "codecs/image_decoders.h"
#include "codecs/png_format.h"
#include "codecs/sniff.h"

namespace glimmer {

// ---- GIF -----------------------------------------------------------------------------------

int gif_picture_count(const QByteArray& data) {
    if (!starts_like_gif(data)) return 0;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAutoDetectImageFormat(false);
    // A negative count, the reader's way of reporting a failure, becomes 0, so callers need to
    // handle no value below that.
    return std::max(0, reader.imageCount());
}

// Decodes the first picture on its own to learn the canvas size, then reads the whole file again
// from the start through a second reader. After a failure `out` may still hold the pictures read
// before it, so the return value decides whether they count.
bool decode_gif_animation(const QByteArray& data, DecodedAnimation* out, DecodeProblem* problem, int most,
                          qint64 budget) {
    *out = {};
    *problem = {};
    problem->format = QStringLiteral("GIF");
    if (!starts_like_gif(data)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    // The first picture through the one decoder of GIF pictures, which checks the header's size.
    ImageCollector first;
    if (!decode_gif(data, first, problem, budget)) return false;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    reader.setAutoDetectImageFormat(false);
    const QSize canvas = first.image().size();
    // Pixels charged per picture; the cast comes before the product so that it is computed in 64
    // bits.
    const qint64 each = qint64(canvas.width()) * canvas.height();
    qint64 left = budget;
    while (true) {
        if (int(out->pictures.size()) >= most) {
            // Only a further picture that the reader says it can deliver marks the result as cut,
            // so reaching `most` is not enough by itself.
            out->cut = reader.canRead();
            break;
        }
        // Checked before the read, so that no picture is decoded beyond what the budget still
        // covers.
        if (left < each) {
            problem->width = canvas.width();
            problem->height = canvas.height();
            return problem->fail(DecodeProblem::Kind::ReaderTooLarge, QStringLiteral("has, in every picture,"));
        }
        const QImage image = reader.read();
        // A null image means either the end of the file or a picture that cannot be read. Both end
        // the loop and keep what came before; only an empty list is turned into a failure below.
        if (image.isNull()) break;
        left -= each;
        AnimationPicture picture;
        // Every picture must have the canvas's size. copy() with the canvas's rectangle crops a
        // larger image and fills what a smaller one lacks with transparent pixels.
        picture.image = image.size() == canvas ? image.convertToFormat(QImage::Format_RGBA8888)
                                               : image.convertToFormat(QImage::Format_RGBA8888).copy(QRect({}, canvas));
        // Asked after read(), when the delay belongs to the picture just read; a negative answer
        // becomes 0.
        picture.delay_ms = std::max(0, reader.nextImageDelay());
        out->pictures.push_back(std::move(picture));
    }
    if (out->pictures.empty()) return problem->fail(DecodeProblem::Kind::ReaderFailed, reader.errorString());
    return true;
}

// ---- APNG ----------------------------------------------------------------------------------

namespace {

struct Chunk {
    QByteArray type;
    ByteView data;
    qint64 at = 0;  // of its length field
};

// The chunks of a PNG stream up to IEND, each inside the data; false when one runs past it.
bool png_chunks(const QByteArray& bytes, std::vector<Chunk>* chunks) {
    const ByteView v(bytes);
    if (!png::starts_with_signature(v)) return false;
    qint64 at = sizeof png::kSignature;
    quint32 length = 0;
    while (v.u32_be(at, &length) && v.has(at + 4, 4)) {
        // Covers the data and the 4-byte checksum after it. The sum is 64-bit, so a length near
        // the 32-bit limit cannot wrap around and pass. The checksum itself is not compared.
        if (!v.has(at + 8, qint64(length) + 4)) return false;
        Chunk c{QByteArray(reinterpret_cast<const char*>(v.data() + at + 4), 4), v.sub(at + 8, length), at};
        chunks->push_back(c);
        // 12 is the length, type and checksum fields of 4 bytes each: an IHDR at 8 with 13 bytes
        // of data puts the next chunk at 33.
        at += 12 + qint64(length);
        if (c.type == "IEND") return true;
    }
    // Data that stops between chunks without an IEND is still accepted, as long as one chunk was
    // found.
    return !chunks->empty();
}

void put_be32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void put_chunk(QByteArray& out, const char* type, const QByteArray& data) {
    put_be32(out, quint32(data.size()));
    // An offset rather than a pointer, because the appends below may move the buffer. The checksum
    // covers the type and the data but not the length, hence the start here.
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    put_be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(data.size() + 4))));
}

// `dispose` says what happens to the picture's area after it is shown: 1 clears it, 2 puts back
// what was there before, anything else leaves it. `blend` 1 draws over the canvas, anything else
// replaces. The delay is a fraction of a second.
struct FrameControl {
    quint32 width = 0, height = 0, x = 0, y = 0;
    quint16 delay_num = 0, delay_den = 0;
    quint8 dispose = 0, blend = 0;
};

bool read_fctl(const ByteView& d, FrameControl* f) {
    auto u16_be = [&](qint64 at, quint16* out) {
        quint8 hi = 0, lo = 0;
        if (!d.u8(at, &hi) || !d.u8(at + 1, &lo)) return false;
        *out = quint16(hi << 8 | lo);
        return true;
    };
    // The first 4 bytes are the sequence number, which is not read. Only the chunk's length is
    // checked here; whether the area fits the canvas is for `finish` to check.
    return d.size() >= 26 && d.u32_be(4, &f->width) && d.u32_be(8, &f->height) && d.u32_be(12, &f->x) &&
           d.u32_be(16, &f->y) && u16_be(20, &f->delay_num) && u16_be(22, &f->delay_den) && d.u8(24, &f->dispose) &&
           d.u8(25, &f->blend);
}

// `src` drawn over `dst` at `at` ("over" of straight alpha), or in its place.
void compose(QImage& dst, const QImage& src, QPoint at, bool over) {
    // Nothing is clipped: both images must have 4 bytes per pixel with alpha last, and `src`
    // placed at `at` must lie wholly inside `dst`.
    for (int y = 0; y < src.height(); ++y) {
        const uchar* s = src.constScanLine(y);
        uchar* d = dst.scanLine(at.y() + y) + 4 * at.x();
        for (int x = 0; x < src.width(); ++x, s += 4, d += 4) {
            const int sa = s[3];
            if (!over || sa == 255) {
                std::memcpy(d, s, 4);
                continue;
            }
            // Besides saving work, this keeps `oa` above 0 for the divisions below.
            if (sa == 0) continue;
            const int da = d[3];
            const int oa = sa * 255 + da * (255 - sa);  // alpha times 255
            // Each colour is weighted by its share of the resulting alpha, and half the divisor is
            // added to round. Source 200 at alpha 128 over an opaque 100 gives oa = 65025 and
            // (6528000 + 3238500 + 32512) / 65025 = 150, with alpha 255.
            for (int c = 0; c < 3; ++c) d[c] = uchar((s[c] * sa * 255 + d[c] * da * (255 - sa) + oa / 2) / oa);
            d[3] = uchar((oa + 127) / 255);
        }
    }
}

}  // namespace

// Walks the chunks' headers alone, so that the first bytes of a file are enough.
bool is_animated_png(const QByteArray& data) {
    const ByteView v(data);
    if (!png::starts_with_signature(v)) return false;
    qint64 at = sizeof png::kSignature;
    quint32 length = 0;
    while (v.u32_be(at, &length) && v.has(at + 4, 4)) {
        // These four bytes have no terminating zero, so they are compared by length.
        const char* type = reinterpret_cast<const char*>(v.data() + at + 4);
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return false;
        if (std::memcmp(type, "acTL", 4) == 0) return true;
        at += 12 + qint64(length);
    }
    return false;
}

// An fcTL chunk opens a picture, the data chunks after it are gathered, and the next fcTL or the
// end of the chunks makes `finish` decode and compose it. As `canvas` carries over from one
// picture to the next, they must be handled in file order.
bool decode_apng_animation(const QByteArray& data, DecodedAnimation* out, DecodeProblem* problem, int most,
                           qint64 budget) {
    *out = {};
    *problem = {};
    problem->format = QStringLiteral("PNG");
    std::vector<Chunk> chunks;
    png::Ihdr ihdr;
    if (!png::read_ihdr(ByteView(data), &ihdr)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    // IHDR must come first because the front chunk supplies the header fields copied into every
    // picture's stream.
    if (!png_chunks(data, &chunks) || chunks.empty() || chunks.front().type != "IHDR")
        return problem->fail(DecodeProblem::Kind::EndsEarly);
    if (!is_animated_png(data)) {
        ImageCollector still;
        if (!decode_png(data, still, problem, budget)) return false;
        out->pictures.push_back({still.image(), 0});
        return true;
    }
    // The canvas is made before any picture is read: it must fit the budget on its own.
    if (!acceptable_size(ihdr.width, ihdr.height, budget)) {
        problem->width = ihdr.width;
        problem->height = ihdr.height;
        return problem->fail(DecodeProblem::Kind::StreamTooLarge);
    }
    const QSize canvas_size(int(ihdr.width), int(ihdr.height));
    const qint64 each = qint64(canvas_size.width()) * canvas_size.height();
    // What every picture's own stream carries besides its size and data: the palette and its
    // transparency, the rest of IHDR.
    const QByteArray ihdr_rest(reinterpret_cast<const char*>(chunks.front().data.data()) + 8,
                               chunks.front().data.size() - 8);
    QByteArray shared;
    // Stops at the first image data, since the palette and its transparency have to come before
    // it.
    for (const Chunk& c : chunks) {
        if (c.type == "IDAT" || c.type == "fdAT" || c.type == "IEND") break;
        if (c.type == "PLTE" || c.type == "tRNS")
            put_chunk(shared, c.type.constData(),
                      QByteArray(reinterpret_cast<const char*>(c.data.data()), c.data.size()));
    }
    QImage canvas(canvas_size, QImage::Format_RGBA8888);
    if (canvas.isNull()) return problem->fail(DecodeProblem::Kind::NotEnoughMemory);
    // A new QImage's pixels are uninitialised, and the first picture may cover only part of the
    // canvas or be blended onto it.
    canvas.fill(Qt::transparent);
    qint64 left = budget;

    // Each picture: its fcTL, then its data (the IDAT chunks when fcTL comes before them, else
    // fdAT chunks, each after its sequence number).
    std::optional<FrameControl> control;
    QByteArray pieces;
    // Does nothing when no picture is open, so the first fcTL can call it too. Taking `control`
    // out closes the picture whatever the outcome.
    auto finish = [&]() -> bool {
        if (!control) return true;
        const FrameControl f = *control;
        control.reset();
        if (int(out->pictures.size()) >= most) {
            out->cut = true;
            return true;
        }
        // The offsets are checked first so that the unsigned subtractions cannot wrap. On a canvas
        // 100 wide, x = 60 leaves 40, and a width of 50 is refused.
        if (f.width == 0 || f.height == 0 || f.x > quint32(canvas.width()) || f.y > quint32(canvas.height()) ||
            f.width > quint32(canvas.width()) - f.x || f.height > quint32(canvas.height()) - f.y)
            return problem->fail(DecodeProblem::Kind::Undecodable,
                                 QStringLiteral("a picture lies outside the animation's canvas"));
        // A picture costs its own pixels plus a full copy of the canvas: 20x10 on a 100x100 canvas
        // takes 10200.
        if (left < each + qint64(f.width) * f.height) {
            problem->width = canvas.width();
            problem->height = canvas.height();
            return problem->fail(DecodeProblem::Kind::StreamTooLarge);
        }
        left -= each + qint64(f.width) * f.height;
        QByteArray stream(reinterpret_cast<const char*>(png::kSignature), sizeof png::kSignature);
        QByteArray header;
        put_be32(header, f.width);
        put_be32(header, f.height);
        header.append(ihdr_rest);
        put_chunk(stream, "IHDR", header);
        stream.append(shared);
        // The pieces are parts of one zlib stream whose split between chunks carries no meaning,
        // so they can be joined into a single IDAT.
        put_chunk(stream, "IDAT", pieces);
        put_chunk(stream, "IEND", {});
        pieces.clear();
        ImageCollector picture;
        // The picture's own pixels were already charged above, so they are added back as the
        // allowance for decoding it.
        if (!decode_png(stream, picture, problem, left + qint64(f.width) * f.height)) return false;
        const QImage image = picture.image().convertToFormat(QImage::Format_RGBA8888);
        const QRect area(int(f.x), int(f.y), int(f.width), int(f.height));
        // The first picture has nothing before it to go back to.
        const quint8 dispose = out->pictures.empty() && f.dispose == 2 ? 1 : f.dispose;
        // Saved before drawing, and only for the area that the picture can change.
        const QImage before = dispose == 2 ? canvas.copy(area) : QImage();
        compose(canvas, image, area.topLeft(), f.blend == 1);
        const int den = f.delay_den == 0 ? 100 : f.delay_den;
        // The copy is taken before disposal, which affects only the pictures that follow. The
        // delay is rounded to whole milliseconds: 1/15 gives (1000 + 7) / 15 = 67.
        out->pictures.push_back({canvas.copy(), int((qint64(f.delay_num) * 1000 + den / 2) / den)});
        if (dispose == 1) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::memset(canvas.scanLine(y) + 4 * area.x(), 0, size_t(area.width()) * 4);
        } else if (dispose == 2) {
            // Replaces rather than blends, so that saved transparent pixels also overwrite the
            // picture.
            compose(canvas, before, area.topLeft(), false);
        }
        return true;
    };
    // IDAT data with no fcTL before it is a default image outside the animation, and is passed
    // over here.
    for (const Chunk& c : chunks) {
        if (c.type == "fcTL") {
            if (!finish()) return false;
            FrameControl f;
            if (!read_fctl(c.data, &f))
                return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("an fcTL chunk is too short"));
            control = f;
        } else if (c.type == "IDAT" && control) {
            pieces.append(reinterpret_cast<const char*>(c.data.data()), c.data.size());
        } else if (c.type == "fdAT" && control && c.data.size() >= 4) {
            // Skips the sequence number; pieces are joined in the order in which the file holds
            // them.
            pieces.append(reinterpret_cast<const char*>(c.data.data()) + 4, c.data.size() - 4);
        }
    }
    // No fcTL follows the last picture, so it is finished here.
    if (!finish()) return false;
    if (out->pictures.empty()) {
        // The animation's pictures are all past the default image: show that one.
        ImageCollector still;
        if (!decode_png(data, still, problem, budget)) return false;
        out->pictures.push_back({still.image(), 0});
    }
    return true;
}

}  // namespace glimmer
