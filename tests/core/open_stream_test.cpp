// The one-pass open of single pictures: the decoder's rows go straight into the resampler,
// which must give exactly the frames that the whole decoded picture gives.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "document/rgba.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

TEST(OpenStream, OnePassGivesTheFramesOfTheWholeDecodedPicture) {
    struct Case {
        const char* name;
        QByteArray data;
    };
    const Case cases[] = {
        {"RGBA PNG wider than 256, not square", encode_with_qt(random_rgba(300, 181, 1), "png")},
        {"RGBA PNG 256", encode_with_qt(random_rgba(256, 256, 2), "png")},
        {"RGBA PNG 48, taller than wide", encode_with_qt(random_rgba(30, 48, 3), "png")},
        {"RGBA PNG 1 x 1", encode_with_qt(random_rgba(1, 1, 4), "png")},
        {"JPEG 400 x 300",
         encode_with_qt(patterned(400, 300, 200, false, 5).convertToFormat(QImage::Format_RGB888), "jpeg")},
        {"BMP 24-bit 100 x 40",
         encode_with_qt(patterned(100, 40, 50, false, 6).convertToFormat(QImage::Format_RGB888), "bmp")},
        {"big RGBA PNG, two threads", encode_with_qt(random_rgba(1300, 900, 7), "png")},
    };
    for (const Case& c : cases) {
        for (FrameScope scope : {FrameScope::All, FrameScope::ForSave}) {
            SCOPED_TRACE(::testing::Message() << c.name << (scope == FrameScope::All ? ", all frames" : ", for save"));
            ASSERT_FALSE(c.data.isEmpty());
            const DecodedImages whole = decode_image_data(c.data);
            ASSERT_TRUE(whole.error.isEmpty()) << whole.error.toStdString();
            std::set<int> taken;
            const FrameMap expected = frames_from_images(whole.images, scope, &taken);

            const OpenResult streamed = open_frames_from_data(c.data, scope);
            ASSERT_TRUE(streamed.ok()) << streamed.error.toStdString();
            EXPECT_EQ(streamed.locked, taken);
            ASSERT_EQ(streamed.frames.size(), expected.size());
            for (const auto& [size, image] : expected) {
                ASSERT_TRUE(streamed.frames.count(size)) << size;
                EXPECT_TRUE(SameRgba(streamed.frames.at(size), image)) << "size " << size;
            }
        }
    }
}

TEST(OpenStream, DamagedPictureIsRefusedWithTheDecodersReason) {
    QByteArray png = encode_with_qt(random_rgba(64, 64, 8), "png");
    png.truncate(png.size() / 2);
    const OpenResult result = open_frames_from_data(png);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.frames.empty());
    EXPECT_EQ(result.error, decode_image_data(png).error);
}

// A PNG file is decoded from the file itself rather than from its bytes in memory: the same
// frames, and when it fails the same words as for its bytes.
TEST(OpenStream, PngFilesOpenAsTheirBytesDo) {
    QTemporaryDir dir;
    const QByteArray good = encode_with_qt(random_rgba(700, 300, 9), "png");  // beyond one piece read
    QByteArray bad_crc = good;
    bad_crc[bad_crc.indexOf("IDAT") + 100] = char(bad_crc[bad_crc.indexOf("IDAT") + 100] ^ 0x55);
    QByteArray huge_claim = encode_with_qt(random_rgba(64, 64, 10), "png");
    huge_claim[16] = char(0x40);  // the width becomes 0x40000040: far more than the data can hold
    const std::pair<const char*, QByteArray> cases[] = {
        {"good", good},
        {"cut in half", good.left(good.size() / 2)},
        {"damaged", bad_crc},
        {"claims too much", huge_claim},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name) + ".png");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        const OpenResult from_bytes = open_frames_from_data(bytes);
        const OpenResult from_file = open_frames(path);
        EXPECT_EQ(from_file.ok(), std::string(name) == "good") << from_file.error.toStdString();
        EXPECT_EQ(from_file.error, from_bytes.ok() ? QString() : name_open_error(path, from_bytes.error));
        EXPECT_EQ(from_file.locked, from_bytes.locked);
        ASSERT_EQ(from_file.frames.size(), from_bytes.frames.size());
        for (const auto& [size, image] : from_bytes.frames) {
            ASSERT_TRUE(from_file.frames.count(size)) << size;
            EXPECT_TRUE(SameRgba(from_file.frames.at(size), image)) << "size " << size;
        }
    }
}

// Of an icon, the open keeps the pictures of the entries that the frames need (the richest of
// each side from 1 to MAX_FRAME_SIDE, the widest only when there is none) and reads every other
// entry through. A damaged entry is left out, with a sentence that says why, wherever it is:
// the frames are made of what can be read, the widest that can be read when no side is a frame.
TEST(OpenStream, DamagedIconEntriesAreLeftOutAndTheRestOpens) {
    // The sides above MAX_FRAME_SIDE are no frames: of them only the widest is needed.
    const QImage i32 = random_rgba(32, 32, 11), wide = random_rgba(1100, 1100, 12);
    QByteArray cut_png = png_bytes(random_rgba(1050, 1050, 13));
    cut_png.truncate(60);  // the header is whole, the pixel data is not
    QByteArray cut_bitmap = bitmap_entry(patterned(32, 32, 200, false, 14), 8);
    cut_bitmap.truncate(cut_bitmap.size() / 2);  // the last entry of the file: the file ends in it
    const Entry good32{bitmap_entry(i32, 32), 32, 32}, good_wide{png_bytes(wide), 0, 0};
    const Entry damaged_narrower{cut_png, 0, 0}, damaged_widest{cut_png, 0, 0}, poorer32{cut_bitmap, 32, 32, 1, 8};
    std::vector<Entry> standard;
    for (int s : {256, 128, 64, 16})
        standard.push_back({bitmap_entry(random_rgba(s, s, quint32(s)), 32), s % 256, s % 256});
    std::vector<Entry> all_sizes_damaged_widest = standard;
    all_sizes_damaged_widest.push_back(good32);
    all_sizes_damaged_widest.push_back(damaged_widest);

    {
        SCOPED_TRACE("a poorer 32 and a narrower 1050, both damaged");
        const QByteArray ico = make_ico({damaged_narrower, good32, good_wide, poorer32});
        const OpenResult r = open_frames_from_data(ico);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.locked, (std::set<int>{32}));
        EXPECT_EQ(r.frames.size(), 1u);  // an icon gives its own sizes alone
        EXPECT_TRUE(SameRgba(r.frames.at(32), i32));
        EXPECT_TRUE(r.storage.at(32).variants.empty());  // the damaged 32 is left out, not copied on
        ASSERT_EQ(r.left_out.size(), 2u);
        EXPECT_TRUE(r.left_out[0].contains("image 1 of 4")) << r.left_out[0].toStdString();
        EXPECT_EQ(r.left_out[1], "The file is truncated: image 4 of 4 ends past the end of the file.");
        // Asked for every entry, the decoder gives the two that can be read and says why not the others.
        const DecodedImages every = decode_image_data(ico);
        EXPECT_TRUE(every.ok()) << every.error.toStdString();
        EXPECT_EQ(every.images.size(), 2u);
        EXPECT_EQ(every.problems, r.left_out);
    }
    {
        SCOPED_TRACE("every standard size present, the widest damaged");
        const OpenResult r = open_frames_from_data(make_ico(all_sizes_damaged_widest));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        EXPECT_EQ(r.frames.size(), 5u);
        EXPECT_TRUE(SameRgba(r.frames.at(32), i32));
        ASSERT_EQ(r.left_out.size(), 1u);
        EXPECT_TRUE(r.left_out[0].contains("image 6 of 6")) << r.left_out[0].toStdString();
    }
    {
        SCOPED_TRACE("nothing of MAX_FRAME_SIDE or less: the widest that can be read");
        const OpenResult good = open_frames_from_data(make_ico({damaged_narrower, good_wide}));
        ASSERT_TRUE(good.ok()) << good.error.toStdString();
        for (int s : {256, 128, 64, 16}) EXPECT_TRUE(SameRgba(good.frames.at(s), resize_lanczos(wide, s, s))) << s;
        const QImage narrower = random_rgba(1030, 1030, 15);
        const OpenResult r = open_frames_from_data(make_ico({{png_bytes(narrower), 0, 0}, damaged_widest}));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        for (int s : {256, 16}) EXPECT_TRUE(SameRgba(r.frames.at(s), resize_lanczos(narrower, s, s))) << s;
        ASSERT_EQ(r.left_out.size(), 1u);
        EXPECT_TRUE(r.left_out[0].contains("image 2 of 2")) << r.left_out[0].toStdString();
        // Nothing that can be read: the file is refused with the reason of its first entry.
        const OpenResult none = open_frames_from_data(make_ico({damaged_narrower, damaged_widest}));
        EXPECT_FALSE(none.ok());
        EXPECT_TRUE(none.error.contains("image 1 of 2")) << none.error.toStdString();
        EXPECT_TRUE(none.frames.empty());
    }
}
