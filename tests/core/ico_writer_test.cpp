// The ICO writer's layout, byte by byte, and the atomic save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/rgba.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;
using glimmer::testing::ScopedFileSizeLimit;

namespace {

quint32 u16_at(const QByteArray& b, qint64 at) {
    return uchar(b[at]) | (uchar(b[at + 1]) << 8);
}
quint32 u32_at(const QByteArray& b, qint64 at) {
    return u16_at(b, at) | (u16_at(b, at + 2) << 16);
}
quint32 be32_at(const QByteArray& b, qint64 at) {
    return (quint32(uchar(b[at])) << 24) | (uchar(b[at + 1]) << 16) | (uchar(b[at + 2]) << 8) | uchar(b[at + 3]);
}

FrameMap random_frames(quint32 seed) {
    FrameMap frames;
    for (int s : ALL_SIZES) frames[s] = random_rgba(s, s, seed + quint32(s));
    return frames;
}

}  // namespace

TEST(IcoWriter, DirectoryAndEntriesFollowTheLayout) {
    const FrameMap frames = random_frames(100);
    std::vector<QImage> images;
    for (const auto& [s, img] : frames) images.push_back(img);
    const QByteArray ico = encode_ico(images);
    ASSERT_GE(ico.size(), 6 + 5 * 16);
    EXPECT_EQ(u16_at(ico, 0), 0u);
    EXPECT_EQ(u16_at(ico, 2), 1u);
    ASSERT_EQ(u16_at(ico, 4), 5u);
    qint64 expected_offset = 6 + 5 * 16;
    int i = 0;
    for (const auto& [s, img] : frames) {
        SCOPED_TRACE(s);
        const qint64 d = 6 + 16 * i++;
        EXPECT_EQ(uchar(ico[d]), s == 256 ? 0 : s);  // largest first; 0 stands for 256
        EXPECT_EQ(uchar(ico[d + 1]), s == 256 ? 0 : s);
        EXPECT_EQ(uchar(ico[d + 2]), 0);
        EXPECT_EQ(uchar(ico[d + 3]), 0);
        EXPECT_EQ(u16_at(ico, d + 4), 1u);   // planes
        EXPECT_EQ(u16_at(ico, d + 6), 32u);  // bits per pixel
        const quint32 bytes = u32_at(ico, d + 8);
        const quint32 offset = u32_at(ico, d + 12);
        EXPECT_EQ(offset, quint32(expected_offset));
        expected_offset += bytes;
        ASSERT_LE(qint64(offset) + bytes, ico.size());
        const QByteArray entry = ico.mid(offset, bytes);
        if (s == 256) {
            // PNG, 8-bit RGBA (colour type 6).
            ASSERT_TRUE(entry.startsWith(QByteArray::fromHex("89504e470d0a1a0a")));
            EXPECT_EQ(be32_at(entry, 16), 256u);
            EXPECT_EQ(be32_at(entry, 20), 256u);
            EXPECT_EQ(uchar(entry[24]), 8);
            EXPECT_EQ(uchar(entry[25]), 6);
            EXPECT_TRUE(SameRgba(QImage::fromData(entry, "png"), img));
            continue;
        }
        // 40-byte header, doubled height, 32 bpp, BI_RGB; rows bottom-up in B, G, R, A; then
        // the mask, bit set exactly where alpha is 0, rows padded to 32 bits.
        const int mask_stride = ((s + 31) / 32) * 4;
        ASSERT_EQ(entry.size(), 40 + s * s * 4 + mask_stride * s);
        EXPECT_EQ(u32_at(entry, 0), 40u);
        EXPECT_EQ(u32_at(entry, 4), quint32(s));
        EXPECT_EQ(u32_at(entry, 8), quint32(2 * s));
        EXPECT_EQ(u16_at(entry, 12), 1u);
        EXPECT_EQ(u16_at(entry, 14), 32u);
        EXPECT_EQ(u32_at(entry, 16), 0u);
        for (int y = 0; y < s; ++y) {
            const int row = s - 1 - y;
            for (int x = 0; x < s; ++x) {
                const Rgba c = pixel_at(img, x, y);
                const qint64 p = 40 + (qint64(row) * s + x) * 4;
                ASSERT_EQ(uchar(entry[p]), c.b);
                ASSERT_EQ(uchar(entry[p + 1]), c.g);
                ASSERT_EQ(uchar(entry[p + 2]), c.r);
                ASSERT_EQ(uchar(entry[p + 3]), c.a);
                const qint64 m = 40 + qint64(s) * s * 4 + qint64(row) * mask_stride + x / 8;
                ASSERT_EQ(bool(uchar(entry[m]) & (0x80 >> (x % 8))), c.a == 0) << x << "," << y;
            }
            for (int pad = (s + 7) / 8; pad < mask_stride; ++pad)
                ASSERT_EQ(uchar(entry[40 + qint64(s) * s * 4 + qint64(row) * mask_stride + pad]), 0);
        }
    }
    EXPECT_EQ(expected_offset, ico.size());
}

TEST(IcoWriter, RoundTripsEveryChannelAndIsDeterministic) {
    FrameMap frames = random_frames(7);
    // Frames that came from a decoded PNG carry text; it must not reach the file.
    frames[256].setText("Comment", "from elsewhere");
    std::vector<QImage> images;
    for (const auto& [s, img] : frames) images.push_back(img);
    const QByteArray a = encode_ico(images);
    std::vector<QImage> copies;
    for (const auto& [s, img] : random_frames(7)) copies.push_back(img.copy());
    EXPECT_EQ(a, encode_ico(copies));
    const DecodedImages d = decode_image_data(a);
    ASSERT_EQ(d.images.size(), 5u) << d.error.toStdString();
    const FrameMap back = frames_from_images(d.images);
    for (const auto& [s, img] : frames) EXPECT_TRUE(SameRgba(back.at(s), img)) << s;
}

TEST(IcoWriter, WritesEachFramesOwnSizeAndRefusesWhatAnIconCannotHold) {
    // Fewer frames (a document after New with 100): 64, 32, 16.
    FrameMap small;
    for (int s : {64, 32, 16}) small[s] = random_rgba(s, s, quint32(s));
    std::vector<QImage> images;
    for (const auto& [s, img] : small) images.push_back(img);
    const QByteArray ico = encode_ico(images);
    ASSERT_EQ(u16_at(ico, 4), 3u);
    EXPECT_EQ(uchar(ico[6]), 64);
    EXPECT_TRUE(encode_ico({QImage(300, 300, QImage::Format_RGBA8888)}).isEmpty());
    EXPECT_TRUE(encode_ico({}).isEmpty());
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(write_ico_file(dir.filePath("x.ico"), FrameMap{}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.ico")));
}

TEST(IcoWriter, SaveIsAtomicAndReportsTheSystemsDescription) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("icon.ico");
    QString error;
    ASSERT_TRUE(write_ico_file(path, random_frames(1), &error)) << error.toStdString();
    const QByteArray before = read_all(path);
    ASSERT_FALSE(before.isEmpty());

    // A folder that does not exist.
    EXPECT_FALSE(write_ico_file(dir.filePath("missing/icon.ico"), random_frames(2), &error));
    EXPECT_TRUE(error.contains("No such file or directory")) << error.toStdString();

    // The disk fills up (a file size limit stands in for a full disk): every icon, however
    // small, must fail with the system's words, leave the old file exactly as it was and
    // leave no temporary file behind. Small files are the ones a buffered writer loses.
    struct Case {
        std::vector<int> sizes;
        rlim_t limit;
    };
    const Case cases[] = {{{16}, 512}, {{32, 16}, 4096}, {{256, 128, 64, 32, 16}, 4096}, {{32, 16}, 0}};
    for (const Case& c : cases) {
        FrameMap frames;
        for (int s : c.sizes) frames[s] = random_rgba(s, s, quint32(s) + 3);
        SCOPED_TRACE(::testing::PrintToString(c.sizes) + " under " + std::to_string(c.limit));
        error.clear();
        bool written;
        {
            ScopedFileSizeLimit limit(c.limit);
            written = write_ico_file(path, frames, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error, QStringLiteral("Cannot write “%1”: File too large.").arg(path));
        EXPECT_EQ(read_all(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"icon.ico"});
    }

    // A folder where the file should be.
    QDir(dir.path()).mkdir("taken.ico");
    EXPECT_FALSE(write_ico_file(dir.filePath("taken.ico"), random_frames(4), &error));
    EXPECT_FALSE(error.isEmpty());

    // And a good save replaces the file.
    ASSERT_TRUE(write_ico_file(path, random_frames(5), &error));
    EXPECT_NE(read_all(path), before);
}
