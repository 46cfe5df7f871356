// Hostile icon files, one generated case each (support/hostile_files.h): every program of ours
// that reads them (the converter, --check, --check --fix, Open, a paste) gives a sentence or a
// bounded result; what it writes passes the checker. bench/bm_hostile_icons.sh measures the
// same shapes, at full size, as whole processes against 2 s and 512 MB.
#include <gtest/gtest.h>

#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <functional>

#include "codecs/limits.h"
#include "core/cli_fixtures.h"
#include "fileio/file_io.h"
#include "icofile/ico.h"
#include "icofile/ico_check.h"
#include "open_save/open_save.h"
#include "support/findings.h"
#include "support/hostile_files.h"
#include "support/image_compare.h"
#include "tools/clipboard_image.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::CliRun;
using glimmer::testing::SameRgba;

namespace {

using Severity = IcoFinding::Severity;

// The most lines a capped check of one file can print: every kind of finding at its cap, and
// the line that counts the rest of each.
constexpr int kMostCheckLines = 20 * (MAX_FINDINGS_OF_A_KIND + 1);

// A 32-bit bitmap entry of side `side` whose every pixel is `colour`.
QByteArray plain_bitmap(int side, QRgb colour = qRgba(40, 80, 120, 255)) {
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(QColor::fromRgba(colour));
    return bitmap_entry(image, 32);
}

struct Row {
    const char* name;  // the shape, as the table says it
    std::function<QByteArray()> make;
    bool opens;        // Open gives frames (else refuses with a sentence holding `said`)
    const char* said;  // part of the open's error, or of what the converter says on standard error
    // The converter's output holds at most this many bytes (when it opens); -1: as many as the input.
    qint64 most_written;
    bool check_errors;  // --check reports an error
};

std::vector<Row> rows() {
    std::vector<Row> out;
    out.push_back({"ICO of 65535 entries that all point at one bitmap",
                   [] { return shared_ico(plain_bitmap(16), 65535, 16); }, true, "", -1, false});
    out.push_back({"ICO of 4096 entries that all point at one 256 x 256 bitmap",
                   [] { return shared_ico(plain_bitmap(256), 4096, 0); }, true, "", -1, false});
    out.push_back({"ICNS of 2000 packed 16 x 16 RGB images",
                   [] {
                       return repeated_icns({"is32", packed_run(256) + packed_run(256) + packed_run(256)}, 2000);
                   },
                   false, "more than 1024 elements", 0, true});
    out.push_back({"ICNS of 2000 ARGB 16 x 16 images",
                   [] {
                       return repeated_icns(
                           {"ic04", "ARGB" + packed_run(256) + packed_run(256) + packed_run(256) + packed_run(256)},
                           2000);
                   },
                   false, "more than 1024 elements", 0, true});
    out.push_back({"ICNS holding two 6000 x 6000 PNGs",
                   [] {
                       const QByteArray big = flat_png(6000, 6000);
                       return make_icns({{"ic10", big}, {"ic14", big}});
                   },
                   false, "too large to open", 0, true});
    out.push_back({"ICNS of 1000 empty elements of an unknown type and one image",
                   [] {
                       return repeated_icns({"zzzz", {}}, 1000, {{"ic07", flat_png(128, 128, 8, true)}});
                   },
                   true, "", 1 << 20, false});
    out.push_back({"ICNS of 2000 empty elements of an unknown type and one image",
                   [] {
                       return repeated_icns({"zzzz", {}}, 2000, {{"ic07", flat_png(128, 128, 8, true)}});
                   },
                   false, "more than 1024 elements", 0, true});
    // (At a tenth of the size: bench/bm_hostile_icons.sh runs 1000 of about 2000 x 2000.)
    out.push_back({"ICO of 100 PNG entries of about 450 x 450, each of its own side",
                   [] {
                       std::vector<Entry> entries;
                       for (int i = 0; i < 100; ++i) entries.push_back({flat_png(400 + i, 400 + i), 0, 0, 32});
                       return make_ico(entries);
                   },
                   true, "", 1 << 20, true});
    out.push_back({"a CUR whose hotspot is 500,40 on a 32 x 32 image",
                   [] {
                       Entry e{plain_bitmap(32), 32, 32, 40, 500};
                       return make_ico({e}, 2);
                   },
                   true, "The hotspot of image 1 of 1 (500,40) lies outside its 32 × 32 picture: it is moved to 31,31.",
                   1 << 20, true});
    out.push_back({"an ICO whose only entry has a palette count of 0x7fffffff",
                   [] {
                       QByteArray bmp = bitmap_entry(patterned(16, 16, 4, false), 8);
                       set_le32(bmp, 32, 0x7fffffff);
                       return make_ico({{bmp, 16, 16, 8}});
                   },
                   false, "is truncated: image 1 of 1 ends past the end of the file.", 0, true});
    out.push_back({"an ICO entry with a bitmap height of 0",
                   [] {
                       QByteArray bmp = plain_bitmap(16);
                       set_le32(bmp, 8, 0);
                       return make_ico({{bmp, 16, 16, 32}});
                   },
                   true,
                   "Made again from its picture: image 1 of 1 is a bitmap whose header states a width or height of 0",
                   1 << 20, true});
    out.push_back({"an ICO entry with 257 colours in an 8-bit palette",
                   [] {
                       // 257 colours stated and stored before the pixels.
                       QByteArray bmp = bitmap_entry(patterned(16, 16, 4, false), 8);
                       const int stated = int(get_le32(bmp, 32));
                       set_le32(bmp, 32, 257);
                       bmp.insert(40 + 4 * stated, QByteArray(4 * (257 - stated), '\x11'));
                       return make_ico({{bmp, 16, 16, 8}});
                   },
                   true, "Made again from its picture: image 1 of 1 states 257 colours", 1 << 20, true});
    out.push_back({"a 32-bit entry whose alpha and AND mask are 0 everywhere",
                   [] {
                       BitmapOptions zero;
                       zero.zero_alpha = true;
                       QImage opaque(16, 16, QImage::Format_RGBA8888);
                       opaque.fill(QColor(40, 80, 120));
                       return make_ico({{bitmap_entry(opaque, 32, zero), 16, 16, 32}});
                   },
                   true, "", -1, false});
    return out;
}

class HostileFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString write(const QString& name, const QByteArray& data) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(write_file(path, data));
        return path;
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(HostileFiles, EveryRowGivesASentenceOrABoundedResult) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const QByteArray input = row.make();
        const QString path = write("in.bin", input);
        const QString out = dir.filePath(QString(row.name).startsWith("a CUR") ? "out.cur" : "out.ico");
        QFile::remove(out);

        // Open, as the editor does: its frames, or a refusal in words.
        const OpenResult opened = open_frames(path);
        EXPECT_EQ(opened.ok(), row.opens) << opened.error.toStdString();
        if (!row.opens) EXPECT_TRUE(opened.error.contains(QString::fromUtf8(row.said))) << opened.error.toStdString();
        EXPECT_LE(opened.findings.size(), size_t(kMostCheckLines));

        // The converter: a sentence, or a file that is no larger than what it read and that the
        // checker passes.
        const CliRun converted = cli_run({path, "-o", out});
        if (!row.opens) {
            EXPECT_EQ(converted.status, kCliFailure);
            EXPECT_TRUE(converted.err.contains(QString::fromUtf8(row.said))) << converted.err.toStdString();
            EXPECT_FALSE(QFile::exists(out));
        } else if (converted.status == kCliOk) {
            const QByteArray written = read_all(out);
            EXPECT_LE(written.size(), row.most_written < 0 ? input.size() : row.most_written);
            if (row.most_written < 0) EXPECT_EQ(written, input) << "what shares its bytes comes back sharing them";
            EXPECT_TRUE(converted.err.contains(QString::fromUtf8(row.said))) << converted.err.toStdString();
            EXPECT_LE(converted.err.count('\n'), 2 * (MAX_FINDINGS_OF_A_KIND + 1));
            const std::vector<IcoFinding> findings = check_ico(written);
            EXPECT_FALSE(any_error(findings)) << listed(findings).toStdString();
        } else {
            // Nothing that an icon file holds (every image larger than 256): said, not written.
            EXPECT_EQ(converted.status, kCliFailure) << converted.err.toStdString();
            EXPECT_FALSE(converted.err.isEmpty());
        }

        // --check: its findings, each kind capped; --fix: a file without errors, or a sentence.
        const CliRun checked = cli_run({"--check", path});
        EXPECT_EQ(checked.status, row.check_errors ? kCliFailure : kCliOk) << checked.out.toStdString();
        EXPECT_LE(checked.out.count('\n'), kMostCheckLines);
        if (sniff_format(input) == ImageFormat::Ico) {
            const CliRun fixed = cli_run({"--check", "--fix", path, "-o", dir.filePath("fixed.ico")});
            EXPECT_LE(fixed.err.count('\n') + fixed.out.count('\n'), 2 * kMostCheckLines);
            if (fixed.status == kCliOk) EXPECT_FALSE(any_error(check_ico(read_all(dir.filePath("fixed.ico")))));
        }

        // A paste of the same bytes: a picture, or nothing with a reason.
        QMimeData mime;
        mime.setData("image/x-icon", input);
        const PastedPicture pasted = picture_to_paste(clipboard_content(mime), PasteShape::AsItIs, QSize(64, 64));
        EXPECT_TRUE(!pasted.image.isNull() || !pasted.error.isEmpty());
        if (!pasted.image.isNull()) EXPECT_LE(pasted.image.width(), 64);
    }
}

// Files are sized before they are read: one in no format that can be read is refused on its
// first bytes, one larger than its format is read whole on its size, and one larger than any
// input before a byte is read. The files are sparse: they take no room on the disk.
TEST_F(HostileFiles, FilesAreSizedBeforeTheyAreRead) {
    struct Case {
        const char* name;
        QByteArray start;
        qint64 size;
        QString said;
    };
    const Case cases[] = {
        {"1000 MB of nothing", {}, 1000LL << 20, "the file is not in an image format that can be read."},
        {"1000 MB that start like a JPEG", QByteArray("\xff\xd8\xff\xe0", 4), 1000LL << 20,
         QStringLiteral("the file is too large to open (%1 bytes): it is read whole").arg(1000LL << 20)},
        {"1000 MB that start like an icon", shared_ico(plain_bitmap(16), 1, 16), 1000LL << 20,
         QStringLiteral("the file is too large to open (%1 bytes)").arg(1000LL << 20)},
        {"more than any input",
         {},
         MAX_INPUT_FILE_BYTES + 1,
         QStringLiteral("the file is too large to open (%1 bytes).").arg(MAX_INPUT_FILE_BYTES + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("sparse.bin");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.start);
            ASSERT_TRUE(f.resize(c.size));
        }
        const OpenResult opened = open_frames(path);
        EXPECT_FALSE(opened.ok());
        EXPECT_TRUE(opened.error.contains(c.said)) << opened.error.toStdString();
        const CliRun converted = cli_run({path, "-o", dir.filePath("out.ico")});
        EXPECT_EQ(converted.status, kCliFailure);
        EXPECT_TRUE(converted.err.contains(c.said)) << converted.err.toStdString();
        const CliRun checked = cli_run({"--check", path});
        EXPECT_EQ(checked.status, kCliFailure);
        EXPECT_EQ(checked.out.count('\n'), 1) << checked.out.toStdString();
        QFile::remove(path);
    }
}

// The budgets hold for the file as a whole: entries that share their bytes are read and counted
// once, so that the 65535 entries of one 16 x 16 picture cost one; distinct pictures add up,
// and those beyond the budget are left out with a sentence while the others open.
TEST_F(HostileFiles, PixelBudgetsAreTheFilesAsAWhole) {
    const QByteArray shared = shared_ico(plain_bitmap(64), 65535, 64);
    DecodeBudget small;
    small.pixels = small.icon_pixels = 64 * 64;
    const IcoContents read = read_ico(shared, std::vector<bool>{}, small);
    ASSERT_TRUE(read.ok()) << read.problem->describe().toStdString();
    ASSERT_EQ(read.entries.size(), 65535u);
    EXPECT_TRUE(std::all_of(read.entries.begin(), read.entries.end(), [](const IcoEntry& e) { return e.readable(); }));
    EXPECT_EQ(read.entries[65534].same_as, 0);
    EXPECT_EQ(read.entries[65534].bytes.constData(), read.entries[0].bytes.constData());  // one copy

    std::vector<Entry> distinct;
    for (int i = 0; i < 3; ++i) distinct.push_back({plain_bitmap(64, qRgba(i * 50, 0, 0, 255)), 64, 64, 32});
    small.pixels = small.icon_pixels = 2 * 64 * 64;
    const DecodedImages two = decode_ico(make_ico(distinct), {}, small);
    ASSERT_TRUE(two.ok()) << two.error.toStdString();
    EXPECT_EQ(two.images.size(), 2u);
    ASSERT_EQ(two.problems.size(), 1u);
    EXPECT_EQ(two.problems[0],
              QStringLiteral("The file is too large to open whole: with image 3 of 3 (64 × 64 pixels) its images would "
                             "hold more than %1 pixels.")
                  .arg(2 * 64 * 64));
}

// Findings are capped per kind, in the checker and so in --check and the editor's box: the
// first MAX_FINDINGS_OF_A_KIND, then one line that counts the rest; the sentences of the rest
// are never made.
TEST(FindingList, KeepsTheFirstOfEachKindAndCountsTheRest) {
    FindingList list;
    int made = 0;
    for (int i = 0; i < 1000; ++i)
        list.warning(1, [&] {
            ++made;
            return QStringLiteral("repeat %1").arg(i);
        });
    list.error(2, [] { return QStringLiteral("the other kind"); });
    list.warning(1, [&] {
        ++made;
        return QStringLiteral("one more");
    });
    const std::vector<IcoFinding> findings = list.take();
    EXPECT_EQ(made, MAX_FINDINGS_OF_A_KIND);
    ASSERT_EQ(findings.size(), size_t(MAX_FINDINGS_OF_A_KIND + 2));
    EXPECT_EQ(findings[MAX_FINDINGS_OF_A_KIND - 1].message,
              QStringLiteral("repeat %1").arg(MAX_FINDINGS_OF_A_KIND - 1));
    EXPECT_EQ(findings[MAX_FINDINGS_OF_A_KIND],
              (IcoFinding{Severity::Warning,
                          QStringLiteral("\u2026 and %1 more of the same kind").arg(1001 - MAX_FINDINGS_OF_A_KIND),
                          1001 - MAX_FINDINGS_OF_A_KIND}));
    EXPECT_EQ(findings.back(), (IcoFinding{Severity::Error, "the other kind", 1}));
}
