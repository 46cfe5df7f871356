// glimmerdraw-ico's cursor verbs: ANI, CUR and X11 cursors converted, listed and exported.
#include "cli/cli_cursors.h"

#include <QDir>
#include <QFileInfo>

#include "anifile/ani.h"
#include "cli/cli.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"
#include "cursors/cursor_file.h"
#include "cursors/cursor_theme.h"
#include "fileio/file_io.h"
#include "fileio/printable_text.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

// Ties a target to its spelling on the command line. names_cursor_target and parse_cursor_target
// both search this table, so a new row is known to both at once.
struct CursorTargetName {
    CursorTarget target;
    const char* name;
};
constexpr CursorTargetName kCursorTargets[] = {
    {CursorTarget::Xcursor, "xcursor"},
    {CursorTarget::Theme, "cursor-theme"},
};

// Messages here can carry paths and text taken from a cursor file, so the line goes through
// printable_text before it reaches the terminal.
void tell(QTextStream& err, const QString& line) {
    err << "glimmerdraw-ico: " << printable_text(line) << '\n';
}

// Says what is wrong, then the usage, and returns kCliUsage so that a caller can return the call
// itself.
int cursor_usage(QTextStream& err, const QString& line) {
    tell(err, line);
    err << "Usage: glimmerdraw-ico CURSOR -o OUTPUT.ani|OUTPUT.xcursor|OUTPUT.cur\n"
           "       glimmerdraw-ico CURSOR --target xcursor -o OUTPUT [--name NAME]\n"
           "       glimmerdraw-ico FOLDER --target cursor-theme -o DIR [--name THEME]\n";
    return kCliUsage;
}

// `suffix` includes its dot, and case is ignored: "Arrow.ANI" has the suffix ".ani".
bool has_suffix(const QString& path, const char* suffix) {
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// The cursor in the file at `path`; false with the message said on `err`.
bool read_cursor(const QString& path, CursorFile* cursor, QTextStream& err) {
    // Reading the file and parsing it fail separately, but both messages pass through
    // name_open_error, so they name the input alike. `cursor` is assigned only after both have
    // succeeded.
    const FileResult<QByteArray> data = read_input_file(path);
    if (!data) {
        tell(err, name_open_error(path, data.problem().describe()));
        return false;
    }
    Result<CursorFile, CursorProblem> read = read_cursor_file(*data);
    if (!read) {
        tell(err, name_open_error(path, read.problem().describe()));
        return false;
    }
    *cursor = std::move(*read);
    // A note does not make the read fail: it is told on `err` and the conversion goes on.
    if (!cursor->note.isEmpty()) tell(err, QStringLiteral("%1: %2").arg(path, cursor->note));
    return true;
}

// The X11 cursor file of `cursor`, within the budgets of one conversion.
QByteArray xcursor_bytes(const AniCursor& cursor, QString* error) {
    // The budgets are locals handed over by pointer, so each call starts with the full allowance,
    // whatever an earlier conversion used.
    qint64 pixels = MAX_DECODED_PIXELS, output = MAX_XCURSOR_OUTPUT_PIXELS;
    const Result<std::vector<XcursorFrame>, CursorProblem> frames = xcursor_frames(cursor, &pixels, &output);
    if (!frames) {
        *error = frames.problem().describe();
        return {};
    }
    Result<QByteArray, CursorProblem> bytes = encode_xcursor(*frames);
    if (!bytes) {
        *error = bytes.problem().describe();
        return {};
    }
    return std::move(*bytes);
}

// Takes the result of an encoder as a pair: bytes with an empty `error`, or empty bytes with the
// reason in `error`. Empty bytes are never written, so a failed conversion leaves an existing
// output as it was, and the reason is told here. Callers can therefore pass both on without
// checking them first.
int write_output(const QString& output, const QByteArray& bytes, const QString& error, QTextStream& err) {
    QString problem = error;
    if (!bytes.isEmpty())
        if (const FileResult<> written = write_file_atomically(output, bytes, StreamTarget::WriteThrough); !written)
            problem = written.problem().describe();
    if (bytes.isEmpty() || !problem.isEmpty()) {
        // A problem that already quotes the output path is told as it is, so that the path is not
        // named twice. For out.ani, a problem containing “out.ani” stands alone, while "too large"
        // becomes "out.ani: too large". The search uses native separators, as the quoted form
        // does.
        tell(err, problem.contains(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(output)))
                      ? problem
                      : QStringLiteral("%1: %2").arg(output, problem));
        return kCliFailure;
    }
    return kCliOk;
}

}  // namespace

// True when at least one name in the comma-separated list is a cursor target, even among others.
// "ico, xcursor" is true here and is then refused by parse_cursor_target, which gives the message
// for such a mix.
bool names_cursor_target(const QString& list) {
    for (const QString& raw : list.split(QLatin1Char(',')))
        for (const CursorTargetName& t : kCursorTargets)
            if (raw.trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Accepts a list of exactly one name. "Xcursor" gives CursorTarget::Xcursor;
// "xcursor,cursor-theme" has two names and fails, and so does "xcursor,", whose second name is
// empty. `problem` is set only on failure.
std::optional<CursorTarget> parse_cursor_target(const QString& list, QString* problem) {
    const QStringList names = list.split(QLatin1Char(','));
    if (names.size() == 1)
        for (const CursorTargetName& t : kCursorTargets)
            if (names.front().trimmed().compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return t.target;
    *problem = QStringLiteral("--target: xcursor and cursor-theme are each a target of their own");
    return std::nullopt;
}

// The output's ending is tried first, so .ani and .xcursor decide without opening the input. An
// output ending in .cur is not enough by itself: the input must then start like an ANI or X11
// cursor.
bool is_cursor_conversion(const QString& input, const QString& output) {
    if (has_suffix(output, ".ani") || has_suffix(output, ".xcursor")) return true;
    InputFile file;
    if (!file.open(input)) return false;  // the conversion says why
    // An ANI file is known by RIFF, a size and ACON, 12 bytes together, and an X11 cursor by its
    // first 4, so 16 bytes are enough.
    return is_listed_cursor(file.device().peek(16));
}

bool is_listed_cursor(const QByteArray& start) {
    const ImageFormat format = sniff_format(start);
    return format == ImageFormat::Ani || format == ImageFormat::Xcursor;
}

// The ending of `output` chooses the format. It is checked before the input is read, so a wrong
// ending gives kCliUsage even when the input does not exist.
int convert_cursor(const QString& input, const QString& output, QTextStream& err) {
    const bool ani = has_suffix(output, ".ani"), x11 = has_suffix(output, ".xcursor"), cur = has_suffix(output, ".cur");
    if (!ani && !x11 && !cur)
        return cursor_usage(
            err, QStringLiteral("an animated or X11 cursor is written as OUTPUT.ani, OUTPUT.xcursor or OUTPUT.cur"));
    CursorFile read;
    if (!read_cursor(input, &read, err)) return kCliFailure;
    const AniCursor& cursor = read.cursor;
    QString error;
    if (ani) {
        const Result<QByteArray, ani::Fault> bytes = encode_ani(cursor);
        return write_output(output, bytes ? *bytes : QByteArray(), bytes ? QString() : ani::describe(bytes.problem()),
                            err);
    }
    if (x11) return write_output(output, xcursor_bytes(cursor, &error), error, err);
    // The frame written is the one shown first, which need not be the first stored: with steps
    // over frames 2, 0, 1 it is index 2, told as "frame 3 of 3". This needs at least one step, and
    // a step.frame within `frames`.
    const AniStep& first = cursor.steps.front();
    // Leaving frames out is told but is not a failure; the status still comes from write_output.
    if (cursor.frames.size() > 1)
        tell(err,
             QStringLiteral("%1: a cursor file holds one frame: frame %2 of %3 is written, the others are left out")
                 .arg(output)
                 .arg(first.frame + 1)
                 .arg(cursor.frames.size()));
    qint64 pixels = MAX_DECODED_PIXELS;
    const Result<QByteArray, CursorProblem> bytes = cursor_frame_as_cur(cursor.frames[size_t(first.frame)], &pixels);
    return write_output(output, bytes ? *bytes : QByteArray(), bytes ? QString() : bytes.problem().describe(), err);
}

// Rows are tab-separated for both kinds. An X11 cursor gives one row per image: number, nominal
// size, width x height, hotspot and delay in milliseconds. Anything else goes to list_ani, whose
// fault becomes the message when the data is no ANI file.
int list_cursor(const QString& path, QTextStream& out, QTextStream& err) {
    const FileResult<QByteArray> input = read_input_file(path);
    if (!input) {
        tell(err, name_open_error(path, input.problem().describe()));
        return kCliFailure;
    }
    const QByteArray& data = *input;
    if (sniff_format(data) == ImageFormat::Xcursor) {
        const Result<std::vector<XcursorFrame>, CursorProblem> frames = read_xcursor(data);
        if (!frames) {
            tell(err, name_open_error(path, frames.problem().describe()));
            return kCliFailure;
        }
        int index = 1;
        for (const XcursorFrame& f : *frames)
            out << index++ << '\t' << f.size << '\t' << f.image.width() << 'x' << f.image.height() << '\t'
                << f.hotspot.x() << ',' << f.hotspot.y() << '\t' << f.delay_ms << '\n';
        return kCliOk;
    }
    const Result<AniInfo, ani::Fault> listed = list_ani(data);
    if (!listed) {
        tell(err, name_open_error(path, ani::describe(listed.problem())));
        return kCliFailure;
    }
    const AniInfo& info = *listed;
    if (!info.title.isEmpty()) out << "title\t" << printable_text(info.title) << '\n';
    if (!info.author.isEmpty()) out << "author\t" << printable_text(info.author) << '\n';
    out << "frames\t" << info.frames.size() << "\tsteps\t" << info.steps.size() << "\trate\t" << info.default_rate
        << '\n';
    // Frames and their entries are counted from 1, and the entry number starts again in each
    // frame: the second image of the third frame is listed as frame, 3, 2.
    for (size_t i = 0; i < info.frames.size(); ++i) {
        int index = 1;
        for (const AniEntryInfo& e : info.frames[i].entries)
            out << "frame\t" << i + 1 << '\t' << index++ << '\t' << e.width << 'x' << e.height << '\t'
                << e.bits_per_pixel << '\t' << (e.is_png ? "PNG" : "BMP") << '\t' << e.bytes << '\t' << e.hotspot.x()
                << ',' << e.hotspot.y() << '\n';
    }
    // step.frame is an index from 0, so 1 is added to match the numbers in the frame rows. The
    // same frame may appear in several steps.
    int index = 1;
    for (const AniStep& step : info.steps)
        out << "step\t" << index++ << '\t' << step.frame + 1 << '\t' << step.rate << '\n';
    return kCliOk;
}

// A theme is made from a folder by write_cursor_theme; the other target converts a single cursor
// file, written to `output` itself or into it as a folder.
int export_cursor_target(CursorTarget target, const QString& input, const QString& output,
                         const std::optional<QString>& name, QTextStream& err) {
    if (target == CursorTarget::Theme) {
        ThemeRequest request;
        request.source = input;
        request.destination = output;
        // cleanPath drops a trailing slash, without which "cursors/Blue/" would have an empty file
        // name; cleaned, it gives "Blue".
        request.name = name.value_or(QFileInfo(QDir::cleanPath(input)).fileName());
        const ThemeResult result = write_cursor_theme(request);
        // The notes are told before the result is checked, so they also appear when the theme
        // fails.
        for (const QString& note : result.notes) tell(err, QStringLiteral("%1: %2").arg(input, note));
        if (!result.ok()) {
            tell(err, result.written.problem().describe());
            return kCliFailure;
        }
        return kCliOk;
    }
    CursorFile read;
    if (!read_cursor(input, &read, err)) return kCliFailure;
    QString error;
    const QByteArray bytes = xcursor_bytes(read.cursor, &error);
    // With this ending `output` is the file itself, and `name` is not used. An encoding error is
    // not checked here, since write_output reports it.
    if (has_suffix(output, ".xcursor")) return write_output(output, bytes, error, err);
    // A folder, made when missing, receiving NAME: a file without an ending, as in a theme.
    const QString file_name = name.value_or(QFileInfo(input).completeBaseName());
    // The name must stay directly inside the folder, so a slash, "." and ".." are refused. Without
    // `name`, only the last ending is dropped: "wait.big.ani" becomes "wait.big", while ".ani"
    // leaves nothing and is refused too.
    if (file_name.isEmpty() || file_name.contains(QLatin1Char('/')) || file_name == QLatin1String("..") ||
        file_name == QLatin1String("."))
        return cursor_usage(err, QStringLiteral("--name: '%1' is not a file name").arg(file_name));
    // mkdir makes only the last folder of the path, so a missing parent ends in the message below.
    // It also fails for a folder that exists, hence the isDir test first.
    if (!QFileInfo(output).isDir() && !QDir().mkdir(output)) {
        tell(err,
             QStringLiteral("Cannot write “%1”: the folder cannot be made.").arg(QDir::toNativeSeparators(output)));
        return kCliFailure;
    }
    return write_output(output + QLatin1Char('/') + file_name, bytes, error, err);
}

}  // namespace glimmer
