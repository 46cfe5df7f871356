// The bounded reader and the atomic writer, on the POSIX calls themselves: Qt's QSaveFile
// buffers writes and does not check the flush inside commit(), and QFile opens before it
// can tell a FIFO from a file.
#include "fileio/file_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace glimmer {

namespace {

QString system_text(int error_number) {
    return QString::fromLocal8Bit(std::strerror(error_number));
}

QString display(const QString& path) {
    return QDir::toNativeSeparators(path);
}

FileProblem cannot_write(const QString& path, QString reason) {
    return {FileProblem::Kind::CannotWrite, path, std::move(reason)};
}

QString not_regular() {
    return QCoreApplication::translate("glimmer::FileIo", "it is not a regular file");
}

int open_retrying(const char* name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Closes a descriptor once; the close of a written file reports late write errors (NFS).
bool close_checked(int fd) {
    // Linux frees the descriptor even when close fails with EINTR: never retry it.
    return ::close(fd) == 0 || errno == EINTR;
}

bool unnamed_temporary_files_allowed = true;

// A temporary file beside the target, removed again unless it was renamed into place.
// Where the file system allows, it has no name until it is complete (O_TMPFILE), so a
// process killed while writing leaves nothing behind; elsewhere it is named from the start
// and removed on every failure, exceptions included.
class TemporaryFile {
public:
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.isEmpty()) ::unlink(name_.constData());
    }
    // Creates the file in `folder` with mode 0666 less the umask, as a new file would get.
    // Returns the errno of the failure, 0 on success.
    int create(const QByteArray& folder, const QByteArray& base) {
        folder_ = folder;
        // Leave room for the additions within the 255 bytes a name may have.
        stem_ = base.left(200);
#ifdef O_TMPFILE
        if (unnamed_temporary_files_allowed) {
            fd_ = open_retrying(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0) return 0;
            // Not supported here (or failing): a named file reports the failure, if any.
        }
#endif
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = random_name();
            const int fd = open_retrying(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            if (fd >= 0) {
                fd_ = fd;
                name_ = name;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    int fd() const {
        return fd_;
    }
    bool unnamed() const {
        return name_.isEmpty();
    }
    // Gives a complete file without a name the name `name`, which must not exist yet.
    // Returns errno or 0.
    int link_as(const QByteArray& name) const {
        // By the descriptor where the process may (CAP_DAC_READ_SEARCH), else through /proc.
        if (::linkat(fd_, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return 0;
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
        return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    // Gives a complete file without a name one in the folder, to be renamed over the target.
    // Returns errno or 0.
    int give_name() {
        if (!unnamed()) return 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = random_name();
            const int e = link_as(name);
            if (e == 0) {
                name_ = name;
                return 0;
            }
            if (e != EEXIST) return e;
        }
        return EEXIST;
    }
    const QByteArray& name() const {
        return name_;
    }
    // Closes the descriptor; the file stays until renamed or destroyed. Returns errno or 0.
    int close() {
        const int fd = fd_;
        fd_ = -1;
        return close_checked(fd) ? 0 : errno;
    }
    // The file now lives under another name: nothing to remove.
    void release() {
        name_.clear();
    }

private:
    QByteArray random_name() const {
        return folder_ + "/." + stem_ + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
    }

    int fd_ = -1;
    QByteArray folder_;
    QByteArray stem_;
    QByteArray name_;
};

// Follows `path` through symbolic links, dangling ones included, to the name that the file
// itself has or is to have. Returns errno (ELOOP for a loop) or 0.
int follow_links(QByteArray* path) {
    for (int links = 0;; ++links) {
        struct stat st;
        if (::lstat(path->constData(), &st) != 0) return errno == ENOENT ? 0 : errno;
        if (!S_ISLNK(st.st_mode)) return 0;
        if (links == 40) return ELOOP;
        QByteArray destination(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path->constData(), destination.data(), size_t(destination.size()));
        if (n < 0) return errno;
        if (n >= destination.size()) return ENAMETOOLONG;
        destination.truncate(n);
        // A relative destination is relative to the link's folder.
        const qsizetype slash = path->lastIndexOf('/');
        if (!destination.startsWith('/') && slash >= 0) destination.prepend(path->left(slash + 1));
        *path = destination;
    }
}

// Gives the temporary file the owner, group and permissions of the file it replaces. An
// owner or group that the process may not give (it is not root) is left as created.
bool take_over_attributes(int fd, const struct stat& old, int* error_number) {
    struct stat now;
    if (::fstat(fd, &now) != 0) {
        *error_number = errno;
        return false;
    }
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
            // The owner is not ours to give, but the group may be (one we belong to).
            (void)::fchown(fd, uid_t(-1), old.st_gid);
        }
    }
    // After the owner: changing it may clear mode bits.
    if (::fchmod(fd, old.st_mode & 0777) != 0) {
        *error_number = errno;
        return false;
    }
    return true;
}

// Writes into an existing FIFO or device by its name: such a target has no content to keep
// and cannot be renamed over.
FileResult<> write_to_named_stream(const QString& path, const QByteArray& data) {
    const int fd = open_retrying(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot_write(path, system_text(errno));
    const FileResult<> written = write_to_descriptor(fd, data);
    const bool closed = close_checked(fd);
    if (!written) return cannot_write(path, written.problem().reason);
    if (!closed) return cannot_write(path, system_text(errno));
    return {};
}

// A big buffer about to be filled: asks for 2 MiB pages on its aligned inside, where the
// system offers them on request. Touching a 20 MB buffer page by page otherwise costs some
// 5,000 page faults, a tenth of the time of opening a big picture.
void back_with_large_pages(QByteArray& buffer) {
    constexpr quintptr kLargePage = quintptr(2) << 20;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr first = (start + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr end = (start + quintptr(buffer.size())) & ~(kLargePage - 1);
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

}  // namespace

// ---- Reading -----------------------------------------------------------------------------------

FileResult<> InputFile::open(const QString& path, qint64 max_bytes) {
    using Kind = FileProblem::Kind;
    path_ = path;
    if (path.isEmpty()) return FileProblem{Kind::NoFileNamed};
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = open_retrying(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return FileProblem{Kind::CannotOpen, path, system_text(errno)};
    struct stat st;
    std::optional<FileProblem> problem;
    if (::fstat(fd, &st) != 0)
        problem = FileProblem{Kind::CannotOpen, path, system_text(errno)};
    else if (S_ISDIR(st.st_mode))
        problem = FileProblem{Kind::Folder, path};
    else if (!S_ISREG(st.st_mode))
        // A device or a pipe could deliver data without end.
        problem = FileProblem{Kind::NotRegular, path};
    else if (st.st_size > max_bytes)
        problem = FileProblem{Kind::TooLarge, path, {}, qint64(st.st_size)};
    if (!problem) {
        // Reading a regular file never blocks; the flag only matters for what was refused.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        if (file_.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return {};
        problem = FileProblem{Kind::CannotOpen, path, file_.errorString()};
    }
    ::close(fd);
    return *std::move(problem);
}

FileResult<QByteArray> InputFile::read_all(qint64 max_bytes) {
    QFile& file = file_;
    const auto read_failed = [&] { return FileProblem{FileProblem::Kind::CannotRead, path_, file.errorString()}; };
    if (!file.seek(0)) return read_failed();
    const auto too_large = [&] { return FileProblem{FileProblem::Kind::GrewTooLarge, path_, {}, max_bytes}; };
    QByteArray bytes;
    bytes.resize(std::min(std::max<qint64>(file.size(), 0), max_bytes));
    back_with_large_pages(bytes);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The size stated at the start is reached: at the end, or has the file grown?
            char probe = 0;
            const qint64 n = file.read(&probe, 1);
            if (n < 0) return read_failed();
            if (n == 0) break;
            if (got + 1 > max_bytes) return too_large();
            bytes.resize(std::min(max_bytes, std::max(2 * got, got + 65536)));
            bytes[got++] = probe;
            continue;
        }
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) return read_failed();
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return bytes;
}

FileResult<QByteArray> InputFile::read_head(qint64 length) {
    const auto read_failed = [&] { return FileProblem{FileProblem::Kind::CannotRead, path_, file_.errorString()}; };
    if (!file_.seek(0)) return read_failed();
    QByteArray bytes(std::max<qint64>(0, std::min(length, std::max<qint64>(file_.size(), 0))), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = file_.read(bytes.data() + got, bytes.size() - got);
        if (n < 0) return read_failed();
        if (n == 0) break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

FileResult<QByteArray> read_input_file(const QString& path, qint64 max_bytes) {
    InputFile file;
    if (FileResult<> opened = file.open(path, max_bytes); !opened) return opened.problem();
    return file.read_all(max_bytes);
}

QString FileProblem::describe() const {
    switch (kind) {
        case Kind::NoFileNamed:
            return QCoreApplication::translate("glimmer::FileIo", "No file was named.");
        case Kind::CannotOpen:
            return QCoreApplication::translate("glimmer::FileIo", "Cannot open “%1”: %2.").arg(display(path), reason);
        case Kind::Folder:
            return QCoreApplication::translate("glimmer::FileIo", "“%1” is a folder, not a file.").arg(display(path));
        case Kind::NotRegular:
            return QCoreApplication::translate("glimmer::FileIo", "“%1” is not a regular file.").arg(display(path));
        case Kind::TooLarge:
            return QCoreApplication::translate("glimmer::FileIo", "The file is too large to open (%1 bytes).")
                .arg(bytes);
        case Kind::GrewTooLarge:
            return QCoreApplication::translate("glimmer::FileIo", "The file is too large to open (more than %1 bytes).")
                .arg(bytes);
        case Kind::CannotRead:
            return QCoreApplication::translate("glimmer::FileIo", "Cannot read “%1”: %2.").arg(display(path), reason);
        case Kind::CannotWrite:
            return QCoreApplication::translate("glimmer::FileIo", "Cannot write “%1”: %2.").arg(display(path), reason);
        case Kind::StreamFailed:
            return reason;
    }
    return reason;
}

// ---- Writing -----------------------------------------------------------------------------------

std::optional<int> stream_descriptor(const QString& path) {
    if (path == QLatin1String("/dev/stdin")) return 0;
    if (path == QLatin1String("/dev/stdout")) return 1;
    if (path == QLatin1String("/dev/stderr")) return 2;
    for (const QLatin1String prefix : {QLatin1String("/dev/fd/"), QLatin1String("/proc/self/fd/")}) {
        if (!path.startsWith(prefix)) continue;
        const QStringView digits = QStringView(path).mid(prefix.size());
        if (digits.isEmpty() || digits.size() > 9) return std::nullopt;
        int fd = 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
            fd = fd * 10 + (c.unicode() - '0');
        }
        return fd;
    }
    return std::nullopt;
}

void allow_unnamed_temporary_files(bool allowed) {
    unnamed_temporary_files_allowed = allowed;
}

void ignore_file_size_signal() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

FileResult<> write_to_descriptor(int fd, const QByteArray& data) {
    const char* p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(std::min<qint64>(left, SSIZE_MAX)));
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A stream that someone else made non-blocking: wait until it takes more.
                struct pollfd waiting = {fd, POLLOUT, 0};
                if (::poll(&waiting, 1, -1) >= 0 || errno == EINTR) continue;
            }
            return FileProblem{FileProblem::Kind::StreamFailed, {}, system_text(errno)};
        }
        p += n;
        left -= n;
    }
    return {};
}

FileResult<> write_file_atomically(const QString& path, const QByteArray& data, StreamTarget streams) {
    if (path.isEmpty()) return FileProblem{FileProblem::Kind::NoFileNamed};

    if (const std::optional<int> fd = stream_descriptor(path)) {
        if (streams == StreamTarget::Refuse) return cannot_write(path, not_regular());
        if (::fcntl(*fd, F_GETFD) == -1) return cannot_write(path, system_text(errno));
        if (FileResult<> written = write_to_descriptor(*fd, data); !written)
            return cannot_write(path, written.problem().reason);
        return {};
    }

    // Through symbolic links, dangling ones too: the links stay, the file they lead to is written.
    QByteArray target = QFile::encodeName(path);
    if (const int e = follow_links(&target)) return cannot_write(path, system_text(e));
    struct stat old;
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT) return cannot_write(path, system_text(errno));
    if (exists) {
        if (S_ISDIR(old.st_mode)) return cannot_write(path, system_text(EISDIR));
        if (!S_ISREG(old.st_mode)) {
            if (streams == StreamTarget::Refuse) return cannot_write(path, not_regular());
            return write_to_named_stream(path, data);
        }
        // A file that may not be written is not replaced either, although its folder would allow it.
        if (::access(target.constData(), W_OK) != 0) return cannot_write(path, system_text(errno));
    }

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const QByteArray base = target.mid(slash + 1);
    TemporaryFile temporary;
    if (const int e = temporary.create(folder, base)) return cannot_write(path, system_text(e));
    int error_number = 0;
    if (exists && !take_over_attributes(temporary.fd(), old, &error_number))
        return cannot_write(path, system_text(error_number));
    if (FileResult<> written = write_to_descriptor(temporary.fd(), data); !written)
        return cannot_write(path, written.problem().reason);
    // Every byte on the disk before the name changes: a disk that fills up while the cache is
    // written back reports it here, while the old file is still in place.
    if (::fdatasync(temporary.fd()) != 0) return cannot_write(path, system_text(errno));
    if (!exists && temporary.unnamed()) {
        // A new file takes its name with all of its content at once, without a temporary name.
        const int e = temporary.link_as(target);
        if (e == 0) {
            if (const int c = temporary.close()) return cannot_write(path, system_text(c));
            return {};
        }
        // Created by someone else meanwhile: replaced like any existing file.
        if (e != EEXIST) return cannot_write(path, system_text(e));
    }
    if (const int e = temporary.give_name()) return cannot_write(path, system_text(e));
    if (const int e = temporary.close()) return cannot_write(path, system_text(e));
    if (::rename(temporary.name().constData(), target.constData()) != 0) return cannot_write(path, system_text(errno));
    temporary.release();
    return {};
}

}  // namespace glimmer
