// The bounded reader and the atomic writer that every open, listing, conversion and resource
// goes through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "fileio/file_io.h"
#include "support/file_size_limit.h"
#include "support/files.h"

using namespace glimmer;
using glimmer::fixtures::read_all;
using glimmer::fixtures::write_file;
using glimmer::testing::ScopedFileSizeLimit;

namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList listing() const {
        // System: dangling links too.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

// Passes when `result` holds its value; else fails with the problem's sentence.
template <class T>
::testing::AssertionResult io_succeeded(const FileResult<T>& result) {
    if (result) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.problem().describe().toStdString();
}

// The sentence of the problem that `result` must hold.
template <class T>
QString io_problem(const FileResult<T>& result) {
    if (result) {
        ADD_FAILURE() << "succeeded where it should have failed";
        return {};
    }
    return result.problem().describe();
}

TEST_F(FileIo, ReadsRegularFilesAndRefusesEverythingElseAtOnce) {
    const QByteArray content("\0\1\2 icon bytes", 15);
    ASSERT_TRUE(write_file(path("icon.ico"), content));
    FileResult<QByteArray> read = read_input_file(path("icon.ico"));
    ASSERT_TRUE(io_succeeded(read));
    EXPECT_EQ(*read, content);
    ASSERT_TRUE(write_file(path("empty"), {}));
    read = read_input_file(path("empty"));
    ASSERT_TRUE(io_succeeded(read));
    EXPECT_TRUE(read->isEmpty());

    // A FIFO with no writer: a blocking open would wait here for ever.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.ico")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ico"));
    struct Case {
        QString path;
        qint64 max_bytes;
        QString message;
        FileProblem::Kind kind;
    };
    const Case cases[] = {
        {path("fifo.ico"), MAX_INPUT_FILE_BYTES, QStringLiteral("“%1” is not a regular file.").arg(path("fifo.ico")),
         FileProblem::Kind::NotRegular},
        {"/dev/zero", MAX_INPUT_FILE_BYTES, "“/dev/zero” is not a regular file.", FileProblem::Kind::NotRegular},
        {path("folder.ico"), MAX_INPUT_FILE_BYTES,
         QStringLiteral("“%1” is a folder, not a file.").arg(path("folder.ico")), FileProblem::Kind::Folder},
        {path("missing.ico"), MAX_INPUT_FILE_BYTES,
         QStringLiteral("Cannot open “%1”: No such file or directory.").arg(path("missing.ico")),
         FileProblem::Kind::CannotOpen},
        {path("icon.ico/x"), MAX_INPUT_FILE_BYTES,
         QStringLiteral("Cannot open “%1”: Not a directory.").arg(path("icon.ico/x")), FileProblem::Kind::CannotOpen},
        {path("icon.ico"), 14, "The file is too large to open (15 bytes).", FileProblem::Kind::TooLarge},
        {QString(), MAX_INPUT_FILE_BYTES, "No file was named.", FileProblem::Kind::NoFileNamed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const FileResult<QByteArray> refused = read_input_file(c.path, c.max_bytes);
        EXPECT_EQ(io_problem(refused), c.message);
        if (!refused) {
            EXPECT_EQ(refused.problem().kind, c.kind);
        }
    }
    // Exactly at the cap is allowed.
    read = read_input_file(path("icon.ico"), 15);
    ASSERT_TRUE(io_succeeded(read));
    EXPECT_EQ(*read, content);
}

TEST_F(FileIo, AnOpenedFileGivesItsSizeAndReadsFromAnyOffset) {
    ASSERT_TRUE(write_file(path("a.bin"), "0123456789"));
    InputFile file;
    ASSERT_TRUE(io_succeeded(file.open(path("a.bin"))));
    EXPECT_EQ(file.path(), path("a.bin"));
    EXPECT_EQ(file.device().size(), 10);
    ASSERT_TRUE(file.device().seek(7));
    EXPECT_EQ(file.device().read(10), "789");
    // The file grows after it was opened: read to its real end, within the cap.
    {
        QFile more(path("a.bin"));
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write("abc");
    }
    const FileResult<QByteArray> data = file.read_all();
    ASSERT_TRUE(io_succeeded(data));
    EXPECT_EQ(*data, "0123456789abc");
    EXPECT_EQ(io_problem(file.read_all(12)), "The file is too large to open (more than 12 bytes).");
    // The head alone, and the whole of a file shorter than the head asked for.
    const FileResult<QByteArray> head = file.read_head(4);
    ASSERT_TRUE(io_succeeded(head));
    EXPECT_EQ(*head, "0123");
    const FileResult<QByteArray> whole = file.read_head(100);
    ASSERT_TRUE(io_succeeded(whole));
    EXPECT_EQ(*whole, "0123456789abc");
}

TEST_F(FileIo, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    const QString target = path("icon.ico");
    const QByteArray old("the old icon");
    ASSERT_TRUE(write_file(target, old));
    QDir(dir.path()).mkdir("folder.ico");
    QString error;

    // A full disk: every size, the small ones included, must fail before the rename.
    for (const int size : {1, 200, 4096, 20000, 100000}) {
        SCOPED_TRACE(size);
        std::optional<FileResult<>> written;
        {
            ScopedFileSizeLimit limit(100);
            written.emplace(write_file_atomically(target, QByteArray(size, 'n')));
        }
        if (size <= 100) {
            EXPECT_TRUE(io_succeeded(*written));
            ASSERT_TRUE(write_file(target, old));
            continue;
        }
        EXPECT_EQ(io_problem(*written), QStringLiteral("Cannot write “%1”: File too large.").arg(target));
        EXPECT_EQ(read_all(target), old);
        EXPECT_EQ(listing(), (QStringList{"folder.ico", "icon.ico"}));
    }

    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        {path("missing/icon.ico"),
         QStringLiteral("Cannot write “%1”: No such file or directory.").arg(path("missing/icon.ico"))},
        {path("folder.ico"), QStringLiteral("Cannot write “%1”: Is a directory.").arg(path("folder.ico"))},
        {"/dev/full", "Cannot write “/dev/full”: it is not a regular file."},
        {"/dev/stdout", "Cannot write “/dev/stdout”: it is not a regular file."},
        {QString(), "No file was named."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        error = io_problem(write_file_atomically(c.path, "data"));
        EXPECT_EQ(error, c.message);
    }
    EXPECT_EQ(listing(), (QStringList{"folder.ico", "icon.ico"}));
    EXPECT_EQ(read_all(target), old);
}

TEST_F(FileIo, AReplacedFileKeepsModeOwnerGroupAndItsLink) {
    const QString target = path("icon.ico");
    ASSERT_TRUE(write_file(target, "old"));
    const QByteArray name = QFile::encodeName(target);
    ASSERT_EQ(chmod(name.constData(), 0640), 0);
    const bool root = geteuid() == 0;
    // Another user's file, as root replaces it.
    if (root) {
        ASSERT_EQ(chown(name.constData(), 4242, 4343), 0);
    }
    struct stat before;
    ASSERT_EQ(stat(name.constData(), &before), 0);

    ASSERT_TRUE(io_succeeded(write_file_atomically(target, "new")));
    EXPECT_EQ(read_all(target), "new");
    struct stat after;
    ASSERT_EQ(stat(name.constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename, not rewritten in place";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, 4242u);
    }

    // Through a symbolic link: the link stays, the file it names gets the data.
    ASSERT_TRUE(QFile::link(target, path("link.ico")));
    ASSERT_TRUE(io_succeeded(write_file_atomically(path("link.ico"), "through the link")));
    EXPECT_EQ(QFileInfo(path("link.ico")).symLinkTarget(), target);
    EXPECT_EQ(read_all(target), "through the link");

    // A new file gets what the umask leaves of 0666, as any new file would.
    const mode_t mask = umask(022);
    ASSERT_TRUE(io_succeeded(write_file_atomically(path("new.ico"), "x")));
    umask(mask);
    struct stat created;
    ASSERT_EQ(stat(QFile::encodeName(path("new.ico")).constData(), &created), 0);
    EXPECT_EQ(created.st_mode & 0777, 0644u);
    EXPECT_EQ(listing(), (QStringList{"icon.ico", "link.ico", "new.ico"}));
}

// Links that lead nowhere yet: the writer creates the file at their end and they stay links.
TEST_F(FileIo, ADanglingLinkIsWrittenThroughAndStaysALink) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> links;  // link, where it points
        QString written;                                 // the file that gets the data
    };
    const Case cases[] = {
        {"absolute", {{"a.ico", path("sub/a-data.ico")}}, "sub/a-data.ico"},
        {"relative to the link's folder", {{"sub/b.ico", "b-data.ico"}}, "sub/b-data.ico"},
        {"a chain of two", {{"c.ico", "sub/c1.ico"}, {"sub/c1.ico", "../c-data.ico"}}, "c-data.ico"},
    };
    for (const bool unnamed : {true, false}) {
        allow_unnamed_temporary_files(unnamed);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed temporary" : ", named temporary"));
            for (const auto& [link, destination] : c.links)
                ASSERT_EQ(
                    symlink(QFile::encodeName(destination).constData(), QFile::encodeName(path(link)).constData()), 0);
            const QString first = path(c.links.front().first);
            ASSERT_TRUE(io_succeeded(write_file_atomically(first, "through")));
            EXPECT_EQ(read_all(path(c.written)), "through");
            for (const auto& [link, destination] : c.links)
                EXPECT_TRUE(QFileInfo(path(link)).isSymLink()) << link.toStdString();
            // Once the file is there, the next write replaces it through the same links.
            ASSERT_TRUE(io_succeeded(write_file_atomically(first, "again")));
            EXPECT_EQ(read_all(path(c.written)), "again");
            for (const auto& [link, destination] : c.links) QFile::remove(path(link));
            QFile::remove(path(c.written));
        }
    }
    allow_unnamed_temporary_files(true);
    EXPECT_EQ(listing(), QStringList{"sub"});
    EXPECT_TRUE(QDir(path("sub")).isEmpty());

    // A loop of links is refused with the system's words, and nothing is written.
    ASSERT_EQ(symlink("loop2", QFile::encodeName(path("loop1")).constData()), 0);
    ASSERT_EQ(symlink("loop1", QFile::encodeName(path("loop2")).constData()), 0);
    QString error;
    error = io_problem(write_file_atomically(path("loop1"), "x"));
    EXPECT_EQ(error, QStringLiteral("Cannot write “%1”: Too many levels of symbolic links.").arg(path("loop1")));
    EXPECT_EQ(listing(), (QStringList{"loop1", "loop2", "sub"}));
}

// Where the file system refuses O_TMPFILE, the temporary file is named from the start: the
// results are the same and no temporary file is left, after a success or a failure.
TEST_F(FileIo, TheNamedTemporaryFileIsRemovedOnEveryPath) {
    allow_unnamed_temporary_files(false);
    const QString target = path("icon.ico");
    QString error;
    ASSERT_TRUE(io_succeeded(write_file_atomically(target, "first")));
    EXPECT_EQ(read_all(target), "first");
    struct stat before;
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &before), 0);
    ASSERT_TRUE(io_succeeded(write_file_atomically(target, "second")));
    struct stat after;
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
    EXPECT_EQ(read_all(target), "second");
    EXPECT_EQ(listing(), QStringList{"icon.ico"});
    {
        ScopedFileSizeLimit limit(100);
        error = io_problem(write_file_atomically(target, QByteArray(5000, 'n')));
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write “%1”: File too large.").arg(target));
    EXPECT_EQ(read_all(target), "second");
    EXPECT_EQ(listing(), QStringList{"icon.ico"});
    // A folder that may not be written: the temporary file cannot even be made.
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        error = io_problem(write_file_atomically(target, "third"));
        EXPECT_EQ(error, QStringLiteral("Cannot write “%1”: Permission denied.").arg(target));
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }
    allow_unnamed_temporary_files(true);
    EXPECT_EQ(listing(), QStringList{"icon.ico"});
}

TEST_F(FileIo, AStreamIsWrittenThroughItsDescriptorInOrderNeverReplaced) {
    struct Case {
        const char* name;
        std::optional<int> fd;
    };
    const Case names[] = {
        {"/dev/stdout", 1},
        {"/dev/stderr", 2},
        {"/dev/stdin", 0},
        {"/dev/fd/7", 7},
        {"/proc/self/fd/12", 12},
        {"/dev/fd/", std::nullopt},
        {"/dev/fd/1x", std::nullopt},
        {"/dev/fd/-1", std::nullopt},
        {"/dev/stdout2", std::nullopt},
        {"stdout", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : names) EXPECT_EQ(stream_descriptor(c.name), c.fd) << c.name;

    // `>> app.bin`: the stream goes to a regular file opened for appending. Its path under
    // /proc resolves to that file, which must be appended to, not replaced.
    const QString log = path("app.bin");
    ASSERT_TRUE(write_file(log, "earlier output\n"));
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before;
    ASSERT_EQ(fstat(fd, &before), 0);
    QString error;
    for (const QString& name : {QStringLiteral("/proc/self/fd/%1").arg(fd), QStringLiteral("/dev/fd/%1").arg(fd)}) {
        error = io_problem(write_file_atomically(name, "refused"));
        EXPECT_EQ(error, QStringLiteral("Cannot write “%1”: it is not a regular file.").arg(name));
        ASSERT_TRUE(io_succeeded(write_file_atomically(name, "one;", StreamTarget::WriteThrough)));
    }
    ::close(fd);
    EXPECT_EQ(read_all(log), "earlier output\none;one;");
    struct stat after;
    ASSERT_EQ(stat(QFile::encodeName(log).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(listing(), QStringList{"app.bin"});

    // A descriptor that is not open and a device that is full report the system's words.
    error = io_problem(write_file_atomically("/dev/fd/999999", "x", StreamTarget::WriteThrough));
    EXPECT_EQ(error, "Cannot write “/dev/fd/999999”: Bad file descriptor.");
    error = io_problem(write_file_atomically("/dev/full", "x", StreamTarget::WriteThrough));
    EXPECT_EQ(error, "Cannot write “/dev/full”: No space left on device.");
    ASSERT_TRUE(io_succeeded(write_file_atomically("/dev/null", "x", StreamTarget::WriteThrough)));
}

}  // namespace
