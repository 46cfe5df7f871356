// The ICNS checker: a table of broken files built byte by byte (support/icns_builder.h), each
// with the findings it must give; no finding on what we write; the findings of an open; the
// command line on ICNS files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "codecs/png_encoder.h"
#include "core/cli_fixtures.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_check.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/findings.h"
#include "support/icns_builder.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;

namespace {

using Severity = IcoFinding::Severity;

// One row of the table: `name` labels the failure trace, `file` is the whole file as bytes, and
// `findings` pairs each severity with words that the finding's text is to hold.
struct IcnsCase {
    const char* name;
    QByteArray file;
    std::vector<ExpectedFinding> findings;
};

// The side is passed on as the last argument as well, so that the sides differ in content. The
// helpers below call this anew for each channel and rely on the same side giving the same picture.
QImage icns_picture(int side) {
    return patterned(side, side, 9, true, quint32(side));
}

// is32 as RGB triples and its mask, and icp4 as PNG: a sound 16 pixel file's elements.
IcnsElement rgb16() {
    // The triples are interleaved and not packed: 256 pixels of 3 bytes make 768, the one length
    // at which an “is32” element is read as plain RGB.
    QByteArray rgb;
    const QByteArray r = channel(icns_picture(16), 0), g = channel(icns_picture(16), 1),
                     b = channel(icns_picture(16), 2);
    for (qsizetype i = 0; i < r.size(); ++i) rgb.append(r[i]).append(g[i]).append(b[i]);
    return {"is32", rgb};
}
IcnsElement mask16() {
    return {"s8mk", channel(icns_picture(16), 3)};
}
// `type` lets a test put the same 16 pixel PNG under another element type, such as “is32”, where a
// PNG does not belong.
IcnsElement png16(const char* type = "icp4") {
    return {type, encode_png(icns_picture(16))};
}

// A TOC for `elements`, each with its type and its length with its header.
IcnsElement toc_of(const std::vector<IcnsElement>& elements) {
    // An entry takes 8 bytes, and its length counts the element's own 8-byte header: the 256-byte
    // mask is listed as 264.
    QByteArray toc;
    for (const IcnsElement& e : elements) {
        toc.append(e.type);
        be32(toc, quint32(8 + e.data.size()));
    }
    return {"TOC ", toc};
}

// `file` is taken by value, so the caller's sound file stays as it was for the next case. Four
// bytes replace four bytes, so no later offset moves.
QByteArray with_u32(QByteArray file, qsizetype at, quint32 value) {
    QByteArray v;
    be32(v, value);
    return file.replace(at, 4, v);
}

// The length is given because the data holds zero bytes; read as a C string it would end after the
// fourth byte.
const QByteArray kJpeg2000("\xff\x4f\xff\x51\x00\x2f\x00\x00", 8);

std::vector<IcnsCase> broken_icns_files() {
    const std::vector<IcnsElement> sound{rgb16(), mask16(), png16()};
    const QByteArray file = make_icns(sound);
    // The PNG is the last element, so its header starts 8 bytes before its data. `last` is also
    // where the mask ends, and `last + 4` is the PNG's length field.
    const qsizetype last = file.size() - 8 - png16().data.size();  // the icp4 element's header
    std::vector<IcnsCase> cases;
    cases.push_back({"header longer than the file",
                     with_u32(file, 4, quint32(file.size() + 10)),
                     {{Severity::Error, "the header states a length of"}}});
    // The stated length ends exactly between two elements, so what lies before it is whole and
    // only the elements behind it are lost.
    cases.push_back({"header shorter than its elements",
                     with_u32(file, 4, quint32(last)),
                     {{Severity::Error, "readers stop there and miss the elements"}}});
    cases.push_back({"stray bytes", file + "xyz", {{Severity::Warning, "3 bytes after the last element"}}});
    // An element that starts at `last` and claims the length of the whole file must end past the
    // file's end, by `last` bytes.
    cases.push_back({"element past the end",
                     with_u32(file, last + 4, quint32(file.size())),
                     {{Severity::Error, "the element “icp4” runs past the end of the file"}}});
    cases.push_back({"element length below its header",
                     with_u32(file, last + 4, 4),
                     {{Severity::Error, "the element “icp4” states a length of 4 bytes"}}});
    // The mask is there, so that the PNG in the wrong slot is the one thing to report.
    cases.push_back({"PNG in an RGB slot",
                     make_icns({png16("is32"), mask16()}),
                     {{Severity::Error, "the element “is32” holds a PNG image: Finder's list view"}}});
    // The PNG of the same side brings its own alpha, but it does not stand in for the missing
    // mask.
    cases.push_back(
        {"RGB without its mask", make_icns({rgb16(), png16()}), {{Severity::Error, "“is32” has no mask “s8mk”"}}});
    // The PNG signature and the header chunk take 33 bytes, so a cut at 60 keeps the picture's
    // size readable and breaks off in what follows.
    cases.push_back({"PNG that cannot be read",
                     make_icns({rgb16(), mask16(), {"icp4", png16().data.left(60)}}),
                     {{Severity::Error, "the PNG data ends before the picture is complete"}}});
    cases.push_back({"ARGB element without pixels",
                     make_icns({{"ic04", "junk"}}),
                     {{Severity::Error, "the element “ic04” holds no image data that can be read"}}});
    cases.push_back({"no image", make_icns({{"info", "x"}}), {{Severity::Error, "the file contains no images"}}});
    cases.push_back({"JPEG 2000 that cannot be read",
                     make_icns({rgb16(), mask16(), {"ic09", kJpeg2000}}),
                     {{Severity::Error, "the JPEG 2000 data could not be decoded"}}});
    cases.push_back({"type stored twice",
                     make_icns({rgb16(), mask16(), png16(), png16()}),
                     {{Severity::Warning, "the element “icp4” appears more than once"}}});
    {
        // Only the copy given to the TOC loses a byte, so its entry says 8 + 255 = 263 while the
        // file holds the full mask of 264. Entries are counted from 1 in the message, hence entry
        // 2 for index 1.
        std::vector<IcnsElement> listed = sound;
        listed[1].data.chop(1);
        cases.push_back({"TOC with a wrong length",
                         make_icns({toc_of(listed), rgb16(), mask16(), png16()}),
                         {{Severity::Error,
                           "the TOC's entry 2 says “s8mk” of 263 bytes, but the element there is "
                           "“s8mk” of 264 bytes"}}});
        // Two entries of 8 bytes are the 16 bytes in the message; the PNG is the third element,
        // which has no entry.
        cases.push_back({"TOC missing an element",
                         make_icns({toc_of({rgb16(), mask16()}), rgb16(), mask16(), png16()}),
                         {{Severity::Error,
                           "the TOC does not list the elements that follow it: 16 bytes of "
                           "entries for 3 elements"}}});
    }
    cases.push_back({"not an ICNS file", "icns", {{Severity::Error, "not an ICNS file"}}});
    return cases;
}

}  // namespace

TEST(IcnsCheck, EachBrokenFileGivesExactlyItsFindings) {
    for (const IcnsCase& c : broken_icns_files()) {
        SCOPED_TRACE(c.name);
        expect_findings(check_icns(c.file), c.findings);
    }
}

TEST(IcnsCheck, NoFindingOnWhatWeWriteNorOnASoundFileWithATableOfContents) {
    std::vector<QImage> images;
    // The sides reach both forms that our writer uses: packed RGB with a mask for 16 and 32, and
    // PNG elements.
    for (int side : {16, 32, 64, 128, 256}) images.push_back(icns_picture(side));
    const QByteArray written = encode_icns(images);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(listed(check_icns(written)), QString());
    EXPECT_EQ(listed(check_icns(make_icns({toc_of({rgb16(), mask16()}), rgb16(), mask16()}))), QString());
}

TEST(IcnsCheck, AnOpenCarriesTheFindingsOfTheWholeFileOnly) {
    const QByteArray unmasked = make_icns({rgb16(), png16("icp5")});
    OpenResult opened = open_frames_from_data(unmasked);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_TRUE(opened.is_icns);
    // The open must report the same findings as a check of the same bytes, not a selection of its
    // own.
    EXPECT_EQ(opened.findings, check_icns(unmasked));
    EXPECT_EQ(opened.findings.size(), 1u);
    // The same bytes opened with the `ForSave` scope carry no findings, although the missing mask
    // is still there.
    EXPECT_TRUE(open_frames_from_data(unmasked, FrameScope::ForSave).findings.empty());
    EXPECT_TRUE(open_frames_from_data(make_icns({rgb16(), mask16()})).findings.empty());
}

TEST(IcnsCheckCli, ChecksIcnsFilesAndRefusesToFixThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.icns"), warned = dir.filePath("warned.icns"),
                  bad = dir.filePath("bad.icns");
    ASSERT_TRUE(write_file(good, encode_icns({icns_picture(32), icns_picture(16)})));
    ASSERT_TRUE(write_file(warned, make_icns({rgb16(), mask16()}) + "xy"));
    ASSERT_TRUE(write_file(bad, make_icns({rgb16()})));

    auto run = cli_run({"--check", good});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QString());
    // A warning is printed but leaves the status at 0, and the good file adds no line of its own.
    run = cli_run({"--check", good, warned});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, warned + ": warning: 2 bytes after the last element\n");
    // An error sets the status to 1, and the good file after it must not set it back to 0.
    run = cli_run({"--check", bad, good});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, bad +
                           ": error: the element “is32” has no mask “s8mk”: its 16x16 image shows without "
                           "transparency\n");

    // The refusal must come before any output: the target file may not exist afterwards.
    run = cli_run({"--check", "--fix", bad, "-o", dir.filePath("fixed.icns")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("--fix makes ICO and CUR files right, not ICNS files")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("fixed.icns")));
}
