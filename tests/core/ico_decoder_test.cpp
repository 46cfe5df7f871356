// The ICO/CUR reader and the content sniffing of decode_image_data, on fixtures built byte by
// byte (tests/core/ico_fixture_builder.h).
#include <gtest/gtest.h>

#include "document/rgba.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// What a correct reader gives for `image` stored at `bpp`: 16-bit colours come back through
// 5 (or 6) bits; below 32 bits alpha is 0 or 255 from the mask.
QImage expected_decode(const QImage& image, int bpp, bool bitfields565 = false) {
    QImage out = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            Rgba c = pixel_at(out, x, y);
            if (bpp == 16) {
                auto scale = [](int v, int bits) {
                    const int max = (1 << bits) - 1;
                    return uchar((v * 255 + max / 2) / max);
                };
                c.r = scale(c.r >> 3, 5);
                c.g = bitfields565 ? scale(c.g >> 2, 6) : scale(c.g >> 3, 5);
                c.b = scale(c.b >> 3, 5);
            }
            if (bpp < 32) c.a = c.a == 0 ? 0 : 255;
            set_pixel(out, x, y, c);
        }
    return out;
}

DecodedImages decode_single(const QByteArray& entry, int dir_w, int dir_h, int type = 1) {
    Entry e;
    e.data = entry;
    e.dir_width = dir_w;
    e.dir_height = dir_h;
    return decode_image_data(make_ico({e}, type));
}

}  // namespace

TEST(IcoDecoder, EveryBitmapDepthAndHeaderSizeWithMaskAndRowPadding) {
    struct Case {
        int bpp;
        int colors;
        bool bitfields565;
    };
    const Case cases[] = {{1, 2, false},  {4, 16, false},  {8, 200, false}, {16, 40, false},
                          {16, 40, true}, {24, 60, false}, {32, 60, false}};
    // 13 x 9: rows need padding at every depth; odd mask rows too.
    for (const Case& c : cases) {
        for (int header : {40, 124}) {
            SCOPED_TRACE(::testing::Message()
                         << c.bpp << " bpp, " << header << "-byte header" << (c.bitfields565 ? ", 5-6-5" : ""));
            QImage img = patterned(13, 9, c.colors, true, quint32(c.bpp * 100 + header));
            if (c.bpp == 32) img.setPixel(3, 3, qRgba(10, 20, 30, 128));  // a partial alpha survives
            BitmapOptions o;
            o.header_size = header;
            o.bitfields565 = c.bitfields565;
            const DecodedImages d = decode_single(bitmap_entry(img, c.bpp, o), 13, 9);
            ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
            ASSERT_TRUE(d.is_ico);
            ASSERT_EQ(d.images.size(), 1u);
            EXPECT_TRUE(SameRgba(d.images[0], expected_decode(img, c.bpp, c.bitfields565)));
        }
    }
}

TEST(IcoDecoder, ThirtyTwoBitAlphaWinsOverMaskUnlessAlphaIsZeroEverywhere) {
    const QImage img = patterned(16, 16, 30, true, 7);
    // Alpha present: the mask is ignored even where it disagrees (mask says all opaque here).
    {
        BitmapOptions o;
        QByteArray entry = bitmap_entry(img, 32, o);
        const DecodedImages d = decode_single(entry, 16, 16);
        ASSERT_EQ(d.images.size(), 1u);
        EXPECT_TRUE(SameRgba(d.images[0], img));
    }
    // 0RGB: alpha all zero, transparency from the mask, colours opaque.
    {
        BitmapOptions o;
        o.zero_alpha = true;
        const DecodedImages d = decode_single(bitmap_entry(img, 32, o), 16, 16);
        ASSERT_EQ(d.images.size(), 1u);
        EXPECT_TRUE(SameRgba(d.images[0], expected_decode(img, 24)));
    }
    // 24-bit takes its transparency from the mask (a reader that ignores it shows all opaque).
    {
        const DecodedImages d = decode_single(bitmap_entry(img, 24), 16, 16);
        ASSERT_EQ(d.images.size(), 1u);
        EXPECT_EQ(pixel_at(d.images[0], 0, 0).a, 0);
        EXPECT_TRUE(SameRgba(d.images[0], expected_decode(img, 24)));
    }
}

TEST(IcoDecoder, LenientWhereRealFilesBreakRules) {
    const QImage img = patterned(16, 16, 12, true, 3);
    // Missing mask on a 24-bit entry: opaque where it is missing.
    {
        BitmapOptions o;
        o.write_mask = false;
        const DecodedImages d = decode_single(bitmap_entry(img, 24, o), 16, 16);
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        for (int x = 0; x < 16; ++x) EXPECT_EQ(pixel_at(d.images[0], x, 0).a, 255);
    }
    // Header width and height 0: the directory's size holds.
    {
        BitmapOptions o;
        o.width_field = 0;
        o.height_field = 0;
        const DecodedImages d = decode_single(bitmap_entry(img, 32, o), 16, 16);
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_TRUE(SameRgba(d.images[0], img));
    }
    // Directory planes/bit count 0 and a wrong bytes-in-resource: the header decides.
    {
        Entry e;
        e.data = bitmap_entry(img, 4);
        e.dir_width = 16;
        e.dir_height = 16;
        e.dir_planes = 0;
        e.dir_bpp = 0;
        e.bytes_override = 8;
        const DecodedImages d = decode_image_data(make_ico({e}));
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_TRUE(SameRgba(d.images[0], expected_decode(img, 4)));
    }
    // Directory says 16 x 32, the bitmap is 16 x 16: the bitmap decides.
    {
        const DecodedImages d = decode_single(bitmap_entry(img, 8), 16, 32);
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_EQ(d.images[0].size(), QSize(16, 16));
    }
    // Cursor files read the same way.
    {
        const DecodedImages d = decode_single(bitmap_entry(img, 32), 16, 16, 2);
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_TRUE(SameRgba(d.images[0], img));
    }
}

TEST(IcoDecoder, PngEntriesOfAnyKindAndSize) {
    const QImage rgba = random_rgba(256, 256, 11);
    const QImage small = patterned(32, 32, 20, true, 5);
    const QImage grey = patterned(32, 32, 8, false, 9).convertToFormat(QImage::Format_Grayscale8);
    std::vector<Entry> entries(3);
    entries[0].data = png_bytes(rgba);
    entries[1].data = png_bytes(small);
    entries[1].dir_width = entries[1].dir_height = 32;
    entries[2].data = png_bytes(grey);
    entries[2].dir_width = entries[2].dir_height = 48;  // the PNG header decides the size
    entries[2].dir_bpp = 500;
    const DecodedImages d = decode_image_data(make_ico(entries));
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    ASSERT_EQ(d.images.size(), 3u);
    EXPECT_TRUE(SameRgba(d.images[0], rgba));
    // Both 32-wide entries: the 8-bit grey before the 32-bit RGBA.
    EXPECT_TRUE(SameRgba(d.images[1], grey));
    EXPECT_TRUE(SameRgba(d.images[2], small));
}

TEST(IcoDecoder, WithinOneWidthTheRichestComesLastAndTheFirstOfEqualsWins) {
    const QImage a = patterned(32, 32, 16, true, 21);
    const QImage b = patterned(32, 32, 16, true, 22);
    const QImage c = patterned(32, 32, 16, true, 23);
    const QImage p = patterned(32, 32, 16, true, 24);
    std::vector<Entry> entries(5);
    entries[0].data = bitmap_entry(a, 8);   // 8-bit, first of two equals
    entries[1].data = png_bytes(p);         // PNG: the richest
    entries[2].data = bitmap_entry(b, 4);   // 4-bit: the poorest
    entries[3].data = bitmap_entry(c, 8);   // 8-bit, second of two equals
    entries[4].data = bitmap_entry(c, 32);  // 32-bit
    for (Entry& e : entries) e.dir_width = e.dir_height = 32;
    const DecodedImages d = decode_image_data(make_ico(entries));
    ASSERT_EQ(d.images.size(), 5u) << d.error.toStdString();
    EXPECT_TRUE(SameRgba(d.images[0], expected_decode(b, 4)));
    EXPECT_TRUE(SameRgba(d.images[1], expected_decode(c, 8)));
    EXPECT_TRUE(SameRgba(d.images[2], expected_decode(a, 8)));
    EXPECT_TRUE(SameRgba(d.images[3], c));
    EXPECT_TRUE(SameRgba(d.images[4], p));
    // Through the width map, the PNG is the 32 frame.
    EXPECT_TRUE(SameRgba(frames_from_images(d.images).at(32), p));
}

TEST(IcoDecoder, BadInputIsRefusedWithAClearDescription) {
    const QImage img = patterned(16, 16, 12, true, 3);
    const QByteArray good = bitmap_entry(img, 32);
    auto three_with_second = [&](const QByteArray& second, qint64 offset_override = -1) {
        std::vector<Entry> e(3);
        e[0].data = good;
        e[1].data = second;
        e[1].offset_override = offset_override;
        e[2].data = good;
        for (Entry& x : e) x.dir_width = x.dir_height = 16;
        return make_ico(e);
    };
    QByteArray truncated_dir = make_ico({Entry{good, 16, 16}});
    truncated_dir = QByteArray::fromHex("000001000300") + truncated_dir.mid(6, 20);
    QByteArray truncated_last = three_with_second(good);
    truncated_last.chop(good.size() / 2);  // image 3 loses half of its data
    BitmapOptions rle;
    rle.compression = 2;
    BitmapOptions bomb;
    bomb.width_field = 65535;
    bomb.height_field = 2 * 65535;
    // 1 bit per pixel, 40000 x 1: the data is there (5 KB), but no side may exceed 32768.
    QByteArray long_row = bitmap_entry(patterned(40000, 1, 2, false), 1);
    QByteArray odd_depth = good;
    odd_depth[14] = 7;
    QByteArray core_header = good;
    set_le32(core_header, 0, 12);
    QByteArray huge_png = png_bytes(img);
    // IHDR claims 100000 x 100000 (CRC left wrong: the size alone must refuse it).
    huge_png[16] = 0, huge_png[17] = 1, huge_png[18] = char(0x86), huge_png[19] = char(0xa0);
    huge_png[20] = 0, huge_png[21] = 1, huge_png[22] = char(0x86), huge_png[23] = char(0xa0);
    // A real 8 x 8 BMP whose header claims 10000 x 10000 (Qt's reader would fill the rest).
    QByteArray bmp_claim = encode_with_qt(img.convertToFormat(QImage::Format_RGB32), "bmp");
    set_le32(bmp_claim, 18, 10000);
    set_le32(bmp_claim, 22, 10000);
    const QByteArray gif_claim = QByteArray::fromHex(
        "474946383961ffffffff800000ffffff0000002c00000000ffffffff00000202440100"
        "3b");
    QByteArray broken_png = png_bytes(img);
    broken_png.truncate(60);

    struct Case {
        const char* name;
        QByteArray data;
        const char* message;  // a part of the description
        // One entry of three is damaged: it is left out, said in that sentence, and the file
        // opens with the other two; otherwise the file is refused.
        bool one_entry = false;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "empty"},
        {"text", QByteArray("hello, this is not an image\n"), "not in an image format"},
        {"no images", QByteArray::fromHex("000001000000"), "not in an image format"},
        {"no cursors", QByteArray::fromHex("000002000000"), "not in an image format"},
        // A TGA header (no colour map, true colour) starts like an icon directory of no images.
        {"TGA", QByteArray::fromHex("000002000000000000000000010001002000") + QByteArray(4, '\xff'),
         "not in an image format"},
        {"directory cut short", truncated_dir, "truncated"},
        {"entry past the end", three_with_second(good, 1 << 20), "image 2 of 3 starts at byte 1048576", true},
        {"truncated data", truncated_last, "The file is truncated: image 3 of 3 ends past the end of the file.", true},
        {"RLE", three_with_second(bitmap_entry(img, 4, rle)), "image 2 of 3 is RLE-compressed", true},
        {"claims 65535 x 65535", three_with_second(bitmap_entry(img, 1, bomb)), "image 2 of 3", true},
        {"40000 pixels wide", three_with_second(long_row), "image 2 of 3 claims 40000 × 1 pixels", true},
        {"7 bits per pixel", three_with_second(odd_depth), "7 bits per pixel", true},
        {"12-byte header", three_with_second(core_header), "bitmap header of 12 bytes", true},
        {"PNG claims 100000 x 100000", three_with_second(huge_png), "image 2 of 3 claims 100000 × 100000 pixels", true},
        {"PNG cut short", three_with_second(broken_png), "image 2 of 3", true},
        {"BMP claims 10000 x 10000", bmp_claim, "claims 10000 × 10000 pixels"},
        {"GIF claims 65535 x 65535", gif_claim, "claims 65535 × 65535 pixels"},
        {"Windows 1.0 icon", QByteArray::fromHex("010210000100") + QByteArray(200, '\x7f'), "not in an image format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImages d = decode_image_data(c.data);
        const OpenResult r = open_frames_from_data(c.data);
        if (c.one_entry) {
            ASSERT_TRUE(d.ok()) << d.error.toStdString();
            EXPECT_EQ(d.images.size(), 2u);
            ASSERT_EQ(d.problems.size(), 1u);
            EXPECT_TRUE(d.problems[0].contains(QString::fromUtf8(c.message))) << d.problems[0].toStdString();
            EXPECT_TRUE(d.problems[0].endsWith('.')) << d.problems[0].toStdString();
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_TRUE(SameRgba(r.frames.at(16), img));
            EXPECT_EQ(r.left_out, d.problems);
        } else {
            EXPECT_TRUE(d.images.empty());
            EXPECT_TRUE(d.error.contains(QString::fromUtf8(c.message))) << d.error.toStdString();
            EXPECT_TRUE(d.error.endsWith('.')) << d.error.toStdString();
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.frames.empty());
        }
    }
}

TEST(IcoDecoder, OtherFormatsByContentFirstImageOnly) {
    const QImage img = patterned(20, 12, 30, true, 31);
    // PNG keeps alpha; BMP and JPEG are opaque.
    {
        const DecodedImages d = decode_image_data(png_bytes(img));
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_FALSE(d.is_ico);
        EXPECT_TRUE(SameRgba(d.images[0], img));
    }
    {
        const QImage opaque = img.convertToFormat(QImage::Format_RGB32);
        const DecodedImages d = decode_image_data(encode_with_qt(opaque, "bmp"));
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_TRUE(SameRgba(d.images[0], opaque));
    }
    {
        const DecodedImages d = decode_image_data(encode_with_qt(img.convertToFormat(QImage::Format_RGB32), "jpeg"));
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(pixel_at(d.images[0], x, y).a, 255);
    }
    // A two-frame GIF (1 x 1: white, then black): only the first frame.
    {
        const QByteArray gif = QByteArray::fromHex(
            "474946383961010001008000"
            "00ffffff000000"  // header, 2-colour table: white, black
            "21f90400000000002c000000000100010000"
            "02024401"
            "00"  // frame 1: index 0
            "21f90400000000002c000000000100010000"
            "02024c01"
            "00"  // frame 2: index 1
            "3b");
        const DecodedImages d = decode_image_data(gif);
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        EXPECT_EQ(pixel_at(d.images[0], 0, 0), (Rgba{255, 255, 255, 255}));
    }
}

// Each refusal of the reader and the writer in its own words: the directory that the file ends
// inside, a file whose one image cannot be read, and what the writer cannot write.
TEST(IcoFile, RefusesWithTheSentenceOfEachProblem) {
    QByteArray short_directory = QByteArray::fromHex("000001000300");
    short_directory.append(20, '\0');  // three entries take 48 bytes
    std::vector<Entry> past_end(1);
    past_end[0].data = bitmap_entry(patterned(16, 16, 4, true), 32);
    QByteArray lost = make_ico(past_end);
    lost.truncate(6 + 16);  // the directory alone: the image's data is gone
    const struct {
        const char* name;
        QByteArray file;
        const char* said;
    } reads[] = {
        {"a directory the file ends inside", short_directory,
         "The file is truncated: its directory lists 3 images but the file ends inside it."},
        {"an image past the end", lost, "image 1 of 1"},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        const IcoContents read = read_ico(c.file);
        ASSERT_FALSE(read.ok());
        EXPECT_TRUE(read.problem->describe().contains(QString::fromUtf8(c.said), Qt::CaseInsensitive))
            << read.problem->describe().toStdString();
    }

    const QByteArray bytes = bitmap_entry(patterned(16, 16, 4, true), 32);
    const struct {
        const char* name;
        std::vector<IcoPayload> entries;
        const char* said;
    } writes[] = {
        {"no image", {}, "There are no images to write."},
        {"an image without bytes", {{bytes, 16, {}}, {QByteArray(), 32, {}}}, "Image 2 has no data to write."},
        {"more images than a directory holds", std::vector<IcoPayload>(65536, {bytes, 16, {}}),
         "An icon file holds at most 65535 images, not 65536."},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name);
        const Result<QByteArray, IcoProblem> written = encode_ico_file(c.entries);
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.problem().describe(), QString::fromUtf8(c.said));
    }
}

TEST(IcoDecoder, ListsTheDirectoryWithEachEntrysOwnSize) {
    std::vector<Entry> e(2);
    e[0].data = png_bytes(random_rgba(256, 256, 3));
    e[1].data = bitmap_entry(patterned(16, 16, 4, true), 4);
    e[1].dir_width = e[1].dir_height = 16;
    e[1].dir_bpp = 0;
    const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(make_ico(e));
    ASSERT_TRUE(listed.ok()) << listed.problem().describe().toStdString();
    const std::vector<IcoEntryInfo>& list = *listed;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].is_png);
    EXPECT_EQ(list[0].width, 256);
    EXPECT_EQ(list[0].bits_per_pixel, 32);
    EXPECT_FALSE(list[1].is_png);
    EXPECT_EQ(list[1].height, 16);
    EXPECT_EQ(list[1].bits_per_pixel, 4);
    const Result<std::vector<IcoEntryInfo>, IcoProblem> gif = list_ico_entries(QByteArray("GIF89a"));
    ASSERT_FALSE(gif.ok());
    EXPECT_EQ(gif.problem().describe(), "The file is a GIF picture, not an icon or cursor file.");
}
