// The single-picture decoders: PNG (libpng), JPEG (libjpeg-turbo) and BMP files (our bitmap
// reader), on fixtures built here byte by byte or with the libraries' own writers, and the
// allow-list that keeps every other format away from Qt's plug-ins.
#include <gtest/gtest.h>
#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>
#include <cstdio>

#include <QBuffer>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/image_decoders.h"
#include "document/rgba.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// ---- A sink that records what a decoder delivers ------------------------------------------------

struct RecordingSink final : RowSink {
    RowFormat format;
    int begins = 0;
    std::vector<int> order;  // the y of every row, as delivered
    std::vector<std::vector<uchar>> rows;
    bool begin(const RowFormat& f) override {
        format = f;
        ++begins;
        rows.assign(size_t(f.height), {});
        return true;
    }
    void row(int y, const uchar* pixels) override {
        order.push_back(y);
        const int n = format.layout == RowLayout::Rgba8888 ? 4 : 3;
        rows[size_t(y)].assign(pixels, pixels + size_t(format.width) * n);
    }
    Rgba at(int x, int y) const {
        const auto& r = rows[size_t(y)];
        if (format.layout == RowLayout::Rgba8888) return {r[4 * x], r[4 * x + 1], r[4 * x + 2], r[4 * x + 3]};
        return {r[3 * x], r[3 * x + 1], r[3 * x + 2], 255};
    }
    // Every row once, top to bottom.
    bool complete() const {
        if (begins != 1 || int(order.size()) != format.height) return false;
        for (int y = 0; y < format.height; ++y)
            if (order[size_t(y)] != y) return false;
        return true;
    }
};

// ---- PNG fixtures, written with libpng ----------------------------------------------------------

struct PngSpec {
    int width = 1;
    int height = 1;
    int bit_depth = 8;
    int color_type = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> trans_alpha;  // palette transparency
    png_color_16 trans_color{};         // grey or RGB transparency (at the image's depth)
    bool has_trans_color = false;
    std::vector<std::vector<uchar>> rows;  // packed as PNG stores them (16-bit big-endian)
};

void append_bytes(png_structp png, png_bytep data, size_t length) {
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

QByteArray write_png(const PngSpec& s) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(s.width), png_uint_32(s.height), s.bit_depth, s.color_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
    if (!s.trans_alpha.empty()) png_set_tRNS(png, info, s.trans_alpha.data(), int(s.trans_alpha.size()), nullptr);
    if (s.has_trans_color) png_set_tRNS(png, info, nullptr, 0, &s.trans_color);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const auto& r : s.rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

uchar scale16(int v) {
    return uchar((v * 255 + 32767) / 65535);
}

// ---- BMP fixtures, byte by byte -------------------------------------------------------------------

struct BmpSpec {
    int header_size = 40;
    int width = 1;
    int height = 1;  // negative: top-down
    int bpp = 24;
    quint32 compression = 0;
    std::vector<quint32> masks;  // after a 40-byte header, or inside a larger one
    std::vector<QRgb> palette;
    int palette_entry = 4;  // 3 for OS/2 1.x headers
    quint32 colors_used = 0;
    QByteArray pixels;      // as stored
    qint64 pixels_at = -1;  // the file header's offset; -1: right after the palette
};

QByteArray write_bmp(const BmpSpec& s) {
    QByteArray dib;
    le32(dib, quint32(s.header_size));
    if (s.header_size == 12) {
        le16(dib, quint32(s.width));
        le16(dib, quint32(s.height));
        le16(dib, 1);
        le16(dib, quint32(s.bpp));
    } else {
        le32(dib, quint32(s.width));
        le32(dib, quint32(s.height));
        le16(dib, 1);
        le16(dib, quint32(s.bpp));
        le32(dib, s.compression);
        le32(dib, quint32(s.pixels.size()));
        le32(dib, 2835);
        le32(dib, 2835);
        le32(dib, s.colors_used);
        le32(dib, 0);
        if (s.header_size < 40) dib.truncate(s.header_size);  // OS/2 2.x headers stop early
        while (dib.size() < s.header_size) dib.append(char(0));
        if (s.header_size >= 52)
            for (size_t i = 0; i < s.masks.size() && 40 + 4 * i < size_t(s.header_size); ++i)
                set_le32(dib, int(40 + 4 * i), s.masks[i]);
        else
            for (quint32 m : s.masks) le32(dib, m);
    }
    for (QRgb c : s.palette) {
        dib.append(char(qBlue(c)));
        dib.append(char(qGreen(c)));
        dib.append(char(qRed(c)));
        if (s.palette_entry == 4) dib.append(char(0));
    }
    const qint64 at = s.pixels_at >= 0 ? s.pixels_at : 14 + dib.size();
    while (14 + dib.size() < at) dib.append(char(0x5a));
    QByteArray file("BM");
    le32(file, quint32(14 + dib.size() + s.pixels.size()));
    le32(file, 0);
    le32(file, quint32(at));
    return file + dib + s.pixels;
}

// Little-endian pixel values, rows padded to 4 bytes.
QByteArray packed_rows(const std::vector<std::vector<quint32>>& rows, int bytes_per_pixel) {
    QByteArray out;
    for (const auto& r : rows) {
        QByteArray row;
        for (quint32 v : r)
            for (int i = 0; i < bytes_per_pixel; ++i) row.append(char((v >> (8 * i)) & 0xff));
        while (row.size() % 4) row.append(char(0));
        out += row;
    }
    return out;
}

QImage decode_one(const QByteArray& data) {
    const DecodedImages d = decode_image_data(data);
    EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    return d.images.size() == 1 ? d.images[0] : QImage();
}

QString refusal(const QByteArray& data) {
    const DecodedImages d = decode_image_data(data);
    EXPECT_TRUE(d.images.empty());
    EXPECT_TRUE(d.error.endsWith('.')) << d.error.toStdString();
    return d.error;
}

// Runs `f` with standard error redirected; returns what was written to it.
template <typename F>
QByteArray captured_stderr(F f) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(file.handle(), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    file.seek(0);
    return file.readAll();
}

}  // namespace

// ---- PNG ---------------------------------------------------------------------------------------------

TEST(PngDecoder, SixteenBitChannelsAreRoundedForEveryValue) {
    // 256 x 256 grey, 16 bits: every value from 0 to 65535 once.
    PngSpec s;
    s.width = s.height = 256;
    s.bit_depth = 16;
    s.color_type = PNG_COLOR_TYPE_GRAY;
    for (int y = 0; y < 256; ++y) {
        std::vector<uchar> row;
        for (int x = 0; x < 256; ++x) {
            row.push_back(uchar(y));  // big-endian: high byte first
            row.push_back(uchar(x));
        }
        s.rows.push_back(row);
    }
    RecordingSink sink;
    DecodeProblem problem;
    ASSERT_TRUE(decode_png(write_png(s), sink, &problem)) << describe(problem).toStdString();
    ASSERT_TRUE(sink.complete());
    EXPECT_EQ(sink.format.layout, RowLayout::Rgb888);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uchar want = scale16(y * 256 + x);
            ASSERT_EQ(sink.at(x, y), (Rgba{want, want, want, 255})) << "value " << y * 256 + x;
        }
}

TEST(PngDecoder, TransparencyChunksOfEveryColourType) {
    struct Case {
        const char* name;
        PngSpec spec;
        Rgba first, second;  // the two pixels of the 2 x 1 picture
    };
    std::vector<Case> cases;
    {
        // Grey at 1, 2, 4 and 8 bits: black is transparent, the top value opaque white.
        for (int depth : {1, 2, 4, 8}) {
            Case c;
            c.name = "grey";
            c.spec.width = 2;
            c.spec.bit_depth = depth;
            c.spec.color_type = PNG_COLOR_TYPE_GRAY;
            const int top = (1 << depth) - 1;
            c.spec.rows = {{uchar(depth == 8 ? 0 : top << (8 - 2 * depth))}};
            if (depth == 8) c.spec.rows = {{0, 255}};
            c.spec.trans_color.gray = 0;
            c.spec.has_trans_color = true;
            c.first = {0, 0, 0, 0};
            c.second = {255, 255, 255, 255};
            cases.push_back(c);
        }
    }
    {
        Case c;
        c.name = "grey 16";
        c.spec.width = 2;
        c.spec.bit_depth = 16;
        c.spec.color_type = PNG_COLOR_TYPE_GRAY;
        c.spec.rows = {{0x12, 0x34, 0x12, 0x35}};  // only the exact 16-bit value is transparent
        c.spec.trans_color.gray = 0x1234;
        c.spec.has_trans_color = true;
        c.first = {scale16(0x1234), scale16(0x1234), scale16(0x1234), 0};
        c.second = {scale16(0x1235), scale16(0x1235), scale16(0x1235), 255};
        cases.push_back(c);
    }
    {
        Case c;
        c.name = "RGB 8";
        c.spec.width = 2;
        c.spec.rows = {{10, 20, 30, 10, 20, 31}};
        c.spec.trans_color.red = 10, c.spec.trans_color.green = 20, c.spec.trans_color.blue = 30;
        c.spec.has_trans_color = true;
        c.first = {10, 20, 30, 0};
        c.second = {10, 20, 31, 255};
        cases.push_back(c);
    }
    {
        Case c;
        c.name = "RGB 16";
        c.spec.width = 2;
        c.spec.bit_depth = 16;
        c.spec.rows = {{0xff, 0xff, 0x80, 0x00, 0x00, 0x01, 0xff, 0xff, 0x80, 0x00, 0x00, 0x02}};
        c.spec.trans_color.red = 0xffff, c.spec.trans_color.green = 0x8000, c.spec.trans_color.blue = 0x0001;
        c.spec.has_trans_color = true;
        c.first = {255, scale16(0x8000), 0, 0};
        c.second = {255, scale16(0x8000), 0, 255};
        cases.push_back(c);
    }
    {
        Case c;
        c.name = "palette";
        c.spec.width = 2;
        c.spec.color_type = PNG_COLOR_TYPE_PALETTE;
        c.spec.palette = {{200, 100, 50}, {1, 2, 3}};
        c.spec.trans_alpha = {77};  // shorter than the palette: entry 1 is opaque
        c.spec.rows = {{0, 1}};
        c.first = {200, 100, 50, 77};
        c.second = {1, 2, 3, 255};
        cases.push_back(c);
    }
    {
        Case c;
        c.name = "grey and alpha 16";
        c.spec.width = 2;
        c.spec.bit_depth = 16;
        c.spec.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
        c.spec.rows = {{0x80, 0x80, 0x00, 0x81, 0xff, 0xff, 0xff, 0x7f}};
        c.first = {scale16(0x8080), scale16(0x8080), scale16(0x8080), scale16(0x0081)};
        c.second = {255, 255, 255, scale16(0xff7f)};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.spec.bit_depth);
        const QByteArray png = write_png(c.spec);
        ASSERT_FALSE(png.isEmpty());
        RecordingSink sink;
        DecodeProblem problem;
        ASSERT_TRUE(decode_png(png, sink, &problem)) << describe(problem).toStdString();
        ASSERT_TRUE(sink.complete());
        EXPECT_EQ(sink.format.layout, RowLayout::Rgba8888);
        EXPECT_EQ(sink.at(0, 0), c.first);
        EXPECT_EQ(sink.at(1, 0), c.second);
    }
}

TEST(PngDecoder, InterlacedRowsArriveInOrderAndMatchTheSequentialPicture) {
    PngSpec s;
    s.width = 13;
    s.height = 11;
    s.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < s.height; ++y) {
        std::vector<uchar> row;
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < 4; ++c) row.push_back(uchar(x * 19 + y * 7 + c * 61));
        s.rows.push_back(row);
    }
    const QImage plain = decode_one(write_png(s));
    s.interlaced = true;
    RecordingSink sink;
    DecodeProblem problem;
    ASSERT_TRUE(decode_png(write_png(s), sink, &problem)) << describe(problem).toStdString();
    ASSERT_TRUE(sink.complete());
    ASSERT_EQ(plain.size(), QSize(13, 11));
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(sink.at(x, y), pixel_at(plain, x, y)) << x << "," << y;
}

// A cancelled sink stops the reading between rows: no error, no further row. An interlaced
// picture, read whole before its first row goes out, stops during the passes.
TEST(PngDecoder, ACancelledSinkStopsTheRowsWithoutAnError) {
    struct Cancelling final : RowSink {
        RecordingSink record;
        size_t rows_before_cancel;
        explicit Cancelling(size_t n) : rows_before_cancel(n) {}
        bool begin(const RowFormat& f) override { return record.begin(f); }
        void row(int y, const uchar* pixels) override { record.row(y, pixels); }
        bool cancelled() const override { return record.order.size() >= rows_before_cancel; }
    };
    PngSpec s;
    s.width = 9;
    s.height = 40;
    s.color_type = PNG_COLOR_TYPE_RGB;
    s.rows.assign(size_t(s.height), std::vector<uchar>(size_t(s.width) * 3, 0x80));
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "sequential");
        s.interlaced = interlaced;
        Cancelling sink(interlaced ? 0 : 3);
        DecodeProblem problem;
        EXPECT_FALSE(decode_png(write_png(s), sink, &problem));
        EXPECT_EQ(problem.kind, DecodeProblem::Kind::Declined) << describe(problem).toStdString();
        EXPECT_EQ(sink.record.order, interlaced ? std::vector<int>{} : (std::vector<int>{0, 1, 2}));
    }
}

TEST(PngDecoder, TruncatedAndDamagedDataSayWhatIsWrongAndStayOffTheConsole) {
    // 4096 x 4096 of one colour compresses to a few kilobytes: cut to 1 kB it still claims
    // its full size, which is no reason to call it too large.
    PngSpec big;
    big.width = big.height = 4096;
    big.rows.assign(4096, std::vector<uchar>(4096 * 3, 0x40));
    const QByteArray whole = write_png(big);
    ASSERT_GT(whole.size(), 2000);
    PngSpec small;
    small.width = small.height = 64;
    for (int y = 0; y < 64; ++y) {
        std::vector<uchar> row;
        for (int x = 0; x < 64 * 3; ++x) row.push_back(uchar(x * y + x));
        small.rows.push_back(row);
    }
    const QByteArray good = write_png(small);
    QByteArray bad_crc = good;
    bad_crc[bad_crc.indexOf("IDAT") + 10] = char(bad_crc[bad_crc.indexOf("IDAT") + 10] ^ 0x55);
    QByteArray bad_depth = good;
    bad_depth[24] = 3;  // an RGB bit depth that does not exist

    struct Case {
        const char* name;
        QByteArray data;
        const char* message;
    };
    const Case cases[] = {
        {"4096 x 4096 cut to 1 kB", whole.left(1024), "The file is truncated"},
        {"64 x 64 cut in its data", good.left(good.size() / 2), "The file is truncated"},
        {"cut inside the header", good.left(20), "The file is truncated"},
        {"corrupted data", bad_crc, "The file is damaged"},
        {"impossible depth", bad_depth, "The file is damaged"},
    };
    const QByteArray console = captured_stderr([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(refusal(c.data).startsWith(QString::fromUtf8(c.message))) << refusal(c.data).toStdString();
        }
    });
    EXPECT_TRUE(console.isEmpty()) << console.toStdString();
    // Complete, the same data is no claim too large; a file cut only after its last pixel
    // row opens.
    PictureInfo info;
    DecodeProblem problem;
    ASSERT_TRUE(read_png_info(whole, &info, &problem)) << describe(problem).toStdString();
    EXPECT_EQ(info.width, 4096);
    EXPECT_EQ(decode_one(good.left(good.size() - 12)).size(), QSize(64, 64));  // without IEND
}

// The guard against claims that the data cannot hold counts pixels below 8 bits as packing
// more into a byte: a blank 1-bit 4096 x 4096 picture (about 2 kB) opens; the same claim with
// 8-bit RGB pixels in as few bytes is still refused.
TEST(PngDecoder, PixelsBelowEightBitsMayPackMoreIntoEachByte) {
    PngSpec blank;
    blank.width = blank.height = 4096;
    blank.bit_depth = 1;
    blank.color_type = PNG_COLOR_TYPE_GRAY;
    blank.rows.assign(4096, std::vector<uchar>(4096 / 8, 0xff));
    const QByteArray data = write_png(blank);
    ASSERT_LT(data.size(), 4096 * 4096 / 1024);  // beyond what 8-bit pixels could pack
    struct CountingSink final : RowSink {
        int rows = 0;
        Rgba first{};
        bool begin(const RowFormat& f) override { return f.width == 4096 && f.height == 4096; }
        void row(int y, const uchar* p) override {
            if (y == 0) first = {p[0], p[1], p[2], 255};
            ++rows;
        }
    } sink;
    DecodeProblem problem;
    ASSERT_TRUE(decode_png(data, sink, &problem)) << describe(problem).toStdString();
    EXPECT_EQ(sink.rows, 4096);
    EXPECT_EQ(sink.first, (Rgba{255, 255, 255, 255}));

    QByteArray rgb_claim = data;  // the same bytes claiming 8-bit RGB: 24 times the data
    rgb_claim[24] = 8;
    rgb_claim[25] = PNG_COLOR_TYPE_RGB;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(rgb_claim.constData() + 12), 17);  // IHDR
    for (int i = 0; i < 4; ++i) rgb_claim[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    EXPECT_TRUE(refusal(rgb_claim).startsWith("The file is too large to open")) << refusal(rgb_claim).toStdString();
}

// Read from an open file in pieces, the rows are those of the same bytes in memory: across the
// pieces (a picture of several of them), interlaced, at 16 bits with transparency, from a
// palette. A file that ends early is refused.
TEST(PngDecoder, FromAFileTheRowsAreThoseOfTheSameData) {
    // A picture whose stored row bytes are value(i, y).
    const auto spec_of = [](int width, int height, int bit_depth, int color_type, int row_bytes, auto value) {
        PngSpec s;
        s.width = width;
        s.height = height;
        s.bit_depth = bit_depth;
        s.color_type = color_type;
        for (int y = 0; y < height; ++y) {
            std::vector<uchar> row;
            for (int i = 0; i < row_bytes; ++i) row.push_back(value(i, y));
            s.rows.push_back(row);
        }
        return s;
    };
    std::vector<std::pair<const char*, PngSpec>> specs;
    quint32 seed = 1;  // about 1 MB that does not compress: four pieces of the file
    specs.emplace_back("noise, several pieces", spec_of(700, 500, 8, PNG_COLOR_TYPE_RGB_ALPHA, 700 * 4, [&](int, int) {
                           return uchar((seed = seed * 1664525u + 1013904223u) >> 24);
                       }));
    PngSpec deep = spec_of(13, 11, 16, PNG_COLOR_TYPE_RGB, 13 * 6, [](int i, int y) { return uchar(i * 37 + y * 11); });
    deep.interlaced = true;
    deep.has_trans_color = true;
    deep.trans_color.red = 0x1234;
    deep.rows[3] = {0x12, 0x34, 0, 0, 0, 0};  // the transparent colour, first pixel of row 3
    deep.rows[3].resize(13 * 6, 0x77);
    specs.emplace_back("16-bit, interlaced, transparent colour", deep);
    PngSpec palette;
    palette.width = 9;
    palette.height = 4;
    palette.bit_depth = 1;
    palette.color_type = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{200, 10, 20}, {5, 6, 7}};
    palette.trans_alpha = {128};
    palette.rows.assign(4, {0xa5, 0x80});
    specs.emplace_back("1-bit palette with alpha", palette);

    for (const auto& [name, spec] : specs) {
        SCOPED_TRACE(name);
        QByteArray data = write_png(spec);
        ASSERT_FALSE(data.isEmpty());
        ImageCollector from_memory, from_file;
        DecodeProblem problem;
        ASSERT_TRUE(decode_png(data, from_memory, &problem)) << describe(problem).toStdString();
        QBuffer file(&data);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        file.seek(data.size() / 2);  // the decoder starts at the beginning wherever the file stands
        ASSERT_TRUE(decode_png_file(file, from_file, &problem)) << describe(problem).toStdString();
        EXPECT_TRUE(SameRgba(from_file.image(), from_memory.image()));

        QByteArray cut = data.left(data.size() - 40);
        QBuffer cut_file(&cut);
        ASSERT_TRUE(cut_file.open(QIODevice::ReadOnly));
        ImageCollector partial;
        EXPECT_FALSE(decode_png_file(cut_file, partial, &problem));
        EXPECT_FALSE(problem.ok());
        EXPECT_TRUE(partial.image().isNull());
    }
}

// ---- BMP files -----------------------------------------------------------------------------------------

TEST(BmpDecoder, BitFieldsOfAnyWidthAreScaledExactlyAndAlphaMasksHonoured) {
    struct Case {
        const char* name;
        int bpp;
        int header_size;
        quint32 compression;
        std::vector<quint32> masks;  // R, G, B (, A)
        quint32 value;
        Rgba expected;
    };
    // Exact scaling: value × 255 ÷ max, rounded (a 1-bit channel gives 255, not 128).
    const Case cases[] = {
        {"5-5-5 white", 16, 40, 0, {}, 0x7fff, {255, 255, 255, 255}},
        {"5-5-5 one step", 16, 40, 0, {}, (1 << 10) | (2 << 5) | 3, {8, 16, 25, 255}},
        {"5-6-5", 16, 40, 3, {0xf800, 0x07e0, 0x001f}, 0xffff, {255, 255, 255, 255}},
        {"2-3-1", 16, 40, 3, {0x30, 0x0e, 0x01}, (1 << 4) | (3 << 1) | 1, {85, 109, 255, 255}},
        {"1-bit channels", 16, 40, 3, {0x4, 0x2, 0x1}, 0x5, {255, 0, 255, 255}},
        {"4-4-4-4 alpha", 16, 56, 3, {0x0f00, 0x00f0, 0x000f, 0xf000}, 0x8f31, {255, 51, 17, 136}},
        {"5-5-5-1 alpha", 16, 40, 6, {0x7c00, 0x03e0, 0x001f, 0x8000}, 0x7c00, {255, 0, 0, 0}},
        {"10-10-10-2",
         32,
         124,
         3,
         {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000},
         (1u << 30) | (0x3ffu << 20) | (512u << 10) | 1u,
         {255, 128, 0, 85}},
        {"8-12-8-4", 32, 56, 3, {0xff000000, 0x00fff000, 0x00000ff0, 0x0000000f}, 0x80800805u, {128, 128, 128, 85}},
        {"11-11-10 no alpha", 32, 40, 3, {0xffe00000, 0x001ffc00, 0x000003ff}, 0xffe00000u, {255, 0, 0, 255}},
        {"32-bit BI_RGB ignores the fourth byte", 32, 40, 0, {}, 0x10203040u, {0x20, 0x30, 0x40, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.header_size = c.header_size;
        s.bpp = c.bpp;
        s.compression = c.compression;
        s.masks = c.masks;
        s.pixels = packed_rows({{c.value}}, c.bpp / 8);
        RecordingSink sink;
        DecodeProblem problem;
        ASSERT_TRUE(decode_bmp(write_bmp(s), sink, &problem)) << describe(problem).toStdString();
        ASSERT_TRUE(sink.complete());
        const bool alpha = c.masks.size() == 4;
        EXPECT_EQ(sink.format.layout, alpha ? RowLayout::Rgba8888 : RowLayout::Rgb888);
        EXPECT_EQ(sink.at(0, 0), c.expected);
    }
}

TEST(BmpDecoder, PalettesRowOrderAndOs2Headers) {
    const std::vector<QRgb> palette = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(9, 9, 9)};
    // 3 x 2 at 2 bits per pixel, rows stored bottom-up: bottom row 0 1 2, top row 3 2 1.
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.bpp = 2;
    s.palette = palette;
    s.pixels = QByteArray::fromHex(
        "18000000"
        "e4000000");
    const QImage bottom_up = decode_one(write_bmp(s));
    ASSERT_EQ(bottom_up.size(), QSize(3, 2));
    EXPECT_EQ(pixel_at(bottom_up, 0, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(pixel_at(bottom_up, 2, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(pixel_at(bottom_up, 0, 1), (Rgba{255, 0, 0, 255}));
    // The same rows stored top-down.
    BmpSpec t = s;
    t.height = -2;
    t.pixels = QByteArray::fromHex(
        "e4000000"
        "18000000");
    EXPECT_TRUE(SameRgba(decode_one(write_bmp(t)), bottom_up));
    // OS/2 1.x: a 12-byte header and 3-byte palette entries, here a table shorter than 1 << 8
    // that ends where the file header says the pixels begin; index 200 lies past it (black).
    BmpSpec os2;
    os2.header_size = 12;
    os2.width = 3;
    os2.height = 1;
    os2.bpp = 8;
    os2.palette = palette;
    os2.palette_entry = 3;
    os2.pixels = QByteArray::fromHex("0203c800");
    const QImage core = decode_one(write_bmp(os2));
    ASSERT_EQ(core.size(), QSize(3, 1));
    EXPECT_EQ(pixel_at(core, 0, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(pixel_at(core, 1, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(pixel_at(core, 2, 0), (Rgba{0, 0, 0, 255}));
    // OS/2 2.x header cut to 16 bytes; pixels further on than the palette's end.
    BmpSpec os2v2 = s;
    os2v2.header_size = 16;
    os2v2.palette.resize(4);
    os2v2.pixels_at = 14 + 16 + 16 + 40;
    // A 16-byte header has no colours-used field: the table has all 1 << 2 entries.
    EXPECT_TRUE(SameRgba(decode_one(write_bmp(os2v2)), bottom_up));
}

TEST(BmpDecoder, RleWithDeltaEndOfLineAndSkippedPixelsTransparent) {
    const std::vector<QRgb> palette = {qRgb(10, 10, 10), qRgb(200, 0, 0), qRgb(0, 200, 0)};
    const Rgba none{0, 0, 0, 0}, k{10, 10, 10, 255}, r{200, 0, 0, 255}, g{0, 200, 0, 255};
    struct Case {
        const char* name;
        quint32 compression;
        int bpp;
        QByteArray data;
        std::vector<std::vector<Rgba>> top_to_bottom;  // 4 x 3
    };
    const Case cases[] = {
        {"RLE8",
         1,
         8,
         // bottom row: run of 2 × red, end of line; middle row: absolute 3 (0 2 1, padded),
         // delta right 0 up 1; top row from x = 3: run 1 green, end of bitmap.
         QByteArray::fromHex("0201"
                             "0000"
                             "000300020100"
                             "00020001"
                             "0102"
                             "0001"),
         {{none, none, none, g}, {k, g, r, none}, {r, r, none, none}}},
        {"RLE8 without the final code",
         1,
         8,
         QByteArray::fromHex("0401"
                             "0000"
                             "0402"
                             "0000"
                             "0400"),
         {{k, k, k, k}, {g, g, g, g}, {r, r, r, r}}},
        {"RLE4",
         2,
         4,
         // bottom row: run of 3 alternating 1, 2; end of line; middle row: absolute 4 (2 1 0 2);
         // end of bitmap leaves the rest transparent.
         QByteArray::fromHex("0312"
                             "0000"
                             "00042102"
                             "0001"),
         {{none, none, none, none}, {g, r, k, g}, {r, g, r, none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpSpec s;
        s.width = 4;
        s.height = 3;
        s.bpp = c.bpp;
        s.compression = c.compression;
        s.palette = palette;
        s.pixels = c.data;
        RecordingSink sink;
        DecodeProblem problem;
        ASSERT_TRUE(decode_bmp(write_bmp(s), sink, &problem)) << describe(problem).toStdString();
        ASSERT_TRUE(sink.complete());
        EXPECT_EQ(sink.format.layout, RowLayout::Rgba8888);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(sink.at(x, y), c.top_to_bottom[size_t(y)][size_t(x)]) << x << "," << y;
    }
}

TEST(BmpDecoder, BadDataIsRefusedWithAClearReason) {
    BmpSpec ok;
    ok.width = 4;
    ok.height = 4;
    ok.bpp = 24;
    ok.pixels = QByteArray(4 * 12, '\x20');
    BmpSpec claim = ok;
    claim.width = claim.height = 10000;
    BmpSpec huge = ok;  // sides whose row sizes would overflow a 64-bit product
    huge.bpp = 32;
    huge.width = 0x7fffffff;
    huge.height = 0x40000000;
    BmpSpec rle_cut;
    rle_cut.width = rle_cut.height = 4;
    rle_cut.bpp = 8;
    rle_cut.compression = 1;
    rle_cut.palette = {qRgb(1, 2, 3)};
    rle_cut.pixels = QByteArray::fromHex(
        "0400"
        "0000"
        "04");  // two rows, then the data ends
    BmpSpec odd_depth = ok;
    odd_depth.bpp = 7;
    BmpSpec png_inside = ok;
    png_inside.compression = 5;
    BmpSpec rle_depth = ok;
    rle_depth.compression = 1;  // RLE8 with 24 bits per pixel
    BmpSpec zero_width = ok;
    zero_width.width = 0;
    QByteArray tiny_header = write_bmp(ok);
    set_le32(tiny_header, 14, 8);

    struct Case {
        const char* name;
        QByteArray data;
        const char* message;
    };
    const Case cases[] = {
        {"pixels cut short", write_bmp(ok).left(14 + 40 + 30),
         "The file is truncated: the picture claims 4 × 4 pixels"},
        {"claims 10000 x 10000", write_bmp(claim), "claims 10000 × 10000 pixels"},
        {"claims 2147483647 x 1073741824", write_bmp(huge), "The file is too large to open: the picture claims"},
        {"RLE data ends early", write_bmp(rle_cut), "The file is truncated"},
        {"7 bits per pixel", write_bmp(odd_depth), "unsupported depth of 7 bits per pixel"},
        {"PNG inside", write_bmp(png_inside), "embeds JPEG or PNG data"},
        {"RLE8 at 24 bits", write_bmp(rle_depth), "The file is damaged"},
        {"width 0", write_bmp(zero_width), "The file is damaged"},
        {"header cut short", write_bmp(ok).left(30), "The file is truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = refusal(c.data);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
    // An unknown header size is not taken for a BMP file at all.
    EXPECT_TRUE(refusal(tiny_header).contains("not in an image format"));
}

// ---- JPEG ------------------------------------------------------------------------------------------------

TEST(JpegDecoder, OpaqueRgbRowsGreyAsRgbAndTruncationRefused) {
    QImage colour(24, 16, QImage::Format_RGB32);
    colour.fill(qRgb(200, 40, 90));
    const QByteArray jpeg = encode_with_qt(colour, "jpeg");
    RecordingSink sink;
    DecodeProblem problem;
    ASSERT_TRUE(decode_jpeg(jpeg, sink, &problem)) << describe(problem).toStdString();
    ASSERT_TRUE(sink.complete());
    EXPECT_EQ(sink.format.layout, RowLayout::Rgb888);
    EXPECT_EQ(sink.format.width, 24);
    const Rgba c = sink.at(5, 5);
    EXPECT_NEAR(c.r, 200, 3);
    EXPECT_NEAR(c.g, 40, 3);
    EXPECT_NEAR(c.b, 90, 3);

    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(qRgb(77, 77, 77));
    const QImage g = decode_one(encode_with_qt(grey, "jpeg"));
    ASSERT_EQ(g.size(), QSize(8, 8));
    const Rgba p = pixel_at(g, 3, 3);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    EXPECT_NEAR(p.r, 77, 2);
    EXPECT_EQ(p.a, 255);

    const QByteArray console = captured_stderr([&] {
        EXPECT_TRUE(refusal(jpeg.left(jpeg.size() * 2 / 3)).startsWith("The file is truncated"));
        EXPECT_TRUE(refusal(jpeg.left(40)).startsWith("The file is"));
    });
    EXPECT_TRUE(console.isEmpty()) << console.toStdString();
}

// ---- JPEG scans beyond any real picture -----------------------------------------------------------------

namespace {

// One scan of a progressive script: the components it covers (0 is Y), its spectral band and
// successive approximation.
struct JpegScan {
    std::vector<int> components;
    int ss, se, ah, al;
};

// A flat progressive JPEG written by libjpeg: YCbCr with the luminance sampled `luma_sampling`
// times as finely as each chroma component in both directions, by libjpeg's standard script
// or the one given.
QByteArray progressive_jpeg(int side, int luma_sampling, const std::vector<JpegScan>& script = {}) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(side);
    cinfo.image_height = JDIMENSION(side);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = luma_sampling;
    std::vector<jpeg_scan_info> scans;
    if (script.empty()) {
        jpeg_simple_progression(&cinfo);
    } else {
        for (const JpegScan& s : script) {
            jpeg_scan_info info{};
            info.comps_in_scan = int(s.components.size());
            for (size_t i = 0; i < s.components.size(); ++i) info.component_index[i] = s.components[i];
            info.Ss = s.ss;
            info.Se = s.se;
            info.Ah = s.ah;
            info.Al = s.al;
            scans.push_back(info);
        }
        cinfo.scan_info = scans.data();
        cinfo.num_scans = int(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(side) * 3);
    for (int x = 0; x < side; ++x) std::memcpy(&row[size_t(x) * 3], "\x5a\x8c\xc8", 3);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return out;
}

// `jpeg` with its scan number `which` (from 0) copied `times` more before the end marker, as a
// hostile file would repeat it: each copy costs a pass over the blocks it covers.
QByteArray repeat_scan(const QByteArray& jpeg, int which, int times) {
    const auto byte = [&](qsizetype i) { return uchar(jpeg[i]); };
    std::vector<std::pair<qsizetype, qsizetype>> scans;  // from the SOS marker to the next marker
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && byte(pos + 1) != 0xd9) {
        qsizetype end = pos + 2 + (byte(pos + 2) << 8 | byte(pos + 3));
        if (byte(pos + 1) == 0xda) {
            while (end + 1 < jpeg.size() &&
                   !(byte(end) == 0xff && byte(end + 1) != 0 && (byte(end + 1) < 0xd0 || byte(end + 1) > 0xd7)))
                ++end;
            scans.emplace_back(pos, end);
        }
        pos = end;
    }
    EXPECT_LT(which, int(scans.size()));
    const auto [start, end] = scans.at(size_t(which));
    return jpeg.left(pos) + jpeg.mid(start, end - start).repeated(times) + jpeg.mid(pos);
}

}  // namespace

// A cancelled sink stops a JPEG too: a progressive file while its scans are read (before any
// row goes out), a sequential one between rows; no error either way.
TEST(JpegDecoder, ACancelledSinkStopsTheDecodingWithoutAnError) {
    struct Cancelling final : RowSink {
        RecordingSink record;
        size_t rows_before_cancel;
        mutable int asked = 0;
        explicit Cancelling(size_t n) : rows_before_cancel(n) {}
        bool begin(const RowFormat& f) override { return record.begin(f); }
        void row(int y, const uchar* pixels) override { record.row(y, pixels); }
        bool cancelled() const override {
            ++asked;
            return record.order.size() >= rows_before_cancel;
        }
    };
    QImage sequential(64, 48, QImage::Format_RGB888);
    sequential.fill(QColor(10, 120, 200));
    QByteArray sequential_jpeg;
    QBuffer buffer(&sequential_jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && sequential.save(&buffer, "JPEG"));
    const struct {
        const char* name;
        QByteArray data;
        size_t rows_before_cancel;
        std::vector<int> rows;
    } cases[] = {
        {"progressive", progressive_jpeg(1024, 2), 0, {}},
        {"sequential", sequential_jpeg, 3, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cancelling sink(c.rows_before_cancel);
        DecodeProblem problem;
        EXPECT_FALSE(decode_jpeg(c.data, sink, &problem));
        EXPECT_EQ(problem.kind, DecodeProblem::Kind::Declined) << describe(problem).toStdString();
        EXPECT_EQ(sink.record.order, c.rows);
        EXPECT_GT(sink.asked, 0);
    }
}

TEST(JpegDecoder, ScansBeyondAnyRealPictureAreRefusedBeforeTheirWork) {
    const QString too_much =
        "The file cannot be opened: its JPEG data repeats scans far beyond what any real picture needs.";
    const QString too_many =
        "The file cannot be opened: its JPEG data has more than 100 scans, more than any real picture.";
    // The luminance sampled four times as finely as the chroma (a 4 × 4 MCU): a scan of one
    // chroma component's DC coefficients costs little, so only the count of scans can stop it.
    const std::vector<JpegScan> fine_script = {
        {{0}, 0, 0, 0, 0},  {{1}, 0, 0, 0, 0},  {{2}, 0, 0, 0, 0},
        {{0}, 1, 63, 0, 0}, {{1}, 1, 63, 0, 0}, {{2}, 1, 63, 0, 0},
    };
    const QByteArray standard = progressive_jpeg(1024, 2);
    const QByteArray fine = progressive_jpeg(256, 4, fine_script);
    struct Case {
        const char* name;
        QByteArray data;
        QString refusal;  // empty: opens
    };
    const Case cases[] = {
        // libjpeg's standard script: ten scans, the last a refinement of Y's AC coefficients.
        {"standard script", standard, {}},
        {"its last scan 3 more times", repeat_scan(standard, 9, 3), {}},
        {"its last scan 40 more times", repeat_scan(standard, 9, 40), too_much},
        {"its first scan (DC of all) 40 more times", repeat_scan(standard, 0, 40), too_much},
        {"Cb's DC scan 90 more times: 96 scans", repeat_scan(fine, 1, 90), {}},
        {"Cb's DC scan 95 more times: 101 scans", repeat_scan(fine, 1, 95), too_many},
        {"Cb's DC scan 2000 more times", repeat_scan(fine, 1, 2000), too_many},
    };
    const Rgba plain = pixel_at(decode_one(standard), 500, 500);
    EXPECT_NEAR(plain.r, 0x5a, 3);
    EXPECT_NEAR(plain.b, 0xc8, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal.isEmpty()) {
            // Copies of a scan decode as the library sees fit; the picture opens whole.
            const QImage image = decode_one(c.data);
            const Rgba p = pixel_at(image, 3, 3);
            EXPECT_EQ(image.width(), image.height());
            EXPECT_GE(image.width(), 256);
            EXPECT_EQ(p.a, 255);
        } else {
            EXPECT_EQ(refusal(c.data), c.refusal);
        }
    }
}

// ---- Formats that are not ours ---------------------------------------------------------------------------

TEST(ContentDispatch, OnlyAllowedFormatsReachQtsReaders) {
    // Qt reads these itself (PPM and XPM are built in, SVG where its plug-in is installed), but
    // none of them is on the allow-list: refused without any reader seeing the data.
    const QByteArray ppm("P3\n1 1\n255\n255 0 0\n");
    const QByteArray xpm("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n");
    const QByteArray svg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
        "<rect width=\"4\" height=\"4\" fill=\"red\"/></svg>");
    ASSERT_FALSE(QImage::fromData(ppm, "ppm").isNull());  // Qt could have read it
    for (const QByteArray& data : {ppm, xpm, svg})
        EXPECT_TRUE(refusal(data).contains("not in an image format that can be read"));
}

// ---- The shared corpus of real-world pictures --------------------------------------------------------------

namespace {

QString image_corpus_dir() {
    for (const QString& candidate :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/image-corpus"), QStringLiteral("/work/shared/image-corpus")})
        if (QFile::exists(candidate + "/MANIFEST.tsv")) return candidate;
    return {};
}

// The largest channel difference, fully transparent pixels counting as equal whatever their colour.
int max_difference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Rgba p = pixel_at(a, x, y), q = pixel_at(b, x, y);
            if (p.a == 0 && q.a == 0) continue;
            worst =
                std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return worst;
}

// The decoders' images as the file stores them: the references are the samples, before an open
// turns a picture's colours into sRGB (colour_test.cpp).
DecodedImages decoded_as_stored(const QByteArray& data) {
    const PictureDecoder decode = picture_decoder(sniff_format(data));
    if (!decode) return decode_image_data(data);
    DecodedImages out;
    ImageCollector collector;
    DecodeProblem problem;
    if (decode(data, collector, &problem, MAX_DECODED_PIXELS))
        out.images.push_back(collector.image());
    else
        out.error = describe(problem);
    return out;
}

}  // namespace

// Every file of the manifest opens or is refused as it says, and where it gives a reference
// picture, the decoded image of the reference's size matches it within the tolerance.
TEST(ImageCorpus, EveryFileDecodesOrIsRefusedAsTheManifestSays) {
    const QString dir = image_corpus_dir();
    if (dir.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    QFile manifest(dir + "/MANIFEST.tsv");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    manifest.readLine();
    int files = 0, compared = 0;
    while (!manifest.atEnd()) {
        const QStringList row = QString::fromUtf8(manifest.readLine()).trimmed().split('\t');
        if (row.size() < 8) continue;
        ++files;
        const QString name = row[0], expected = row[5], references = row[6];
        const int tolerance = row[7].toInt();
        SCOPED_TRACE(name.toStdString());
        const DecodedImages d = decoded_as_stored(read_all(dir + "/" + name));
        if (expected == "refuse") {
            EXPECT_FALSE(d.error.isEmpty());
        }
        if (expected == "open") {
            EXPECT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        }
        if (!d.error.isEmpty()) {
            EXPECT_TRUE(d.images.empty());
            EXPECT_TRUE(d.error.endsWith('.')) << d.error.toStdString();
            continue;
        }
        if (references == "-") continue;
        int best = 256;
        for (const QString& alternative : references.split('|')) {
            const QImage ref = QImage::fromData(read_all(dir + "/refs/" + alternative), "png")
                                   .convertToFormat(QImage::Format_RGBA8888);
            ASSERT_FALSE(ref.isNull()) << alternative.toStdString();
            // Of an icon, the image the reference shows: the last of its size, as the width map takes it.
            QImage ours;
            for (const QImage& image : d.images)
                if (image.size() == ref.size()) ours = image;
            if (!ours.isNull()) best = std::min(best, max_difference(ours, ref));
        }
        EXPECT_LE(best, tolerance);
        ++compared;
    }
    EXPECT_EQ(files, 516);
    EXPECT_GT(compared, 400);
}
