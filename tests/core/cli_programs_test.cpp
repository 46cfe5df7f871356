// glimmerdraw-ico and Windows programs: --list, --extract, and --group for a conversion.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/cli_fixtures.h"
#include "support/program_builder.h"

namespace {

using namespace glimmer;
using namespace glimmer::testing;

class CliProgramsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = dir.filePath(QStringLiteral("app.dll"));
        ASSERT_TRUE(write_file(program, make_pe(sample.resources())));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ProgramSample sample;
    QString program;
};

TEST_F(CliProgramsTest, ListPrintsEveryGroupWithItsImages) {
    const CliRun run = cli_run({"--list", program});
    EXPECT_EQ(run.status, kCliOk);
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(run.out, QStringLiteral("1\ticon\t\"MAIN\"\t1033\t3\t48x48/32 32x32/8 16x16/32\n"
                                      "2\ticon\t7\t1033\t1\t32x32/8\n"
                                      "3\tcursor\t4\t1033\t1\t32x32/1\n"
                                      "4\tanimated cursor\t3\t1033\t-\t12 bytes\n"));
}

TEST_F(CliProgramsTest, ListNamesTheImagesAGroupLacks) {
    std::vector<Resource> resources = sample.resources();
    resources.push_back({kRtGroupIcon, quint16(9), 0, group_data({{24, 24, 32, 100, 77}})});
    ASSERT_TRUE(write_file(path("lacking.dll"), make_pe(resources)));
    const CliRun run = cli_run({"--list", path("lacking.dll")});
    EXPECT_EQ(run.status, kCliOk);
    EXPECT_TRUE(run.out.contains(QStringLiteral("3\ticon\t9\t0\t0\t24x24/32-missing\n"))) << run.out.toStdString();
}

TEST_F(CliProgramsTest, ExtractWritesEveryGroupAsItsFile) {
    const QString out = path("icons");
    const CliRun run = cli_run({"--extract", program, "-o", out});
    EXPECT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"3.ani", "4.cur", "7.ico", "MAIN.ico"}));
    EXPECT_EQ(read_all(out + "/MAIN.ico"), sample.main_ico());
    EXPECT_EQ(read_all(out + "/7.ico"), sample.seven_ico());
    EXPECT_EQ(read_all(out + "/4.cur"), sample.cursor());
    EXPECT_EQ(read_all(out + "/3.ani"), sample.ani);
}

TEST_F(CliProgramsTest, ExtractWarnsOfGroupsItCannotWriteFully) {
    std::vector<Resource> resources = sample.resources();
    resources.push_back({kRtGroupIcon, quint16(8), 0, group_data({{32, 32, 8, 100, 2}, {24, 24, 32, 100, 77}})});
    resources.push_back({kRtGroupIcon, quint16(9), 0, group_data({{24, 24, 32, 100, 77}})});
    ASSERT_TRUE(write_file(path("lacking.dll"), make_pe(resources)));
    const CliRun run = cli_run({"--extract", path("lacking.dll"), "-o", path("out")});
    EXPECT_EQ(run.status, kCliOk);
    EXPECT_EQ(run.err, "glimmerdraw-ico: " + path("lacking.dll") +
                           ": warning: 8.ico lacks 1 of the group's 2 images: the file does not hold them\n"
                           "glimmerdraw-ico: " +
                           path("lacking.dll") +
                           ": warning: 9.ico is not written: None of the images of the icon group 9 is in the file.\n");
    EXPECT_EQ(read_all(path("out/8.ico")), sample.seven_ico());
    EXPECT_FALSE(QFile::exists(path("out/9.ico")));
}

TEST_F(CliProgramsTest, ExtractRefusesWhatIsNoProgram) {
    ASSERT_TRUE(write_file(path("a.png"), png_bytes(patterned(8, 8, 3, false))));
    const CliRun run = cli_run({"--extract", path("a.png"), "-o", path("out")});
    EXPECT_EQ(run.status, kCliFailure);
    EXPECT_EQ(run.err, cli_message(path("a.png"), "The file is no Windows program, library or resource file."));
    EXPECT_EQ(cli_run({"--extract", program}).status, kCliUsage);
    EXPECT_EQ(cli_run({"--extract", program, "-o", path("out"), "--sizes", "16"}).status, kCliUsage);
}

TEST_F(CliProgramsTest, AGroupConvertsAsTheFileItMakes) {
    ASSERT_TRUE(write_file(path("main.ico"), sample.main_ico()));
    for (const QString& group : {QStringLiteral("MAIN"), QStringLiteral("main"), QStringLiteral("icon:MAIN")}) {
        SCOPED_TRACE(group.toStdString());
        const CliRun run = cli_run({program, "--group", group, "-o", path("out.ico")});
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        ASSERT_EQ(cli_run({path("main.ico"), "-o", path("expected.ico")}).status, kCliOk);
        EXPECT_EQ(read_all(path("out.ico")), read_all(path("expected.ico")));
    }
    // A cursor group stays a cursor, hotspot and all.
    ASSERT_TRUE(write_file(path("arrow.cur"), sample.cursor()));
    ASSERT_EQ(cli_run({program, "--group", "4", "-o", path("out.cur")}).status, kCliOk);
    ASSERT_EQ(cli_run({path("arrow.cur"), "-o", path("expected.cur")}).status, kCliOk);
    EXPECT_EQ(read_all(path("out.cur")), read_all(path("expected.cur")));
}

TEST_F(CliProgramsTest, TheGroupMustBeNamedWhereThereAreSeveral) {
    struct Case {
        QStringList args;
        int status;
        QString err_start;
    } cases[] = {
        {{"-o", "out.ico"},
         kCliUsage,
         QStringLiteral("glimmerdraw-ico: %1 holds 3 icon and cursor groups: choose one with --group ID (see --list)")},
        {{"--group", "99", "-o", "out.ico"},
         kCliFailure,
         QStringLiteral("glimmerdraw-ico: Cannot open “%1”: the file holds no group 99 (see --list).")},
        {{"--group", "7", "--language", "1031", "-o", "out.ico"},
         kCliFailure,
         QStringLiteral("glimmerdraw-ico: Cannot open “%1”: the file holds no group 7 in language 1031 (see --list).")},
        {{"--group", "7", "--language", "x", "-o", "out.ico"},
         kCliUsage,
         QStringLiteral("glimmerdraw-ico: --language: 'x' is not a number from 0 to 65535")},
        {{"--group", "3", "-o", "out.ico"},
         kCliFailure,
         QStringLiteral("glimmerdraw-ico: Cannot open “%1”: the animated cursor 3 is an ANI file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QStringList args{program};
        args << c.args;
        args.replaceInStrings(QStringLiteral("out.ico"), path("out.ico"));
        const CliRun run = cli_run(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.startsWith(c.err_start.contains("%1") ? c.err_start.arg(program) : c.err_start))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.ico")));
    }
    // A name in two languages, and an icon and a cursor of one id.
    std::vector<Resource> resources = sample.resources(1031);
    for (const Resource& r : sample.resources(1033)) resources.push_back(r);
    resources.push_back(
        {kRtGroupCursor, quint16(7), 1033, group_data({{32, 64, 1, quint32(sample.arrow.size() + 4), 1}}, true)});
    ASSERT_TRUE(write_file(path("two.dll"), make_pe(resources)));
    const CliRun both = cli_run({path("two.dll"), "--group", "MAIN", "-o", path("out.ico")});
    EXPECT_EQ(both.status, kCliUsage);
    EXPECT_TRUE(
        both.err.contains(QStringLiteral("holds several groups MAIN (icon “MAIN” in language 1031, icon “MAIN” in "
                                         "language 1033)")))
        << both.err.toStdString();
    EXPECT_EQ(cli_run({path("two.dll"), "--group", "MAIN", "--language", "1033", "-o", path("out.ico")}).status,
              kCliOk);
    EXPECT_EQ(cli_run({path("two.dll"), "--group", "7", "--language", "1033", "-o", path("seven.ico")}).status,
              kCliUsage);
    EXPECT_EQ(cli_run({path("two.dll"), "--group", "cursor:7", "--language", "1033", "-o", path("seven.cur")}).status,
              kCliOk);
    // --group means a program.
    ASSERT_TRUE(write_file(path("a.png"), png_bytes(patterned(8, 8, 3, false))));
    const CliRun picture = cli_run({path("a.png"), "--group", "1", "-o", path("out.ico")});
    EXPECT_EQ(picture.status, kCliUsage);
    EXPECT_TRUE(picture.err.startsWith(
        QStringLiteral("glimmerdraw-ico: --group and --language need a program, library or resource file\n")));
}

TEST_F(CliProgramsTest, AProgramOfOneGroupConvertsWithoutNamingIt) {
    ASSERT_TRUE(write_file(path("one.exe"), make_ne({sample.resources()[0],
                                                     {kRtGroupIcon, quint16(1), 0,
                                                      group_data({{16, 16, 32, quint32(sample.icon16.size()), 1}})}})));
    const CliRun run = cli_run({path("one.exe"), "-o", path("out.ico")});
    EXPECT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(read_all(path("out.ico")), make_ico({{sample.icon16, 16, 16, 32}}));
}

}  // namespace
