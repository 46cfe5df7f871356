// Interoperability with real peers from Debian: Pillow (/usr/bin/python3), ImageMagick
// (convert, identify) and icoutils (icotool). Files that we write must read back with the
// same pixels in every peer; files that the peers write must open in our reader with the
// pixels that the peer itself reads from them. A peer that is not installed skips its test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "document/rgba.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "icofile/ico_storage.h"
#include "open_save/open_save.h"
#include "support/entry_bytes.h"
#include "support/files.h"
#include "support/hostile_files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"
#include "support/peers.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// For peers that define no colour for a fully transparent pixel (they store or return it as
// (0, 0, 0, 0)): compare alpha there, and all four channels everywhere else.
::testing::AssertionResult SameVisible(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return SameRgba(actual, expected);
    QImage a = actual.convertToFormat(QImage::Format_RGBA8888), e = expected.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (pixel_at(e, x, y).a == 0 && pixel_at(a, x, y).a == 0) {
                set_pixel(a, x, y, {0, 0, 0, 0});
                set_pixel(e, x, y, {0, 0, 0, 0});
            }
    return SameRgba(a, e);
}

// Five frames of random colours with every alpha value, fully transparent pixels included
// (with non-zero colour, so that a channel lost on the way shows).
FrameMap test_frames() {
    FrameMap frames;
    for (int s : ALL_SIZES) frames[s] = random_rgba(s, s, quint32(1000 + s));
    return frames;
}

class Peers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ours = dir.filePath("ours.ico");
        QString error;
        ASSERT_TRUE(write_ico_file(ours, frames, &error)) << error.toStdString();
    }
    QTemporaryDir dir;
    FrameMap frames = test_frames();
    QString ours;
};

// Pillow's own reading of every entry of an ICO file, as raw RGBA, largest first.
std::map<int, QImage> pillow_read(const QString& path) {
    const QString script = QStringLiteral(
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "for w, h in sorted(im.info['sizes'], reverse=True):\n"
        "    e = im.ico.getimage((w, h)).convert('RGBA')\n"
        "    sys.stdout.buffer.write(b'%d %d\\n' % e.size + e.tobytes())\n");
    const PeerRun r = run("/usr/bin/python3", {"-c", script, path});
    std::map<int, QImage> out;
    if (!r.ok) return out;
    qint64 at = 0;
    while (at < r.out.size()) {
        const qint64 nl = r.out.indexOf('\n', at);
        if (nl < 0) break;
        const QList<QByteArray> wh = r.out.mid(at, nl - at).split(' ');
        const int w = wh.value(0).toInt(), h = wh.value(1).toInt();
        out[w] = from_raw(r.out.mid(nl + 1, qint64(w) * h * 4), w, h);
        at = nl + 1 + qint64(w) * h * 4;
    }
    return out;
}

// ImageMagick's reading of entry `index` (file order) as raw RGBA.
QImage magick_read(const QString& path, int index, int w, int h) {
    const PeerRun r = run("convert", {QStringLiteral("%1[%2]").arg(path).arg(index), "-depth", "8", "rgba:-"});
    return r.ok ? from_raw(r.out, w, h) : QImage();
}

}  // namespace

TEST_F(Peers, PillowReadsOurFilesWithIdenticalPixels) {
    if (!has_pillow()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    const std::map<int, QImage> read = pillow_read(ours);
    ASSERT_EQ(read.size(), 5u);
    // Pillow returns the stored colour of transparent pixels too: all four channels compare.
    for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(read.at(s), frames.at(s))) << s;
}

TEST_F(Peers, ImageMagickReadsOurFilesWithIdenticalPixels) {
    if (!has_program("convert") || !has_program("identify")) GTEST_SKIP() << "ImageMagick is not installed";
    const PeerRun id = run("identify", {"-format", "%w %h\\n", ours});
    ASSERT_TRUE(id.ok) << id.err.toStdString();
    EXPECT_EQ(id.out, QByteArray("256 256\n128 128\n64 64\n32 32\n16 16\n"));
    int index = 0;
    for (int s : ALL_SIZES) {
        SCOPED_TRACE(s);
        const QImage img = magick_read(ours, index++, s, s);
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(SameRgba(img, frames.at(s)));
    }
}

TEST_F(Peers, IcotoolListsAndExtractsOurFilesWithIdenticalPixels) {
    if (!has_program("icotool")) GTEST_SKIP() << "icoutils is not installed";
    const PeerRun list = run("icotool", {"-l", ours});
    ASSERT_TRUE(list.ok) << list.err.toStdString();
    const QList<QByteArray> lines = list.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 5);
    int index = 0;
    for (int s : ALL_SIZES) {
        const QByteArray line = lines[index++];
        EXPECT_TRUE(line.contains(QStringLiteral("--width=%1 --height=%1 --bit-depth=32").arg(s).toUtf8()))
            << line.toStdString();
    }
    const QString out = dir.filePath("extracted");
    QDir().mkpath(out);
    const PeerRun x = run("icotool", {"-x", "-o", out, ours});
    ASSERT_TRUE(x.ok) << x.err.toStdString();
    index = 1;
    for (int s : ALL_SIZES) {
        SCOPED_TRACE(s);
        const QString png = QStringLiteral("%1/ours_%2_%3x%3x32.png").arg(out).arg(index++).arg(s);
        const QImage img(png);
        ASSERT_FALSE(img.isNull()) << png.toStdString();
        EXPECT_TRUE(SameRgba(img, frames.at(s)));
    }
}

// Every storage we write, one file each, read by every peer with the pixels meant: at 8 bits
// and fewer the picture that the entry's own palette and indices show, read byte by byte.
TEST_F(Peers, EveryStorageReadsBackInEveryPeer) {
    const bool pillow = has_pillow(), magick = has_program("convert"), icotool = has_program("icotool");
    if (!pillow && !magick && !icotool) GTEST_SKIP() << "no peer is installed";
    EntryEncodeOptions dither, optimal, smallest;
    dither.dither = true;
    optimal.four_bit_palette = EntryEncodeOptions::FourBitPalette::Optimal;
    smallest.smallest_png = true;
    struct Case {
        const char* name;
        EntryStorage storage;
        EntryEncodeOptions options;
    };
    const Case cases[] = {
        {"bmp24", EntryStorage::bmp(24), {}},
        {"bmp8", EntryStorage::bmp(8), {}},
        {"bmp8-dithered", EntryStorage::bmp(8), dither},
        {"bmp4-windows", EntryStorage::bmp(4), dither},
        {"bmp4-optimal", EntryStorage::bmp(4), optimal},
        {"bmp1", EntryStorage::bmp(1), {}},
        {"png", EntryStorage::png(), {}},
        {"png-smallest", EntryStorage::png(), smallest},
    };
    const int side = 48;
    const QImage source = gradient_pattern(side, side, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = encode_ico_entry(source, c.storage, c.options);
        ASSERT_FALSE(bytes.isEmpty());
        QImage meant = source;
        if (!c.storage.is_png()) {
            const BitmapEntry e = read_bitmap_entry(bytes);
            ASSERT_TRUE(e.ok);
            meant = e.shown;
        }
        const QString path = dir.filePath(QStringLiteral("%1.ico").arg(c.name));
        ASSERT_TRUE(write_file(path, encode_ico_file({{bytes, side, {}}}).value()));
        if (pillow) {
            const std::map<int, QImage> read = pillow_read(path);
            ASSERT_EQ(read.count(side), 1u);
            EXPECT_TRUE(SameVisible(read.at(side), meant)) << "Pillow";
        }
        if (magick) {
            EXPECT_TRUE(SameVisible(magick_read(path, 0, side, side), meant)) << "ImageMagick";
        }
        if (icotool) {
            const QString out = dir.filePath(c.name);
            QDir().mkpath(out);
            const PeerRun x = run("icotool", {"-x", "-o", out, path});
            ASSERT_TRUE(x.ok) << x.err.toStdString();
            const QStringList pngs = QDir(out).entryList({"*.png"});
            ASSERT_EQ(pngs.size(), 1);
            EXPECT_TRUE(SameVisible(QImage(out + "/" + pngs[0]), meant)) << "icotool";
        }
    }
}

TEST_F(Peers, WeReadPillowsPngAndBitmapIcons) {
    if (!has_pillow()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    const QString src = dir.filePath("master.png");
    ASSERT_TRUE(frames.at(256).save(src, "png"));
    for (const char* format : {"png", "bmp"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QStringLiteral("pillow-%1.ico").arg(format));
        const QString script = QStringLiteral(
            "import sys\nfrom PIL import Image\n"
            "Image.open(sys.argv[1]).save(sys.argv[2], sizes=[(256, 256), (128, 128), (64, 64), (48, 48), (32, 32), "
            "(16, 16)], bitmap_format=sys.argv[3])\n");
        const PeerRun w = run("/usr/bin/python3", {"-c", script, src, path, format});
        ASSERT_TRUE(w.ok) << w.err.toStdString();
        const std::map<int, QImage> theirs = pillow_read(path);
        ASSERT_EQ(theirs.size(), 6u);
        const OpenResult r = open_frames(path);
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        // Pillow keeps the colour of transparent pixels in both encodings.
        for (int s : ALL_SIZES) EXPECT_TRUE(SameRgba(r.frames.at(s), theirs.at(s))) << s;
        EXPECT_TRUE(SameRgba(r.frames.at(256), frames.at(256)));
    }
}

TEST_F(Peers, WeReadImageMagicksAutoResizedIcons) {
    if (!has_program("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const QString src = dir.filePath("master.png");
    ASSERT_TRUE(frames.at(256).save(src, "png"));
    const QString path = dir.filePath("magick.ico");
    const PeerRun w = run("convert", {src, "-define", "icon:auto-resize=256,128,64,32,16", path});
    ASSERT_TRUE(w.ok) << w.err.toStdString();
    const OpenResult r = open_frames(path);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    int index = 0;
    for (int s : ALL_SIZES) {
        SCOPED_TRACE(s);
        const QImage theirs = magick_read(path, index++, s, s);
        ASSERT_FALSE(theirs.isNull());
        // ImageMagick's own reading of its file defines no colour under alpha 0.
        EXPECT_TRUE(SameVisible(r.frames.at(s), theirs));
    }
}

TEST_F(Peers, WeReadIcotoolsBitmapAndRawPngIcons) {
    if (!has_program("icotool")) GTEST_SKIP() << "icoutils is not installed";
    QStringList args = {"-c", "-o", dir.filePath("icotool.ico")};
    for (int s : ALL_SIZES) {
        const QString png = dir.filePath(QStringLiteral("f%1.png").arg(s));
        ASSERT_TRUE(frames.at(s).save(png, "png"));
        if (s == 256)
            args << QStringLiteral("--raw=%1").arg(png);
        else
            args << png;
    }
    const PeerRun c = run("icotool", args);
    ASSERT_TRUE(c.ok) << c.err.toStdString();
    const OpenResult r = open_frames(dir.filePath("icotool.ico"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The raw PNG keeps everything; icotool's bitmap entries store (0, 0, 0, 0) for every
    // fully transparent pixel, so there only alpha is defined.
    EXPECT_TRUE(SameRgba(r.frames.at(256), frames.at(256)));
    for (int s : {128, 64, 32, 16}) EXPECT_TRUE(SameVisible(r.frames.at(s), frames.at(s))) << s;
}

TEST(PeersCorpus, OurDecodeOfTheCorpusMatchesPillowWherePillowIsRight) {
    QString dir;
    for (const QString& c :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/ico-corpus"), QStringLiteral("/work/shared/ico-corpus")})
        if (QFile::exists(c + "/MANIFEST.tsv")) dir = c;
    if (dir.isEmpty()) GTEST_SKIP() << "the shared corpus is not present";
    if (!has_pillow()) GTEST_SKIP() << "/usr/bin/python3 with PIL is not installed";
    // Well-formed files of every depth; Pillow reads these correctly (it gets 0RGB wrong, reads no .cur here, and
    // takes the largest entry of a width where several exist, so those stay out).
    const QStringList files = {"imagers_bmp-24bpp-mask.ico",
                               "imagers_bmp-32bpp-alpha.ico",
                               "imagers_png-32bpp-alpha.ico",
                               "imagers_png_l8.ico",
                               "imagers_png_rgb8.ico",
                               "imagers_smile.ico",
                               "pillow_black_and_white.ico",
                               "pillow_hopper.ico",
                               "pillow_hopper_256x256.ico",
                               "pillow_hopper_mask.ico",
                               "pillow_pillow.ico",
                               "pillow_python.ico",
                               "qt_35FLOPPY.ICO",
                               "qt_AddPerfMon.ico",
                               "qt_App.ico",
                               "qt_Qt.ico",
                               "qt_icon_32bpp.ico",
                               "qt_icon_8bpp.ico",
                               "qt_trolltechlogo_tiny.ico"};
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::map<int, QImage> theirs = pillow_read(dir + "/" + name);
        ASSERT_FALSE(theirs.empty());
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const DecodedImages ours = decode_image_data(f.readAll());
        ASSERT_TRUE(ours.error.isEmpty()) << ours.error.toStdString();
        for (const auto& [w, img] : theirs) {
            QImage mine;
            for (const QImage& i : ours.images)
                if (i.width() == w) mine = i;
            // Below 32 bits the colour under a transparent mask bit is whatever the file holds.
            EXPECT_TRUE(SameVisible(mine, img)) << "width " << w;
        }
    }
}

// What we write of files whose entries have faults (made again from their pictures), or
// share their bytes, reads in every peer, and our checker finds no error in it; the originals
// are what peers stumble on.
TEST_F(Peers, WhatWeWriteOfFaultyFilesReadsInEveryPeer) {
    const bool pillow = has_pillow(), magick = has_program("identify"), icotool = has_program("icotool");
    if (!pillow && !magick && !icotool) GTEST_SKIP() << "no peer is installed";
    const QImage opaque = gradient_pattern(16, 16, 5).convertToFormat(QImage::Format_RGB888);
    const auto with = [](QByteArray bytes, qsizetype at, quint32 value) {
        set_le32(bytes, at, value);
        return bytes;
    };
    QByteArray colours_257 = bitmap_entry(patterned(16, 16, 4, false), 8);
    const int stated = int(get_le32(colours_257, 32));
    set_le32(colours_257, 32, 257);
    colours_257.insert(40 + 4 * stated, QByteArray(4 * (257 - stated), '\x22'));
    QByteArray mask_cut = make_ico({{bitmap_entry(opaque, 24), 16, 16, 24}});
    mask_cut.chop(40);
    struct Case {
        const char* name;
        QByteArray file;
    };
    const Case cases[] = {
        {"height 0", make_ico({{with(bitmap_entry(opaque, 32), 8, 0), 16, 16, 32}})},
        {"257 colours", make_ico({{colours_257, 16, 16, 8}})},
        {"grey PNG",
         make_ico({{png_bytes(gradient_pattern(32, 32, 2).convertToFormat(QImage::Format_Grayscale8)), 32, 32, 8}})},
        {"256 at 8 bits", make_ico({{bitmap_entry(patterned(256, 256, 20, true), 8), 0, 0, 8}})},
        {"height not doubled", make_ico({{with(bitmap_entry(opaque, 32), 8, 16), 16, 16, 32}})},
        {"mask cut short", mask_cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenResult opened = open_frames_from_data(c.file, FrameScope::ForSave);
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        QString error;
        const QByteArray written =
            encode_icon_file(regenerate_frames(opened.frames, opened.locked), {opened.storage, false, {}, {}}, &error);
        ASSERT_FALSE(written.isEmpty()) << error.toStdString();
        const std::vector<IcoFinding> findings = check_ico(written);
        EXPECT_TRUE(std::none_of(findings.begin(), findings.end(),
                                 [](const IcoFinding& f) { return f.severity == IcoFinding::Severity::Error; }));
        const QString path = dir.filePath(QStringLiteral("written.ico"));
        ASSERT_TRUE(write_file(path, written));
        const int side = opened.frames.begin()->first;
        if (pillow) EXPECT_EQ(pillow_read(path).count(side), 1u) << "Pillow";
        if (magick) EXPECT_TRUE(run("identify", {path}).ok) << "ImageMagick";
        if (icotool) {
            const QString out = dir.filePath(QStringLiteral("x-%1").arg(c.name).replace(' ', '-'));
            QDir().mkpath(out);
            const PeerRun x = run("icotool", {"-x", "-o", out, path});
            EXPECT_TRUE(x.ok) << "icotool: " << x.err.toStdString();
            EXPECT_FALSE(QDir(out).entryList({"*.png"}).isEmpty()) << "icotool";
        }
    }
    // Entries that share their bytes come back sharing them: Pillow and ImageMagick read every
    // one. (icotool reads a file as a stream and stops at the second, here as in the original.)
    const QString shared = dir.filePath("shared.ico");
    const OpenResult opened = open_frames_from_data(shared_ico(bitmap_entry(opaque, 32), 100, 16), FrameScope::ForSave);
    ASSERT_TRUE(opened.ok());
    QString error;
    ASSERT_TRUE(write_ico_file(shared, opened.frames, &error, StreamTarget::Refuse, {opened.storage, false, {}, {}}))
        << error.toStdString();
    EXPECT_EQ(read_ico_directory(read_all(shared)).size(), 100u);
    EXPECT_LT(read_all(shared).size(), 100 * 1000);
    if (pillow) EXPECT_EQ(pillow_read(shared).count(16), 1u) << "Pillow";
    if (magick) {
        const PeerRun id = run("identify", {shared});
        EXPECT_TRUE(id.ok) << "ImageMagick";
        EXPECT_EQ(id.out.count('\n'), 100);
    }
}
