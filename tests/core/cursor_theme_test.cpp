// The cursor theme from a folder of cursors named by role, and the converter's cursor verbs.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <set>

#include "anifile/ani.h"
#include "cli_fixtures.h"
#include "cursors/cursor_roles.h"
#include "cursors/cursor_theme.h"
#include "cursors/xcursor.h"
#include "support/ani_builder.h"
#include "support/files.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::CliRun;

namespace {

// Every file and link under `root`, relative, links as "name -> target".
std::set<QString> tree(const QString& root) {
    std::set<QString> out;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QFileInfo info(path);
        out.insert(info.isSymLink() ? relative + " -> " + info.symLinkTarget().section('/', -1) : relative);
    }
    return out;
}

QByteArray spinner() {
    const std::vector<QByteArray> frames = {cursor_frame({32, 16}, 10), cursor_frame({32, 16}, 20, {5, 7})};
    return typical_ani(frames, {0, 1, 0}, {6, 12, 6}, "Spinner", "Tests");
}

TEST(CursorRoles, EveryNameStandsForOneRoleAndTheWindowsSlotsComeInTheSchemesOrder) {
    std::map<QString, QString> owner;
    QStringList windows_slots;
    for (const CursorRole& role : cursor_roles()) {
        QStringList names{role.name};
        if (role.x11) names << role.x11;
        names << role_aliases(role);
        if (role.windows) {
            names << role.windows;
            windows_slots << role.windows;
        }
        for (const QString& name : names) {
            const QString key = name.toLower();
            // A name may repeat within its own role (default is a link of left_ptr and the role's name).
            EXPECT_TRUE(!owner.count(key) || owner[key] == role.name)
                << name.toStdString() << " stands for " << owner[key].toStdString() << " and " << role.name;
            owner[key] = role.name;
            EXPECT_EQ(role_named(name), &role) << name.toStdString();
        }
    }
    // The order in which a Windows scheme lists its cursors.
    EXPECT_EQ(windows_slots.join(','),
              "Arrow,Help,AppStarting,Wait,Crosshair,IBeam,NWPen,No,SizeNS,SizeWE,SizeNWSE,SizeNESW,"
              "SizeAll,UpArrow,Hand,Pin,Person");
    EXPECT_EQ(role_named("LEFT_PTR")->name, std::string("default"));
    EXPECT_EQ(role_named("hand2")->name, std::string("pointer"));
    EXPECT_EQ(role_named("Arrow")->name, std::string("default"));
    EXPECT_EQ(role_named("picture"), nullptr);
}

// The README's table of roles is the code's.
TEST(CursorRoles, TheReadmeTableIsTheRoleTable) {
    const QString readme = QString::fromUtf8(read_all(GLIMMER_SOURCE_DIR "/README.md"));
    const QString header = "| Role | X11 cursor | Its other X11 names (links to it) | Windows scheme slot |";
    const qsizetype at = readme.indexOf(header);
    ASSERT_GE(at, 0);
    QStringList rows = readme.mid(at).split('\n').mid(2);
    while (!rows.isEmpty() && !rows.back().startsWith('|')) rows.removeLast();
    rows = rows.mid(0, rows.indexOf(QString()));
    const auto plain = [](QString cell) { return cell.remove('`').trimmed().replace(QString::fromUtf8("—"), ""); };
    QStringList expected;
    for (const CursorRole& role : cursor_roles())
        expected << QString("%1|%2|%3|%4")
                        .arg(role.name, role.x11 ? role.x11 : "", role_aliases(role).join(' '),
                             role.windows ? role.windows : "");
    QStringList documented;
    for (const QString& row : rows) {
        const QStringList cells = row.split('|');
        ASSERT_EQ(cells.size(), 6) << row.toStdString();
        documented << QString("%1|%2|%3|%4").arg(plain(cells[1]), plain(cells[2]), plain(cells[3]), plain(cells[4]));
    }
    EXPECT_EQ(documented.join('\n').toStdString(), expected.join('\n').toStdString());
}

class CursorTheme : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath("source");
        out = dir.filePath("out");
        QDir().mkpath(source);
    }
    void put(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(write_file(source + "/" + name, bytes)); }
    ThemeResult make(const QString& name = "Test") { return write_cursor_theme({source, out, name}); }

    QTemporaryDir dir;
    QString source, out;
};

TEST_F(CursorTheme, AFolderOfRolesBecomesAnX11ThemeAndAWindowsSet) {
    const QByteArray arrow = cursor_frame({32, 24}, 3, {2, 1});
    const QByteArray hand = cursor_frame({32}, 4, {12, 3});
    put("default.cur", arrow);
    put("hand2", hand);                                     // an X11 name, no ending
    put("wait.ani", spinner());                             // animated
    put("Crosshair.cur", cursor_frame({32}, 5, {16, 16}));  // a Windows slot's name
    put("notes.txt", "not a cursor");
    const ThemeResult result = make();
    ASSERT_TRUE(result.ok()) << result.written.problem().describe().toStdString();
    const QString root = out + "/Test";
    const std::set<QString> expected{
        "index.theme",
        "cursors/left_ptr",
        "cursors/default -> left_ptr",
        "cursors/arrow -> left_ptr",
        "cursors/top_left_arrow -> left_ptr",
        "cursors/left_arrow -> left_ptr",
        "cursors/hand2",
        "cursors/pointer -> hand2",
        "cursors/hand -> hand2",
        "cursors/pointing_hand -> hand2",
        "cursors/9d800788f1b08800ae810202380a0822 -> hand2",
        "cursors/e29285e634086352946a0e7090d73106 -> hand2",
        "cursors/watch",
        "cursors/wait -> watch",
        "cursors/cross",
        "cursors/crosshair -> cross",
        "cursors/tcross -> cross",
        "cursors/cross_reverse -> cross",
        "cursors/diamond_cross -> cross",
        "windows/default.cur",
        "windows/pointer.cur",
        "windows/wait.ani",
        "windows/crosshair.cur",
        "windows/install.inf",
    };
    EXPECT_EQ(tree(root), expected);
    // The links are relative: the theme can be moved.
    EXPECT_EQ(QFileInfo(root + "/cursors/default").symLinkTarget(),
              QFileInfo(root + "/cursors/left_ptr").absoluteFilePath());
    // The Windows files are the cursors as read; an animated one stays an ANI, byte for byte.
    EXPECT_EQ(read_all(root + "/windows/default.cur"), arrow);
    EXPECT_EQ(read_all(root + "/windows/wait.ani"), spinner());
    EXPECT_EQ(read_all(root + "/index.theme"), "[Icon Theme]\nName=Test\nComment=Test cursors\n");
    // The X11 cursors hold every size and step.
    const Result<std::vector<XcursorFrame>, CursorProblem> watch = read_xcursor(read_all(root + "/cursors/watch"));
    ASSERT_TRUE(watch.ok()) << watch.problem().describe().toStdString();
    EXPECT_EQ(watch->size(), 6u);  // two sizes of three steps
    const Result<std::vector<XcursorFrame>, CursorProblem> pointer = read_xcursor(read_all(root + "/cursors/left_ptr"));
    ASSERT_TRUE(pointer.ok());
    const std::vector<XcursorFrame>& frames = *pointer;
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].size, 24);
    EXPECT_EQ(frames[0].hotspot, QPoint(2, 1));
    ASSERT_EQ(result.notes.size(), 1u);
    EXPECT_TRUE(result.notes[0].contains("“notes.txt” names no cursor role")) << result.notes[0].toStdString();
}

TEST_F(CursorTheme, TheInstallFileRegistersTheSchemeAsWindowsOwnDo) {
    put("default.cur", cursor_frame({32}, 1));
    put("not-allowed.cur", cursor_frame({32}, 2));
    put("wait.ani", spinner());
    put("SizeAll.cur", cursor_frame({32}, 3));
    ASSERT_TRUE(make("Glimmer 100%").ok());
    const QByteArray inf = read_all(out + "/Glimmer 100%/windows/install.inf");
    const QString text = QString::fromLatin1(inf);
    EXPECT_TRUE(text.contains("\r\n")) << "INF files have CRLF line ends";
    EXPECT_TRUE(text.contains("Signature=\"$CHICAGO$\"\r\n"));
    EXPECT_TRUE(text.contains("[DefaultInstall]\r\nCopyFiles = Scheme.Cur\r\nAddReg    = Scheme.Reg\r\n"));
    EXPECT_TRUE(text.contains("Scheme.Cur = 10,\"%CUR_DIR%\""));
    // Seventeen slots in the scheme's order, Windows' own cursor where the theme has none, the
    // paths through %SystemRoot% in a REG_EXPAND_SZ value.
    const QString path = "%%SystemRoot%%\\%CUR_DIR%\\";
    const QString value = path + "%Arrow%,,," + path + "%Wait%,,,," + path + "%No%,,,,," + path + "%SizeAll%,,,,";
    EXPECT_TRUE(
        text.contains("HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",0x00020000,\"" + value + "\"\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[Scheme.Cur]\r\ndefault.cur\r\nwait.ani\r\nnot-allowed.cur\r\nmove.cur\r\n"));
    // The name's percent sign does not start a substitution.
    EXPECT_TRUE(text.contains("CUR_DIR = \"Cursors\\Glimmer 100%%\"\r\nSCHEME_NAME = \"Glimmer 100%%\"\r\n"));
    EXPECT_TRUE(
        text.contains("Arrow = \"default.cur\"\r\nWait = \"wait.ani\"\r\nNo = \"not-allowed.cur\"\r\n"
                      "SizeAll = \"move.cur\"\r\n"));
}

TEST_F(CursorTheme, ANameBeyondAsciiGivesAnInstallFileOfUtf16) {
    put("default.cur", cursor_frame({32}, 1));
    ASSERT_TRUE(make("Curseur étoilé").ok());
    const QByteArray inf = read_all(out + "/Curseur étoilé/windows/install.inf");
    ASSERT_TRUE(inf.startsWith("\xff\xfe"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(inf.constData() + 2), (inf.size() - 2) / 2);
    EXPECT_TRUE(text.contains("SCHEME_NAME = \"Curseur étoilé\"")) << text.toStdString();
}

TEST_F(CursorTheme, OfSeveralFilesForOneRoleTheBestNamedIsTaken) {
    const QByteArray chosen = cursor_frame({32}, 7);
    put("default.cur", chosen);
    put("left_ptr", cursor_frame({32}, 8));
    put("arrow.cur", cursor_frame({32}, 9));
    const ThemeResult result = make();
    ASSERT_TRUE(result.ok()) << result.written.problem().describe().toStdString();
    EXPECT_EQ(read_all(out + "/Test/windows/default.cur"), chosen);
    ASSERT_EQ(result.notes.size(), 2u);
    EXPECT_TRUE(result.notes[0].contains("“left_ptr” is left out: “default.cur” stands for the same role (default)"))
        << result.notes[0].toStdString();
    EXPECT_TRUE(result.notes[1].contains("“arrow.cur” is left out")) << result.notes[1].toStdString();
}

TEST_F(CursorTheme, ANewThemeReplacesTheOldOnlyWhenItIsComplete) {
    put("default.cur", cursor_frame({32}, 1));
    ASSERT_TRUE(make().ok());
    ASSERT_TRUE(write_file(out + "/Test/cursors/stale", "from before"));
    ASSERT_TRUE(write_file(out + "/keep.txt", "not the theme's"));
    // A damaged cursor: nothing changes.
    put("pointer.cur", cursor_frame({32}, 2).left(50));
    ThemeResult result = make();
    EXPECT_FALSE(result.ok());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.written.problem().kind, CursorProblem::Kind::InCursor);
    EXPECT_TRUE(result.written.problem().describe().contains("pointer.cur"))
        << result.written.problem().describe().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/Test/cursors/stale"));
    // A good one: the theme is replaced whole, and nothing else in the folder is touched.
    put("pointer.cur", cursor_frame({32}, 2));
    result = make();
    ASSERT_TRUE(result.ok()) << result.written.problem().describe().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out + "/Test/cursors/stale"));
    EXPECT_TRUE(QFileInfo::exists(out + "/Test/cursors/hand2"));
    EXPECT_EQ(read_all(out + "/keep.txt"), "not the theme's");
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Test", "keep.txt"}));
}

// A folder that cannot be read or written is named in the refusal, with the system's reason,
// and nothing is left behind.
TEST_F(CursorTheme, PlacesThatCannotBeUsedAreNamed) {
    put("default.cur", cursor_frame({16}, 1));
    ASSERT_TRUE(write_file(dir.filePath("a-file"), "not a folder"));
    struct Case {
        const char* name;
        QString source, destination;
        CursorProblem::Kind kind;
        QString error;
    };
    const QString missing_parent = dir.filePath("missing/out");
    const QString plain_file = dir.filePath("a-file");
    const Case cases[] = {
        {"a source that is no folder", plain_file, out, CursorProblem::Kind::NotCursorFolder,
         QString("“%1” is not a folder of cursors.").arg(plain_file)},
        {"a destination whose parent is missing", source, missing_parent, CursorProblem::Kind::CannotWrite,
         QString("Cannot write “%1”: No such file or directory.").arg(missing_parent)},
        {"a destination that is a file", source, plain_file, CursorProblem::Kind::CannotWrite,
         QString("Cannot write “%1”: Not a directory.").arg(plain_file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ThemeResult result = write_cursor_theme({c.source, c.destination, "Test"});
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.written.problem().kind, c.kind);
        EXPECT_EQ(result.written.problem().describe(), c.error);
        EXPECT_TRUE(result.files.empty());
    }
    EXPECT_FALSE(QFileInfo::exists(missing_parent));
    EXPECT_EQ(read_all(plain_file), "not a folder");
}

TEST_F(CursorTheme, RefusedRequests) {
    struct Case {
        const char* name;
        QString theme;
        bool with_cursor;
        const char* error;
    };
    const Case cases[] = {
        {"an empty name", "", true, "name is empty"},
        {"a name with a slash", "a/b", true, "folder name on Linux and on Windows"},
        {"a name Windows refuses", "what?", true, "folder name on Linux and on Windows"},
        {"a name of dots", "..", true, "cannot name a folder"},
        {"no cursor named by a role", "Test", false, "holds no cursor named by a role"},
    };
    put("readme.txt", "hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(source + "/default.cur");
        if (c.with_cursor) put("default.cur", cursor_frame({16}, 1));
        const ThemeResult result = make(c.theme);
        ASSERT_FALSE(result.ok());
        const QString error = result.written.problem().describe();
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));  // not even the destination folder was made
    }
}

// ---- The converter's verbs -----------------------------------------------------------------

class CursorCli : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(CursorCli, AnUnchangedAniIsWrittenBackByteForByte) {
    ASSERT_TRUE(write_file(path("in.ani"), spinner()));
    const CliRun run = cli_run({path("in.ani"), "-o", path("out.ani")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_EQ(read_all(path("out.ani")), spinner());
}

TEST_F(CursorCli, TheListingShowsFramesStepsRatesSizesAndHotspots) {
    ASSERT_TRUE(write_file(path("in.ani"), spinner()));
    const CliRun run = cli_run({"--list", path("in.ani")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "title\tSpinner\n"
              "author\tTests\n"
              "frames\t2\tsteps\t3\trate\t6\n"
              "frame\t1\t1\t32x32\t32\tBMP\t4264\t1,2\n"
              "frame\t1\t2\t16x16\t32\tBMP\t1128\t0,1\n"
              "frame\t2\t1\t32x32\t32\tBMP\t4264\t5,7\n"
              "frame\t2\t2\t16x16\t32\tBMP\t1128\t2,3\n"
              "step\t1\t1\t6\n"
              "step\t2\t2\t12\n"
              "step\t3\t1\t6\n");
}

TEST_F(CursorCli, AniToXcursorAndBack) {
    ASSERT_TRUE(write_file(path("in.ani"), spinner()));
    CliRun run = cli_run({path("in.ani"), "-o", path("spin.xcursor")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    run = cli_run({"--list", path("spin.xcursor")});
    EXPECT_EQ(run.out,
              "1\t32\t32x32\t1,2\t100\n2\t32\t32x32\t5,7\t200\n3\t32\t32x32\t1,2\t100\n"
              "4\t16\t16x16\t0,1\t100\n5\t16\t16x16\t2,3\t200\n6\t16\t16x16\t0,1\t100\n");
    // The Xcursor file as an animated cursor: one frame per step, the delays as rates.
    run = cli_run({path("spin.xcursor"), "-o", path("back.ani")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    const Result<AniCursor, ani::Fault> back = read_ani(read_all(path("back.ani")));
    ASSERT_TRUE(back.ok()) << ani::describe(back.problem()).toStdString();
    const std::vector<AniStep> steps{{0, 6}, {1, 12}, {2, 6}};
    EXPECT_EQ(back->steps, steps);
    // And the first step's frame as a cursor file.
    run = cli_run({path("in.ani"), "-o", path("first.cur")});
    ASSERT_EQ(run.status, kCliOk);
    EXPECT_TRUE(run.err.contains("frame 1 of 2 is written")) << run.err.toStdString();
    EXPECT_EQ(read_all(path("first.cur")), cursor_frame({32, 16}, 10));
}

TEST_F(CursorCli, ACurBecomesAnAnimatedCursorOfOneFrame) {
    const QByteArray cur = cursor_frame({48, 32}, 6, {40, 4});
    ASSERT_TRUE(write_file(path("in.cur"), cur));
    ASSERT_EQ(cli_run({path("in.cur"), "-o", path("out.ani")}).status, kCliOk);
    const Result<AniCursor, ani::Fault> read = read_ani(read_all(path("out.ani")));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->frames, std::vector<QByteArray>{cur});
}

TEST_F(CursorCli, TheCursorTargets) {
    ASSERT_TRUE(write_file(path("busy.ani"), spinner()));
    CliRun run = cli_run({path("busy.ani"), "--target", "xcursor", "-o", path("x11")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    const Result<std::vector<XcursorFrame>, CursorProblem> frames = read_xcursor(read_all(path("x11/busy")));
    EXPECT_TRUE(frames.ok()) << frames.problem().describe().toStdString();
    run = cli_run({path("busy.ani"), "--target", "xcursor", "-o", path("one.xcursor")});
    ASSERT_EQ(run.status, kCliOk);
    EXPECT_EQ(read_all(path("one.xcursor")), read_all(path("x11/busy")));

    QDir().mkdir(path("set"));
    ASSERT_TRUE(write_file(path("set/watch.ani"), spinner()));
    ASSERT_TRUE(write_file(path("set/left_ptr.cur"), cursor_frame({32}, 2)));
    run = cli_run({path("set"), "--target", "cursor-theme", "-o", path("themes"), "--name", "Mine"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(path("themes/Mine/cursors/left_ptr")).isFile());
    EXPECT_TRUE(QFileInfo(path("themes/Mine/windows/wait.ani")).isFile());
    // Without --name, the folder's own name.
    run = cli_run({path("set"), "--target", "cursor-theme", "-o", path("themes")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(path("themes/set/index.theme")).isFile());
}

TEST_F(CursorCli, Refusals) {
    ASSERT_TRUE(write_file(path("in.ani"), spinner()));
    ASSERT_TRUE(write_file(path("pic.png"), png_bytes(patterned(16, 16, 3, false))));
    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {"an animated cursor to a picture", {path("in.ani"), "-o", path("x.png")}, kCliUsage, "written as OUTPUT.ani"},
        {"icon options on a cursor",
         {path("in.ani"), "--sizes", "16", "-o", path("x.ani")},
         kCliUsage,
         "without the icon options"},
        {"a cursor target among icon targets",
         {path("in.ani"), "--target", "xcursor,windows", "-o", path("x")},
         kCliUsage,
         "each a target of their own"},
        {"a cursor target with --background",
         {path("in.ani"), "--target", "xcursor", "--background", "#000000", "-o", path("x")},
         kCliUsage,
         "take --name alone"},
        {"a picture as a cursor", {path("pic.png"), "-o", path("x.ani")}, kCliFailure, "no hotspot"},
        {"a damaged cursor", {path("nothing.ani"), "-o", path("x.ani")}, kCliFailure, "nothing.ani"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = cli_run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.error)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("x.ani")));
}

}  // namespace
