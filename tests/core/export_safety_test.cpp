// An export's set in its folder: no two targets on one path, names that read as another
// refused, nothing written through a link found in the folder, a rollback that puts back
// exactly what was there, the earlier sets' files, and interrupted exports (signals, kills,
// a kill in the middle of the move) that leave nothing the next run does not remove.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDirIterator>
#include <QProcess>
#include <map>

#include "cli/cli_export.h"
#include "core/cli_fixtures.h"
#include "export/export.h"
#include "export/export_sets.h"
#include "export/export_staging.h"
#include "icofile/ico.h"
#include "resample/resample.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace export_safety {

// A document as Open makes it from a 512 picture, with frames at the sides that the web kit
// names its files by (192, 180): a flat folder would put png/NAME-512.png on web/icon-512.png.
const ExportSource& wide_document() {
    static const ExportSource source = [] {
        ExportSource made;
        const QImage master = gradient_pattern(512, 512, 6);
        for (int side : {512, 256, 192, 180, 128, 64, 48, 32, 16})
            made.frames[side] = side == 512 ? master : resize_lanczos(master, side, side);
        return made;
    }();
    return source;
}

// A small document, for the tests of the folder rather than of the pictures.
const ExportSource& small_document() {
    static const ExportSource source = [] {
        ExportSource made;
        made.frames[48] = gradient_pattern(48, 48, 2);
        made.frames[16] = random_rgba(16, 16, 2);
        return made;
    }();
    return source;
}

ExportRequest request_for(std::set<ExportTarget> targets, const QString& destination, const QString& name) {
    ExportRequest request;
    request.targets = std::move(targets);
    request.destination = destination;
    request.name = name;
    return request;
}

std::set<ExportTarget> all_targets() {
    return {ALL_EXPORT_TARGETS.begin(), ALL_EXPORT_TARGETS.end()};
}

// The set `asked` asks for, of another picture, exported into `out`: an earlier set there.
bool export_another_picture(ExportRequest asked, const QString& out) {
    asked.destination = out;
    ExportSource other;
    other.frames[32] = random_rgba(32, 32, 8);
    return write_export(other, asked, plan_export(other, asked)).ok();
}

// What a folder holds, every entry below it as lstat sees it: type, bytes or link target,
// permissions and time of change. Two equal trees are the same files.
struct TreeEntry {
    char type = '?';
    QByteArray content;
    mode_t mode = 0;
    qint64 modified_ns = 0;
    bool operator==(const TreeEntry&) const = default;
};
using Tree = std::map<QString, TreeEntry>;

Tree tree_of(const QString& folder) {
    Tree tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        TreeEntry entry;
        entry.mode = st.st_mode;
        entry.modified_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        if (S_ISLNK(st.st_mode)) {
            entry.type = 'l';
            entry.content = QFile::encodeName(QFileInfo(path).symLinkTarget());
        } else if (S_ISDIR(st.st_mode)) {
            entry.type = 'd';
            entry.modified_ns = 0;  // a folder's time changes with every name in it
        } else {
            entry.type = 'f';
            entry.content = read_all(path);
        }
        tree[QDir(folder).relativeFilePath(path)] = entry;
    }
    return tree;
}

QStringList names_in(const Tree& tree) {
    QStringList names;
    for (const auto& [path, entry] : tree) names << path;
    return names;
}

// The temporary folders of exports in `folder` (not below it).
QStringList staging_in(const QString& folder) {
    return QDir(folder).entryList({kStagingPrefix + "*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Runs the interrupting exporter; how it ended: its exit status, or minus the signal.
int run_interrupted(const QString& destination, int signal_number, int at, const QString& mode = {}) {
    const QByteArray program = GLIMMER_BINARY_DIR "/export_interrupt";
    const QByteArray dest = QFile::encodeName(destination), sig = QByteArray::number(signal_number),
                     where = QByteArray::number(at), how = mode.toLocal8Bit();
    const pid_t child = ::fork();
    if (child == 0) {
        // The export's handlers are its own business: the test's (gtest's) are not inherited.
        for (int s : {SIGTERM, SIGHUP, SIGINT}) ::signal(s, SIG_DFL);
        const char* argv[] = {program.constData(),
                              dest.constData(),
                              sig.constData(),
                              where.constData(),
                              mode.isEmpty() ? nullptr : how.constData(),
                              nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// A process id of a process that has ended.
qint64 ended_process() {
    QProcess done;
    done.start("true", {});
    done.waitForFinished();
    return done.processId() > 0 ? done.processId() : 999999;
}

QString staging_name_of(const QString& host, qint64 pid, qulonglong started, const QString& end = "Ab3dE9") {
    return QString("%1%2-%3-%4-%5").arg(kStagingPrefix, host).arg(pid).arg(started).arg(end);
}

// This host's tag, as a name made by this process shows it.
QString host_of_this_machine() {
    return staging_name_stem().section('-', 2, 2);
}

// The base names that the plans of every target give their files ("app", "favicon",
// "icon-192", "apple-touch-icon", ...), and the names that a target's folder has: a NAME
// chosen from these would collide in a folder shared by every target.
QStringList names_the_targets_use(const ExportSource& source) {
    QStringList names{"hicolor", kExportSetsFile.section('.', 1, 1)};
    for (ExportTarget target : ALL_EXPORT_TARGETS) {
        names << export_target_name(target);
        ExportRequest asked = request_for({target}, "out", "app");
        asked.iconset = true;
        for (const ExportFile& file : plan_export(source, asked).files) {
            const QString base = file.path.section('/', -1).section('.', 0, 0);
            names << base << base.section('-', 0, -2) << base.toUpper();
        }
    }
    names.removeAll(QString());
    names.removeDuplicates();
    return names;
}

}  // namespace export_safety

using namespace export_safety;

// ---- No two targets on one path -----------------------------------------------------------

// Every set of targets, under every name that any target gives its files: no two files of the
// plan have one path, even where case is ignored, and no file stands where another needs a
// folder. Each target's files lie in its own folder when there are several.
TEST(ExportLayout, NoTwoTargetsEverWriteOnePathWhateverTheName) {
    ExportSource source = wide_document();
    source.vector = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'/>";
    const QStringList names = names_the_targets_use(source);
    ASSERT_TRUE(names.contains("favicon"));
    ASSERT_TRUE(names.contains("icon"));
    ASSERT_TRUE(names.contains("AppIcon"));
    // Each target alone (its files in the destination itself), each pair (two targets' files
    // side by side: a path of one can only meet a path of another) and all of them.
    std::vector<std::set<ExportTarget>> sets;
    const size_t n = ALL_EXPORT_TARGETS.size();
    for (size_t i = 0; i < n; ++i) {
        sets.push_back({ALL_EXPORT_TARGETS[i]});
        for (size_t j = i + 1; j < n; ++j) sets.push_back({ALL_EXPORT_TARGETS[i], ALL_EXPORT_TARGETS[j]});
    }
    sets.push_back(all_targets());
    int plans = 0;
    for (const std::set<ExportTarget>& targets : sets) {
        for (const QString& name : names) {
            SCOPED_TRACE(QString("%1 targets, name %2").arg(targets.size()).arg(name).toStdString());
            ExportRequest asked = request_for(targets, "out", name);
            asked.iconset = true;
            const ExportPlan plan = plan_export(source, asked);
            ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
            ++plans;
            std::set<QString> folded;
            for (const ExportFile& file : plan.files) {
                EXPECT_TRUE(folded.insert(file.path.toCaseFolded()).second) << file.path.toStdString();
                EXPECT_TRUE(file.path.startsWith(target_folder(asked, file.target))) << file.path.toStdString();
                EXPECT_TRUE(is_set_path(file.path)) << file.path.toStdString();
                EXPECT_NE(file.path, kExportSetsFile);
                if (targets.size() > 1) {
                    EXPECT_EQ(file.path.section('/', 0, 0), export_target_name(file.target));
                }
            }
            for (const QString& path : folded)
                for (qsizetype slash = path.indexOf('/'); slash > 0; slash = path.indexOf('/', slash + 1))
                    EXPECT_FALSE(folded.count(path.left(slash))) << path.toStdString();
        }
    }
    EXPECT_EQ(plans, int((n + n * (n - 1) / 2 + 1) * size_t(names.size())));
}

// The plan's own check, which refuses what a target's table could still get wrong.
TEST(ExportLayout, CollidingPathsAreNamed) {
    const auto files = [](std::initializer_list<const char*> paths) {
        std::vector<ExportFile> listed;
        for (const char* path : paths) {
            ExportFile file;
            file.path = QString::fromUtf8(path);
            listed.push_back(file);
        }
        return listed;
    };
    struct Case {
        std::vector<ExportFile> files;
        const char* error;  // empty: no collision
    };
    const std::vector<Case> cases = {
        {files({"web/favicon.ico", "windows/favicon.ico"}), ""},
        {files({"favicon.ico", "favicon.ico"}),
         "Two files of the export would have one path: “favicon.ico” and "
         "“favicon.ico”."},
        {files({"Favicon.ico", "favicon.ico"}),
         "Two files of the export would have one path: “Favicon.ico” and "
         "“favicon.ico”."},
        {files({"caf\u00e9.png", "cafe\u0301.png"}), "Two files of the export would have one path"},
        {files({"hicolor", "hicolor/16x16/apps/a.png"}),
         "The export would write the file “hicolor” where “hicolor/16x16/apps/a.png” needs a folder."},
        {files({"HICOLOR/16x16/apps/a.png", "hicolor/16x16"}), "needs a folder"},
        {files({"web/icon-512.png", "web/icon-512.png.x"}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front().path.toStdString());
        const QString error = colliding_paths(c.files);
        if (*c.error == 0) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        }
    }
}

// The rows of the names that collided: --target all with --name favicon or icon, into a new
// folder and into one that held the user's favicon.ico and icon-512.png: every target's file
// is written, the Windows icon with its sizes up to 256, and the user's files stay.
TEST(ExportLayout, FaviconAndIconAsTheNameOfEveryTarget) {
    const ExportSource& source = wide_document();
    for (const char* name : {"favicon", "icon"}) {
        for (bool held : {false, true}) {
            SCOPED_TRACE(std::string(name) + (held ? " into a folder with the user's files" : " into a new folder"));
            QTemporaryDir dir;
            const QString out = dir.filePath("out");
            if (held) {
                ASSERT_TRUE(QDir().mkpath(out));
                ASSERT_TRUE(write_file(out + "/favicon.ico", "the user's favicon"));
                ASSERT_TRUE(write_file(out + "/icon-512.png", "the user's icon"));
            }
            const ExportRequest asked = request_for(all_targets(), out, name);
            const ExportPlan plan = plan_export(source, asked);
            ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
            const ExportResult result = write_export(source, asked, plan);
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            QStringList files;
            for (const auto& [path, entry] : tree_of(out))
                if (entry.type == 'f') files << path;
            EXPECT_EQ(files.size(), int(plan.files.size()) + 1 + (held ? 2 : 0)) << files.join(' ').toStdString();
            std::set<int> windows, web;
            for (const QImage& image : decode_ico(read_all(out + "/windows/" + name + ".ico")).images)
                windows.insert(image.width());
            for (const QImage& image : decode_ico(read_all(out + "/web/favicon.ico")).images) web.insert(image.width());
            EXPECT_EQ(windows, (std::set<int>{16, 20, 24, 30, 32, 36, 40, 48, 60, 64, 72, 80, 96, 128, 180, 192, 256}));
            EXPECT_EQ(web, (std::set<int>{16, 32, 48}));
            EXPECT_EQ(QImage(out + "/png/" + name + "-512.png").width(), 512);
            EXPECT_EQ(QImage(out + "/web/icon-512.png").width(), 512);
            if (held) {
                EXPECT_EQ(read_all(out + "/favicon.ico"), "the user's favicon");
                EXPECT_EQ(read_all(out + "/icon-512.png"), "the user's icon");
            }
        }
    }
}

// ---- Names that read as another ------------------------------------------------------------

TEST(ExportLayout, NamesThatReadAsAnotherAreRefusedLikeControlCharacters) {
    struct Case {
        char32_t character;
        const char* said;
    };
    const std::vector<Case> refused = {
        {0x202E, "U+202E"},  // right-to-left override: "app\u202Egnp.exe" shows as "appexe.png"
        {0x202D, "U+202D"},
        {0x202A, "U+202A"},
        {0x202B, "U+202B"},
        {0x202C, "U+202C"},
        {0x2066, "U+2066"},
        {0x2067, "U+2067"},
        {0x2068, "U+2068"},
        {0x2069, "U+2069"},
        {0x200E, "U+200E"},
        {0x200F, "U+200F"},
        {0x061C, "U+061C"},  // direction marks
        {0x200B, "U+200B"},
        {0x200C, "U+200C"},
        {0x200D, "U+200D"},
        {0x2060, "U+2060"},
        {0xFEFF, "U+FEFF"},  // zero width
        {0x2028, "U+2028"},
        {0x2029, "U+2029"},  // line and paragraph separators
        {0x00AD, "U+00AD"},
        {0xE0001, "U+E0001"},  // a soft hyphen; a tag, beyond 16 bits
        {0x0007, "control characters"},
        {0x001B, "control characters"},
        {0x007F, "control characters"},
        {0x0085, "control characters"},
        {0x000A, "control characters"},
    };
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    for (const Case& c : refused) {
        // (QString::fromUcs4 would take a U+FEFF for a byte order mark and drop it.)
        const QString character =
            c.character > 0xFFFF ? QString::fromUcs4(&c.character, 1) : QString(QChar(char16_t(c.character)));
        const QString name = "app" + character + "gnp.exe";
        SCOPED_TRACE(QString::number(uint(c.character), 16).toStdString());
        const ExportRequest asked = request_for({ExportTarget::Png, ExportTarget::Linux}, out, name);
        const ExportPlan plan = plan_export(wide_document(), asked);
        EXPECT_FALSE(plan.ok());
        EXPECT_TRUE(plan.error.contains(QString::fromUtf8(c.said))) << plan.error.toStdString();
        EXPECT_FALSE(write_export(wide_document(), asked, plan).ok());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    for (const char* name : {"Ünïcode", "日本語のアイコン", "🎨 palette", "a b", "x-y_z.v2", "ﷺ"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(plan_export(wide_document(), request_for({ExportTarget::Png}, out, name)).ok());
    }

    // The converter says it and writes nothing.
    const QString logo = dir.filePath("logo.png");
    ASSERT_TRUE(gradient_pattern(32, 32, 1).save(logo));
    const CliRun run = cli_run({logo, "--target", "png", "-o", out, "--name", QString::fromUtf8("logo\u202Egnp.exe")});
    EXPECT_EQ(run.status, kCliFailure);
    EXPECT_TRUE(run.err.contains("U+202E")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// ---- Links in the destination ---------------------------------------------------------------

// A folder of the set's paths that is a symbolic link (to somewhere outside) is refused and
// nothing is written through it; a file of the set that is a link is replaced by the file, the
// file it led to untouched; an earlier set's file reached through a link is not removed.
TEST(ExportSet, NothingIsWrittenThroughASymbolicLinkFoundInTheDestination) {
    const ExportSource& source = small_document();
    struct Case {
        const char* what;
        const char* link;    // relative to the destination, to <outside>/<target>
        const char* target;  // a folder, or a file holding "victim"
        bool folder;
        const char* error;  // empty: the export is written
    };
    const std::vector<Case> cases = {
        {"a target's folder", "linux", "elsewhere", true, "“%1/linux” is a symbolic link"},
        {"the theme's folder", "linux/hicolor", "elsewhere", true, "“%1/linux/hicolor” is a symbolic link"},
        {"a size's folder", "linux/hicolor/16x16/apps", "elsewhere", true, "“%1/linux/hicolor/16x16/apps” is a"},
        {"the web's folder", "web", "elsewhere", true, "“%1/web” is a symbolic link"},
        {"a file of the set", "web/favicon.ico", "victim.ico", false, ""},
        {"the list of sets", ".glimmerdraw-export.json", "victim.json", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString out = dir.filePath("out"), outside = dir.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(outside));
        ASSERT_TRUE(QDir().mkpath(out + "/" + QFileInfo(QString(c.link)).path()));
        const QString target = outside + "/" + c.target;
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(target));
        else
            ASSERT_TRUE(write_file(target, "victim"));
        ASSERT_TRUE(QFile::link(target, out + "/" + c.link));
        const Tree before = tree_of(out), outside_before = tree_of(outside);

        const ExportRequest asked = request_for({ExportTarget::Web, ExportTarget::Linux}, out, "app");
        const ExportResult result = write_export(source, asked, plan_export(source, asked));
        EXPECT_EQ(tree_of(outside), outside_before);
        EXPECT_TRUE(staging_in(out).isEmpty());
        if (*c.error) {
            EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.error).arg(out))) << result.error.toStdString();
            EXPECT_TRUE(result.error.endsWith("an export writes only inside its folder, never through a link."));
            EXPECT_EQ(tree_of(out), before);
        } else {
            ASSERT_TRUE(result.ok()) << result.error.toStdString();
            EXPECT_FALSE(QFileInfo(out + "/" + c.link).isSymLink());
            EXPECT_TRUE(QFileInfo(out + "/" + c.link).isFile());
        }
    }

    // An earlier set whose file lies beyond a link: the list names old/app.png, and old leads
    // outside to a file of the very size and time listed.
    QTemporaryDir dir;
    const QString out = dir.filePath("out"), outside = dir.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(write_file(outside + "/app.png", "victim"));
    ASSERT_TRUE(QFile::link(outside, out + "/old"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(outside + "/app.png").constData(), &st), 0);
    const ExportedSet earlier{
        "app", {{"old/app.png", {qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec}}}};
    ASSERT_TRUE(write_file(out + "/" + kExportSetsFile, export_sets_json({earlier})));
    const ExportRequest asked = request_for({ExportTarget::Png}, out, "app");
    const ExportResult result = write_export(source, asked, plan_export(source, asked));
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_TRUE(result.removed.empty());
    EXPECT_EQ(read_all(outside + "/app.png"), "victim");
}

// ---- The rollback ------------------------------------------------------------------------------

// A move that fails at any file of the set (a folder stands at its path) takes back every step
// before it: the destination holds exactly what it held, files at the set's paths and an
// earlier list of sets included, each with its own bytes, permissions and time.
TEST(ExportSet, ARollbackPutsBackExactlyWhatWasThere) {
    const ExportSource& source = small_document();
    const ExportRequest asked = request_for({ExportTarget::Windows, ExportTarget::Web, ExportTarget::Png}, "", "app");
    const ExportPlan plan = plan_export(source, asked);
    ASSERT_TRUE(plan.ok());
    const int n = int(plan.files.size());
    // Where the move fails: the first file, the second, one in the middle, the last, the list.
    std::vector<QString> failing;
    for (int i : {0, 1, n / 2, n - 1}) failing.push_back(plan.files[size_t(i)].path);
    failing.push_back(kExportSetsFile);
    for (const QString& at : failing) {
        SCOPED_TRACE(at.toStdString());
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        // An earlier export of another picture, the user's files at paths of the set and beside.
        ASSERT_TRUE(export_another_picture(asked, out));
        ASSERT_TRUE(write_file(out + "/web/favicon.ico", "the user's own favicon"));
        ASSERT_EQ(::chmod(QFile::encodeName(out + "/web/favicon.ico").constData(), 0604), 0);
        ASSERT_TRUE(write_file(out + "/notes.txt", "mine"));
        if (QFile::exists(out + "/" + at)) {
            ASSERT_TRUE(QFile::remove(out + "/" + at));
        }
        ASSERT_TRUE(QDir().mkpath(out + "/" + at + "/in the way"));
        const Tree before = tree_of(out);

        ExportRequest now = asked;
        now.destination = out;
        const ExportResult result = write_export(source, now, plan_export(source, now));
        EXPECT_EQ(result.error, QString("Cannot write “%1/%2”: Is a directory.").arg(out, at));
        EXPECT_EQ(tree_of(out), before);
        EXPECT_TRUE(staging_in(out).isEmpty());
    }
}

// ---- Earlier sets ------------------------------------------------------------------------------

// An export removes the files of its own earlier set that it does not write again, and only
// those still as they were written; other names' sets, the user's files and files changed
// since stay. What it would replace and remove is told before (the editor asks).
TEST(ExportSets, AnExportRemovesOnlyTheFilesOfItsOwnEarlierSet) {
    const ExportSource& source = small_document();
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const ExportRequest first = request_for({ExportTarget::Web, ExportTarget::Png, ExportTarget::Linux}, out, "app");
    const ExportPlan first_plan = plan_export(source, first);
    EXPECT_TRUE(destination_overlap(first, first_plan).empty());
    ASSERT_TRUE(write_export(source, first, first_plan).ok());
    ASSERT_TRUE(write_file(out + "/png/mine.txt", "mine"));
    ASSERT_TRUE(write_file(out + "/png/app-16.png", "changed by hand"));

    // Another name beside it: nothing of "app" is touched.
    const ExportRequest other = request_for({ExportTarget::Windows}, out, "other");
    const ExportPlan other_plan = plan_export(source, other);
    EXPECT_TRUE(destination_overlap(other, other_plan).empty());
    ASSERT_TRUE(write_export(source, other, other_plan).ok());

    // "app" again, Windows alone: its earlier web, PNG and Linux files go, but for the one
    // changed since; the folders they leave empty go with them.
    const ExportRequest again = request_for({ExportTarget::Windows, ExportTarget::Png}, out, "app");
    const ExportPlan again_plan = plan_export(source, again);
    const ExportOverlap overlap = destination_overlap(again, again_plan);
    EXPECT_TRUE(overlap.earlier_set);
    std::vector<QString> replaced;
    for (const ExportFile& file : again_plan.files)
        if (file.path.startsWith("png/")) replaced.push_back(file.path);
    EXPECT_EQ(overlap.replaced, replaced);
    std::vector<QString> gone;
    for (const ExportFile& file : first_plan.files)
        if (!file.path.startsWith("png/")) gone.push_back(file.path);
    std::sort(gone.begin(), gone.end());
    EXPECT_EQ(overlap.removed, gone);
    const ExportResult result = write_export(source, again, again_plan);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.removed, gone);
    QStringList left = names_in(tree_of(out));
    EXPECT_EQ(left.filter(QRegularExpression("^(web|linux)")), QStringList{});
    EXPECT_EQ(read_all(out + "/png/mine.txt"), "mine");
    EXPECT_TRUE(QFileInfo::exists(out + "/other.ico"));
    EXPECT_TRUE(QFileInfo::exists(out + "/windows/app.ico"));

    // The list names both sets, "app" with what it wrote this time.
    const Descriptor folder = open_folder(out);
    const std::vector<ExportedSet> sets = read_export_sets(folder.get());
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].name, "other");
    EXPECT_EQ(sets[1].name, "app");
    EXPECT_EQ(sets[1].files.size(), again_plan.files.size());

    // A file written by two names belongs to the last: the earlier one's next export leaves it.
    const ExportRequest web_a = request_for({ExportTarget::Web}, out, "a");
    const ExportRequest web_b = request_for({ExportTarget::Web}, out, "b");
    const ExportRequest png_a = request_for({ExportTarget::Png}, out, "a");
    ASSERT_TRUE(write_export(source, web_a, plan_export(source, web_a)).ok());
    ASSERT_TRUE(write_export(source, web_b, plan_export(source, web_b)).ok());
    const ExportResult moved_on = write_export(source, png_a, plan_export(source, png_a));
    ASSERT_TRUE(moved_on.ok());
    EXPECT_TRUE(moved_on.removed.empty());
    EXPECT_TRUE(QFileInfo::exists(out + "/favicon.ico"));
}

// The list is outside bytes: whatever it says, only entries that name a file below the folder
// count, within the budget, and a list that is not ours is none.
TEST(ExportSets, AListThatIsNotRightCountsForNothingItDoesNotSayRight) {
    const auto one = [](const QString& path, const QString& size = "5", const QString& modified = "7") {
        return QString(R"({"glimmerdraw export sets": 1, "sets": [{"name": "app", "files": [{"path": "%1", "size": "%2",
            "modified_ns": "%3"}]}]})")
            .arg(path, size, modified)
            .toUtf8();
    };
    struct Case {
        const char* what;
        QByteArray json;
        size_t files;
    };
    QByteArray many = R"({"glimmerdraw export sets": 1, "sets": [{"name": "app", "files": [)";
    for (int i = 0; i < kMaxSetsFiles + 50; ++i)
        many += QString(R"(%1{"path": "f%2", "size": "1", "modified_ns": "1"})").arg(i ? "," : "").arg(i).toUtf8();
    many += "]}]}";
    QByteArray huge = one("a.png");
    huge.insert(1, QByteArray(int(kMaxSetsFileBytes), ' '));
    const std::vector<Case> cases = {
        {"a right entry", one("web/favicon.ico"), 1},
        {"empty", "", 0},
        {"not JSON", "favicon.ico 5 7", 0},
        {"a list of another kind", R"({"sets": []})", 0},
        {"another version", QByteArray(one("a.png")).replace("sets\": 1", "sets\": 2"), 0},
        {"a parent folder", one("../outside.png"), 0},
        {"an absolute path", one("/etc/passwd"), 0},
        {"an empty component", one("web//favicon.ico"), 0},
        {"a dot", one("web/./favicon.ico"), 0},
        {"a backslash", one("web\\\\favicon.ico"), 0},
        {"a control character", one("web/fav\\u0007icon.ico"), 0},
        {"an override", one("web/fav\u202Eicon.ico"), 0},
        {"a temporary folder", one(".glimmerdraw-export-0000abcd-1-1-abcdef/set/x"), 0},
        {"the list itself", one(".glimmerdraw-export.json"), 0},
        {"too deep", one(QString("a/").repeated(17) + "x"), 0},
        {"too long", one(QString("x").repeated(1100)), 0},
        {"a negative size", one("a.png", "-1"), 0},
        {"a size that is no number", one("a.png", "many"), 0},
        {"a time that is no number", one("a.png", "5", "yesterday"), 0},
        {"a number out of range", one("a.png", "99999999999999999999999"), 0},
        {"more files than the budget", many, size_t(kMaxSetsFiles)},
        {"more bytes than the budget", huge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        size_t files = 0;
        for (const ExportedSet& set : parse_export_sets(c.json)) {
            files += set.files.size();
            for (const ExportedFile& file : set.files) EXPECT_TRUE(is_set_path(file.path)) << file.path.toStdString();
        }
        EXPECT_EQ(files, c.files);
    }
    // Written and read again, a list is the same list.
    const std::vector<ExportedSet> sets{{"app", {{"web/favicon.ico", {12, 1797697809487557251}}}},
                                        {"Ünï", {{"png/Ünï-16.png", {0, 0}}}}};
    EXPECT_EQ(parse_export_sets(export_sets_json(sets)), sets);

    // A FIFO where the list goes is no list, and reading it does not wait for a writer.
    QTemporaryDir dir;
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(kExportSetsFile)).constData(), 0600), 0);
    EXPECT_TRUE(read_export_sets(open_folder(dir.path()).get()).empty());
}

// ---- Interrupted exports ---------------------------------------------------------------------

// SIGTERM, SIGHUP and SIGINT while the set is written, from the thread that writes it or from
// another: the temporary folder is gone before the process ends by that signal, and the
// destination is as it was. A SIGHUP that the process ignores (nohup) lets the export end.
TEST(ExportStaging, SignalsRemoveTheTemporaryFolderBeforeTheProcessEnds) {
    struct Case {
        int signal_number;
        const char* mode;
        bool existing;
    };
    std::vector<Case> cases;
    for (int s : {SIGTERM, SIGHUP, SIGINT})
        for (const char* mode : {"", "thread"})
            for (bool existing : {false, true}) cases.push_back({s, mode, existing});
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("signal %1 %2 %3")
                         .arg(c.signal_number)
                         .arg(c.mode)
                         .arg(c.existing ? "into an existing folder" : "into a new folder")
                         .toStdString());
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        if (c.existing) {
            ASSERT_TRUE(QDir().mkpath(out + "/windows"));
            ASSERT_TRUE(write_file(out + "/windows/app.ico", "old"));
        }
        const Tree before = tree_of(dir.path());
        EXPECT_EQ(run_interrupted(out, c.signal_number, 3, c.mode), -c.signal_number);
        EXPECT_EQ(tree_of(dir.path()), before);
    }

    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    EXPECT_EQ(run_interrupted(out, SIGHUP, 3, "ignored"), 0);
    EXPECT_TRUE(QFileInfo::exists(out + "/windows/app.ico"));
    EXPECT_TRUE(QFileInfo::exists(out + "/png/app-16.png"));
    EXPECT_TRUE(staging_in(dir.path()).isEmpty());
    EXPECT_TRUE(staging_in(out).isEmpty());
}

// kill -9 leaves the temporary folder (beside a new destination, inside an existing one); the
// next export removes it, and so do the editor's export (the same code) and --check.
TEST(ExportStaging, WhatAKilledExportLeavesTheNextRunRemoves) {
    const ExportSource& source = small_document();
    for (const char* next : {"export", "check"}) {
        for (bool existing : {false, true}) {
            for (int at : {1, 6}) {
                SCOPED_TRACE(QString("%1 after a kill at file %2, %3")
                                 .arg(next)
                                 .arg(at)
                                 .arg(existing ? "existing folder" : "new folder")
                                 .toStdString());
                QTemporaryDir dir;
                const QString out = dir.filePath("out");
                if (existing) {
                    ASSERT_TRUE(QDir().mkpath(out));
                }
                EXPECT_EQ(run_interrupted(out, SIGKILL, at), -SIGKILL);
                const QString left_in = existing ? out : dir.path();
                ASSERT_EQ(staging_in(left_in).size(), 1);  // what the kill left
                if (QString(next) == "export") {
                    const ExportRequest asked = request_for({ExportTarget::Png}, out, "app");
                    ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());
                } else {
                    const QString icon = existing ? out + "/x.ico" : dir.filePath("x.ico");
                    ASSERT_TRUE(write_file(icon, encode_ico({gradient_pattern(16, 16, 1)})));
                    cli_run({"--check", icon});
                }
                EXPECT_TRUE(staging_in(dir.path()).isEmpty());
                EXPECT_TRUE(staging_in(out).isEmpty());
            }
        }
    }
}

// Which folders named like a temporary folder are another export's to remove: only those of
// this host's processes that have ended, and only real folders of this user.
TEST(ExportStaging, OnlyTheFoldersOfEndedProcessesAreRemoved) {
    const QString host = host_of_this_machine();
    const qint64 parent = ::getppid();
    QFile stat(QString("/proc/%1/stat").arg(parent));
    ASSERT_TRUE(stat.open(QIODevice::ReadOnly));
    const QByteArray line = stat.readAll();
    const qulonglong parent_started = line.mid(line.lastIndexOf(')') + 2).split(' ').value(19).toULongLong();
    struct Case {
        const char* what;
        QString name;
        char kind;  // 'd' folder, 'f' file, 'l' link to a folder outside
        bool removed;
    };
    const std::vector<Case> cases = {
        {"an ended process's", staging_name_of(host, ended_process(), 1), 'd', true},
        {"a live process's whose id came back", staging_name_of(host, parent, parent_started + 1), 'd', true},
        {"a live process's", staging_name_of(host, parent, parent_started), 'd', false},
        {"this process's", staging_name_stem() + "Zz9Zz9", 'd', false},
        {"another host's", staging_name_of("0badc0de" == host ? "0badc0df" : "0badc0de", ended_process(), 1), 'd',
         false},
        {"not quite the name", kStagingPrefix + "abc", 'd', false},
        {"a file of that name", staging_name_of(host, ended_process(), 1), 'f', false},
        {"a link of that name", staging_name_of(host, ended_process(), 1), 'l', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString outside = dir.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(outside + "/set"));
        ASSERT_TRUE(write_file(outside + "/set/keep", "keep"));
        const QString path = dir.filePath(c.name);
        if (c.kind == 'd') {
            ASSERT_TRUE(QDir().mkpath(path + "/set/web"));
            ASSERT_TRUE(write_file(path + "/set/web/favicon.ico", "staged"));
        } else if (c.kind == 'f') {
            ASSERT_TRUE(write_file(path, "a file"));
        } else {
            ASSERT_TRUE(QFile::link(outside, path));
        }
        EXPECT_EQ(remove_stale_staging(dir.path()), c.removed ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !c.removed);
        EXPECT_EQ(read_all(outside + "/set/keep"), "keep");
    }
}

// A kill in the middle of the move into an existing folder (SIGTERM waits for the move; a kill
// cannot): the next export finds the journal and puts back what the move had set aside,
// exactly as the killed export's own failure would have; a move that was complete stays.
TEST(ExportStaging, AnExportKilledInTheMiddleOfItsMoveIsTakenBackByTheNext) {
    const ExportSource& source = small_document();
    const ExportRequest asked = request_for({ExportTarget::Windows, ExportTarget::Web}, "", "app");
    const ExportPlan plan = plan_export(source, asked);
    const int n = int(plan.files.size());
    for (int moved : {0, 1, n / 2, n, -1}) {  // -1: every file moved and the move committed
        SCOPED_TRACE(moved);
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        ASSERT_TRUE(export_another_picture(asked, out));
        ASSERT_TRUE(write_file(out + "/notes.txt", "mine"));
        const Tree before = tree_of(out);

        // The state a process killed now leaves: its temporary folder with the set, the
        // journal and what it set aside, under the name of a process that has ended.
        const Descriptor folder = open_folder(out);
        QString left;
        {
            StagingFolder staging(folder.get(), out);
            ASSERT_TRUE(staging.ok());
            for (const ExportFile& file : plan.files) {
                const QString path = staging.set_path() + "/" + file.path;
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                ASSERT_TRUE(write_file(path, "new " + file.path.toUtf8()));
            }
            ASSERT_EQ(::mkdirat(staging.folder(), "replaced", 0700), 0);
            const Descriptor backups(::openat(staging.folder(), "replaced", O_RDONLY | O_DIRECTORY));
            const Descriptor journal(::openat(staging.folder(), "journal", O_WRONLY | O_CREAT | O_APPEND, 0600));
            SetMove move(folder.get(), staging.set(), backups.get(), journal.get(), out);
            for (int i = 0; i < (moved < 0 ? n : moved); ++i) ASSERT_TRUE(move.move(plan.files[size_t(i)].path).ok());
            if (moved < 0)
                ASSERT_TRUE(move.commit());
            else
                move.abandon();
            left = staging_name_of(host_of_this_machine(), ended_process(), 1);
            ASSERT_EQ(::renameat(folder.get(), QFile::encodeName(staging.name()).constData(), folder.get(),
                                 QFile::encodeName(left).constData()),
                      0);
        }
        ASSERT_EQ(staging_in(out), QStringList{left});

        EXPECT_EQ(remove_stale_staging(out), 1);
        EXPECT_TRUE(staging_in(out).isEmpty());
        if (moved < 0) {
            for (const ExportFile& file : plan.files)
                EXPECT_EQ(read_all(out + "/" + file.path), "new " + file.path.toUtf8()) << file.path.toStdString();
        } else {
            EXPECT_EQ(tree_of(out), before);
        }
    }
}

// The journal is read back as the move wrote it; a line cut short, or one that is not right,
// ends what is read (the steps before it are taken back).
TEST(ExportStaging, TheJournalReadsBackWhatWasWrittenAndStopsAtWhatIsNot) {
    const std::vector<MoveStep> steps = {{MoveStep::MadeFolder, 0, "web"},
                                         {MoveStep::SetAside, 3, "web/favicon.ico"},
                                         {MoveStep::MovedIn, 0, "web/favicon.ico"},
                                         {MoveStep::RemovedFolder, 0, "png/Ünï"},
                                         {MoveStep::Committed, 0, {}}};
    QByteArray text;
    for (const MoveStep& step : steps) text += journal_line(step);
    EXPECT_EQ(parse_journal(text), steps);
    struct Case {
        const char* what;
        QByteArray text;
        size_t steps;
    };
    const std::vector<Case> cases = {
        {"cut short", text.left(text.size() - 3), 3},
        {"cut in the first line", text.left(3), 0},
        {"an unknown step", "x web\n" + text, 0},
        {"a backup that is no number", "b x web/a\n", 0},
        {"a negative backup", "b -1 web/a\n", 0},
        {"a path that leads out", journal_line(steps[0]) + "m ../../etc/passwd\n", 1},
        {"an absolute path", "m /etc/passwd\n", 0},
        {"a committed with more", "c x\n", 0},
        {"an empty line", journal_line(steps[0]) + "\n" + journal_line(steps[1]), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_journal(c.text).size(), c.steps);
    }
}
