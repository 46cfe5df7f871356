// glimmerdraw-ico: opens a picture exactly as the editor's Open does and writes exactly the
// file that the editor's Save would write, for build scripts and CI.
#include "cli/cli.h"

#include <QFile>
#include <limits>
#include <optional>
#include <set>

#include "codecs/icns_format.h"
#include "codecs/sniff.h"
#include "document/frame_set.h"
#include "fileio/printable_text.h"
#include "glimmer_version.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {
namespace {

const QString kProgram = QStringLiteral("glimmerdraw-ico");

const char* const kUsage =
    "Usage: glimmerdraw-ico INPUT -o OUTPUT [--sizes LIST] [--regenerate]\n"
    "       glimmerdraw-ico --list FILE\n"
    "       glimmerdraw-ico --help | --version\n";

const char* const kHelp =
    "Converts a picture into a multi-resolution Windows or macOS icon, exactly as\n"
    "Glimmerdraw's Open followed by Save would, without a window.\n"
    "\n"
    "  INPUT -o OUTPUT     Open INPUT (ICO, CUR, PNG, BMP, JPEG, GIF, ...; the format is\n"
    "                      decided by the content, not the name) and write OUTPUT as an ICO\n"
    "                      file, largest image first. Every image of INPUT from 1 to 256\n"
    "                      pixels wide and high is written back unchanged at its own size\n"
    "                      (an image that is not square is first centred on a transparent\n"
    "                      square); the standard sizes 256, 128, 64, 32 and 16 that INPUT\n"
    "                      lacks are added, the 256 image from INPUT's widest image and the\n"
    "                      others from the 256 image, with Lanczos resampling. An existing\n"
    "                      OUTPUT is replaced; the file is written atomically. OUTPUT may\n"
    "                      also be a stream, written directly: - or /dev/stdout for standard\n"
    "                      output, /dev/fd/N, a pipe or a device.\n"
    "                      An OUTPUT whose name ends in .icns is written as a macOS icon\n"
    "                      (ICNS) instead: the sizes 16, 32, 64, 128, 256, 512 and 1024 that\n"
    "                      the icon has, 512 and 1024 when INPUT is at least that large.\n"
    "                      An ICO file holds sizes up to 256: larger ones are left out.\n"
    "                      An SVG or SVGZ INPUT is rendered from the vector at each size\n"
    "                      (with --sizes, at each listed size): nothing is resampled.\n"
    "  --output OUTPUT     Same as -o.\n"
    "  --sizes LIST        Write only the sizes in LIST, comma-separated sides from 1 to 1024\n"
    "                      (for example 48,32,16), largest first. A size that the opened\n"
    "                      icon lacks is made from its largest image; a size larger than\n"
    "                      that image is enlarged, and a line on standard error says so.\n"
    "  --regenerate        Make every size but the largest from the largest image, even the\n"
    "                      sizes that INPUT supplies.\n"
    "  --list FILE         Print one line per image of the ICO or CUR file FILE, in directory\n"
    "                      order: index (from 1), width x height, bits per pixel, PNG or BMP,\n"
    "                      bytes in resource, separated by tabs. Of an ICNS file, one line\n"
    "                      per element in file order: index, type, width x height (- for\n"
    "                      no image), storage (PNG, RLE, raw, mask, JPEG 2000, -), bytes.\n"
    "  -h, --help          Print this help and exit.\n"
    "  --version           Print the version and exit.\n"
    "\n"
    "Exit status: 0 on success, 1 when INPUT cannot be opened or OUTPUT cannot be\n"
    "written (OUTPUT is then left as it was), 2 when the command line is wrong.\n";

struct Options {
    std::optional<QString> input;
    std::optional<QString> output;
    std::optional<QString> list_file;
    bool regenerate = false;
    std::optional<std::set<int>> sizes;
};

// One line about a file: "glimmerdraw-ico: PATH: DESCRIPTION", without repeating the path
// when the description already names it ("Cannot open “in.png”: ..."). Neither the path nor
// the description (a renderer's or a decoder's words) reaches the terminal with its control
// characters.
void report(QTextStream& err, const QString& path, const QString& description) {
    err << kProgram << ": ";
    if (!description.contains(QStringLiteral("“%1”").arg(path))) err << printable_text(path) << ": ";
    err << printable_text(description) << '\n';
}

// A failure of the command line: one line that names the fault, then the usage.
int usage_error(QTextStream& err, const QString& message) {
    err << kProgram << ": " << printable_text(message) << '\n' << kUsage;
    err.flush();
    return kCliUsage;
}

// "256,48,16" -> {256, 48, 16}; std::nullopt with `problem` set on any other content.
std::optional<std::set<int>> parse_sizes(const QString& list, QString* problem) {
    std::set<int> sizes;
    const QStringList parts = list.split(QLatin1Char(','));
    for (const QString& raw : parts) {
        const QString part = raw.trimmed();
        if (part.isEmpty()) {
            *problem = QStringLiteral("--sizes: empty size in '%1'").arg(list);
            return std::nullopt;
        }
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size < 1 || size > MAX_FRAME_SIDE) {
            *problem = QStringLiteral("--sizes: '%1' is not a side from 1 to %2").arg(part).arg(MAX_FRAME_SIDE);
            return std::nullopt;
        }
        sizes.insert(size);
    }
    return sizes;
}

// "512 and 1024", "256, 512 and 1024".
QString size_list(const std::vector<int>& sizes) {
    QString out;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (i > 0) out += i + 1 == sizes.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        out += QString::number(sizes[i]);
    }
    return out;
}

int convert(const Options& options, QTextStream& err) {
    // Open and Save: the editor's own pipeline, so that the two cannot drift apart. Open
    // locks what it takes from the file and Save regenerates every other frame but the
    // largest, so the open builds only what the save keeps; the rest is made once, below.
    // A vector picture is rendered, and locked, at the five standard sizes and every size
    // asked for (for an ICNS file without --sizes, every size ICNS holds).
    const bool icns = options.output->endsWith(QLatin1String(".icns"), Qt::CaseInsensitive);
    std::set<int> wanted = options.sizes ? *options.sizes : std::set<int>{};
    if (icns && !options.sizes) wanted.insert(icns_sides().begin(), icns_sides().end());
    std::vector<int> vector_sizes;
    if (!wanted.empty()) {
        std::set<int> all(ALL_SIZES.begin(), ALL_SIZES.end());
        all.insert(wanted.begin(), wanted.end());
        vector_sizes.assign(all.rbegin(), all.rend());
    }
    OpenResult opened = open_frames(*options.input, FrameScope::ForSave, vector_sizes);
    if (!opened.ok()) {
        report(err, *options.input, opened.error);
        return kCliFailure;
    }
    if (!opened.note.isEmpty()) report(err, *options.input, opened.note);
    FrameMap frames = std::move(opened.frames);
    const std::set<int> kept = options.regenerate ? std::set<int>{} : opened.locked;
    // Null images stand for the sizes that the regeneration makes from the largest frame:
    // the standard sizes the open left out, and the asked-for sizes the document lacks. The
    // ICNS sizes that were not asked for are made only where nothing is enlarged.
    const int largest = frames.begin()->first;
    if (icns && !options.sizes) std::erase_if(wanted, [&](int size) { return size > largest; });
    const std::vector<int> enlarged =
        enlarged_sizes(frames, std::vector<int>(wanted.rbegin(), wanted.rend()), opened.is_vector);
    if (!enlarged.empty())
        report(err, *options.input,
               QStringLiteral("%1 %2 larger than its largest image (%3 × %3): made by enlarging it")
                   .arg(size_list(enlarged), enlarged.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"))
                   .arg(largest));
    for (int size : ALL_SIZES) frames.try_emplace(size);
    for (int size : wanted)
        if (size <= largest) frames.try_emplace(size);
    frames = regenerate_frames(frames, kept);
    // The enlarged sizes come from the largest frame too, but only once the others are made:
    // none of them is made from an enlarged one.
    const QImage source = frames.begin()->second;
    for (int size : enlarged) frames[size] = resize_lanczos(source, size, size);
    if (!wanted.empty()) std::erase_if(frames, [&](const auto& entry) { return !wanted.count(entry.first); });
    if (!icns && !frames.empty() && frames.begin()->first > ICO_MAX_SIDE && options.sizes)
        report(err, *options.output, QStringLiteral("sizes above 256 are left out: an ICO file cannot hold them"));

    // A stream (standard output, a pipe, a device) is written straight through, in order; a
    // file is replaced atomically.
    const QString target = *options.output == QLatin1String("-") ? QStringLiteral("/dev/stdout") : *options.output;
    QString error;
    const bool written = icns ? write_icns_file(target, frames, &error, StreamTarget::WriteThrough)
                              : write_ico_file(target, frames, &error, StreamTarget::WriteThrough);
    if (!written) {
        report(err, *options.output, error);
        return kCliFailure;
    }
    return kCliOk;
}

// The elements of an ICNS file, read whole (within the cap of every input).
int list_icns(InputFile& file, QTextStream& out, QTextStream& err) {
    QByteArray data;
    QString error;
    std::vector<IcnsEntryInfo> entries;
    if (!file.read_all(&data, &error) || !list_icns_entries(data, &entries, &error)) {
        report(err, file.path(), name_open_error(file.path(), error));
        return kCliFailure;
    }
    int index = 1;
    for (const IcnsEntryInfo& entry : entries) {
        out << index++ << '\t' << printable_text(entry.type) << '\t';
        if (entry.side > 0)
            out << entry.side << 'x' << entry.side;
        else
            out << '-';
        out << '\t' << entry.storage << '\t' << entry.bytes << '\n';
    }
    return kCliOk;
}

int list(const QString& path, QTextStream& out, QTextStream& err) {
    // Of an ICO, only the directory and the entries' headers are read: no cap on the file's size.
    InputFile file;
    QString error;
    if (!file.open(path, &error, std::numeric_limits<qint64>::max())) {
        report(err, path, name_open_error(path, error));
        return kCliFailure;
    }
    if (starts_like_icns(file.device().peek(icns::header::kSize))) return list_icns(file, out, err);
    std::vector<IcoEntryInfo> entries;
    if (!list_ico_entries(file.device(), &entries, &error)) {
        report(err, path, name_open_error(path, error));
        return kCliFailure;
    }
    int index = 1;
    for (const IcoEntryInfo& entry : entries) {
        out << index++ << '\t' << entry.width << 'x' << entry.height << '\t' << entry.bits_per_pixel << '\t'
            << (entry.is_png ? "PNG" : "BMP") << '\t' << entry.bytes << '\n';
    }
    return kCliOk;
}

// Stores the value of an option that takes one ("-o", "--output", "--sizes", "--list"); the
// exit status of a usage error when the value cannot be taken.
std::optional<int> take_value(const QString& name, const QString& value, Options* options, QTextStream& err) {
    if (name == QLatin1String("-o") || name == QLatin1String("--output")) {
        if (options->output) return usage_error(err, QStringLiteral("more than one output given"));
        if (value.isEmpty()) return usage_error(err, QStringLiteral("empty output file name"));
        options->output = value;
    } else if (name == QLatin1String("--sizes")) {
        if (options->sizes) return usage_error(err, QStringLiteral("--sizes given more than once"));
        QString problem;
        options->sizes = parse_sizes(value, &problem);
        if (!options->sizes) return usage_error(err, problem);
    } else {
        if (options->list_file) return usage_error(err, QStringLiteral("--list given more than once"));
        if (value.isEmpty()) return usage_error(err, QStringLiteral("empty file name for --list"));
        options->list_file = value;
    }
    return std::nullopt;
}

// Reads every argument into `options`; the exit status when the command line settles the run
// by itself (--help, --version, a usage error).
std::optional<int> parse_arguments(const QStringList& args, Options* options, QTextStream& out, QTextStream& err) {
    bool only_operands = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (only_operands || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (options->input) return usage_error(err, QStringLiteral("unexpected argument '%1'").arg(arg));
            options->input = arg;
            continue;
        }
        if (arg == QLatin1String("--")) {
            only_operands = true;
            continue;
        }
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            out << kUsage << '\n' << kHelp;
            return kCliOk;
        }
        if (arg == QLatin1String("--regenerate")) {
            options->regenerate = true;
            continue;
        }
        if (arg == QLatin1String("--version")) {
            out << kProgram << ' ' << GLIMMER_VERSION << '\n';
            return kCliOk;
        }

        // Options with a value: "--name VALUE" or "--name=VALUE" ("-o VALUE" only).
        QString name = arg;
        std::optional<QString> value;
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            name = arg.section(QLatin1Char('='), 0, 0);
            value = arg.section(QLatin1Char('='), 1);
        }
        const bool takes_value = name == QLatin1String("-o") || name == QLatin1String("--output") ||
                                 name == QLatin1String("--sizes") || name == QLatin1String("--list");
        if (!takes_value) return usage_error(err, QStringLiteral("unknown option '%1'").arg(name));
        if (!value) {
            if (i + 1 >= args.size()) return usage_error(err, QStringLiteral("option '%1' needs a value").arg(name));
            value = args.at(++i);
        }
        if (const std::optional<int> status = take_value(name, *value, options, err)) return status;
    }
    return std::nullopt;
}

}  // namespace

int run_cli(const QStringList& args, QTextStream& out, QTextStream& err) {
    Options options;
    if (const std::optional<int> status = parse_arguments(args, &options, out, err)) return *status;
    if (options.list_file) {
        if (options.input) return usage_error(err, QStringLiteral("--list takes no other file"));
        if (options.output || options.sizes || options.regenerate)
            return usage_error(err, QStringLiteral("--list cannot be combined with -o, --sizes or --regenerate"));
        return list(*options.list_file, out, err);
    }
    if (!options.input) return usage_error(err, QStringLiteral("no input file given"));
    if (options.input->isEmpty()) return usage_error(err, QStringLiteral("empty input file name"));
    if (!options.output) return usage_error(err, QStringLiteral("no output file given (-o OUTPUT)"));
    return convert(options, err);
}

}  // namespace glimmer
