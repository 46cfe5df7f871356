// The open pipeline (file -> five frames), regeneration before a save, and the shared corpus
// of real-world files where it is present.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/ico_fixture_builder.h"
#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

bool write_file(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

void expect_five_squares(const FrameMap& frames) {
    ASSERT_EQ(frames.size(), 5u);
    for (int s : ALL_SIZES) {
        ASSERT_TRUE(frames.count(s)) << s;
        EXPECT_EQ(frames.at(s).size(), QSize(s, s));
        EXPECT_EQ(frames.at(s).format(), QImage::Format_RGBA8888);
    }
}

}  // namespace

TEST(OpenFrames, StandardSizesAreTakenUnchangedAndTheWidestMakesTheRest) {
    const QImage i256 = random_rgba(256, 256, 1), i48 = random_rgba(48, 48, 2), i32 = random_rgba(32, 32, 3),
                 i16 = random_rgba(16, 16, 4);
    {
        const FrameMap f = frames_from_images({i256, i48, i32, i16});
        expect_five_squares(f);
        EXPECT_TRUE(SameRgba(f.at(256), i256));
        EXPECT_EQ(f.at(256).constBits(), i256.constBits());  // the image itself, not a copy
        EXPECT_TRUE(SameRgba(f.at(32), i32));
        EXPECT_TRUE(SameRgba(f.at(16), i16));
        EXPECT_TRUE(SameRgba(f.at(128), resize_lanczos(i256, 128, 128)));
        EXPECT_TRUE(SameRgba(f.at(64), resize_lanczos(i256, 64, 64)));
    }
    {
        // The widest is the source of every missing size, even with a nearer one present.
        const FrameMap f = frames_from_images({i48, i32, i16});
        for (int s : {256, 128, 64}) EXPECT_TRUE(SameRgba(f.at(s), resize_lanczos(i48, s, s))) << s;
        EXPECT_TRUE(SameRgba(f.at(32), i32));
    }
    {
        // Two images of one width: the later one.
        const QImage other32 = random_rgba(32, 32, 9);
        const FrameMap f = frames_from_images({i32, other32});
        EXPECT_TRUE(SameRgba(f.at(32), other32));
        EXPECT_TRUE(SameRgba(f.at(256), resize_lanczos(other32, 256, 256)));
    }
    {
        // No standard width: all five stretched from a 300 x 200 opaque picture.
        QImage photo = random_rgba(300, 200, 5);
        photo = photo.convertToFormat(QImage::Format_RGB32);
        const FrameMap f = frames_from_images({to_rgba(photo)});
        expect_five_squares(f);
        for (int s : ALL_SIZES) {
            EXPECT_TRUE(SameRgba(f.at(s), resize_lanczos(to_rgba(photo), s, s)));
            for (int y = 0; y < s; y += 7) ASSERT_EQ(pixel_at(f.at(s), s / 2, y).a, 255);
        }
    }
    EXPECT_TRUE(frames_from_images({}).empty());
}

TEST(OpenFrames, AStandardWidthWithAnotherHeightBecomesASquareFrame) {
    const QImage wide = random_rgba(128, 64, 6);  // standard width, wrong height
    const QImage i16 = random_rgba(16, 16, 7);
    const FrameMap f = frames_from_images({wide, i16});
    expect_five_squares(f);
    EXPECT_TRUE(SameRgba(f.at(128), resize_lanczos(wide, 128, 128)));
    EXPECT_TRUE(SameRgba(f.at(256), resize_lanczos(wide, 256, 256)));  // still the widest
    EXPECT_TRUE(SameRgba(f.at(16), i16));
}

TEST(OpenFrames, ContentDecidesNotTheName) {
    QTemporaryDir dir;
    const QImage png_image = patterned(48, 48, 20, true, 8);
    const QImage a = random_rgba(32, 32, 1), b = random_rgba(16, 16, 2);
    std::vector<Entry> entries(2);
    entries[0].data = bitmap_entry(a, 32);
    entries[0].dir_width = entries[0].dir_height = 32;
    entries[1].data = bitmap_entry(b, 32);
    entries[1].dir_width = entries[1].dir_height = 16;
    ASSERT_TRUE(write_file(dir.filePath("picture.ico"), png_bytes(png_image)));
    ASSERT_TRUE(write_file(dir.filePath("icon.png"), make_ico(entries)));

    const OpenResult p = open_frames(dir.filePath("picture.ico"));
    ASSERT_TRUE(p.ok()) << p.error.toStdString();
    EXPECT_FALSE(p.is_ico);
    EXPECT_TRUE(SameRgba(p.frames.at(256), resize_lanczos(png_image, 256, 256)));

    const OpenResult i = open_frames(dir.filePath("icon.png"));
    ASSERT_TRUE(i.ok()) << i.error.toStdString();
    EXPECT_TRUE(i.is_ico);
    EXPECT_TRUE(SameRgba(i.frames.at(32), a));
    EXPECT_TRUE(SameRgba(i.frames.at(16), b));
}

TEST(OpenFrames, FilesThatCannotBeUsedGiveTheSystemsDescription) {
    QTemporaryDir dir;
    ASSERT_TRUE(write_file(dir.filePath("notes.txt"), "plain text, no picture"));
    ASSERT_TRUE(write_file(dir.filePath("empty.ico"), QByteArray()));
    QDir(dir.path()).mkdir("folder.ico");
    struct Case {
        QString path;
        const char* message;
    };
    const Case cases[] = {
        {dir.filePath("missing.ico"), "No such file or directory"}, {dir.filePath("folder.ico"), "is a folder"},
        {dir.filePath("notes.txt"), "not in an image format"},      {dir.filePath("empty.ico"), "empty"},
        {QStringLiteral("/dev/zero"), "not a regular file"},        {QString(), "No file"},
    };
    for (const Case& c : cases) {
        const OpenResult r = open_frames(c.path);
        EXPECT_FALSE(r.ok()) << c.path.toStdString();
        EXPECT_TRUE(r.frames.empty());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.message))) << r.error.toStdString();
    }
}

TEST(RegenerateFrames, UnlockedSmallerFramesComeFromTheMasterInACopy) {
    FrameMap frames;
    for (int s : ALL_SIZES) frames[s] = random_rgba(s, s, quint32(s));
    const FrameMap before = frames;
    const FrameMap out = regenerate_frames(frames, {32, 256});
    ASSERT_EQ(out.size(), 5u);
    // The master and the locked frames: the same pixels, shared rather than copied.
    for (int s : {256, 32}) EXPECT_EQ(out.at(s).constBits(), frames.at(s).constBits()) << s;
    for (int s : {128, 64, 16}) EXPECT_TRUE(SameRgba(out.at(s), resize_lanczos(frames.at(256), s, s))) << s;
    // The input is untouched.
    for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(frames.at(s), before.at(s)));
    EXPECT_FALSE(SameRgba(out.at(16), frames.at(16)));

    // A document after New with 100: the 64 frame is the master.
    FrameMap small;
    for (int s : {64, 32, 16}) small[s] = random_rgba(s, s, quint32(s + 1));
    const FrameMap out_small = regenerate_frames(small, {});
    EXPECT_EQ(out_small.at(64).constBits(), small.at(64).constBits());
    EXPECT_TRUE(SameRgba(out_small.at(16), resize_lanczos(small.at(64), 16, 16)));
}

// ---- The shared corpus of real-world files ------------------------------------------------------

namespace {

QString corpus_dir() {
    for (const QString& candidate :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/ico-corpus"), QStringLiteral("/work/shared/ico-corpus")})
        if (QFile::exists(candidate + "/MANIFEST.tsv")) return candidate;
    return {};
}

QByteArray corpus_file(const QString& dir, const QString& name) {
    QFile f(dir + "/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The image that becomes the frame (or the source) for `width`: the last one given.
QImage chosen_for_width(const DecodedImages& d, int width) {
    QImage chosen;
    for (const QImage& img : d.images)
        if (img.width() == width) chosen = img;
    return chosen;
}

}  // namespace

TEST(IcoCorpus, EveryFileOpensIntoFiveFramesOrIsRefused) {
    const QString dir = corpus_dir();
    if (dir.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    // Files that must be refused; every other one must open.
    const QStringList refused = {
        "imagers_crash-981fee302fe0fc543ee48292cc3d6ace7e97e633.ico",  // RLE4, absurd size
        "imagers_oom-0d0085eb7f66ea55d9119206235cd29e089b9140.ico",    // PNG claims 469762080 wide
        "imagers_oom-ff076e7064c13ec1f8e2c5bbbfb7a77a08db2361.ico",    // the same, truncated
        "pillow_decompression_bomb.ico",                               // claims 65535 x 65535
        "pillow_ico1both.ico",                                         // Windows 1.0 icon
        "pillow_no_cursors.cur",                                       // no images
        "qt_invalid_35floppy.ico",                                     // header overwritten
    };
    QFile manifest(dir + "/MANIFEST.tsv");
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    manifest.readLine();
    int files = 0;
    while (!manifest.atEnd()) {
        const QString name = QString::fromUtf8(manifest.readLine()).section('\t', 0, 0).trimmed();
        if (name.isEmpty()) continue;
        ++files;
        SCOPED_TRACE(name.toStdString());
        const OpenResult r = open_frames(dir + "/" + name);
        if (refused.contains(name)) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.error.endsWith('.')) << r.error.toStdString();
        } else {
            ASSERT_TRUE(r.ok()) << r.error.toStdString();
            expect_five_squares(r.frames);
        }
    }
    EXPECT_EQ(files, 56);
}

TEST(IcoCorpus, DecodesMatchTheReferenceImages) {
    const QString dir = corpus_dir();
    if (dir.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    struct Case {
        const char* file;
        const char* reference;
        int width;
    };
    const Case cases[] = {
        {"imagers_bmp-32bpp-biWidth=biHeight=0.ico", "imagers_ref_bmp-32bpp-biWidth=biHeight=0.ico.png", 16},
        {"imagers_bmp-32bpp-conflicting-and-mask.ico", "imagers_ref_bmp-32bpp-conflicting-and-mask.ico.png", 16},
        {"imagers_bmp_0rgb_with_and_mask.ico", "imagers_ref_bmp_0rgb_with_and_mask.ico.png", 16},
        {"imagers_multiple_entries_with_different_bit_depth.ico",
         "imagers_ref_multiple_entries_with_different_bit_depth.ico.png", 48},
        {"imagers_two-entry-order-test.ico", "imagers_ref_two-entry-order-test.ico.png", 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const DecodedImages d = decode_image_data(corpus_file(dir, c.file));
        ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
        const QImage ref = QImage::fromData(corpus_file(dir, c.reference), "png");
        ASSERT_FALSE(ref.isNull());
        EXPECT_TRUE(SameRgba(chosen_for_width(d, c.width), ref));
    }
}

TEST(IcoCorpus, QuirksThatOtherReadersGetWrong) {
    const QString dir = corpus_dir();
    if (dir.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    // A 24-bit entry with a meaningful mask: 464 transparent pixels.
    {
        const DecodedImages d = decode_image_data(corpus_file(dir, "imagers_bmp-24bpp-mask.ico"));
        ASSERT_EQ(d.images.size(), 1u) << d.error.toStdString();
        int transparent = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) transparent += pixel_at(d.images[0], x, y).a == 0;
        EXPECT_EQ(transparent, 464);
    }
    // A V5 header with an ICC profile: the same pixels as the same data behind a 40-byte
    // header (a reader that assumes 40 bytes shifts the image).
    {
        const QByteArray file = corpus_file(dir, "imagers_bmp_v5_with_icc.ico");
        const QByteArray entry = file.mid(22);
        QByteArray plain = entry.left(40);
        set_le32(plain, 0, 40);
        const int stride = ((127 * 24 + 31) / 32) * 4;
        plain += entry.mid(124, stride * 64);  // colour rows only: no mask
        Entry e;
        e.data = plain;
        e.dir_width = 127;
        e.dir_height = 64;
        const DecodedImages v5 = decode_image_data(file);
        const DecodedImages v3 = decode_image_data(make_ico({e}));
        ASSERT_EQ(v5.images.size(), 1u) << v5.error.toStdString();
        ASSERT_EQ(v3.images.size(), 1u) << v3.error.toStdString();
        EXPECT_EQ(v5.images[0].size(), QSize(127, 64));
        EXPECT_TRUE(SameRgba(v5.images[0], v3.images[0]));
    }
    // Same width at 4, 8 and 32 bits: the 32-bit one becomes the frame.
    {
        const QByteArray file = corpus_file(dir, "qt_Status_Play.ico");
        const DecodedImages d = decode_image_data(file);
        ASSERT_EQ(d.images.size(), 3u) << d.error.toStdString();
        QString error;
        const auto entries = list_ico_entries(file, &error);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[2].bits_per_pixel, 32);
        // The last image given is the directory's third entry (32-bit), decoded by itself.
        Entry third;
        third.data = file.mid(1734, 1128);
        third.dir_width = third.dir_height = 16;
        const DecodedImages alone = decode_image_data(make_ico({third}));
        ASSERT_EQ(alone.images.size(), 1u);
        EXPECT_TRUE(SameRgba(d.images.back(), alone.images[0]));
        EXPECT_FALSE(SameRgba(d.images.front(), alone.images[0]));
    }
}
