// The open pipeline (file -> five frames), regeneration before a save, and the shared corpus
// of real-world files where it is present.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "codecs/sniff.h"
#include "document/rgba.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/files.h"
#include "support/findings.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// Every frame is a square RGBA8888 image
// as wide as its key, from 1 to MAX_FRAME_SIDE; with `standard`, the five standard sizes among
// them.
void expect_document(const FrameMap& frames, bool standard = true) {
    EXPECT_FALSE(frames.empty());
    if (standard) {
        for (int s : ALL_SIZES) EXPECT_TRUE(frames.count(s)) << s;
    }
    for (const auto& [s, image] : frames) {
        EXPECT_GE(s, 1);
        EXPECT_LE(s, MAX_FRAME_SIDE);
        EXPECT_EQ(image.size(), QSize(s, s));
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888);
    }
}

std::vector<int> keys(const FrameMap& frames) {
    std::vector<int> out;
    for (const auto& [s, image] : frames) out.push_back(s);
    return out;
}

}  // namespace

TEST(OpenFrames, EveryImageBecomesAFrameOfItsOwnSizeAndTheWidestMakesTheMissingOnes) {
    const QImage i256 = random_rgba(256, 256, 1), i48 = random_rgba(48, 48, 2), i32 = random_rgba(32, 32, 3),
                 i16 = random_rgba(16, 16, 4);
    {
        std::set<int> taken;
        const FrameMap f = frames_from_images({i256, i48, i32, i16}, FrameScope::All, &taken);
        expect_document(f);
        EXPECT_EQ(keys(f), (std::vector<int>{256, 128, 64, 48, 32, 16}));
        EXPECT_EQ(taken, (std::set<int>{256, 48, 32, 16}));
        EXPECT_EQ(f.at(256).constBits(), i256.constBits());  // the image itself, not a copy
        EXPECT_TRUE(SameRgba(f.at(48), i48));
        EXPECT_TRUE(SameRgba(f.at(32), i32));
        EXPECT_TRUE(SameRgba(f.at(16), i16));
        EXPECT_TRUE(SameRgba(f.at(128), resize_lanczos(i256, 128, 128)));
        EXPECT_TRUE(SameRgba(f.at(64), resize_lanczos(i256, 64, 64)));
    }
    {
        // The widest is the source of every missing size, even with a nearer one present.
        std::set<int> taken;
        const FrameMap f = frames_from_images({i48, i32, i16}, FrameScope::All, &taken);
        EXPECT_EQ(keys(f), (std::vector<int>{256, 128, 64, 48, 32, 16}));
        EXPECT_EQ(taken, (std::set<int>{48, 32, 16}));
        for (int s : {256, 128, 64}) EXPECT_TRUE(SameRgba(f.at(s), resize_lanczos(i48, s, s))) << s;
        EXPECT_TRUE(SameRgba(f.at(32), i32));
    }
    {
        // Two images of one size: the later one.
        const QImage other32 = random_rgba(32, 32, 9);
        const FrameMap f = frames_from_images({i32, other32});
        EXPECT_TRUE(SameRgba(f.at(32), other32));
        EXPECT_TRUE(SameRgba(f.at(256), resize_lanczos(other32, 256, 256)));
    }
    {
        // The smallest and the largest sides that are not standard.
        const QImage one = random_rgba(1, 1, 10), big = random_rgba(255, 255, 11);
        std::set<int> taken;
        const FrameMap f = frames_from_images({big, one}, FrameScope::All, &taken);
        expect_document(f);
        EXPECT_EQ(keys(f), (std::vector<int>{256, 255, 128, 64, 32, 16, 1}));
        EXPECT_EQ(taken, (std::set<int>{255, 1}));
        EXPECT_TRUE(SameRgba(f.at(1), one));
        EXPECT_TRUE(SameRgba(f.at(16), resize_lanczos(big, 16, 16)));
    }
    EXPECT_TRUE(frames_from_images({}).empty());
}

TEST(OpenFrames, PicturesUpTo1024AreFramesAndLargerOnlyTheSourceOfTheMissingSizes) {
    const QImage i512 = random_rgba(512, 512, 1), i600 = random_rgba(600, 600, 2), i48 = random_rgba(48, 48, 3);
    std::set<int> taken;
    const FrameMap f = frames_from_images({i512, i600, i48}, FrameScope::All, &taken);
    expect_document(f);
    EXPECT_EQ(keys(f), (std::vector<int>{600, 512, 256, 128, 64, 48, 32, 16}));
    EXPECT_EQ(taken, (std::set<int>{600, 512, 48}));
    EXPECT_TRUE(SameRgba(f.at(512), i512));
    for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(f.at(s), resize_lanczos(i600, s, s))) << s;

    const QImage huge = random_rgba(1100, 1100, 4), bigger = random_rgba(1200, 1200, 5);
    const FrameMap g = frames_from_images({huge, bigger, i48}, FrameScope::All, &taken);
    expect_document(g);
    EXPECT_EQ(keys(g), (std::vector<int>{256, 128, 64, 48, 32, 16}));
    EXPECT_EQ(taken, std::set<int>{48});
    for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(g.at(s), resize_lanczos(bigger, s, s))) << s;
}

TEST(OpenFrames, PicturesThatAreNotSquareAreCentredOnATransparentSquare) {
    // Margins are half the difference, rounded down: 5 x 2 gets 1 row above and 2 below.
    struct Case {
        int w, h, left, top;
    };
    const Case cases[] = {{5, 2, 0, 1}, {3, 6, 1, 0}, {128, 64, 0, 32}, {1, 256, 127, 0}, {7, 7, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        const QImage picture = random_rgba(c.w, c.h, quint32(c.w * 7 + c.h));
        const QImage square = square_on_transparent(picture);
        const int side = std::max(c.w, c.h);
        ASSERT_EQ(square.size(), QSize(side, side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool inside = x >= c.left && x < c.left + c.w && y >= c.top && y < c.top + c.h;
                const Rgba want = inside ? pixel_at(picture, x - c.left, y - c.top) : Rgba{0, 0, 0, 0};
                ASSERT_EQ(pixel_at(square, x, y), want) << x << "," << y;
            }
    }

    // A 128 x 64 picture is the 128 frame, centred, and taken from the file; the missing
    // sizes come from that square, so nothing is stretched.
    const QImage wide = random_rgba(128, 64, 6);
    const QImage i16 = random_rgba(16, 16, 7);
    std::set<int> taken;
    const FrameMap f = frames_from_images({wide, i16}, FrameScope::All, &taken);
    expect_document(f);
    EXPECT_EQ(taken, (std::set<int>{128, 16}));
    EXPECT_TRUE(SameRgba(f.at(128), square_on_transparent(wide)));
    EXPECT_TRUE(SameRgba(f.at(256), resize_lanczos(square_on_transparent(wide), 256, 256)));
    EXPECT_TRUE(SameRgba(f.at(16), i16));

    // A 300 x 200 photo: the 300 frame and the five standard ones, the photo on a transparent
    // square, opaque in the middle.
    QImage photo = random_rgba(300, 200, 5).convertToFormat(QImage::Format_RGB32);
    const FrameMap p = frames_from_images({to_rgba(photo)}, FrameScope::All, &taken);
    EXPECT_EQ(keys(p), (std::vector<int>{300, 256, 128, 64, 32, 16}));
    EXPECT_EQ(taken, std::set<int>{300});
    for (int s : ALL_SIZES) {
        EXPECT_TRUE(SameRgba(p.at(s), resize_lanczos(square_on_transparent(to_rgba(photo)), s, s))) << s;
        // The top margin is 50 of 300 rows; at 16 Lanczos's reach (3 × 18.75 rows) spans it.
        if (s >= 32) {
            EXPECT_EQ(pixel_at(p.at(s), s / 2, 0).a, 0) << s;
        }
        EXPECT_EQ(pixel_at(p.at(s), s / 2, s / 2).a, 255) << s;
    }
}

TEST(OpenFrames, ForSaveBuildsOnlyTheLargestAndTheTakenFrames) {
    const QImage i256 = random_rgba(256, 256, 1), i48 = random_rgba(48, 48, 2), i16 = random_rgba(16, 16, 3);
    EXPECT_EQ(keys(frames_from_images({i256, i48, i16}, FrameScope::ForSave)), (std::vector<int>{256, 48, 16}));
    const FrameMap f = frames_from_images({i48}, FrameScope::ForSave);
    EXPECT_EQ(keys(f), (std::vector<int>{256, 48}));
    EXPECT_TRUE(SameRgba(f.at(256), frames_from_images({i48}).at(256)));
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

TEST(IcoCorpus, EveryFileOpensIntoItsOwnSizesOrIsRefused) {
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
            expect_document(r.frames, !r.is_ico);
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
        const Result<std::vector<IcoEntryInfo>, IcoProblem> listed = list_ico_entries(file);
        ASSERT_TRUE(listed.ok()) << listed.problem().describe().toStdString();
        const std::vector<IcoEntryInfo>& entries = *listed;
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

// ---- Round trip: Open followed by Save gives back what an icon held -------------------------

namespace {

// Equal in all four channels, except that where both are fully transparent only alpha counts.
::testing::AssertionResult SameWhereVisible(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << " != " << expected.width() << "x" << expected.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const Rgba a = pixel_at(actual, x, y), e = pixel_at(expected, x, y);
            if (a == e || (a.a == 0 && e.a == 0)) continue;
            return ::testing::AssertionFailure()
                   << "first difference at (" << x << ", " << y << "): got (" << int(a.r) << ", " << int(a.g) << ", "
                   << int(a.b) << ", " << int(a.a) << "), want (" << int(e.r) << ", " << int(e.g) << ", " << int(e.b)
                   << ", " << int(e.a) << ")";
        }
    return ::testing::AssertionSuccess();
}

struct RoundTrip {
    int files = 0;       // icons that opened
    int images = 0;      // their images of side 1 to 256
    int sides = 0;       // distinct sides among them: one frame each
    int identical = 0;   // sides given back with identical pixels
    int entries = 0;     // entries of side 1 to 256 in the icons, whose bytes have no faults
    int same_bytes = 0;  // of those, written back with the bytes they were read with
    int remade = 0;      // entries whose bytes have faults: made again from their pictures
    int checked = 0;     // saved files in which the checker finds no error
};

// Every entry's bytes as the directory of `ico` places and sizes them.
std::multiset<QByteArray> entry_payloads(const QByteArray& ico) {
    std::multiset<QByteArray> out;
    for (const DirectoryEntry& e : read_ico_directory(ico)) out.insert(ico.mid(e.offset, e.bytes));
    return out;
}

// Opens an icon's bytes as the editor does, saves them unchanged as the editor does and
// checks the saved file: it holds exactly the sides of 1 to 256 that the icon held, each with
// the pixels of the image that became its frame, and every entry of those sides with the
// bytes it was read with (the directory may differ), but for entries whose bytes have faults,
// which are made again; and the checker finds no error in it.
void round_trip(const QByteArray& bytes, RoundTrip* tally) {
    const DecodedImages original = decode_image_data(bytes);
    const OpenResult opened = open_frames_from_data(bytes);
    if (!opened.ok()) return;
    ++tally->files;
    std::map<int, QImage> winners;  // side -> the image the document keeps for it
    for (const QImage& image : original.images) {
        const int side = std::max(image.width(), image.height());
        if (side > 256) continue;
        ++tally->images;
        winners[side] = image;
    }
    const FrameMap saved_frames = regenerate_frames(opened.frames, opened.locked);
    const int remade_before = tally->remade;
    QString error;
    const QByteArray file =
        encode_icon_file(saved_frames, {opened.storage, opened.is_cursor, opened.hotspots, {}}, &error);
    ASSERT_FALSE(file.isEmpty()) << error.toStdString();
    const DecodedImages saved = decode_image_data(file);
    ASSERT_TRUE(saved.error.isEmpty()) << saved.error.toStdString();
    EXPECT_EQ(saved.is_cursor, opened.is_cursor);
    std::map<int, QImage> back;
    for (const QImage& image : saved.images) back[std::max(image.width(), image.height())] = image;
    EXPECT_EQ(back.size(), winners.size()) << "an icon gives back exactly its own sides";
    for (const auto& [side, image] : winners) {
        ++tally->sides;
        ASSERT_TRUE(back.count(side)) << "side " << side << " was dropped";
        const ::testing::AssertionResult same = SameWhereVisible(back.at(side), image);
        EXPECT_TRUE(same) << "side " << side;
        if (same) ++tally->identical;
    }
    // The bytes of every entry, as the reader takes them, against the saved file's.
    const IcoContents read = read_ico(bytes, icon_entries_needed(bytes));
    std::multiset<QByteArray> written = entry_payloads(file);
    for (const IcoEntry& e : read.entries) {
        if (e.rank.side() > 256 || !e.readable()) continue;
        if (!e.faults.empty()) {
            ++tally->remade;
            const auto found = written.find(e.bytes);
            EXPECT_EQ(found, written.end()) << "entry " << e.rank.index + 1 << " was copied on with its faults";
            if (found != written.end()) written.erase(found);
            continue;
        }
        ++tally->entries;
        const auto found = written.find(e.bytes);
        EXPECT_NE(found, written.end()) << "entry " << e.rank.index + 1 << " was not written back as read";
        if (found == written.end()) continue;
        ++tally->same_bytes;
        written.erase(found);
    }
    EXPECT_EQ(written.size(), size_t(tally->remade - remade_before)) << "entries more than were read";
    const std::vector<IcoFinding> findings = check_ico(file);
    const bool clean = std::none_of(findings.begin(), findings.end(),
                                    [](const IcoFinding& f) { return f.severity == IcoFinding::Severity::Error; });
    EXPECT_TRUE(clean) << listed(findings).toStdString();
    if (clean) ++tally->checked;
}

QStringList corpus_icons(const QString& dir) {
    QStringList paths;
    QFile manifest(dir + "/MANIFEST.tsv");
    if (!manifest.open(QIODevice::ReadOnly)) return paths;
    manifest.readLine();
    while (!manifest.atEnd()) {
        const QString name = QString::fromUtf8(manifest.readLine()).section('\t', 0, 0).trimmed();
        if (!name.isEmpty()) paths << dir + "/" + name;
    }
    return paths;
}

}  // namespace

TEST(RoundTrip, AnIconOfOddSizesComesBackWhole) {
    // 256 as PNG, 48 at 32 bits, 24 at 8 bits, a 20 x 10 picture, 16 at 32 bits twice (the
    // later, richer one wins) and a 1 x 1 entry; as an icon and as a cursor.
    std::vector<Entry> entries(7);
    const QImage images[] = {patterned(256, 256, 40, true, 1),
                             random_rgba(48, 48, 2),
                             patterned(24, 24, 12, true, 3),
                             random_rgba(20, 10, 4),
                             random_rgba(16, 16, 5),
                             random_rgba(16, 16, 6),
                             random_rgba(1, 1, 7)};
    entries[0].data = png_bytes(images[0]);
    entries[1].data = bitmap_entry(images[1], 32);
    entries[2].data = bitmap_entry(images[2], 8);
    entries[3].data = bitmap_entry(images[3], 32);
    entries[4].data = bitmap_entry(images[4], 24);
    entries[5].data = bitmap_entry(images[5], 32);
    entries[6].data = bitmap_entry(images[6], 32);
    const int dims[][2] = {{0, 0}, {48, 48}, {24, 24}, {20, 10}, {16, 16}, {16, 16}, {1, 1}};
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].dir_width = dims[i][0];
        entries[i].dir_height = dims[i][1];
    }
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        const QByteArray ico = make_ico(entries, type);
        RoundTrip tally;
        round_trip(ico, &tally);
        EXPECT_EQ(tally.files, 1);
        EXPECT_EQ(tally.images, 7);
        EXPECT_EQ(tally.sides, 6);  // 256, 48, 24, 20, 16, 1
        EXPECT_EQ(tally.identical, 6);
        EXPECT_EQ(tally.entries, 7);
        EXPECT_EQ(tally.same_bytes, 7);
        const OpenResult opened = open_frames_from_data(ico);
        EXPECT_EQ(opened.locked, (std::set<int>{256, 48, 24, 20, 16, 1}));
        EXPECT_EQ(opened.is_cursor, type == 2);
        EXPECT_TRUE(SameRgba(opened.frames.at(16), images[5]));
    }
}

TEST(RoundTrip, EveryIconOfBothCorporaComesBackWhole) {
    QStringList paths;
    for (const char* corpus : {"ico-corpus", "image-corpus"})
        for (const QString& base : {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/"), QStringLiteral("/work/shared/")})
            if (QFile::exists(base + corpus + "/MANIFEST.tsv")) {
                paths << corpus_icons(base + corpus);
                break;
            }
    if (paths.isEmpty()) GTEST_SKIP() << "the shared corpora are not present";
    RoundTrip tally;
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.readAll();
        if (!starts_like_ico(bytes)) continue;  // ICO and CUR by content, whatever the name
        SCOPED_TRACE(path.toStdString());
        round_trip(bytes, &tally);
    }
    std::printf(
        "round trip: %d icons opened, %d images of side 1-256, %d sides checked, %d identical; %d entries, %d written "
        "back byte for byte, %d with faults made again; %d saved files without an error\n",
        tally.files, tally.images, tally.sides, tally.identical, tally.entries, tally.same_bytes, tally.remade,
        tally.checked);
    EXPECT_GT(tally.files, 0);
    EXPECT_EQ(tally.identical, tally.sides);
    EXPECT_EQ(tally.same_bytes, tally.entries);
    EXPECT_EQ(tally.checked, tally.files);
}

TEST(OpenFrames, AnIconWithHundredsOfEntriesOfEverySideOpensWithinTheLimits) {
    // Sides 1 to 256, then 44 more of side 16: 300 entries, 256 frames.
    std::vector<Entry> entries;
    for (int i = 0; i < 300; ++i) {
        const int side = i < 256 ? i + 1 : 16;
        Entry e;
        e.data = bitmap_entry(random_rgba(side, side, quint32(i)), 32);
        e.dir_width = e.dir_height = side == 256 ? 0 : side;
        entries.push_back(std::move(e));
    }
    const OpenResult r = open_frames_from_data(make_ico(entries));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.frames.size(), 256u);
    EXPECT_EQ(r.locked.size(), 256u);
    expect_document(r.frames);
}

// A cancelled open ends with kOpenCancelled, whatever the file holds, and never as a success;
// the same files open when nothing is cancelled.
TEST(OpenFrames, ACancelledOpenOfEveryKindEndsWithoutFrames) {
    QTemporaryDir dir;
    const QImage picture = random_rgba(300, 200, 9);
    auto saved = [&](const char* name, const char* format) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path, format));
        return path;
    };
    auto written = [&](const char* name, const QByteArray& data) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(write_file(path, data));
        return path;
    };
    const QString files[] = {
        saved("p.png", "PNG"),
        saved("p.jpg", "JPG"),
        saved("p.bmp", "BMP"),
        written("p.ico", encode_ico({random_rgba(48, 48, 10), random_rgba(16, 16, 11)})),
        written("p.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' "
                "height='8' fill='red'/></svg>"),
    };
    std::stop_source stop;
    stop.request_stop();
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const OpenResult cancelled = open_frames(path, FrameScope::All, {}, stop.get_token());
        EXPECT_EQ(cancelled.error, kOpenCancelled);
        EXPECT_TRUE(cancelled.frames.empty());
        const OpenResult opened = open_frames(path, FrameScope::All, {}, std::stop_source().get_token());
        EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
    }
}
