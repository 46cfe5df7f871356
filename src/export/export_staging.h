#pragma once

// Where an export's set is written before it is moved into place, and the move itself.
//
// The temporary folder is named after the process that writes it (kStagingPrefix, then the
// host, the process id and its start time, then six random characters), so that a later export
// can tell the folders of ended processes from those of running ones and remove them. While a
// set is written into it, SIGTERM, SIGHUP and SIGINT remove the folder before the process
// ends. The move into an existing destination writes every step into a journal in the
// temporary folder before taking it, so that an export killed in the middle of its move (which
// blocks those signals) can be taken back by the next one, exactly as its own failure would
// have been.
//
// Every path below a folder is reached one component at a time from that folder's descriptor,
// never through a symbolic link.

#include <signal.h>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "result/result.h"

namespace glimmer {

// A file descriptor, closed with its owner.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// The folder `path` names (a symbolic link to a folder is followed: the user named it).
Descriptor open_folder(const QString& path);

// Why a path below a folder cannot be reached: the system's error, and the prefix of the path
// at which it stopped ("linux/hicolor").
struct PathProblem {
    int error = 0;
    QString at;
};

// The folder `relative` ('/'-separated, "" for `root` itself) below `root`, one component at a
// time, never through a symbolic link. With `made`, missing folders are created (0777 less the
// umask) and their paths appended to it; `before_making` is called with each one's path first.
// An invalid Descriptor, with `problem` set, when a component is missing (without `made`), is a
// symbolic link (ELOOP) or is no folder (ENOTDIR).
Descriptor open_below(int root, const QString& relative, PathProblem* problem, std::vector<QString>* made = nullptr,
                      const std::function<void(const QString&)>& before_making = {});

// What a file's metadata says of it, for the list of exported sets: a regular file of this size,
// last modified then.
struct FileStamp {
    qint64 size = 0;
    qint64 modified_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at `relative` below `root`; nothing for anything else.
std::optional<FileStamp> stamp_below(int root, const QString& relative);

// The name a new temporary folder of this process gets (without its random end), and whether
// `name` is such a folder's name, of this host, of a process that has ended.
QString staging_name_stem();
bool is_stale_staging_name(const QString& name);

// Whether `path` may name a file of a set below its folder: relative, '/'-separated, at most
// 16 components of which none is empty, "." or "..", holds a backslash or a character that
// a set's name may not hold; not in a temporary folder.
bool is_set_path(const QString& path);

// One step of a move, as the journal records it.
struct MoveStep {
    enum Kind : char {
        MadeFolder = 'd',     // a folder of the destination, created
        SetAside = 'b',       // what stood at `path`, moved into the backups as `backup`
        MovedIn = 'm',        // the staged file, moved to `path`
        RemovedFolder = 'e',  // a folder left empty by a removal, removed
        Committed = 'c',      // the move is complete: nothing is taken back
    };
    Kind kind = MovedIn;
    int backup = 0;
    QString path;
    bool operator==(const MoveStep&) const = default;
};

// A journal's text, one step per line; steps that cannot be read (a line cut short) end it.
QByteArray journal_line(const MoveStep& step);
std::vector<MoveStep> parse_journal(const QByteArray& text);

// Takes back `steps` (in reverse order) from `destination`, with the staged files in `staged`
// and those set aside in `backups`. True when everything set aside is back in its place.
bool take_back(int destination, int staged, int backups, const std::vector<MoveStep>& steps);

// A temporary folder inside `parent` (a folder descriptor), named by staging_name_stem(), with
// "set" inside (the set's own folder, 0777 less the umask) and private itself. Until it is
// destroyed, SIGTERM, SIGHUP and SIGINT remove it and end the process as they would have; the
// destructor removes it.
class StagingFolder {
public:
    // `parent_path` is `parent`'s path, for the files' paths and the messages.
    StagingFolder(int parent, const QString& parent_path);
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder();

    bool ok() const { return set_.valid(); }
    int error() const { return error_; }
    QString path() const { return parent_path_ + QLatin1Char('/') + name_; }
    const QString& name() const { return name_; }
    int folder() const { return folder_.get(); }
    int set() const { return set_.get(); }
    QString set_path() const { return path() + QStringLiteral("/set"); }

private:
    Descriptor parent_, folder_, set_;
    QString parent_path_, name_;
    int slot_ = -1;
    int error_ = 0;
};

// While it lives, SIGTERM, SIGHUP and SIGINT wait for this thread: a move is completed or taken
// back whole before the process ends.
class SignalsHeld {
public:
    SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    ~SignalsHeld();

private:
    sigset_t old_;
};

// Why a file of a set was not moved into its destination (or set aside from it): the
// destination as shown, the file's path below it, and where and why the path stopped.
// describe() is the one place that words it.
struct MoveProblem {
    QString destination;
    QString path;
    PathProblem stopped;

    QString describe() const;
};

// The files of a set moved from `staged` into the existing folder `destination`, one by one,
// each file they replace and each file removed set aside in `backups`, every step first written
// to `journal`; taken back in reverse order when it is not committed.
class SetMove {
public:
    SetMove(int destination, int staged, int backups, int journal, QString shown_destination);
    SetMove(const SetMove&) = delete;
    SetMove& operator=(const SetMove&) = delete;
    ~SetMove();

    // Moves the staged `path` into place; the problem naming it when it cannot.
    Result<void, MoveProblem> move(const QString& path);
    // Sets aside the destination's file at `path` (a file of an earlier set) and removes the
    // folders above it that it leaves empty; the problem naming it when it cannot.
    Result<void, MoveProblem> remove(const QString& path);
    // Keeps every step; false when the journal cannot say so (the move is then taken back).
    bool commit();
    // For tests of an export that ended in the middle of its move: keeps every step as it is,
    // without a word in the journal, as a process killed now would leave them.
    void abandon() { abandoned_ = true; }

    const std::vector<MoveStep>& steps() const { return steps_; }

private:
    bool record(const MoveStep& step);
    MoveProblem fail(const QString& path, const PathProblem& problem) const;
    Descriptor parent_of(const QString& path, bool create, PathProblem* problem);

    int destination_, staged_, backups_, journal_;
    QString shown_;
    std::vector<MoveStep> steps_;
    int next_backup_ = 0;
    bool committed_ = false;
    bool abandoned_ = false;
};

// Removes the tree `name` inside the folder `parent` without following a symbolic link inside
// it; usable inside a signal handler. True when it is gone.
bool remove_tree(int parent, const char* name);

}  // namespace glimmer
