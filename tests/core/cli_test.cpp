// glimmerdraw-ico driven in-process: the command line, the files it writes, its failures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "core/cli_fixtures.h"
#include "document/rgba.h"
#include "fileio/printable_text.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

// Runs the converter inside the test process against a fresh temporary folder and compares its
// exit status, standard output, standard error and written files with expected values. Inputs are
// built in memory, stored through the fixture and handed to cli_run by path. An icon that comes
// back is examined twice: its raw directory gives the order of the entries, and the project's
// decoder gives the pixels. Expected pixels come from resize_lanczos or from the image supplied,
// so the tests pin which source each size was made from.
class CliTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with paths into a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Returns the full path, so that a call can stand directly in an argument list. The check is
    // EXPECT because ASSERT needs a function returning void; after a failed write the path is
    // returned all the same. A second call with the same name is how the loops below reuse one
    // file.
    QString write(const QString& name, const QByteArray& bytes) {
        EXPECT_TRUE(write_file(path(name), bytes)) << name.toStdString();
        return path(name);
    }
    // The images of an ICO file by width, decoded by the project's reader.
    static std::map<int, QImage> decoded_by_width(const QByteArray& ico) {
        const DecodedImages decoded = decode_image_data(ico);
        EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        std::map<int, QImage> out;
        // A later image of the same width replaces the earlier one, and the map sorts upwards
        // whatever the file's order. Callers therefore compare the map's size with the expected
        // number of widths, which exposes duplicates, and take the order from directory_widths.
        for (const QImage& image : decoded.images) out[image.width()] = image;
        return out;
    }
    // Keeps the order of the directory, which decoded_by_width loses. Tests that promise "largest
    // first" have to compare this vector.
    static std::vector<int> directory_widths(const QByteArray& ico) {
        std::vector<int> widths;
        for (const DirectoryEntry& e : read_ico_directory(ico)) {
            EXPECT_EQ(e.width, e.height);
            widths.push_back(e.width);
        }
        return widths;
    }
    // entryList sorts by name by default, so two listings of an unchanged folder compare equal
    // whatever order the file system reports.
    QStringList listing() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

    // Deleted with its contents when the fixture is destroyed. GoogleTest builds a new fixture for
    // each test, so names such as out.ico do not clash between tests.
    QTemporaryDir dir;
};

TEST_F(CliTest, UsageErrorsExitTwoWithOneLineThenTheUsage) {
    // The input is a sound 256 x 256 picture, so the arguments are the only reason a case can
    // fail. Its size also matters to the last case: the columns run from 0 to 255, so a hotspot at
    // x = 256 is just outside.
    const QString in = write("in.png", encode_with_qt(gradient_pattern(256, 256, 1), "PNG"));
    const QString out = path("out.ico");
    struct Case {
        QStringList args;
        QString message;
    };
    // Two limits on a side are told apart. 1025 fails the general range of 1 to 1024, while 300
    // passes it and is refused because of the ICO or CUR format. The range message quotes the
    // first bad item, as with 2048 in "2048,256"; the format message gathers all offenders, as
    // with "1024, 512" for the list 1024,512,16.
    const Case cases[] = {
        {{}, "no input file given"},
        {{in}, "no output file given (-o OUTPUT)"},
        {{"-o", out}, "no input file given"},
        {{in, "-o"}, "option '-o' needs a value"},
        {{in, "-o", ""}, "empty output file name"},
        {{in, "--output=" + out, "-o", out}, "more than one output given"},
        {{in, "extra", "-o", out}, "unexpected argument 'extra'"},
        {{"--bogus", in, "-o", out}, "unknown option '--bogus'"},
        {{"-x", in, "-o", out}, "unknown option '-x'"},
        {{"--help=yes"}, "unknown option '--help'"},
        {{in, "-o", out, "--sizes", "0"}, "--sizes: '0' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "1025"}, "--sizes: '1025' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "2048,256"}, "--sizes: '2048' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "32,x"}, "--sizes: 'x' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "big"}, "--sizes: 'big' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "-16"}, "--sizes: '-16' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "4.5"}, "--sizes: '4.5' is not a side from 1 to 1024"},
        {{in, "-o", out, "--sizes", "256,,16"}, "--sizes: empty size in '256,,16'"},
        {{in, "-o", out, "--sizes="}, "--sizes: empty size in ''"},
        {{in, "-o", out, "--sizes", "32", "--sizes", "16"}, "--sizes given more than once"},
        {{in, "-o", out, "--sizes"}, "option '--sizes' needs a value"},
        {{"--list"}, "option '--list' needs a value"},
        {{"--list", in, "-o", out}, "--list cannot be combined with any other option"},
        {{"--list", in, "--sizes", "16"}, "--list cannot be combined with any other option"},
        {{"--list", in, "--regenerate"}, "--list cannot be combined with any other option"},
        {{"--list", in, in}, "--list takes no other file"},
        {{"--list", in, "--list", in}, "--list given more than once"},
        {{"", "-o", out}, "empty input file name"},
        {{"--list", in, "--hotspot", "1,1"}, "--list cannot be combined with any other option"},
        {{in, "-o", out, "--storage", "jpeg"}, "--storage: 'jpeg' is not png, bmp or auto"},
        {{in, "-o", out, "--storage", "png", "--storage=bmp"}, "--storage given more than once"},
        {{in, "-o", out, "--hotspot", "5"}, "--hotspot: '5' is not X,Y"},
        {{in, "-o", out, "--hotspot", "-1,2"}, "--hotspot: '-1,2' is not X,Y"},
        {{in, "-o", out, "--smallest", "--classic"}, "--smallest cannot be combined with --classic or --storage"},
        {{in, "-o", out, "--smallest", "--storage", "png"},
         "--smallest cannot be combined with --classic or --storage"},
        {{in, "-o", out, "--sizes", "16", "--standard-sizes"}, "--sizes cannot be combined with --standard-sizes"},
        {{in, "-o", out, "--sizes", "256,300"}, "--sizes: an ICO or CUR file holds sides up to 256, not 300"},
        {{in, "-o", path("out.cur"), "--sizes", "1024,512,16"},
         "--sizes: an ICO or CUR file holds sides up to 256, not 1024, 512"},
        {{in, "-o", out, "--hotspot", "256,0"}, "--hotspot: 256,0 lies outside the largest image (256 x 256)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = cli_run(c.args);
        EXPECT_EQ(run.status, kCliUsage);
        EXPECT_TRUE(run.out.isEmpty());
        const QStringList lines = run.err.split('\n');
        // Fatal, because lines[1] is read below. Splitting on a line break gives two parts only if
        // the message line was ended.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], "glimmerdraw-ico: " + c.message);
        EXPECT_TRUE(lines[1].startsWith("Usage: glimmerdraw-ico INPUT -o OUTPUT")) << run.err.toStdString();
        // Nothing in this test creates the file, so its presence means that a case got as far as
        // writing. The path is shared, so the cases after such a failure would report it too.
        EXPECT_FALSE(QFileInfo::exists(out)) << "a usage error wrote the output";
    }
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
    // The last case names an input that was never created and gives no output. Help must win over
    // both complaints.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"in.png", "--help"}}) {
        const CliRun run = cli_run(args);
        EXPECT_EQ(run.status, kCliOk);
        EXPECT_TRUE(run.err.isEmpty());
        EXPECT_TRUE(run.out.startsWith("Usage: glimmerdraw-ico INPUT -o OUTPUT")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("--sizes LIST")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("--list FILE")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("--regenerate")) << run.out.toStdString();
    }
    const CliRun run = cli_run({"--version"});
    EXPECT_EQ(run.status, kCliOk);
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(run.out, "glimmerdraw-ico 6.2\n");
}

// The file is the editor's Save of the opened document: every image of side 1 to 256 as the
// input held it; for a picture (or an icon with --standard-sizes) the standard sizes that it
// lacked, the 256 frame made from the widest image and every other one from the 256 frame;
// largest first. --regenerate makes every size but the largest from the largest.
TEST_F(CliTest, WritesEveryImageOfTheInputAndTheMissingStandardSizes) {
    // The three pictures are drawn with different arguments, so a 48 or 32 image kept from the
    // input can be told from one scaled down from the 256 frame.
    const QImage logo = gradient_pattern(256, 256, 3);
    const QImage small48 = gradient_pattern(48, 48, 5);
    const QImage supplied32 = gradient_pattern(32, 32, 9);
    struct Case {
        const char* name;
        QByteArray bytes;
        QImage master;                   // the 256 frame, where there is one
        std::map<int, QImage> supplied;  // sizes written back as the input held them
        bool icon = false;               // the standard sizes only with --standard-sizes
    };
    // The zeros in the 256 entry are how an ICO directory, with one byte each for width and
    // height, states 256. The last case puts icon data in a file named .png and still expects the
    // rules for icons, so the kind of input is judged by its contents and not by its name.
    const Case cases[] = {
        {"256 PNG", encode_with_qt(logo, "PNG"), logo, {{256, logo}}},
        // No standard size: the 256 frame is the 48 image enlarged, and the other standard
        // sizes come from that 256 frame, not from the 48 image.
        {"48 PNG", encode_with_qt(small48, "PNG"), resize_lanczos(small48, 256, 256), {{48, small48}}},
        {"ICO 256+48+32",
         make_ico({{encode_with_qt(logo, "PNG"), 0, 0, 32},
                   {bitmap_entry(small48, 32), 48, 48, 32},
                   {bitmap_entry(supplied32, 32), 32, 32, 32}}),
         logo,
         {{256, logo}, {48, small48}, {32, supplied32}},
         true},
        {"ICO named .png",
         make_ico({{bitmap_entry(small48, 32), 48, 48, 32}}),
         resize_lanczos(small48, 256, 256),
         {{48, small48}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = write(QStringLiteral("in-%1.png").arg(c.name).replace(' ', '_'), c.bytes);
        for (const QString& option : {QString(), QStringLiteral("--regenerate"), QStringLiteral("--standard-sizes")}) {
            SCOPED_TRACE(option.toStdString());
            const bool regenerate = option == QLatin1String("--regenerate");
            std::vector<int> widths;
            if (!c.icon || option == QLatin1String("--standard-sizes"))
                widths.assign(ALL_SIZES.begin(), ALL_SIZES.end());
            // A supplied size may already be among the standard ones, so the list is sorted and
            // then stripped of repeats; unique removes only neighbours, hence the sort first. For
            // the 48 PNG this gives 256, 128, 64, 48, 32, 16; for the icon holding only a 48 image
            // and no --standard-sizes it gives just 48.
            for (const auto& [s, image] : c.supplied) widths.push_back(s);
            std::sort(widths.begin(), widths.end(), std::greater<int>());
            widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
            // An icon written without the standard sizes may have no 256 frame. Its widest
            // supplied image is then the one the others would be made from, here the 48 image.
            const QImage master = widths.front() == 256 ? c.master : c.supplied.at(widths.front());
            const QString out = path("out.ico");
            QStringList args = {in, "-o", out};
            if (!option.isEmpty()) args << option;
            const CliRun run = cli_run(args);
            ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
            // An icon given standard sizes larger than its largest image says so, and so does a
            // picture smaller than 256, once, naming its own size.
            if ((!c.icon || option == QLatin1String("--standard-sizes")) && !c.supplied.count(256))
                EXPECT_EQ(run.err, QStringLiteral("glimmerdraw-ico: %1: 64, 128 and 256 are larger than its largest "
                                                  "image (48 × 48): made by enlarging it\n")
                                       .arg(in))
                    << run.err.toStdString();
            else
                EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
            const QByteArray ico = read_all(out);
            EXPECT_EQ(directory_widths(ico), widths);
            std::map<int, QImage> images = decoded_by_width(ico);
            // Fatal, because images[s] below would quietly insert a null picture for a width that
            // is absent.
            ASSERT_EQ(images.size(), widths.size());
            EXPECT_TRUE(SameRgba(images[widths.front()], master));
            for (int s : widths) {
                if (s == widths.front()) continue;
                // With --regenerate even a supplied size is remade. For the 48 PNG the expected 48
                // image is then the picture enlarged to 256 and scaled back to 48, not the
                // original pixels; without the option the original must come back unchanged.
                const bool kept = !regenerate && c.supplied.count(s);
                EXPECT_TRUE(SameRgba(images[s], kept ? c.supplied.at(s) : resize_lanczos(master, s, s))) << s;
            }
        }
    }
}

TEST_F(CliTest, SizesWritesTheListedSidesLargestFirst) {
    const QImage logo = gradient_pattern(256, 256, 4);
    const QImage supplied32 = gradient_pattern(32, 32, 8);
    // The input supplies its own 32 image: it is written as it is; a side the input lacks
    // is made from the 256 frame.
    const QString in = write(
        "in.ico", make_ico({{encode_with_qt(logo, "PNG"), 0, 0, 32}, {bitmap_entry(supplied32, 32), 32, 32, 32}}));
    // The reference for the five-size case at the end of the loop.
    const QString full = path("full.ico");
    ASSERT_EQ(cli_run({in, "-o", full, "--standard-sizes"}).status, kCliOk);
    struct Case {
        QStringList option;
        std::vector<int> widths;
    };
    // The order typed does not matter, spaces around a number are ignored and a repeated side is
    // written once: " 128 , 128" gives a single 128 image. Sides outside the standard set, such as
    // 255, 20 and 1, are allowed.
    const Case cases[] = {
        {{"--sizes", "32,16"}, {32, 16}},
        {{"--sizes", "16,256"}, {256, 16}},
        {{"--sizes=64"}, {64}},
        {{"--sizes", " 128 , 128"}, {128}},
        {{"--sizes", "48,24,1"}, {48, 24, 1}},
        {{"--sizes", "255,20"}, {255, 20}},
        {{"--sizes", "16,32,64,128,256"}, {256, 128, 64, 32, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option.join(' ').toStdString());
        const QString out = path("sized.ico");
        const CliRun run = cli_run(QStringList{in, "-o", out} + c.option);
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        const QByteArray ico = read_all(out);
        EXPECT_EQ(directory_widths(ico), c.widths);
        std::map<int, QImage> images = decoded_by_width(ico);
        ASSERT_EQ(images.size(), c.widths.size());
        for (int s : c.widths) {
            // Each missing side is scaled straight from the 256 image, even when 256 itself is not
            // written. For "32,16" the 16 image comes from the 256 one and not from the supplied
            // 32, which is the nearer size.
            const QImage want = s == 256 ? logo : s == 32 ? supplied32 : resize_lanczos(logo, s, s);
            EXPECT_TRUE(SameRgba(images[s], want)) << "size " << s;
        }
        // Only the last case has five widths. The input's own sizes, 256 and 32, are both
        // standard, so --standard-sizes adds nothing beyond these five and the two files must
        // match byte for byte.
        if (c.widths.size() == 5) {
            EXPECT_EQ(ico, read_all(full)) << "all five sizes differ from --standard-sizes";
        }
    }
}

TEST_F(CliTest, AnInputThatCannotBeOpenedReportsTheOpenErrorAndLeavesTheOutput) {
    QByteArray truncated = encode_with_qt(gradient_pattern(64, 64, 2), "PNG");
    // The PNG signature and header chunk take 33 bytes, so 60 keeps them whole: the file is
    // recognised as a PNG of a known size and fails only further on.
    truncated.truncate(60);
    // The icon header is given with an explicit length of 6, because its first byte is zero and
    // would otherwise end the string at once.
    const QString cases[] = {
        path("missing.png"),
        write("notes.txt", "not a picture at all\n"),
        write("empty.ico", QByteArray()),
        write("truncated.png", truncated),
        write("bad.ico", QByteArray("\0\0\1\0\1\0", 6)),  // one entry promised, no directory
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    const QString out = write("out.ico", "previous contents");
    for (const QString& in : {cases[0], cases[1], cases[2], cases[3], cases[4], path("folder.png")}) {
        SCOPED_TRACE(in.toStdString());
        // Taken inside the loop, after every input and the old output exist, so that a difference
        // afterwards can only come from the run itself.
        const QStringList before = listing();
        // Opening the file directly supplies the expected error text, so the command line is held
        // to the same words without repeating them here. The check that follows also proves that
        // the case really cannot be opened.
        const OpenResult opened = open_frames(in);
        ASSERT_FALSE(opened.ok());
        const CliRun run = cli_run({in, "-o", out});
        EXPECT_EQ(run.status, kCliFailure);
        EXPECT_TRUE(run.out.isEmpty());
        // The description that the editor's "Open Error" box shows, after the file's name.
        EXPECT_EQ(run.err, cli_message(in, opened.error));
        EXPECT_EQ(read_all(out), "previous contents");
        EXPECT_EQ(listing(), before) << "a file was left behind";
    }
}

// A message reaches the terminal without control characters, whatever it quotes (here a
// file's name carrying an escape sequence and a bell); line breaks stay.
TEST(PrintableText, DropsControlCharactersKeepsLineBreaksAndEveryOtherCharacter) {
    // Only the control character goes, not the sequence it introduces: "\x1b[31m" leaves "[31m" as
    // plain text. A tab turns into a space, a carriage return is dropped and a line feed stays.
    // U+009B is covered because some terminals take that single character for ESC and "["
    // together. The zero character is added as a QChar since inside a literal it would end the
    // text.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {"red \x1b[31mtext\x1b[0m\a!", "red [31mtext[0m!"},
        {"two\nlines\r\n", "two\nlines\n"},
        {"tab\there", "tab here"},
        {QString::fromUtf8("C1 \u009b2J and DEL \x7f gone, “quotes” é 😀 kept"),
         QString::fromUtf8("C1 2J and DEL  gone, “quotes” é 😀 kept")},
        {QString(QChar(0)) + "nul\b\f\v", "nul"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable_text(c.text), c.shown) << c.text.toStdString();

    // Runs without the fixture, so the relative name is looked up in the working folder. The run
    // stops at opening the input, so out.ico is not written there. The expected message loses two
    // escapes and a bell and keeps the rest of the name.
    const QString name = "bad\x1b]0;title\x07\x1b[2J.png";
    const CliRun run = cli_run({name, "-o", "out.ico"});
    EXPECT_EQ(run.status, kCliFailure);
    EXPECT_EQ(run.err, "glimmerdraw-ico: Cannot open “bad]0;title[2J.png”: No such file or directory.\n");
}

TEST_F(CliTest, AFailedWriteReportsTheSystemErrorAndLeavesNoFile) {
    const QString in = write("in.png", encode_with_qt(gradient_pattern(256, 256, 6), "PNG"));
    const QStringList before = listing();
    // Two different failures: a parent folder that does not exist, and an output path that is
    // itself a folder.
    for (const QString& out : {path("no-such-folder/out.ico"), dir.path()}) {
        SCOPED_TRACE(out.toStdString());
        const CliRun run = cli_run({in, "-o", out});
        EXPECT_EQ(run.status, kCliFailure);
        // One line that names the output and says why.
        EXPECT_TRUE(run.err.startsWith("glimmerdraw-ico: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(out)) << run.err.toStdString();
        // The message has to exceed the prefix and the file name by more than 4 characters, so the
        // name with quotes and punctuation around it is not enough. The wording of the system's
        // error is left open.
        EXPECT_GT(run.err.size(), QStringLiteral("glimmerdraw-ico: ").size() + out.size() + 4) << "no description";
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_EQ(listing(), before);
    }
}

TEST_F(CliTest, AnExistingOutputIsReplacedWholeKeepingItsPermissions) {
    const QString in = write("in.png", encode_with_qt(gradient_pattern(256, 256, 7), "PNG"));
    const QString reference = path("reference.ico");
    ASSERT_EQ(cli_run({in, "-o", reference}).status, kCliOk);
    const QByteArray expected = read_all(reference);
    // Without this an empty reference would equal an empty output and the comparisons below would
    // prove nothing.
    ASSERT_FALSE(expected.isEmpty());

    // Longer than the new file: nothing of it may remain at the end.
    const QString out = write("out.ico", QByteArray(expected.size() * 2, 'x'));
    // Mode 0640. It differs from the 0644 that a new file gets under the common umask 022, so
    // permissions that were reset would show.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(out, mode));
    ASSERT_EQ(cli_run({in, "-o", out}).status, kCliOk);
    EXPECT_EQ(read_all(out), expected);
    // Owner, group and others; the "User" flags describe this process's own access.
    const auto stated =
        ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    EXPECT_EQ(QFile::permissions(out) & stated, QFileDevice::Permissions(mode));

    // An icon converted onto itself: read whole before it is replaced.
    const QString self = write("self.ico", expected);
    ASSERT_EQ(cli_run({self, "-o", self}).status, kCliOk);
    EXPECT_EQ(read_all(self), expected);
}

TEST_F(CliTest, ListPrintsEveryDirectoryEntryInOrder) {
    const QByteArray png256 = encode_with_qt(gradient_pattern(256, 256, 1), "PNG");
    const QByteArray bmp32 = bitmap_entry(gradient_pattern(32, 32, 2), 32);
    const QByteArray bmp16 = grey_ramp_entry(16);
    const QByteArray png48 = encode_with_qt(gradient_pattern(48, 48, 3), "PNG");
    // Smallest first, a directory that says 0 bits for the 8-bit entry, two entries of one width.
    const QString ico = write("mixed.ico", make_ico({{bmp16, 16, 16, 0},
                                                     {bmp32, 32, 32, 32},
                                                     {png256, 0, 0, 32},
                                                     {png48, 48, 48, 32},
                                                     {bitmap_entry(gradient_pattern(32, 32, 4), 32), 32, 32, 32}}));
    const CliRun run = cli_run({"--list", ico});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    // The second marker appears twice and one arg call fills both places. That is right because
    // the two 32 x 32 entries are uncompressed bitmaps of equal depth and so have the same length.
    // The first line expects 8 bits although the directory says 0, so the depth has to come from
    // the entry's own header.
    EXPECT_EQ(run.out, QStringLiteral("1\t16x16\t8\tBMP\t%1\n"
                                      "2\t32x32\t32\tBMP\t%2\n"
                                      "3\t256x256\t32\tPNG\t%3\n"
                                      "4\t48x48\t32\tPNG\t%4\n"
                                      "5\t32x32\t32\tBMP\t%2\n")
                           .arg(bmp16.size())
                           .arg(bmp32.size())
                           .arg(png256.size())
                           .arg(png48.size()));

    // The file that the converter writes lists as it is laid out.
    const QString out = path("out.ico");
    ASSERT_EQ(cli_run({write("in.png", png256), "-o", out}).status, kCliOk);
    const CliRun listed = cli_run({"--list=" + out});
    ASSERT_EQ(listed.status, kCliOk) << listed.err.toStdString();
    QString expected;
    int index = 1;
    // The expected lines are built from the directory of the file just written, so the test does
    // not fix which sizes are stored as PNG and which as BMP. The depth is fixed at 32, and the
    // count below at the five standard sizes.
    for (const DirectoryEntry& e : read_ico_directory(read_all(out)))
        expected += QStringLiteral("%1\t%2x%3\t32\t%4\t%5\n")
                        .arg(index++)
                        .arg(e.width)
                        .arg(e.height)
                        .arg(e.png ? "PNG" : "BMP")
                        .arg(e.bytes);
    EXPECT_EQ(listed.out, expected);
    EXPECT_EQ(listed.out.count('\n'), 5);
}

TEST_F(CliTest, ListOfSomethingElseFailsWithStatusOne) {
    // (A picture lists its size and colours: colour_test.cpp.)
    const QString text = write("notes.ico", "not an icon");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ico"));
    // Endless or blocking inputs are refused before anything is read.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.ico")).constData(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero never ends. If the
    // check for such inputs were lost, this test would hang or exhaust memory instead of failing
    // neatly.
    for (const QString& file :
         {text, path("missing.ico"), path("folder.ico"), path("fifo.ico"), QString("/dev/zero")}) {
        SCOPED_TRACE(file.toStdString());
        const CliRun run = cli_run({"--list", file});
        EXPECT_EQ(run.status, kCliFailure);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith("glimmerdraw-ico: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
}

TEST_F(CliTest, ListRefusesAnEntryThatRunsPastTheEndOfTheFile) {
    const QByteArray bmp32 = bitmap_entry(gradient_pattern(32, 32, 2), 32);
    const QByteArray ico = make_ico({{grey_ramp_entry(16), 16, 16, 8}, {bmp32, 32, 32, 32}});
    // The ICO header takes 6 bytes and each directory entry 16, so the second entry starts at byte
    // 22. Within an entry the length of the data is at +8 and its offset at +12, here bytes 30 and
    // 34.
    const qint64 second = 6 + 16;  // the second directory entry
    struct Case {
        const char* name;
        qint64 field;  // offset in the file of the u32 to change
        quint32 value;
        qint64 truncate_to;
        QString message;
    };
    // The second image is the last thing in the file, so a stated length one byte too large
    // already runs past the end. The "file cut short" case writes back the length that was there,
    // so the missing last byte is its only damage.
    const Case cases[] = {
        {"stated size too large", second + 8, quint32(bmp32.size() + 1), ico.size(),
         "The file is truncated: image 2 of 2 ends past the end of the file."},
        {"file cut short", second + 8, quint32(bmp32.size()), ico.size() - 1,
         "The file is truncated: image 2 of 2 ends past the end of the file."},
        {"offset past the end", second + 12, quint32(ico.size() + 100), ico.size(),
         QStringLiteral("The file is damaged: image 2 of 2 starts at byte %1, past the end of the file (%2 bytes).")
             .arg(ico.size() + 100)
             .arg(ico.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = ico;
        set_le32(bad, c.field, c.value);
        // Cutting to the full length changes nothing, so the cases that alter only a field keep
        // the whole file.
        bad.truncate(c.truncate_to);
        const QString file = write("bad.ico", bad);
        const CliRun run = cli_run({"--list", file});
        EXPECT_EQ(run.status, kCliFailure);
        // The first entry is sound, yet nothing of it may be printed: a damaged directory gives no
        // partial list.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_EQ(run.err, cli_message(file, c.message));
    }
}

TEST_F(CliTest, ListReadsTheDirectoryAndEntryHeadersOnly) {
    // An icon larger than anything that is read whole: the directory, then the 256 entry's
    // PNG header, then a hole of zeros that makes the entry 1.5 GiB long.
    const QByteArray png = encode_with_qt(gradient_pattern(256, 256, 1), "PNG");
    // 1536 MiB is 1610612736 bytes, which still fits the 32-bit length and offset fields, as does
    // the offset of the second image that lies behind it.
    const quint32 huge = quint32(1536) * 1024 * 1024;
    QByteArray ico = make_ico({{png, 0, 0, 32}, {grey_ramp_entry(16), 16, 16, 8}});
    const qint64 second_offset = get_le32(ico, 6 + 16 + 12);
    // Copied before the truncation on the next line cuts these bytes off; they are written again
    // behind the hole.
    const QByteArray bmp = ico.mid(second_offset);
    ico.truncate(second_offset);
    // Byte 14 is the length of the first entry and byte 34 the offset of the second. The data
    // begins at 6 + 2 * 16 = 38, so the second image moves to 38 + 1610612736 = 1610612774,
    // exactly where the first now ends.
    set_le32(ico, 6 + 8, huge);
    set_le32(ico, 6 + 16 + 12, quint32(6 + 32) + huge);
    const QString file = write("huge.ico", ico);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Seeking past the end and writing there leaves a gap that reads as zeros. File systems
        // with sparse files do not store it, so the test needs little disk space.
        ASSERT_TRUE(f.seek(6 + 32 + qint64(huge)));
        ASSERT_EQ(f.write(bmp), bmp.size());
    }
    // Confirms that the file is above the limit for reading whole; otherwise a listing that loaded
    // everything would pass as well.
    ASSERT_GT(QFileInfo(file).size(), MAX_INPUT_FILE_BYTES);
    const CliRun run = cli_run({"--list", file});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("1\t256x256\t32\tPNG\t%1\n2\t16x16\t8\tBMP\t%2\n").arg(huge).arg(bmp.size()));
}

TEST_F(CliTest, AnOutputStreamIsWrittenThroughNotReplaced) {
    const QString in = write("in.png", encode_with_qt(gradient_pattern(256, 256, 3), "PNG"));
    ASSERT_EQ(cli_run({in, "-o", path("reference.ico")}).status, kCliOk);
    const QByteArray icon = read_all(path("reference.ico"));
    // `-o /dev/fd/N` where N was opened by `>> app.bin`: the icon follows what was there.
    const QString log = write("app.bin", "earlier\n");
    // O_APPEND gives the descriptor that a shell's >> would: each write lands at the end of the
    // file.
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // /proc/self/fd names the descriptors of the calling process, which works because the
    // converter runs inside this one. The descriptor is closed before the first fatal check, so a
    // failed run does not leak it.
    const CliRun run = cli_run({in, "-o", QStringLiteral("/proc/self/fd/%1").arg(fd)});
    ::close(fd);
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    // Replacing the file or emptying it first would lose the earlier line. The icon must also be
    // complete and identical to the one written to an ordinary file.
    EXPECT_EQ(read_all(log), "earlier\n" + icon);
    // A device that is full: the system's words and status 1.
    const CliRun full = cli_run({in, "-o", "/dev/full"});
    EXPECT_EQ(full.status, kCliFailure);
    EXPECT_EQ(full.err, "glimmerdraw-ico: Cannot write “/dev/full”: No space left on device.\n");
}

}  // namespace
