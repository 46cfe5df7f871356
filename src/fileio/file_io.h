#pragma once

// The one way files are read and written: every open, listing, conversion and resource goes
// through these functions, so that they all refuse the same inputs with the same words and
// never leave a damaged file behind.
//
// Each returns a Result whose FileProblem's describe() is the sentence the user reads: it
// names the path in curly quotes (“path”) and ends with the system's own description of the
// failure (strerror), e.g. "Cannot write “a.ico”: No space left on device.".

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

#include "result/result.h"

namespace glimmer {

// Why a file was not read or written, with the facts its sentence needs.
struct FileProblem {
    enum class Kind {
        NoFileNamed,   // the path is empty
        CannotOpen,    // path, reason: the system's description
        Folder,        // path: a folder where a file was to be read
        NotRegular,    // path: a FIFO, a device or a socket where a file was to be read
        TooLarge,      // bytes: the size of a file refused before it is read
        GrewTooLarge,  // bytes: the most that may be read, which the file went beyond
        CannotRead,    // path, reason
        CannotWrite,   // path, reason
        StreamFailed,  // reason: a write to an open descriptor failed
    };

    Kind kind;
    QString path;
    QString reason;
    qint64 bytes = 0;

    // The sentence the user reads, e.g. "Cannot open “a.ico”: Permission denied.".
    QString describe() const;
    bool operator==(const FileProblem&) const = default;
};

template <class T = void>
using FileResult = Result<T, FileProblem>;

// ---- Reading -----------------------------------------------------------------------------------

// No icon or picture we can open (at most MAX_DECODED_PIXELS) needs more bytes than this; a
// file larger than this is refused before anything is read.
inline constexpr qint64 MAX_INPUT_FILE_BYTES = 1024LL * 1024 * 1024;

// The most bytes of a file that is read whole into memory before it is decoded (every format
// but PNG, which is decoded from the file in pieces): an 8000 x 8000 bitmap of 32 bits takes
// 256 MB, a 100-megapixel JPEG far less.
inline constexpr qint64 MAX_WHOLE_READ_BYTES = 256LL * 1024 * 1024;

// A regular file open for reading. open() opens the path first, without blocking (a FIFO
// or a device would otherwise wait for a writer), and only then checks the opened
// descriptor: a folder, a FIFO, a device or a socket is refused, as is a regular file of
// more than `max_bytes`. Checking the descriptor rather than the path leaves no moment in
// which the path could be swapped for something else.
class InputFile {
public:
    FileResult<> open(const QString& path, qint64 max_bytes = MAX_INPUT_FILE_BYTES);

    // The open file (read only, seekable); its size() is the file's size when it was opened.
    QFile& device() { return file_; }
    const QString& path() const { return path_; }

    // The whole content from the start, read to the file's end, which may lie beyond the
    // size it had when opened (a file still being written) but never beyond `max_bytes`.
    FileResult<QByteArray> read_all(qint64 max_bytes = MAX_INPUT_FILE_BYTES);
    // The first `length` bytes (fewer when the file is shorter), without reading further.
    FileResult<QByteArray> read_head(qint64 length);

private:
    QString path_;
    QFile file_;
};

// The whole content of the regular file at `path`: InputFile's open() and read_all().
FileResult<QByteArray> read_input_file(const QString& path, qint64 max_bytes = MAX_INPUT_FILE_BYTES);

// ---- Writing -----------------------------------------------------------------------------------

// What write_file_atomically does with a target that is an open stream rather than a file.
enum class StreamTarget {
    Refuse,        // an error: only regular files (new or existing) are written
    WriteThrough,  // written directly, in order, never replaced (the converter's -o)
};

// The descriptor that `path` names when it stands for one of this process's own open
// streams: "/dev/stdin", "/dev/stdout", "/dev/stderr", "/dev/fd/N" and "/proc/self/fd/N".
// Such a name must be written through its descriptor: opening it anew would start at the
// beginning of whatever file the stream goes to, and renaming over it would replace that file.
std::optional<int> stream_descriptor(const QString& path);

// Replaces the whole content of the regular file at `path` with `data`, or creates it.
//
// The data goes into a new temporary file in the same folder, written unbuffered, each write
// checked, then flushed to the disk and checked again, and only then renamed over `path`: on
// any failure (a full disk, a file size limit, a folder that cannot be written) the file that
// was at `path` stays exactly as it was, no temporary file is left and the problem holds the
// system's description ("File too large", "No space left on device"). A replaced file keeps
// its permissions, and its owner and group where the process may set them. A symbolic link
// at `path` stays a link: the file it leads to is replaced, or created where the link dangles.
// Where the file system allows, the temporary file has no name until it is complete, and a
// new file appears under its own name directly.
//
// A stream name (stream_descriptor) or an existing path that is neither a regular file nor a
// folder (a FIFO, a device) is written directly when `streams` is WriteThrough and refused
// otherwise.
FileResult<> write_file_atomically(const QString& path, const QByteArray& data,
                                   StreamTarget streams = StreamTarget::Refuse);

// Whether write_file_atomically may write into a temporary file without a name (O_TMPFILE, on
// by default). Tests turn it off to take the named temporary file that file systems refusing
// O_TMPFILE get.
void allow_unnamed_temporary_files(bool allowed);

// Makes a write past the process's file size limit (RLIMIT_FSIZE, `ulimit -f`) fail with EFBIG,
// which the writer reports as "File too large", instead of ending the process with SIGXFSZ
// and taking unsaved work with it. Every program of ours calls it first thing in main().
void ignore_file_size_signal();

// Writes all of `data` to the open descriptor `fd`, in order, retrying after interruptions
// and short writes. On failure the problem (StreamFailed) holds the system's description.
FileResult<> write_to_descriptor(int fd, const QByteArray& data);

}  // namespace glimmer
