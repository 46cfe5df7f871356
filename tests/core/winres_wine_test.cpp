// The Windows programs and libraries that Debian's wine package installs: every icon and cursor
// group we find is one that wrestool finds, and its file is what wrestool writes (made into the
// stand-alone file it stands for: support/wrestool.h). Runs where wine and icoutils are
// installed; all of them, in a few seconds.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "codecs/sniff.h"
#include "support/files.h"
#include "support/peers.h"
#include "support/wrestool.h"
#include "winres/winres.h"

namespace {

using namespace glimmer;
using namespace glimmer::fixtures;

// The folders of Windows files of wine's 64-bit and 32-bit packages.
QStringList wine_folders() {
    QStringList found;
    for (const char* folder :
         {"/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", "/usr/lib/x86_64-linux-gnu/wine/i386-windows",
          "/usr/lib/i386-linux-gnu/wine/i386-windows"})
        if (QDir(QLatin1String(folder)).exists()) found << QLatin1String(folder);
    return found;
}

bool is_icon_or_cursor(const IconGroup& g) {
    return g.kind == IconGroupKind::Icon || g.kind == IconGroupKind::Cursor;
}

TEST(WineProgramsTest, EveryIconAndCursorGroupIsWhatWrestoolExtracts) {
    const QStringList folders = wine_folders();
    if (folders.isEmpty()) GTEST_SKIP() << "wine is not installed";
    if (!has_program(QStringLiteral("wrestool"))) GTEST_SKIP() << "wrestool (icoutils) is not installed";

    QStringList files;
    for (const QString& folder : folders)
        for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name)) files << folder + '/' + name;
    ASSERT_FALSE(files.isEmpty());

    // Ours, file by file.
    int groups = 0, programs = 0;
    QTemporaryDir work;
    for (const QString& path : files) {
        const QByteArray data = read_all(path);
        if (sniff_format(data) != ImageFormat::Program) continue;
        ++programs;
        const Result<ProgramResources, ProgramProblem> r = read_program_resources(data);
        ASSERT_TRUE(r.ok()) << path.toStdString() << ": " << r.problem().describe().toStdString();
        EXPECT_TRUE(r->problems.empty()) << path.toStdString() << ": " << r->problems.front().toStdString();
        const qint64 ours = std::count_if(r->groups.begin(), r->groups.end(), is_icon_or_cursor);
        if (ours == 0) continue;
        groups += int(ours);
        SCOPED_TRACE(path.toStdString());
        const QString out = work.filePath(QString::number(groups));
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(wrestool_extract(path, out));
        const QStringList written = QDir(out).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(written.size(), ours);
        const QString prefix = QFileInfo(path).fileName() + '_';
        for (const QString& name : written) {
            SCOPED_TRACE(name.toStdString());
            // NAME_TYPE_ID_LANGUAGE.ext; a name may hold '_' itself.
            ASSERT_TRUE(name.startsWith(prefix));
            const QString rest = name.mid(prefix.size()).section('.', 0, 0);
            const QString type = rest.section('_', 0, 0);
            const QString id = rest.section('_', 1, -2);
            const quint16 language = quint16(rest.section('_', -1).toUInt());
            const std::vector<size_t> found = find_icon_groups(
                *r, (type == QLatin1String("12") ? QStringLiteral("cursor:") : QStringLiteral("icon:")) + id, language);
            ASSERT_EQ(found.size(), 1u);
            qint64 made = 0;
            const Result<QByteArray, GroupFileProblem> file = icon_group_file(*r, found[0], &made);
            ASSERT_TRUE(file.ok()) << file.problem().describe().toStdString();
            EXPECT_EQ(*file, stand_alone_from_wrestool(read_all(out + '/' + name)));
        }
    }
    // And no group of wrestool's is missing from ours: it lists as many in all the files.
    int listed = 0;
    for (const char* type : {"14", "12"}) {
        const PeerRun all = run(QStringLiteral("wrestool"), QStringList{"-l", "-t", QLatin1String(type)} + files);
        listed += int(all.out.count('\n'));
    }
    EXPECT_EQ(groups, listed);
    EXPECT_GT(programs, 100);
    EXPECT_GT(groups, 100);
}

}  // namespace
