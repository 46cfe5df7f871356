// The icon checker: a table of broken files built byte by byte (support/ico_builder.h), each
// with the findings it must give; no finding on what we write; --fix; the command line.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/cli_fixtures.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "icofile/ico_presets.h"
#include "icofile/ico_storage.h"
#include "support/findings.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::SameRgba;

namespace {

using Severity = IcoFinding::Severity;

using Expected = ExpectedFinding;

// The directory fields come from the picture itself, so an entry agrees with its own header until
// a case alters a field. A side of 256 goes in as 0, since the directory has one byte per side.
// The width decides the 0 for both sides, so a 256-wide picture has to be square.
Entry bitmap(const QImage& image, int bpp = 32, const BitmapOptions& options = {}) {
    const int side = image.width();
    return {bitmap_entry(image, bpp, options), side == 256 ? 0 : side, side == 256 ? 0 : image.height(), quint16(bpp)};
}

// The bit count is 32 whatever the picture's format, so a PNG stored in another format needs its
// dir_bpp set by the caller, as the "PNG not RGBA" case does.
Entry png(const QImage& image) {
    return {png_bytes(image), image.width() == 256 ? 0 : image.width(), image.height() == 256 ? 0 : image.height(), 32};
}

QImage picture(int side) {
    return patterned(side, side, 9, true, quint32(side));
}

// A 32-bit bitmap with transparent pixels whose AND mask is left all zero.
Entry bitmap_without_mask_bits(const QImage& image) {
    Entry e = bitmap(image);
    // The mask has one bit per pixel, and each row is padded to 4 bytes: 32 pixels take 4 bytes,
    // 33 take 8. A 32x32 picture thus has a mask of 128 bytes.
    const int mask_bytes = ((image.width() + 31) / 32) * 4 * image.height();
    // The mask is the last part of the entry, so it is found by counting back from the end.
    // Replacing it with as many zero bytes leaves the entry's length unchanged.
    e.data.replace(e.data.size() - mask_bytes, mask_bytes, QByteArray(mask_bytes, '\0'));
    return e;
}

struct Case {
    // Not only a label: the test of fix_ico compares it with "not an icon" and "unreadable" to
    // know which outcome to expect, so renaming those cases means changing that test too.
    const char* name;
    QByteArray file;
    std::vector<Expected> findings;
};

// Each case starts from sound entries and spoils one thing. Most carry e16 or e32 along, because a
// file with no 16, 32 or 48 image would earn a further warning and the list of findings would no
// longer match.
std::vector<Case> broken_files() {
    const Entry e32 = bitmap(picture(32)), e16 = bitmap(picture(16));
    std::vector<Case> cases;
    {
        Entry wrong = e32;
        wrong.dir_width = wrong.dir_height = 48;
        cases.push_back({"size disagrees",
                         make_ico({wrong, e16}),
                         {{Severity::Error, "the directory says 48x48, the image's own header 32x32"}}});
    }
    {
        Entry wrong = e32;
        wrong.dir_bpp = 8;
        cases.push_back({"depth disagrees",
                         make_ico({wrong, e16}),
                         {{Severity::Error, "the directory says 8 bits per pixel, the image's own header 32"}}});
    }
    {
        Entry big = png(picture(256));
        // One wrong value gives two findings: 255 is an unusual size in itself, and it also
        // contradicts the 256 in the PNG's header.
        big.dir_width = big.dir_height = 255;
        cases.push_back({"256 as 255",
                         make_ico({big, e16}),
                         {{Severity::Warning, "255x255, a size Windows does not use"},
                          {Severity::Error, "256 is stored as 0, not 255"}}});
    }
    {
        Entry out = e16;
        // Only the length in the directory is false. The entry is the last one, so its claimed
        // range runs past the end of the file and not into another image.
        out.bytes_override = 100000;
        cases.push_back(
            {"outside the file", make_ico({e32, out}), {{Severity::Error, "image 2 of 2 lies outside the file"}}});
    }
    {
        Entry grown = e32;
        // Ten bytes too many reach into the image stored next, yet stay well inside the file, so
        // this gives an overlap and not the finding of the case above.
        grown.bytes_override = e32.data.size() + 10;
        cases.push_back({"overlapping", make_ico({grown, e16}), {{Severity::Error, "image 2 of 2 overlaps image 1"}}});
    }
    {
        Entry rgb = png(picture(32).convertToFormat(QImage::Format_RGB888));
        // Set to the PNG's true depth, so that the directory agrees and the pixel format is the
        // only thing wrong.
        rgb.dir_bpp = 24;
        cases.push_back({"PNG not RGBA",
                         make_ico({rgb, e16}),
                         {{Severity::Error, "is a PNG image of 24 bits per pixel: Windows reads only 8-bit RGBA"}}});
    }
    {
        BitmapOptions single;
        // An icon bitmap's header counts the colour rows and the mask rows together, so 32 rows
        // should be written as 64.
        single.height_field = 32;
        cases.push_back({"height not doubled",
                         make_ico({bitmap(picture(32), 32, single), e16}),
                         {{Severity::Error, "whose height (32) is not doubled for its mask: it should be 64"}}});
    }
    cases.push_back({"256 at 8 bits",
                     make_ico({bitmap(patterned(256, 256, 20, true), 8), e16}),
                     {{Severity::Error, "is 256 at 8 bits per pixel"}}});
    cases.push_back({"mask all zero",
                     make_ico({bitmap_without_mask_bits(picture(32)), e16}),
                     {{Severity::Warning, "whose AND mask is all zero under its transparent pixels"}}});
    // The equal images are not neighbours, so comparing each image only with the one before it
    // would miss the repeat.
    cases.push_back({"duplicates", make_ico({e32, e16, e32}), {{Severity::Warning, "image 3 of 3 repeats image 1"}}});
    cases.push_back(
        {"no small size", make_ico({bitmap(picture(64))}), {{Severity::Warning, "no 16x16, 32x32 or 48x48 image"}}});
    cases.push_back({"odd size",
                     make_ico({e32, bitmap(picture(33))}),
                     {{Severity::Warning, "image 2 of 2 is 33x33, a size Windows does not use"}}});
    cases.push_back({"trailing bytes",
                     make_ico({e32, e16}) + QByteArray(5, 'x'),
                     {{Severity::Warning, "5 bytes after the last image"}}});
    // The header's type field is 7, where 1 is an icon and 2 a cursor. The explicit length of 6 is
    // needed because the text holds zero bytes, and the first would otherwise end it.
    cases.push_back({"not an icon",
                     QByteArray("\0\0\7\0\1\0", 6) + QByteArray(40, '\0'),
                     {{Severity::Error, "the file is not in an image format that can be read"}}});
    {
        BitmapOptions rle;
        rle.compression = 1;
        // e32 stays readable, so fix_ico still has an image to write once it leaves the second one
        // out.
        cases.push_back({"unreadable",
                         make_ico({e32, bitmap(picture(16), 8, rle)}),
                         {{Severity::Error, "image 2 of 2 is RLE-compressed"}}});
    }
    return cases;
}

}  // namespace

TEST(IcoCheck, EachBrokenFileGivesExactlyItsFindings) {
    for (const Case& c : broken_files()) {
        SCOPED_TRACE(c.name);
        expect_findings(check_ico(c.file), c.findings);
    }
}

TEST(IcoCheck, NoFindingOnWhatWeWrite) {
    // The default set of frames, through Save's own writer.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FrameMap frames;
    for (int s : ALL_SIZES) frames[s] = gradient_pattern(s, s, s);
    QString error;
    ASSERT_TRUE(write_ico_file(dir.filePath("default.ico"), frames, &error)) << error.toStdString();
    // Comparing the findings as text, and not just their number, makes a failure show what was
    // found.
    EXPECT_EQ(listed(check_ico(read_all(dir.filePath("default.ico")))), QString());
    // Every preset, with 48 among the sizes; and a cursor with its hotspots.
    for (const IcoPreset preset : {IcoPreset::Modern, IcoPreset::Classic, IcoPreset::Smallest}) {
        SCOPED_TRACE(int(preset));
        std::vector<IcoPayload> entries;
        for (int side : {256, 48, 32, 16})
            for (const EntryStorage& storage : preset_storages(preset, side)) {
                const QImage image = patterned(side, side, 40, true, quint32(side));
                // The two coordinates differ, for example (8, 10) at side 32, and the same entries
                // serve for the icon and the cursor below.
                entries.push_back({encode_ico_entry(image, storage, preset_encode_options(preset)), side,
                                   QPoint(side / 4, side / 3)});
            }
        EXPECT_EQ(listed(check_ico(encode_ico_file(entries).value())), QString());
        // In a cursor the hotspot takes the place of the planes and bit count. A checker that read
        // the 10 of (8, 10) as a depth would report a disagreement here.
        EXPECT_EQ(listed(check_ico(encode_ico_file(entries, true).value())), QString());
    }
}

TEST(IcoCheck, FixedFilesHaveNoErrorAndKeepThePixels) {
    for (const Case& c : broken_files()) {
        SCOPED_TRACE(c.name);
        std::vector<QString> dropped;
        const Result<QByteArray, IcoProblem> made = fix_ico(c.file, &dropped);
        if (!made) {
            // Only the file that is no icon at all may make fix_ico fail; any other case that
            // lands here fails the test by its name.
            EXPECT_EQ(QLatin1String(c.name), QLatin1String("not an icon"));
            EXPECT_EQ(made.problem().kind, IcoProblem::Kind::NotIcon);
            EXPECT_FALSE(made.problem().describe().isEmpty());
            continue;
        }
        const QByteArray& fixed = *made;
        // Only errors must be gone. Warnings may remain, since an odd size, for instance, is no
        // error.
        EXPECT_FALSE(any_error(check_ico(fixed))) << listed(check_ico(fixed)).toStdString();
        // Only an image that can't be read is reported as dropped. The repeated image of
        // "duplicates" is removed without an entry in this list.
        EXPECT_EQ(dropped.size(), QLatin1String(c.name) == QLatin1String("unreadable") ? 1u : 0u);
    }
    // A 256 bitmap at 8 bits becomes PNG with the same pixels; a height never doubled is read
    // as the picture it is; a repeated image goes.
    const QImage big = patterned(256, 256, 20, true);
    std::vector<QString> dropped;
    QByteArray fixed = fix_ico(make_ico({bitmap(big, 8)}), &dropped).value();
    std::vector<DirectoryEntry> dir = read_ico_directory(fixed);
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_TRUE(dir[0].png);
    DecodedImages decoded = decode_image_data(fixed);
    ASSERT_EQ(decoded.images.size(), 1u);
    // The bitmap shows masked pixels black and transparent: the PNG keeps that.
    EXPECT_TRUE(SameRgba(decoded.images[0], decode_image_data(make_ico({bitmap(big, 8)})).images[0]));

    BitmapOptions single;
    single.height_field = 32;
    const QImage opaque = patterned(32, 32, 9, false, 3);
    // Once the first height is put right, all three entries show the same picture, so a single one
    // must be left.
    fixed = fix_ico(make_ico({bitmap(opaque, 32, single), bitmap(opaque), bitmap(opaque)}), &dropped).value();
    dir = read_ico_directory(fixed);
    ASSERT_EQ(dir.size(), 1u);
    decoded = decode_image_data(fixed);
    ASSERT_EQ(decoded.images.size(), 1u);
    EXPECT_TRUE(SameRgba(decoded.images[0], opaque));
}

TEST(IcoCheck, FixKeepsACursorsHotspotsAndPalettes) {
    Entry e = bitmap(patterned(32, 32, 12, true), 4);
    e.dir_planes = 5;
    e.dir_bpp = 7;  // the hotspot (5, 7)
    const QByteArray cursor = make_ico({e}, 2);
    // As an icon this file would be at fault, with 7 in the directory against 4 bits in the
    // header. As a cursor it must give no finding.
    EXPECT_EQ(listed(check_ico(cursor)), QString());
    std::vector<QString> dropped;
    const Result<QByteArray, IcoProblem> made = fix_ico(cursor, &dropped);
    ASSERT_TRUE(made) << made.problem().describe().toStdString();
    const QByteArray& fixed = *made;
    EXPECT_EQ(get_le16(fixed, 2), 2u);
    // The first directory entry starts at byte 6, after the header. Within it the hotspot's x is
    // at 4, its y at 6 and the offset of the image data at 12.
    EXPECT_EQ(get_le16(fixed, 6 + 4), 5u);
    EXPECT_EQ(get_le16(fixed, 6 + 6), 7u);
    // The 4-bit entry comes back at 4 bits with the colour table it had (12 colours, padded).
    const QByteArray entry = fixed.mid(get_le32(fixed, 6 + 12));
    EXPECT_EQ(get_le16(entry, 14), 4u);
    // The colour table follows the 40-byte header at 4 bytes a colour. Comparing the raw 48 bytes
    // also proves that the order of the colours was kept.
    EXPECT_EQ(entry.mid(40, 12 * 4), e.data.mid(40, 12 * 4));
}

TEST(IcoCheckCli, PrintsOneLinePerFindingWithItsExitStatus) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.ico"), warned = dir.filePath("warned.ico"), bad = dir.filePath("bad.ico");
    const Entry e32 = bitmap(picture(32));
    Entry wrong = e32;
    wrong.dir_bpp = 8;
    ASSERT_TRUE(write_file(good, make_ico({e32})));
    ASSERT_TRUE(write_file(warned, make_ico({e32}) + "xy"));
    ASSERT_TRUE(write_file(bad, make_ico({wrong})));

    auto run = cli_run({"--check", good});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QString());
    run = cli_run({"--check", good, warned});
    // A warning alone leaves the status at 0; only an error raises it to 1.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, warned + ": warning: 2 bytes after the last image\n");
    // The option may come after a file name, and a file that can't be read gets its own error line
    // in the order of the arguments.
    run = cli_run({good, "--check", bad, dir.filePath("missing.ico")});
    EXPECT_EQ(run.status, 1);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // This must stop the test on failure, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(bad + ": error: image 1 of 1: the directory says 8 bits per pixel"));
    EXPECT_TRUE(lines[1].startsWith(dir.filePath("missing.ico") + ": error: "));

    // --fix writes a file without the error.
    const QString out = dir.filePath("fixed.ico");
    // The status tells of the fixing, not of the errors in the input, so it is 0 even though the
    // same file gave 1 above.
    run = cli_run({"--check", "--fix", bad, "-o", out});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(cli_run({"--check", out}).status, 0);

    // In turn: no file, --fix without -o, -o without --fix, an unknown option, and --fix with two
    // files. Status 2 keeps wrong usage apart from the 1 for errors found.
    for (const QStringList& wrong_usage :
         {QStringList{"--check"}, QStringList{"--check", "--fix", bad}, QStringList{"--check", good, "-o", out},
          QStringList{"--check", "--bogus", good}, QStringList{"--check", "--fix", good, bad, "-o", out}}) {
        run = cli_run(wrong_usage);
        EXPECT_EQ(run.status, 2) << wrong_usage.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage:"));
    }
}
