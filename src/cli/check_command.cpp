// glimmerdraw-ico --check: the checker of ICO and CUR files, and --fix.
#include "cli/check_command.h"

#include <optional>

#include "cli/cli.h"
#include "cli/cli_export.h"
#include "codecs/sniff.h"
#include "fileio/file_io.h"
#include "fileio/printable_text.h"
#include "icnsfile/icns_check.h"
#include "icofile/ico_check.h"
#include "open_save/open_save.h"
#include "platform_check/folder_check.h"

#include <QFileInfo>

namespace glimmer {
namespace {

// Filled by parse_check_arguments(). Once that succeeds, `files` is not empty, and `output` is set
// exactly when `fix` is, with a single file.
struct CheckOptions {
    QStringList files;
    bool fix = false;
    std::optional<QString> output;
};

// Returns the usage status so that a caller can report and leave in one statement.
int check_usage_error(QTextStream& err, const QString& message) {
    err << "glimmerdraw-ico: " << printable_text(message) << '\n'
        << "Usage: glimmerdraw-ico --check FILE... | --check --fix FILE -o OUTPUT\n";
    err.flush();
    return kCliUsage;
}

// The exit status when the command line is wrong.
std::optional<int> parse_check_arguments(const QStringList& args, CheckOptions* options, QTextStream& err) {
    bool only_operands = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // After "--" even "-odd.ico" is a file name. Before it, a lone "-" is not: it matches no
        // option below and is refused as unknown.
        if (only_operands || !arg.startsWith(QLatin1Char('-'))) {
            if (arg.isEmpty()) return check_usage_error(err, QStringLiteral("empty file name"));
            options->files << arg;
        } else if (arg == QLatin1String("--")) {
            only_operands = true;
        } else if (arg == QLatin1String("--check")) {
            continue;
        } else if (arg == QLatin1String("--fix")) {
            options->fix = true;
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output") ||
                   arg.startsWith(QLatin1String("--output="))) {
            if (options->output) return check_usage_error(err, QStringLiteral("more than one output given"));
            if (arg.startsWith(QLatin1String("--output="))) {
                // Cuts at the first "=" only, so "--output=a=b.ico" names "a=b.ico"; "--output="
                // yields an empty name, which is refused below.
                options->output = arg.section(QLatin1Char('='), 1);
            } else {
                if (i + 1 >= args.size())
                    return check_usage_error(err, QStringLiteral("option '%1' needs a value").arg(arg));
                // Takes the next argument whatever it looks like and steps over it: "-o --fix"
                // names an output "--fix" and does not turn fixing on.
                options->output = args.at(++i);
            }
            if (options->output->isEmpty()) return check_usage_error(err, QStringLiteral("empty output file name"));
        } else {
            return check_usage_error(err, QStringLiteral("unknown option '%1' with --check").arg(arg));
        }
    }
    if (options->files.isEmpty()) return check_usage_error(err, QStringLiteral("--check needs a file"));
    // Combinations are judged after the loop because the options may come in any order.
    if (options->fix && (options->files.size() != 1 || !options->output))
        return check_usage_error(err, QStringLiteral("--fix takes one file and an output (-o OUTPUT)"));
    if (!options->fix && options->output) return check_usage_error(err, QStringLiteral("-o with --check needs --fix"));
    return std::nullopt;
}

// Prints the findings about `path`; true when one of them is an error.
bool print_findings(QTextStream& out, const QString& path, const std::vector<IcoFinding>& findings) {
    bool any_error = false;
    for (const IcoFinding& f : findings) {
        const bool error = f.severity == IcoFinding::Severity::Error;
        // Warnings are printed but do not count: a file with warnings alone still ends in kCliOk.
        any_error = any_error || error;
        out << printable_text(path) << (error ? ": error: " : ": warning: ") << printable_text(f.message) << '\n';
    }
    return any_error;
}

// Writes the repaired copy of `data` to `output` and returns the exit status; `path` serves only
// to name the input in messages.
int fix(const QString& path, const QByteArray& data, const QString& output, QTextStream& out, QTextStream& err) {
    std::vector<QString> dropped;
    const Result<QByteArray, IcoProblem> made = fix_ico(data, &dropped);
    SentenceList left_out;
    for (const QString& reason : dropped) left_out.add(reason);
    // Printed before `made` is tested, so that what was left out is also told when the repair
    // fails.
    for (const QString& reason : left_out.take())
        err << "glimmerdraw-ico: " << printable_text(path) << ": left out: " << printable_text(reason) << '\n';
    if (!made) {
        err << "glimmerdraw-ico: " << printable_text(path) << ": " << printable_text(made.problem().describe()) << '\n';
        return kCliFailure;
    }
    const QByteArray& fixed = *made;
    if (const FileResult<> written = write_file_atomically(output, fixed, StreamTarget::Refuse); !written) {
        err << "glimmerdraw-ico: " << printable_text(output) << ": " << printable_text(written.problem().describe())
            << '\n';
        return kCliFailure;
    }
    // Checks the repaired bytes and reports them under the output's name. An error that remains
    // gives kCliFailure although the file has been written.
    return print_findings(out, output, check_ico(fixed)) ? kCliFailure : kCliOk;
}

// Prints the findings of a folder's check; true when one of them is an error.
bool print_folder_findings(QTextStream& out, const FolderCheck& check) {
    for (const FolderFinding& f : check.findings)
        out << printable_text(f.path)
            << (f.finding.severity == IcoFinding::Severity::Error ? ": error: " : ": warning: ")
            << printable_text(f.finding.message) << '\n';
    return check.has_error();
}

// The findings of the ICNS checker for an ICNS file, else the ICO checker's (which says what
// is no icon file at all).
std::vector<IcoFinding> check_icon_file(const QByteArray& data) {
    return sniff_format(data) == ImageFormat::Icns ? check_icns(data) : check_ico(data);
}

}  // namespace

bool is_check_command(const QStringList& args) {
    for (const QString& arg : args) {
        // What follows "--" is a file name, so "-- --check" does not ask for the checker; the
        // parser draws the same line.
        if (arg == QLatin1String("--")) return false;
        if (arg == QLatin1String("--check")) return true;
    }
    return false;
}

int run_check_command(const QStringList& args, QTextStream& out, QTextStream& err) {
    CheckOptions options;
    // A status here means the command line was wrong and has been reported; an empty optional
    // means go on.
    if (const std::optional<int> status = parse_check_arguments(args, &options, err)) return *status;
    remove_stale_export_staging(options.files);
    bool any_error = false;
    for (const QString& path : options.files) {
        if (QFileInfo(path).isDir()) {
            // A folder: the platforms' icon sets in it, whoever wrote them.
            if (options.fix)
                return check_usage_error(err, QStringLiteral("--fix makes one icon file right, not a folder"));
            // The call stands left of ||, as in the other two places: the other way round, one
            // earlier error would skip the call and its findings would never be printed.
            any_error = print_folder_findings(out, check_folder(path)) || any_error;
            continue;
        }
        // Sized before it is read: a file in no format that can be read is judged on its first
        // bytes, and one larger than an icon file is read whole is refused by its size.
        InputFile file;
        QByteArray data;
        QString error;
        ImageFormat format = ImageFormat::Unknown;
        const FileResult<> opened = file.open(path);
        if (!opened) error = opened.problem().describe();
        // Applies when no format was recognised but some bytes were obtained: the checker judges
        // those bytes and read_input() is not called.
        if (opened && !sniff_input(file, &format, &error, &data) && format == ImageFormat::Unknown && !data.isEmpty()) {
            any_error = print_findings(out, path, check_icon_file(data)) || any_error;
            // There is nothing to repair, so --fix fails here even if the findings were only
            // warnings, and no output is written.
            if (options.fix) return kCliFailure;
            continue;
        }
        // The order matters: a file that did not open, or whose sniffing left an error, is not
        // read. Whichever step failed has its text in `error`, so one line reports all three.
        if (!opened || !error.isEmpty() || !read_input(file, format, &data, &error)) {
            out << printable_text(path) << ": error: " << printable_text(error) << '\n';
            any_error = true;
            // The remaining files are still checked. With --fix there is just this one, so the
            // loop ends and the status is kCliFailure.
            continue;
        }
        if (options.fix && sniff_format(data) == ImageFormat::Icns) {
            err << "glimmerdraw-ico: " << printable_text(path)
                << ": --fix makes ICO and CUR files right, not ICNS files\n";
            return kCliFailure;
        }
        any_error = print_findings(out, path, check_icon_file(data)) || any_error;
        // The input's own findings are already printed, but the status is fix()'s alone: a file
        // with errors whose repaired copy has none ends in kCliOk. `output` is set here because
        // the parser refuses --fix without it.
        if (options.fix) return fix(path, data, *options.output, out, err);
    }
    // One file with an error among many is enough for kCliFailure.
    return any_error ? kCliFailure : kCliOk;
}

}  // namespace glimmer
