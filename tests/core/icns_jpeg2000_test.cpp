// The JPEG 2000 elements of ICNS files, decoded with OpenJPEG: every kind of picture they hold,
// a file of nothing else opens and checks clean and saves as PNG, Pillow agrees, and hostile
// codestreams are refused before they are decoded.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "codecs/jpeg2000_decoder.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_check.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/icns_builder.h"
#include "support/image_compare.h"
#include "support/jpeg2000_builder.h"
#include "support/patterns.h"
#include "support/peers.h"

namespace {

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

// What a decoder gives for `rgba` stored as `o` says: each sample back at 8 bits.
QImage jpeg2000_expected(const QImage& rgba, const Jpeg2000Options& o) {
    // The copy keeps the caller's picture unchanged, since the tests compare and encode the same
    // `rgba` again.
    QImage out = rgba.copy();
    const int max = (1 << o.precision) - 1;
    const auto back = [&](int v) {
        // Scales to the stored range and back, rounding to the nearest value each time. At 4 bits
        // `max` is 15: 100 gives (1500 + 127) / 255 = 6, and 6 gives (1530 + 7) / 15 = 102. At 8
        // and 16 bits each value comes back unchanged.
        const int u = (v * max + 127) / 255;
        return uchar((u * 255 + max / 2) / max);
    };
    for (int y = 0; y < out.height(); ++y) {
        uchar* px = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, px += 4) {
            // Grey is the red channel, not a weighted mix of the three, and it is copied before
            // the rounding so that all three samples round alike.
            if (o.components <= 2) px[1] = px[2] = px[0];
            for (int c = 0; c < 4; ++c) px[c] = back(px[c]);
            // One or three components hold no alpha, so the picture must come back opaque. This
            // follows the rounding loop because that loop writes `px[3]` too.
            if (o.components == 1 || o.components == 3) px[3] = 255;
        }
    }
    return out;
}

TEST(IcnsJpeg2000, EveryKindOfPictureDecodesToItsSamples) {
    const QImage art = random_rgba(64, 64, 7);
    // The option values stand in this order: JP2 wrapper or bare codestream, components, bits a
    // sample, signed samples, and the subsampling step. An empty list takes the defaults, which
    // the first case names as JP2 with RGBA.
    struct Case {
        const char* name;
        Jpeg2000Options options;
    } cases[] = {
        {"JP2, RGBA", {}},
        {"codestream, RGBA", {false, 4, 8, false, 1}},
        {"JP2, RGB", {true, 3, 8, false, 1}},
        {"JP2, grey", {true, 1, 8, false, 1}},
        {"JP2, grey and alpha", {true, 2, 8, false, 1}},
        {"JP2, 16 bits", {true, 4, 16, false, 1}},
        {"JP2, 4 bits", {true, 4, 4, false, 1}},
        {"JP2, signed", {true, 4, 8, true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray stream = encode_jpeg2000(art, c.options);
        ASSERT_FALSE(stream.isEmpty());
        // “ic12” is a slot of 64 pixels, the side of `art`, so the element's type and its picture
        // agree.
        const DecodedImages d = decode_icns(make_icns({{"ic12", stream}}));
        ASSERT_TRUE(d.ok()) << d.error.toStdString();
        ASSERT_EQ(d.images.size(), 1u);
        EXPECT_TRUE(SameRgba(d.images[0], jpeg2000_expected(art, c.options)));
    }
}

TEST(IcnsJpeg2000, AFileOfJpeg2000AloneOpensChecksCleanAndSavesAsPng) {
    // The two sides belong to the slots used below: 256 for “ic08” and 32 for “ic11”.
    const QImage i256 = random_rgba(256, 256, 1), i32 = random_rgba(32, 32, 2);
    const QByteArray file = make_icns({{"ic08", encode_jpeg2000(i256)}, {"ic11", encode_jpeg2000(i32)}});
    const OpenResult opened = open_frames_from_data(file);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_TRUE(opened.note.isEmpty());
    EXPECT_TRUE(SameRgba(opened.frames.at(256), i256));
    EXPECT_TRUE(SameRgba(opened.frames.at(32), i32));
    EXPECT_TRUE(check_icns(file).empty());
    std::vector<IcnsEntryInfo> entries;
    QString error;
    ASSERT_TRUE(list_icns_entries(file, &entries, &error));
    EXPECT_EQ(entries[0].storage, QStringLiteral("JPEG 2000"));

    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("again.icns"));
    // The frames are written from their pixels, so nothing of the JPEG 2000 data is carried over
    // into the new file.
    ASSERT_TRUE(write_icns_file(saved, opened.frames, &error)) << error.toStdString();
    ASSERT_TRUE(list_icns_entries(read_all(saved), &entries, &error));
    // The same vector is filled a second time. Entries left in it from the first file would fail
    // this loop, so it also relies on the listing replacing what was there.
    for (const IcnsEntryInfo& e : entries) EXPECT_NE(e.storage, QStringLiteral("JPEG 2000")) << e.type.toStdString();
    // The loop above would also pass if the 256 pixel element were missing, so its presence as PNG
    // is asked for separately.
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [](const IcnsEntryInfo& e) { return e.type == "ic08" && e.storage == "PNG"; }));
    const OpenResult again = open_frames(saved);
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(SameRgba(again.frames.at(256), i256));
}

TEST(IcnsJpeg2000, PillowReadsTheSamePixels) {
    // Two things are needed: the plugin must import, and Pillow itself must have been built with
    // the JPEG 2000 codec. Without either the test is skipped, not failed.
    if (!has_pillow("PIL.Jpeg2KImagePlugin") ||
        !run("/usr/bin/python3", {"-c", "from PIL import features; assert features.check('jpg_2000')"}).ok)
        GTEST_SKIP() << "/usr/bin/python3 with Pillow's OpenJPEG is not installed";
    const QImage art = random_rgba(128, 128, 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("jp2.icns"));
    ASSERT_TRUE(write_file(path, make_icns({{"ic07", encode_jpeg2000(art)}})));
    // The size is set before `load()` so that Pillow picks the 128 pixel picture. The output is
    // bare RGBA without a header, 128 × 128 × 4 = 65536 bytes, so the size has to be given again
    // when it is read back.
    const PeerRun r = run("/usr/bin/python3", {"-c",
                                               "import sys\n"
                                               "from PIL import Image\n"
                                               "with Image.open(sys.argv[1]) as im:\n"
                                               "    im.size = (128, 128)\n"
                                               "    im.load()\n"
                                               "    sys.stdout.buffer.write(im.convert('RGBA').tobytes())\n",
                                               path});
    ASSERT_TRUE(r.ok) << r.err.toStdString();
    const DecodedImages ours = decode_icns(read_all(path));
    ASSERT_TRUE(ours.ok());
    EXPECT_TRUE(SameRgba(ours.images.at(0), from_raw(r.out, 128, 128)));
}

// A codestream whose SIZ marker claims `width` x `height` pixels and tiles of `tile` pixels.
QByteArray claiming(QByteArray stream, quint32 width, quint32 height, quint32 tile) {
    // Writes big-endian at fixed offsets from the start of the data. They hold for a bare
    // codestream, where the size marker follows the start marker; in a JP2 file the boxes come
    // first and other bytes would be hit.
    const auto put = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) stream[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    // Only the claims change, and the compressed data stays that of the small picture. Width and
    // height lie at 8 and 12; the 8 bytes of image offset between them and the tile sides are left
    // alone.
    put(8, width);
    put(12, height);
    put(24, tile);
    put(28, tile);
    return stream;
}

TEST(IcnsJpeg2000, HostileCodestreamsAreRefusedBeforeTheyAreDecoded) {
    const QImage art = random_rgba(64, 64, 5);
    const QByteArray codestream = encode_jpeg2000(art, {false, 4, 8, false, 1});
    // `error` is the whole sentence, so a case passes only if its own check refuses it. For the
    // tiles, 2048 / 8 = 256 a side, and 256 × 256 = 65536 is the number in the message.
    struct Case {
        const char* name;
        QByteArray element;
        QString error;
    } cases[] = {
        {"a claim beyond every budget", claiming(codestream, 40000, 40000, 40000),
         QStringLiteral("The file is too large to open: the image “ic08” claims 40000 × 40000 pixels.")},
        {"a claim beyond OpenJPEG's own", claiming(codestream, 4097, 4097, 4097),
         QStringLiteral("The file is too large to open: the image “ic08” claims 4097 × 4097 pixels.")},
        {"tens of thousands of tiles", claiming(codestream, 2048, 2048, 8),
         QStringLiteral("The file is damaged: the image “ic08” claims 65536 tiles, more than its data can hold.")},
        {"components of their own resolution", encode_jpeg2000(art, {true, 3, 8, false, 2}),
         QStringLiteral("The file uses a format that cannot be read: the image “ic08” has subsampled components.")},
        {"a codestream cut short", codestream.left(codestream.size() / 2),
         QStringLiteral("The file is truncated: the JPEG 2000 data ends before the picture is complete.")},
        {"no size marker", QByteArray::fromHex("ff4fff51") + QByteArray(8, 'x'),
         QStringLiteral("The file is damaged: the JPEG 2000 data could not be decoded (no size marker where the "
                        "codestream starts).")},
        {"a JP2 file without a codestream", QByteArray::fromHex("0000000c6a5020200d0a870a") + QByteArray(40, '\0'),
         QStringLiteral("The file is damaged: the JPEG 2000 data could not be decoded (no size marker where the "
                        "codestream starts).")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImages d = decode_icns(make_icns({{"ic08", c.element}}));
        // Compared as `std::string` so that a failure prints both sentences as readable text.
        EXPECT_EQ(d.error.toStdString(), c.error.toStdString());
        EXPECT_TRUE(d.images.empty());
    }
    // The caller's budget (what is left of the file's) bounds the picture too.
    ImageCollector collector;
    DecodeProblem problem;
    // The picture has 4096 pixels: a budget of 4095 refuses it, and one of exactly 4096 lets it
    // through, so the limit itself is allowed.
    EXPECT_FALSE(decode_jpeg2000(codestream, collector, &problem, 64 * 64 - 1));
    EXPECT_EQ(problem.kind, DecodeProblem::Kind::TooLarge);
    EXPECT_TRUE(decode_jpeg2000(codestream, collector, &problem, 64 * 64));
}

}  // namespace
