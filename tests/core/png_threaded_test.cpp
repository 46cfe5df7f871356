// The big PNG pictures' threaded reading gives what libpng gives: the same rows of every sound
// picture, however its image data is cut into chunks, and the same verdict on damaged ones
// (cut short, a CRC that does not match, a damaged stream, a bad filter, no Adler-32 trailer,
// a zlib header of another kind), each a generated row of the table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <functional>

#include "codecs/image_decoders.h"
#include "codecs/png_encoder.h"
#include "codecs/png_threaded.h"
#include "support/patterns.h"

using namespace glimmer;

namespace png_threaded_test {

// Every row, as a digest, and how the decoding ended.
struct Rows final : RowSink {
    QCryptographicHash digest{QCryptographicHash::Sha256};
    int rows = 0, width = 0, bytes_per_pixel = 0;
    bool begin(const RowFormat& format) override {
        width = format.width;
        bytes_per_pixel = format.layout == RowLayout::Rgba8888 ? 4 : 3;
        return true;
    }
    void row(int y, const uchar* pixels) override {
        EXPECT_EQ(y, rows);
        ++rows;
        digest.addData(QByteArrayView(reinterpret_cast<const char*>(pixels), qsizetype(width) * bytes_per_pixel));
    }
};

struct Outcome {
    bool ok = false;
    int rows = 0;
    QByteArray digest;
};

Outcome from_memory(const QByteArray& png) {
    Rows rows;
    DecodeProblem problem;
    const bool ok = decode_png(png, rows, &problem);
    return {ok, rows.rows, rows.digest.result()};
}

Outcome threaded(QByteArray png, ThreadedPng* how = nullptr) {
    QBuffer file(&png);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    Rows rows;
    DecodeProblem problem;
    const ThreadedPng result = decode_png_threaded(file, rows, &problem);
    if (how) *how = result;
    if (result == ThreadedPng::Failed) {
        EXPECT_FALSE(problem.ok());
    }
    return {result == ThreadedPng::Done, rows.rows, rows.digest.result()};
}

quint32 be32(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8 |
           uchar(b[at + 3]);
}
void put_be32(QByteArray& b, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.append(char((v >> shift) & 0xff));
}
QByteArray chunk(const QByteArray& type, const QByteArray& body) {
    QByteArray out;
    put_be32(out, quint32(body.size()));
    out += type + body;
    put_be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>((type + body).constData()), uInt(4 + body.size()))));
    return out;
}

// A PNG's parts: what precedes the image data, the zlib stream, what follows it.
struct Parts {
    QByteArray head, stream, tail;
};
Parts parts_of(const QByteArray& png) {
    Parts parts;
    qsizetype at = 8;
    parts.head = png.left(8);
    bool seen = false;
    while (at + 12 <= png.size()) {
        const quint32 length = be32(png, at);
        const QByteArray type = png.mid(at + 4, 4), whole = png.mid(at, 12 + length);
        if (type == "IDAT") {
            parts.stream += png.mid(at + 8, length);
            seen = true;
        } else {
            (seen ? parts.tail : parts.head) += whole;
        }
        at += 12 + length;
    }
    return parts;
}
// The stream cut into IDAT chunks of `piece` bytes (all of it in one when 0).
QByteArray with_stream(const Parts& parts, const QByteArray& stream, qsizetype piece = 0) {
    QByteArray out = parts.head;
    for (qsizetype at = 0; at < stream.size() || at == 0; at += piece ? piece : stream.size()) {
        out += chunk("IDAT", stream.mid(at, piece ? piece : stream.size()));
        if (stream.isEmpty()) break;
    }
    return out + parts.tail;
}
// The rows' filtered bytes compressed anew (for pictures of other filters and streams).
QByteArray zlib_of(const QByteArray& raw, int level = 6, int window = 15) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, window, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(raw.size()))) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}
QByteArray inflated(const QByteArray& stream) {
    QByteArray out(64 << 20, '\0');
    uLongf size = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stream.constData()),
               uLong(stream.size()));
    out.truncate(qsizetype(size));
    return out;
}

class PngThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = png_threaded_pixels();
        png_threaded_pixels() = 1;
    }
    void TearDown() override { png_threaded_pixels() = saved_; }
    qint64 saved_ = 0;
};

}  // namespace png_threaded_test

using namespace png_threaded_test;

// Sound pictures of both layouts and many shapes, their data in one chunk or in pieces down to
// a byte: the rows are libpng's.
TEST_F(PngThreaded, TheRowsOfEverySoundPictureAreLibpngs) {
    struct Case {
        QImage image;
        bool rgb;
    };
    const std::vector<Case> cases = {
        {fixtures::random_rgba(1, 1, 1), false},         {fixtures::random_rgba(7, 3, 2), false},
        {fixtures::gradient_pattern(300, 97, 3), false}, {fixtures::gradient_pattern(64, 64, 4), true},
        {fixtures::random_rgba(129, 40, 5), true},       {fixtures::gradient_pattern(1000, 3, 6), false},
    };
    for (const Case& c : cases) {
        const QByteArray png = c.rgb ? encode_png_rgb(c.image) : encode_png(c.image);
        const Parts parts = parts_of(png);
        for (qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(4096)}) {
            SCOPED_TRACE(QString("%1x%2 %3, pieces of %4")
                             .arg(c.image.width())
                             .arg(c.image.height())
                             .arg(c.rgb ? "RGB" : "RGBA")
                             .arg(piece)
                             .toStdString());
            const QByteArray cut = with_stream(parts, parts.stream, piece);
            const Outcome want = from_memory(cut), got = threaded(cut);
            ASSERT_TRUE(want.ok);
            EXPECT_TRUE(got.ok);
            EXPECT_EQ(got.rows, want.rows);
            EXPECT_EQ(got.digest, want.digest);
        }
    }
    // Other kinds are libpng's alone: palettes, grey, 16 bits, interlacing, tRNS, small ones.
    png_threaded_pixels() = 1'000'000;
    ThreadedPng how;
    threaded(encode_png(fixtures::gradient_pattern(64, 64, 1)), &how);
    EXPECT_EQ(how, ThreadedPng::NotForIt);
    png_threaded_pixels() = 1;
    QImage grey = fixtures::gradient_pattern(20, 20, 1).convertToFormat(QImage::Format_Grayscale8);
    QByteArray grey_png;
    QBuffer buffer(&grey_png);
    buffer.open(QIODevice::WriteOnly);
    grey.save(&buffer, "PNG");
    threaded(grey_png, &how);
    EXPECT_EQ(how, ThreadedPng::NotForIt);
}

// Damaged pictures, each made from a sound one: the threaded reading refuses exactly what
// libpng refuses, and gives the rows it gives of what it accepts.
TEST_F(PngThreaded, DamageGetsLibpngsVerdict) {
    const QImage image = fixtures::gradient_pattern(120, 50, 7);
    const QByteArray png = encode_png(image);
    const Parts parts = parts_of(png);
    const QByteArray raw = inflated(parts.stream);
    ASSERT_EQ(raw.size(), 50 * (1 + 120 * 4));
    struct Case {
        QString what;
        QByteArray png;
    };
    std::vector<Case> cases;
    for (qsizetype cut : {qsizetype(40), png.size() / 2, png.size() - 13, png.size() - 12, png.size() - 1})
        cases.push_back({QString("cut at %1 of %2").arg(cut).arg(png.size()), png.left(cut)});
    for (qsizetype piece : {qsizetype(0), qsizetype(100)}) {
        const QByteArray whole = with_stream(parts, parts.stream, piece);
        for (const qsizetype offset : {qsizetype(0), qsizetype(1)}) {
            QByteArray bad_crc = whole;
            // The first IDAT's CRC, or the last's.
            const qsizetype at =
                offset == 0 ? bad_crc.indexOf("IDAT") + 4 + (piece ? piece : parts.stream.size())
                            : bad_crc.lastIndexOf("IDAT") + 4 + (parts.stream.size() % (piece ? piece : 1 << 30));
            bad_crc[at] = char(bad_crc[at] ^ 0x40);
            cases.push_back(
                {QString("a CRC of %1 chunk, pieces of %2").arg(offset ? "the last" : "the first").arg(piece),
                 bad_crc});
        }
    }
    for (qsizetype at : {qsizetype(2), qsizetype(10), parts.stream.size() / 2, parts.stream.size() - 6}) {
        QByteArray stream = parts.stream;
        stream[at] = char(stream[at] ^ 0x5a);
        cases.push_back({QString("the stream's byte %1 changed, its CRC right").arg(at), with_stream(parts, stream)});
    }
    cases.push_back({"no Adler-32 trailer", with_stream(parts, parts.stream.chopped(4))});
    cases.push_back({"half the trailer", with_stream(parts, parts.stream.chopped(2))});
    cases.push_back({"the trailer in a chunk of its own",
                     with_stream(parts, parts.stream.chopped(4))
                         .replace(with_stream(parts, parts.stream.chopped(4)).indexOf(parts.tail), parts.tail.size(),
                                  chunk("IDAT", parts.stream.right(4)) + parts.tail)});
    cases.push_back(
        {"a wrong Adler-32", with_stream(parts, parts.stream.chopped(4) + QByteArray("\x01\x02\x03\x04", 4))});
    cases.push_back({"bytes after the stream", with_stream(parts, parts.stream + QByteArray(100, '\x33'))});
    cases.push_back({"an empty IDAT first", with_stream(parts, QByteArray())
                                                .replace(with_stream(parts, QByteArray()).indexOf(parts.tail),
                                                         parts.tail.size(), chunk("IDAT", parts.stream) + parts.tail)});
    cases.push_back({"data short of the last row", with_stream(parts, zlib_of(raw.chopped(100)))});
    cases.push_back({"data for a row more", with_stream(parts, zlib_of(raw + raw.left(481)))});
    QByteArray bad_filter = raw;
    bad_filter[481 * 10] = 5;
    cases.push_back({"a filter type 5", with_stream(parts, zlib_of(bad_filter))});
    cases.push_back({"stored blocks", with_stream(parts, zlib_of(raw, 0))});
    cases.push_back({"a window of 512 bytes", with_stream(parts, zlib_of(raw, 9, 9))});
    QByteArray wrong_window = zlib_of(raw);
    wrong_window[0] = char(0x18);  // claims 512 bytes of window: distances beyond refused
    wrong_window[1] = char((31 - (0x18 * 256) % 31) % 31);
    cases.push_back({"a stream whose header claims a smaller window", with_stream(parts, wrong_window)});
    QByteArray dictionary = parts.stream;
    dictionary[1] = char(uchar(dictionary[1]) | 0x20);
    dictionary[1] = char((uchar(dictionary[1]) & ~0x1f) |
                         ((31 - ((uchar(dictionary[0]) * 256 + (uchar(dictionary[1]) & ~0x1f)) % 31)) % 31));
    cases.push_back({"a preset dictionary", with_stream(parts, dictionary)});
    cases.push_back({"not a zlib stream", with_stream(parts, QByteArray("\x07\x00", 2) + parts.stream.mid(2))});
    cases.push_back({"a chunk not IDAT between IDATs", [&] {
                         QByteArray two = with_stream(parts, parts.stream, parts.stream.size() / 2 + 1);
                         const qsizetype second = two.indexOf("IDAT", two.indexOf("IDAT") + 4) - 4;
                         return two.insert(second, chunk("tEXt", "a\0b"));
                     }()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        ThreadedPng how;
        const Outcome want = from_memory(c.png), got = threaded(c.png, &how);
        // Read the threaded way, but for a file cut off before its image data starts.
        EXPECT_EQ(how == ThreadedPng::NotForIt, c.what == QString("cut at 40 of %1").arg(png.size()));
        if (how == ThreadedPng::NotForIt) continue;
        EXPECT_EQ(got.ok, want.ok);
        if (want.ok && got.ok) {
            EXPECT_EQ(got.rows, want.rows);
            EXPECT_EQ(got.digest, want.digest);
        }
    }
}

// Chunks before the image data that libpng refuses (a type of other than four letters, an
// ancillary chunk beyond the chunk limit, an IDAT longer than the picture's rows could need):
// the threaded reading leaves the picture to libpng, so reading the file gives libpng's
// verdict, whatever the chunk is (an ancillary one it would otherwise skip unread).
TEST_F(PngThreaded, ChunksLibpngRefusesAreLeftToIt) {
    const QByteArray png = encode_png(fixtures::random_rgba(5, 3, 8));
    const Parts parts = parts_of(png);
    const qsizetype idat = png.indexOf("IDAT") - 4;
    // A chunk whose header claims `length` bytes, with only `body` there.
    const auto claimed = [](const QByteArray& type, quint32 length, const QByteArray& body) {
        QByteArray out;
        put_be32(out, length);
        return out + type + body + QByteArray(4, '\0');
    };
    struct Case {
        const char* what;
        QByteArray png;
    };
    const std::vector<Case> cases = {
        {"a type with a byte not a letter", QByteArray(png).insert(idat, chunk(QByteArray("tE\xeat", 4), "seed"))},
        {"a type with a digit", QByteArray(png).insert(idat, chunk("gAM1", "abcd"))},
        {"a type with '[' (between the cases)", QByteArray(png).insert(idat, chunk("tE[t", "x"))},
        {"an ancillary chunk of 8 MiB and a byte",
         QByteArray(png).insert(idat, claimed("tEXt", 8 * 1024 * 1024 + 1, "a"))},
        {"an IDAT far longer than the rows need", parts.head + claimed("IDAT", 9 * 1024 * 1024, parts.stream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ThreadedPng how;
        threaded(c.png, &how);
        EXPECT_EQ(how, ThreadedPng::NotForIt);
        const Outcome want = from_memory(c.png);
        EXPECT_FALSE(want.ok);
        QByteArray bytes = c.png;
        QBuffer file(&bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        Rows rows;
        DecodeProblem problem;
        EXPECT_FALSE(decode_png_file(file, rows, &problem));
        EXPECT_FALSE(problem.ok());
    }
    // The limits' own edge: an ancillary chunk of exactly 8 MiB is skipped by both.
    const QByteArray big = QByteArray(png).insert(idat, chunk("zzZz", QByteArray(8 * 1024 * 1024, 'q')));
    ThreadedPng how;
    const Outcome want = from_memory(big), got = threaded(big, &how);
    EXPECT_TRUE(want.ok);
    EXPECT_EQ(how, ThreadedPng::Done);
    EXPECT_EQ(got.digest, want.digest);
}
