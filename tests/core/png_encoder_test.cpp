// The PNG streams we write, read back by libpng itself: every pixel, the colour chunks, the
// resolution, the image data split over several chunks, and each row's filter one that libpng
// undoes to the same bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <QRandomGenerator>
#include <set>

#include "codecs/png_encoder.h"
#include "colour/colour.h"
#include "support/image_compare.h"

namespace {

using namespace glimmer;

quint32 encoded_be32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
}

struct EncodedChunk {
    QByteArray type, data;
    bool crc_ok = false;  // the stored CRC is that of the type and the data
};

std::vector<EncodedChunk> encoded_chunks(const QByteArray& png) {
    std::vector<EncodedChunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = encoded_be32(png, at);
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + at + 4), uInt(length + 4));
        chunks.push_back({png.mid(at + 4, 4), png.mid(at + 8, length), crc == encoded_be32(png, at + 8 + length)});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// The picture as libpng reads it, as RGBA; null when libpng refuses the stream.
QImage read_with_libpng(const QByteArray& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.constData(), size_t(png.size()))) return {};
    image.format = PNG_FORMAT_RGBA;
    QImage out(int(image.width), int(image.height), QImage::Format_RGBA8888);
    const bool read = png_image_finish_read(&image, nullptr, out.bits(), png_int_32(out.bytesPerLine()), nullptr);
    png_image_free(&image);
    return read ? out : QImage();
}

// Smooth gradients with noise on part of it and a transparent band: rows that each filter suits.
QImage filter_picture(int width, int height, bool opaque) {
    QImage image(width, height, QImage::Format_RGBA8888);
    QRandomGenerator random(width * 7919 + height);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const bool noisy = (y / 8) % 3 == 1 || width == 600;
            row[4 * x] = uchar(noisy ? random.bounded(256) : x * 3 + y);
            row[4 * x + 1] = uchar(noisy ? random.bounded(256) : y * 2);
            row[4 * x + 2] = uchar((x * y) >> 3);
            row[4 * x + 3] = opaque ? 255 : uchar(x < width / 4 ? 0 : 255 - y % 200);
        }
    }
    return image;
}

TEST(PngEncoder, LibpngReadsBackEveryPixelOfEveryShape) {
    struct Row {
        int width, height;
        bool rgb;
    };
    const Row rows[] = {{1, 1, false},     {1, 9, false},     {7, 1, true},     {17, 13, false},  {33, 20, true},
                        {256, 256, false}, {700, 300, false}, {700, 300, true}, {600, 600, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << "x" << row.height << (row.rgb ? " RGB" : " RGBA"));
        const QImage image = filter_picture(row.width, row.height, row.rgb);
        const QByteArray png = row.rgb ? encode_png_rgb(image) : encode_png(image);
        const QImage read = read_with_libpng(png);
        ASSERT_FALSE(read.isNull());
        EXPECT_TRUE(glimmer::testing::SameRgba(read, image));
        const std::vector<EncodedChunk> chunks = encoded_chunks(png);
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        EXPECT_EQ(uchar(chunks.front().data[9]), row.rgb ? 2 : 6);
        EXPECT_EQ(chunks.back().type, "IEND");

        // The image data, whole again, holds one filter byte a row, each of the five kinds.
        QByteArray data;
        int idat = 0;
        for (const EncodedChunk& chunk : chunks) {
            EXPECT_TRUE(chunk.crc_ok) << chunk.type.constData();
            if (chunk.type == "IDAT") data += chunk.data, ++idat;
        }
        const qsizetype stride = qsizetype(row.width) * (row.rgb ? 3 : 4) + 1;
        QByteArray raw(stride * row.height, '\0');
        uLongf size = uLongf(raw.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                             reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size())),
                  Z_OK);
        ASSERT_EQ(qsizetype(size), raw.size());
        std::set<int> filters;
        for (int y = 0; y < row.height; ++y) filters.insert(uchar(raw[y * stride]));
        EXPECT_LE(*filters.rbegin(), 4);
        if (row.height >= 256) EXPECT_GE(filters.size(), 2u);  // the round trip went through several filters
        if (row.width == 600) EXPECT_GT(idat, 1);              // noise of 1.4 MB: the data is split over chunks
    }
    EXPECT_TRUE(encode_png(QImage()).isEmpty());
}

TEST(PngEncoder, TheColourChunksAndTheResolutionAreThoseAskedFor) {
    const QImage image = filter_picture(16, 16, false);
    struct Row {
        const char* what;
        PngColour colour;
        const char* chunk;  // the colour chunk written, or none
    };
    const Row rows[] = {{"sRGB", PngColour::srgb(), "sRGB"},
                        {"untagged", PngColour::untagged(), nullptr},
                        {"Display P3", PngColour::icc(display_p3_profile(), "Display P3"), "iCCP"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray png = encode_png(image, row.colour);
        EXPECT_TRUE(glimmer::testing::SameRgba(read_with_libpng(png), image));
        std::map<QByteArray, QByteArray> by_type;
        for (const EncodedChunk& chunk : encoded_chunks(png)) by_type.try_emplace(chunk.type, chunk.data);
        EXPECT_EQ(by_type.count("sRGB") + by_type.count("iCCP") + by_type.count("gAMA"), row.chunk ? 1u : 0u);
        if (row.chunk) ASSERT_TRUE(by_type.count(row.chunk));
        ASSERT_TRUE(by_type.count("pHYs"));
        EXPECT_EQ(encoded_be32(by_type.at("pHYs"), 0), 3780u);
        EXPECT_EQ(encoded_be32(by_type.at("pHYs"), 4), 3780u);
        EXPECT_EQ(by_type.at("pHYs")[8], 1);
        if (row.colour.kind == PngColour::Kind::Srgb) EXPECT_EQ(by_type.at("sRGB"), QByteArray(1, '\0'));
        if (row.colour.kind == PngColour::Kind::Profile) {
            // libpng checks the profile's header and length against the chunk as it reads it.
            png_image check{};
            check.version = PNG_IMAGE_VERSION;
            ASSERT_TRUE(png_image_begin_read_from_memory(&check, png.constData(), size_t(png.size())));
            png_image_free(&check);
            const QByteArray& iccp = by_type.at("iCCP");
            EXPECT_TRUE(iccp.startsWith(QByteArray("Display P3\0\0", 12)));
            QByteArray profile(display_p3_profile().size(), '\0');
            uLongf size = uLongf(profile.size());
            ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(profile.data()), &size,
                                 reinterpret_cast<const Bytef*>(iccp.constData() + 12), uLong(iccp.size() - 12)),
                      Z_OK);
            EXPECT_EQ(profile, display_p3_profile());
        }
    }
}

}  // namespace
