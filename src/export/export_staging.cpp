// An export's temporary folder, its removal (also from a signal handler and by later exports),
// and the journaled move of a set into an existing folder.
#include "export/export_staging.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "export/export.h"

namespace glimmer {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QByteArray encoded_path(const QString& path) {
    return QFile::encodeName(path);
}

// "a/b/c" -> "a/b" and "c"; "c" -> "" and "c".
QString folder_of(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}
QByteArray leaf_of(const QString& path) {
    return encoded_path(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

QString cannot_write_below(const QString& path, const QString& description) {
    return QStringLiteral("Cannot write “%1”: %2").arg(QDir::toNativeSeparators(path), description);
}

// ---- Who wrote a temporary folder ----------------------------------------------------------

// FNV-1a of the host's name, so that a folder shared between machines is judged only by the
// machine whose processes made it.
QString host_tag() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) name[0] = 0;
    std::uint32_t hash = 2166136261u;
    for (const char* c = name; *c; ++c) hash = (hash ^ std::uint8_t(*c)) * 16777619u;
    return QStringLiteral("%1").arg(hash, 8, 16, QLatin1Char('0'));
}

// When process `pid` started, in clock ticks since boot (field 22 of /proc/PID/stat): a process
// id used again by a later process has another start. Nothing when it cannot be read.
std::optional<qulonglong> start_time(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray line = stat.read(4096);
    const qsizetype end_of_name = line.lastIndexOf(')');
    if (end_of_name < 0) return std::nullopt;
    const QList<QByteArray> fields = line.mid(end_of_name + 2).split(' ');
    if (fields.size() < 20) return std::nullopt;
    bool ok = false;
    const qulonglong ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional<qulonglong>(ticks) : std::nullopt;
}

bool process_has_ended(qint64 pid, qulonglong started) {
    if (const std::optional<qulonglong> now = start_time(pid)) return started != 0 && *now != started;
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// ---- The signals that remove a temporary folder --------------------------------------------

constexpr std::array<int, 3> kSignals{SIGTERM, SIGHUP, SIGINT};

// A temporary folder being written: what the handler needs, kept where it may read it.
struct Slot {
    std::atomic<int> used{0};
    int parent = -1;
    char name[160] = {};
    pid_t writer = 0;
};
Slot g_slots[8];
std::mutex g_slots_mutex;
int g_slots_taken = 0;
struct sigaction g_old_actions[kSignals.size()];
bool g_hooked[kSignals.size()] = {};

void end_as_before(int signal_number) {
    for (size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal_number && g_hooked[i]) ::sigaction(signal_number, &g_old_actions[i], nullptr);
    // Delivered once this handler returns, with the action there was before the export.
    ::raise(signal_number);
}

// The handler: the thread that writes a temporary folder removes it and the process goes on to
// end as it would have; any other thread passes the signal to that one, so that no file is
// written into the folder after it was removed.
void on_signal(int signal_number) {
    const int saved_errno = errno;
    const pid_t self = pid_t(::syscall(SYS_gettid));
    bool writer_here = false;
    pid_t writer = 0;
    for (Slot& slot : g_slots) {
        if (slot.used.load(std::memory_order_acquire) != 1) continue;
        if (slot.writer == self)
            writer_here = true;
        else if (writer == 0)
            writer = slot.writer;
    }
    if (!writer_here && writer != 0) {
        ::syscall(SYS_tgkill, ::getpid(), writer, signal_number);
        errno = saved_errno;
        return;
    }
    for (Slot& slot : g_slots)
        if (slot.used.load(std::memory_order_acquire) == 1) remove_tree(slot.parent, slot.name);
    end_as_before(signal_number);
    errno = saved_errno;
}

int take_slot(int parent, const QByteArray& name) {
    std::lock_guard lock(g_slots_mutex);
    for (int i = 0; i < int(std::size(g_slots)); ++i) {
        Slot& slot = g_slots[i];
        if (slot.used.load() != 0 || size_t(name.size()) >= sizeof slot.name) continue;
        slot.parent = parent;
        std::memcpy(slot.name, name.constData(), size_t(name.size()) + 1);
        slot.writer = pid_t(::syscall(SYS_gettid));
        if (g_slots_taken++ == 0) {
            struct sigaction action = {};
            action.sa_handler = on_signal;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            for (int s : kSignals) sigaddset(&action.sa_mask, s);
            for (size_t k = 0; k < kSignals.size(); ++k) {
                ::sigaction(kSignals[k], nullptr, &g_old_actions[k]);
                // A signal the process ignores (nohup's SIGHUP) stays ignored.
                g_hooked[k] = g_old_actions[k].sa_handler != SIG_IGN;
                if (g_hooked[k]) ::sigaction(kSignals[k], &action, nullptr);
            }
        }
        slot.used.store(1, std::memory_order_release);
        return i;
    }
    return -1;  // more exports at once than slots: a later export removes what this one leaves
}

void give_back_slot(int index) {
    if (index < 0) return;
    std::lock_guard lock(g_slots_mutex);
    g_slots[index].used.store(0, std::memory_order_release);
    if (--g_slots_taken == 0) {
        for (size_t k = 0; k < kSignals.size(); ++k)
            if (g_hooked[k]) ::sigaction(kSignals[k], &g_old_actions[k], nullptr);
    }
}

// ---- Journal -------------------------------------------------------------------------------

bool exists_below(int root, const QString& path) {
    PathProblem problem;
    const Descriptor folder = open_below(root, folder_of(path), &problem);
    struct stat st;
    return folder.valid() && ::fstatat(folder.get(), leaf_of(path).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

// ---- Paths below a folder ------------------------------------------------------------------

Descriptor open_folder(const QString& path) {
    return Descriptor(::open(encoded_path(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Descriptor open_below(int root, const QString& relative, PathProblem* problem, std::vector<QString>* made,
                      const std::function<void(const QString&)>& before_making) {
    Descriptor current(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        *problem = {errno, QString()};
        return {};
    }
    if (relative.isEmpty()) return current;
    qsizetype start = 0;
    while (start <= relative.size()) {
        qsizetype slash = relative.indexOf(QLatin1Char('/'), start);
        if (slash < 0) slash = relative.size();
        const QString prefix = relative.left(slash);
        const QByteArray component = encoded_path(relative.mid(start, slash - start));
        int fd = ::openat(current.get(), component.constData(), kFolderFlags);
        if (fd < 0 && errno == ENOENT && made) {
            if (before_making) before_making(prefix);
            if (::mkdirat(current.get(), component.constData(), 0777) == 0)
                made->push_back(prefix);
            else if (errno != EEXIST) {
                *problem = {errno, prefix};
                return {};
            }
            fd = ::openat(current.get(), component.constData(), kFolderFlags);
        }
        if (fd < 0) {
            int error = errno;
            struct stat st;
            if (error == ELOOP || error == ENOTDIR)
                error = ::fstatat(current.get(), component.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                S_ISLNK(st.st_mode)
                            ? ELOOP
                            : ENOTDIR;
            *problem = {error, prefix};
            return {};
        }
        current = Descriptor(fd);
        start = slash + 1;
    }
    return current;
}

std::optional<FileStamp> stamp_below(int root, const QString& relative) {
    PathProblem problem;
    const Descriptor folder = open_below(root, folder_of(relative), &problem);
    struct stat st;
    if (!folder.valid() || ::fstatat(folder.get(), leaf_of(relative).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool is_set_path(const QString& path) {
    if (path.isEmpty() || path.size() > 1024) return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.size() > 16 || parts.front().startsWith(kStagingPrefix)) return false;
    for (const QString& part : parts)
        if (!export_name_problem(part).isEmpty()) return false;
    return true;
}

// ---- Temporary folders ---------------------------------------------------------------------

QString staging_name_stem() {
    static const QString stem = QStringLiteral("%1%2-%3-%4-")
                                    .arg(kStagingPrefix, host_tag())
                                    .arg(qint64(::getpid()))
                                    .arg(start_time(::getpid()).value_or(0));
    return stem;
}

bool is_stale_staging_name(const QString& name) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\.glimmerdraw-export-([0-9a-f]{8})-([0-9]{1,10})-([0-9]{1,20})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch() || match.captured(1) != host_tag()) return false;
    const qint64 pid = match.captured(2).toLongLong();
    const qulonglong started = match.captured(3).toULongLong();
    if (pid <= 0 || pid > 0x7fffffff) return false;
    if (pid == ::getpid()) return false;  // this process's own, still being written
    return process_has_ended(pid, started);
}

bool remove_tree(int parent, const char* name) {
    // Only calls that a signal handler may make: no allocation, no stdio, no locks.
    struct Level {
        static bool remove(int at, const char* entry, int depth) {
            if (::unlinkat(at, entry, 0) == 0 || errno == ENOENT) return true;
            if (errno != EISDIR && errno != EPERM) return false;
            const int fd = ::openat(at, entry, kFolderFlags);
            if (fd < 0) return false;
            // Entries removed while the folder is read may make the reading skip others: read it
            // again until it is empty (or a pass removes nothing).
            for (int pass = 0; pass < 64; ++pass) {
                ::lseek(fd, 0, SEEK_SET);
                bool found = false, removed_any = false;
                alignas(8) char buffer[2048];
                for (;;) {
                    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
                    if (n <= 0) break;
                    for (long offset = 0; offset < n;) {
                        // The kernel's records have the layout of glibc's dirent64.
                        const auto* e = reinterpret_cast<const struct dirent64*>(buffer + offset);
                        offset += e->d_reclen;
                        const char* entry_name = e->d_name;
                        if (entry_name[0] == '.' &&
                            (entry_name[1] == 0 || (entry_name[1] == '.' && entry_name[2] == 0)))
                            continue;
                        found = true;
                        if (depth < 24 && remove(fd, entry_name, depth + 1)) removed_any = true;
                    }
                }
                if (!found || !removed_any) break;
            }
            ::close(fd);
            return ::unlinkat(at, entry, AT_REMOVEDIR) == 0 || errno == ENOENT;
        }
    };
    return Level::remove(parent, name, 0);
}

StagingFolder::StagingFolder(int parent, const QString& parent_path)
    : parent_(::fcntl(parent, F_DUPFD_CLOEXEC, 0)), parent_path_(parent_path) {
    if (!parent_.valid()) {
        error_ = errno;
        return;
    }
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 64; ++attempt) {
        QString name = staging_name_stem();
        for (int i = 0; i < 6; ++i) name += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(62)]);
        const QByteArray encoded = encoded_path(name);
        // Known to the signal handler before it exists: a signal in between finds nothing to remove.
        const int slot = take_slot(parent_.get(), encoded);
        if (::mkdirat(parent_.get(), encoded.constData(), 0700) == 0) {
            name_ = name;
            slot_ = slot;
            break;
        }
        error_ = errno;
        give_back_slot(slot);
        if (error_ != EEXIST) return;
    }
    if (name_.isEmpty()) return;
    folder_ = Descriptor(::openat(parent_.get(), encoded_path(name_).constData(), kFolderFlags));
    // The set's own folder gets the usual permissions: it becomes the destination when that is new.
    if (!folder_.valid() || ::mkdirat(folder_.get(), "set", 0777) != 0) {
        error_ = errno;
        return;
    }
    set_ = Descriptor(::openat(folder_.get(), "set", kFolderFlags));
    if (!set_.valid()) error_ = errno;
}

StagingFolder::~StagingFolder() {
    set_ = Descriptor();
    folder_ = Descriptor();
    if (!name_.isEmpty()) remove_tree(parent_.get(), encoded_path(name_).constData());
    give_back_slot(slot_);
}

SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : kSignals) sigaddset(&held, s);
    pthread_sigmask(SIG_BLOCK, &held, &old_);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

// ---- The journal ---------------------------------------------------------------------------

QByteArray journal_line(const MoveStep& step) {
    QByteArray line(1, char(step.kind));
    if (step.kind == MoveStep::SetAside) line += ' ' + QByteArray::number(step.backup);
    if (step.kind != MoveStep::Committed) line += ' ' + step.path.toUtf8();
    return line + '\n';
}

std::vector<MoveStep> parse_journal(const QByteArray& text) {
    std::vector<MoveStep> steps;
    qsizetype start = 0;
    for (qsizetype end; (end = text.indexOf('\n', start)) >= 0; start = end + 1) {
        const QByteArray line = text.mid(start, end - start);
        if (line.isEmpty()) break;
        MoveStep step;
        step.kind = MoveStep::Kind(line[0]);
        QByteArray rest = line.mid(2);
        switch (step.kind) {
            case MoveStep::Committed:
                if (line.size() != 1) return steps;
                steps.push_back(step);
                continue;
            case MoveStep::SetAside: {
                const qsizetype space = rest.indexOf(' ');
                bool ok = false;
                step.backup = space > 0 ? rest.left(space).toInt(&ok) : -1;
                if (!ok || step.backup < 0) return steps;
                rest = rest.mid(space + 1);
                break;
            }
            case MoveStep::MadeFolder:
            case MoveStep::MovedIn:
            case MoveStep::RemovedFolder:
                break;
            default:
                return steps;
        }
        if (line.size() < 3 || line[1] != ' ') return steps;
        step.path = QString::fromUtf8(rest);
        if (!is_set_path(step.path)) return steps;
        steps.push_back(step);
    }
    return steps;
}

bool take_back(int destination, int staged, int backups, const std::vector<MoveStep>& steps) {
    for (const MoveStep& step : steps)
        if (step.kind == MoveStep::Committed) return true;
    bool all_back = true;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        PathProblem problem;
        const Descriptor parent = open_below(destination, folder_of(it->path), &problem);
        const QByteArray leaf = leaf_of(it->path);
        switch (it->kind) {
            case MoveStep::MovedIn:
                // Recorded before the rename: moved only when the staged file is gone.
                if (staged < 0) {
                    all_back = false;
                } else if (!exists_below(staged, it->path) && parent.valid()) {
                    ::unlinkat(parent.get(), leaf.constData(), 0);
                }
                break;
            case MoveStep::SetAside: {
                const QByteArray backup = QByteArray::number(it->backup);
                struct stat st;
                if (backups >= 0 && ::fstatat(backups, backup.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                    errno == ENOENT)
                    break;  // recorded, never set aside
                if (!parent.valid() || ::renameat(backups, backup.constData(), parent.get(), leaf.constData()) != 0)
                    all_back = false;
                break;
            }
            case MoveStep::MadeFolder:
                if (parent.valid()) ::unlinkat(parent.get(), leaf.constData(), AT_REMOVEDIR);
                break;
            case MoveStep::RemovedFolder:
                if (parent.valid()) ::mkdirat(parent.get(), leaf.constData(), 0777);
                break;
            case MoveStep::Committed:
                break;
        }
    }
    return all_back;
}

// ---- The move ------------------------------------------------------------------------------

SetMove::SetMove(int destination, int staged, int backups, int journal, QString shown_destination)
    : destination_(destination),
      staged_(staged),
      backups_(backups),
      journal_(journal),
      shown_(std::move(shown_destination)) {}

SetMove::~SetMove() {
    if (!committed_ && !abandoned_) take_back(destination_, staged_, backups_, steps_);
}

bool SetMove::record(const MoveStep& step) {
    const QByteArray line = journal_line(step);
    qsizetype written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(journal_, line.constData() + written, size_t(line.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    steps_.push_back(step);
    return true;
}

QString MoveProblem::describe() const {
    const QString target = destination + QLatin1Char('/') + path;
    if (stopped.error == ELOOP)
        return cannot_write_below(target,
                                  QStringLiteral("“%1” is a symbolic link: an export writes only inside its "
                                                 "folder, never through a link.")
                                      .arg(QDir::toNativeSeparators(destination + QLatin1Char('/') + stopped.at)));
    return cannot_write_below(target, QString::fromLocal8Bit(std::strerror(stopped.error)) + QLatin1Char('.'));
}

MoveProblem SetMove::fail(const QString& path, const PathProblem& problem) const {
    return {shown_, path, problem};
}

Descriptor SetMove::parent_of(const QString& path, bool create, PathProblem* problem) {
    std::vector<QString> made;
    bool recorded = true;
    Descriptor parent =
        open_below(destination_, folder_of(path), problem, create ? &made : nullptr, [&](const QString& folder) {
            recorded = recorded && record({MoveStep::MadeFolder, 0, folder});
        });
    if (!recorded) {
        *problem = {errno ? errno : EIO, path};
        return {};
    }
    return parent;
}

Result<void, MoveProblem> SetMove::move(const QString& path) {
    PathProblem problem;
    const Descriptor parent = parent_of(path, true, &problem);
    if (!parent.valid()) return fail(path, problem);
    const QByteArray leaf = leaf_of(path);
    struct stat st;
    if (::fstatat(parent.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) return fail(path, {EISDIR, path});
        const MoveStep aside{MoveStep::SetAside, next_backup_++, path};
        if (!record(aside) ||
            ::renameat(parent.get(), leaf.constData(), backups_, QByteArray::number(aside.backup).constData()) != 0)
            return fail(path, {errno, path});
    }
    const Descriptor from = open_below(staged_, folder_of(path), &problem);
    if (!from.valid()) return fail(path, problem);
    if (!record({MoveStep::MovedIn, 0, path}) ||
        ::renameat(from.get(), leaf.constData(), parent.get(), leaf.constData()) != 0)
        return fail(path, {errno, path});
    return {};
}

Result<void, MoveProblem> SetMove::remove(const QString& path) {
    PathProblem problem;
    const Descriptor parent = parent_of(path, false, &problem);
    if (!parent.valid()) {
        if (problem.error == ENOENT) return {};
        return fail(path, problem);
    }
    const MoveStep aside{MoveStep::SetAside, next_backup_++, path};
    if (!record(aside)) return fail(path, {errno, path});
    if (::renameat(parent.get(), leaf_of(path).constData(), backups_, QByteArray::number(aside.backup).constData()) !=
        0) {
        if (errno == ENOENT) return {};
        return fail(path, {errno, path});
    }
    // The folders that held only this file go with it.
    for (QString folder = folder_of(path); !folder.isEmpty(); folder = folder_of(folder)) {
        const Descriptor above = open_below(destination_, folder_of(folder), &problem);
        if (!above.valid() || !record({MoveStep::RemovedFolder, 0, folder})) break;
        if (::unlinkat(above.get(), leaf_of(folder).constData(), AT_REMOVEDIR) != 0) break;
    }
    return {};
}

bool SetMove::commit() {
    if (!record({MoveStep::Committed, 0, {}})) return false;
    committed_ = true;
    return true;
}

}  // namespace glimmer
