// Writing an export: every file into a temporary folder beside the destination, then the set
// into place as a whole.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "export/export.h"
#include "export/export_art.h"
#include "export/export_files.h"
#include "export/export_sets.h"
#include "export/export_staging.h"
#include "fileio/file_io.h"

namespace glimmer {

namespace {

QString system_error(int error) {
    return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
}

QString cannot_write(const QString& path, const QString& description) {
    return QStringLiteral("Cannot write “%1”: %2").arg(QDir::toNativeSeparators(path), description);
}

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// The destination of a set and the folder its temporary folder goes into: the destination when
// it exists, its parent otherwise. Both are reached by their paths (links included: the user
// named them); nothing inside them is.
struct Destination {
    QString path;
    bool exists = false;
    Descriptor folder;  // the destination when it exists, else its parent
    QString folder_path;
    QString error;
};

Destination find_destination(const QString& requested) {
    Destination d;
    d.path = QDir::cleanPath(requested);
    const QFileInfo info(d.path);
    d.exists = info.exists();
    if (d.exists && !info.isDir()) {
        d.error = cannot_write(d.path, system_error(ENOTDIR));
        return d;
    }
    d.folder_path = d.exists ? d.path : info.absolutePath();
    d.folder = open_folder(d.folder_path);
    if (!d.folder.valid()) d.error = cannot_write(d.path, system_error(errno));
    return d;
}

std::vector<QString> sorted_paths(const ExportPlan& plan) {
    std::vector<QString> paths;
    for (const ExportFile& file : plan.files) paths.push_back(file.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The files' bytes, made by a few threads in the plan's order while the caller writes them out
// in the same order. Once stopped, or once `cancel` is requested, the files not begun are
// skipped.
class FileQueue {
public:
    struct Made {
        QByteArray bytes;
        QString error;
        bool skipped = false;
    };

    FileQueue(ExportFileMaker& maker, const std::vector<ExportFile>& files, std::stop_token cancel)
        : maker_(maker), files_(files), cancel_(std::move(cancel)), made_(files.size()), done_(files.size()) {
        const int workers = std::clamp(int(std::thread::hardware_concurrency()), 1, 4);
        for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    }
    FileQueue(const FileQueue&) = delete;
    FileQueue& operator=(const FileQueue&) = delete;
    ~FileQueue() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }

    // File `index`, once made.
    Made take(size_t index) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return bool(done_[index]); });
        return std::move(made_[index]);
    }

private:
    void work() {
        for (size_t index; (index = next_++) < files_.size();) {
            Made made;
            if (stop_ || cancel_.stop_requested())
                made.skipped = true;
            else
                made.bytes = maker_.bytes(files_[index], &made.error);
            {
                std::lock_guard lock(mutex_);
                made_[index] = std::move(made);
                done_[index] = true;
            }
            ready_.notify_all();
        }
    }

    ExportFileMaker& maker_;
    const std::vector<ExportFile>& files_;
    std::stop_token cancel_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Made> made_;
    std::vector<char> done_;
    std::atomic<size_t> next_ = 0;
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

// A problem of a staged file, described with the path the user knows it by.
QString described_at(FileProblem problem, const QString& shown) {
    problem.path = shown;
    return problem.describe();
}

ExportResult failed(const QString& error) {
    ExportResult result;
    result.error = error;
    return result;
}

}  // namespace

ExportOverlap destination_overlap(const ExportRequest& request, const ExportPlan& plan) {
    ExportOverlap overlap;
    if (!plan.ok() || request.single_file) return overlap;
    const Destination destination = find_destination(request.destination);
    if (!destination.exists || !destination.error.isEmpty()) return overlap;
    const int folder = destination.folder.get();
    for (const ExportFile& file : plan.files) {
        PathProblem problem;
        const qsizetype slash = file.path.lastIndexOf(QLatin1Char('/'));
        const Descriptor parent = open_below(folder, slash < 0 ? QString() : file.path.left(slash), &problem);
        struct stat st;
        if (parent.valid() &&
            ::fstatat(parent.get(), native(file.path.mid(slash + 1)).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            overlap.replaced.push_back(file.path);
    }
    const std::vector<ExportedSet> sets = read_export_sets(folder);
    overlap.earlier_set =
        std::any_of(sets.begin(), sets.end(), [&](const ExportedSet& set) { return set.name == request.name; });
    overlap.removed = files_left_behind(folder, sets, request.name, sorted_paths(plan));
    return overlap;
}

int remove_stale_staging(const QString& folder) {
    const Descriptor dir = open_folder(folder);
    if (!dir.valid()) return 0;
    std::vector<QString> stale;
    if (DIR* listing = ::fdopendir(::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = ::readdir(listing)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (name.startsWith(kStagingPrefix) && is_stale_staging_name(name)) stale.push_back(name);
        }
        ::closedir(listing);
    }
    int removed = 0;
    for (const QString& name : stale) {
        const QByteArray encoded = native(name);
        struct stat st;
        if (::fstatat(dir.get(), encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const Descriptor staging(
            ::openat(dir.get(), encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!staging.valid()) continue;
        // An export that ended in the middle of its move into this folder: what it moved is
        // taken back as its own failure would have taken it back. Whatever cannot be put back
        // stays where it was set aside.
        const Descriptor journal(::openat(staging.get(), "journal", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (journal.valid()) {
            struct stat js;
            constexpr qint64 kMaxJournalBytes = 8 * 1024 * 1024;
            if (::fstat(journal.get(), &js) != 0 || !S_ISREG(js.st_mode) || js.st_size > kMaxJournalBytes) continue;
            QByteArray text(qsizetype(js.st_size), Qt::Uninitialized);
            const ssize_t got = ::read(journal.get(), text.data(), size_t(text.size()));
            text.truncate(got < 0 ? 0 : qsizetype(got));
            PathProblem problem;
            const Descriptor set = open_below(staging.get(), QStringLiteral("set"), &problem);
            const Descriptor backups = open_below(staging.get(), QStringLiteral("replaced"), &problem);
            if (!take_back(dir.get(), set.valid() ? set.get() : -1, backups.valid() ? backups.get() : -1,
                           parse_journal(text)))
                continue;
        }
        if (remove_tree(dir.get(), encoded.constData())) ++removed;
    }
    return removed;
}

ExportResult write_export(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                          const ExportProgress& progress, std::stop_token cancel) {
    if (!plan.ok()) return failed(plan.error);

    // What an interrupted export left in or beside the destination goes first.
    Destination destination;
    if (!request.single_file) {
        destination = find_destination(request.destination);
        if (!destination.error.isEmpty()) return failed(destination.error);
        remove_stale_staging(destination.folder_path);
        if (destination.exists) remove_stale_staging(QFileInfo(destination.path).absolutePath());
    }

    const ExportArt art = make_art(source, request, plan, cancel);
    if (!art.ok()) return failed(art.error);
    // The files that keep Display P3 take their art from the source's frames as its picture held them.
    ExportArt display_p3;
    if (request.keep_display_p3 && !source.display_p3.empty()) {
        ExportSource wide;
        wide.frames = source.display_p3;
        display_p3 = make_art(wide, request, plan, cancel);
        if (!display_p3.ok()) return failed(display_p3.error);
    }
    ExportFileMaker maker(source, request, plan, art, display_p3.pictures.empty() ? nullptr : &display_p3);
    const int total = int(plan.files.size());
    auto report = [&](int done, const QString& path) {
        if (progress) progress(done, total, path);
    };

    ExportResult result;
    if (request.single_file) {
        const ExportFile& file = plan.files.front();
        const QByteArray bytes = maker.bytes(file, &result.error);
        if (bytes.isEmpty()) return failed(cannot_write(file.path, result.error));
        if (const FileResult<> written = write_file_atomically(file.path, bytes); !written)
            return failed(written.problem().describe());
        report(1, file.path);
        result.files.push_back(file.path);
        return result;
    }

    // The set is staged in a temporary folder inside the destination when it exists, beside it
    // otherwise: on the same file system either way, so that every move is a rename.
    StagingFolder staging(destination.folder.get(), destination.folder_path);
    if (!staging.ok()) return failed(cannot_write(destination.path, system_error(staging.error())));
    const QString staged = staging.set_path();

    FileQueue queue(maker, plan.files, cancel);
    for (int i = 0; i < total; ++i) {
        const ExportFile& file = plan.files[size_t(i)];
        const QString shown = destination.path + QLatin1Char('/') + file.path;
        FileQueue::Made made = queue.take(size_t(i));
        if (made.skipped || cancel.stop_requested()) return failed(kExportCancelled);
        QString& error = made.error;
        const QByteArray& bytes = made.bytes;
        if (bytes.isEmpty()) return failed(cannot_write(shown, error));
        const QString path = staged + QLatin1Char('/') + file.path;
        if (!QDir().mkpath(QFileInfo(path).path())) return failed(cannot_write(shown, system_error(EACCES)));
        if (const FileResult<> written = write_file_atomically(path, bytes); !written)
            return failed(described_at(written.problem(), shown));
        report(i + 1, file.path);
    }
    if (cancel.stop_requested()) return failed(kExportCancelled);

    // The list of the folder's sets, with this one as written.
    const int folder = destination.folder.get();
    std::vector<ExportedSet> sets = destination.exists ? read_export_sets(folder) : std::vector<ExportedSet>{};
    const std::vector<QString> written = sorted_paths(plan);
    const std::vector<QString> left_behind =
        destination.exists ? files_left_behind(folder, sets, request.name, written) : std::vector<QString>{};
    ExportedSet set{request.name, {}};
    for (const ExportFile& file : plan.files)
        set.files.push_back({file.path, stamp_below(staging.set(), file.path).value_or(FileStamp{})});
    {
        const QString path = staged + QLatin1Char('/') + kExportSetsFile;
        if (const FileResult<> written =
                write_file_atomically(path, export_sets_json(with_set(std::move(sets), std::move(set))));
            !written)
            return failed(described_at(written.problem(), destination.path + QLatin1Char('/') + kExportSetsFile));
    }

    // The move: SIGTERM, SIGHUP and SIGINT wait until the set is in place or taken back.
    {
        const SignalsHeld held;
        if (!destination.exists) {
            if (::renameat(staging.folder(), "set", folder,
                           native(QFileInfo(destination.path).fileName()).constData()) != 0)
                return failed(cannot_write(destination.path, system_error(errno)));
        } else {
            const Descriptor backups = [&] {
                ::mkdirat(staging.folder(), "replaced", 0700);
                return Descriptor(
                    ::openat(staging.folder(), "replaced", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            }();
            const Descriptor journal(
                ::openat(staging.folder(), "journal", O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600));
            if (!backups.valid() || !journal.valid())
                return failed(cannot_write(destination.path, system_error(errno)));
            SetMove move(folder, staging.set(), backups.get(), journal.get(), destination.path);
            const auto stopped = [&](const Result<void, MoveProblem>& step) {
                if (!step) result.error = step.problem().describe();
                return !step;
            };
            for (const ExportFile& file : plan.files)
                if (stopped(move.move(file.path))) return result;
            if (stopped(move.move(kExportSetsFile))) return result;
            for (const QString& path : left_behind)
                if (stopped(move.remove(path))) return result;
            if (!move.commit()) return failed(cannot_write(destination.path, system_error(errno)));
            result.removed = left_behind;
        }
    }
    for (const ExportFile& file : plan.files) result.files.push_back(file.path);
    return result;
}

}  // namespace glimmer
