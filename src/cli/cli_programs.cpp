// glimmerdraw-ico --list, --extract and --group for Windows programs, libraries and resource files.
#include "cli/cli_programs.h"

#include <QDir>
#include <QFileInfo>

#include "cli/cli.h"
#include "codecs/sniff.h"
#include "fileio/printable_text.h"
#include "open_save/open_program.h"
#include "winres/winres.h"

namespace glimmer {

namespace {

// The sniffer decides by the file's first bytes: the headers of a program, its stub included,
// lie well within them.
constexpr qint64 kProgramSniffBytes = 64 * 1024;

void say(QTextStream& err, const QString& path, const QString& what) {
    err << "glimmerdraw-ico: ";
    if (!what.contains(QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path)))) err << printable_text(path) << ": ";
    err << printable_text(what) << '\n';
}

void warn_problems(QTextStream& err, const QString& path, const ProgramResources& resources) {
    for (const QString& problem : resources.problems) say(err, path, QStringLiteral("warning: ") + problem);
}

bool read_program(const QString& path, QByteArray* data, QTextStream& err) {
    FileResult<QByteArray> read = read_input_file(path);
    if (!read) {
        say(err, path, name_open_error(path, read.problem().describe()));
        return false;
    }
    *data = std::move(read).value();
    return true;
}

QString image_words(const IconGroupImage& image) {
    QString words = QStringLiteral("%1x%2/%3").arg(image.width).arg(image.height).arg(image.bits_per_pixel);
    return image.found ? words : words + QStringLiteral("-missing");
}

int extract_usage(QTextStream& err, const QString& message) {
    err << "glimmerdraw-ico: " << printable_text(message) << '\n' << "Usage: glimmerdraw-ico --extract FILE -o DIR\n";
    err.flush();
    return kCliUsage;
}

}  // namespace

std::optional<quint16> parse_language(const QString& text) {
    bool ok = false;
    const uint value = text.trimmed().toUInt(&ok);
    if (!ok || value > 0xffff) return std::nullopt;
    return quint16(value);
}

bool is_program_input(InputFile& file) {
    return sniff_format(file.device().peek(kProgramSniffBytes)) == ImageFormat::Program;
}

int list_program(InputFile& file, QTextStream& out, QTextStream& err) {
    const FileResult<QByteArray> input = file.read_all();
    if (!input) {
        say(err, file.path(), name_open_error(file.path(), input.problem().describe()));
        return kCliFailure;
    }
    const QByteArray& data = *input;
    const Result<ProgramResources, ProgramProblem> read = read_program_resources(data);
    if (!read) {
        say(err, file.path(), name_open_error(file.path(), read.problem().describe()));
        return kCliFailure;
    }
    const ProgramResources& resources = *read;
    warn_problems(err, file.path(), resources);
    int index = 1;
    for (const IconGroup& g : resources.groups) {
        out << index++ << '\t' << icon_group_kind_name(g.kind) << '\t'
            << printable_text(g.name.is_name ? QStringLiteral("\"%1\"").arg(g.name.name) : g.name.text()) << '\t'
            << g.language << '\t';
        if (g.kind == IconGroupKind::AnimatedCursor || g.kind == IconGroupKind::AnimatedIcon) {
            out << "-\t" << g.file_bytes << " bytes\n";
            continue;
        }
        QStringList images;
        for (const IconGroupImage& image : g.images) images << image_words(image);
        out << (g.images.size() - size_t(g.missing())) << '\t' << images.join(QLatin1Char(' ')) << '\n';
    }
    return kCliOk;
}

bool is_extract_command(const QStringList& args) {
    return args.contains(QStringLiteral("--extract"));
}

int run_extract_command(const QStringList& args, QTextStream&, QTextStream& err) {
    std::optional<QString> input, output;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--extract")) {
            if (input) return extract_usage(err, QStringLiteral("--extract given more than once"));
            if (i + 1 >= args.size()) return extract_usage(err, QStringLiteral("--extract needs a file"));
            input = args.at(++i);
        } else if (arg == QLatin1String("-o") || arg == QLatin1String("--output")) {
            if (output) return extract_usage(err, QStringLiteral("more than one output given"));
            if (i + 1 >= args.size()) return extract_usage(err, QStringLiteral("option '%1' needs a value").arg(arg));
            output = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--output="))) {
            if (output) return extract_usage(err, QStringLiteral("more than one output given"));
            output = arg.section(QLatin1Char('='), 1);
        } else {
            return extract_usage(err, QStringLiteral("'%1' cannot be combined with --extract").arg(arg));
        }
    }
    if (!input || input->isEmpty()) return extract_usage(err, QStringLiteral("--extract needs a file"));
    if (!output || output->isEmpty()) return extract_usage(err, QStringLiteral("no output folder given (-o DIR)"));

    QByteArray data;
    if (!read_program(*input, &data, err)) return kCliFailure;
    if (sniff_format(data) != ImageFormat::Program) {
        say(err, *input, name_open_error(*input, ProgramProblem{ProgramProblem::Kind::NotProgram}.describe()));
        return kCliFailure;
    }
    const Result<ProgramResources, ProgramProblem> read = read_program_resources(data);
    if (!read) {
        say(err, *input, name_open_error(*input, read.problem().describe()));
        return kCliFailure;
    }
    const ProgramResources& resources = *read;
    warn_problems(err, *input, resources);
    if (resources.groups.empty()) {
        say(err, *input, QStringLiteral("The file holds no icons or cursors."));
        return kCliFailure;
    }
    if (!QDir().mkpath(*output)) {
        say(err, *output, QStringLiteral("Cannot make the folder “%1”.").arg(QDir::toNativeSeparators(*output)));
        return kCliFailure;
    }
    const std::vector<QString> names = icon_group_file_names(resources);
    const QDir folder(*output);
    qint64 made = 0;
    int status = kCliOk;
    for (size_t i = 0; i < resources.groups.size(); ++i) {
        const IconGroup& g = resources.groups[i];
        const Result<QByteArray, GroupFileProblem> made_file = icon_group_file(resources, i, &made);
        if (!made_file) {
            say(err, *input,
                QStringLiteral("warning: %1 is not written: %2").arg(names[i], made_file.problem().describe()));
            continue;
        }
        const QByteArray& bytes = *made_file;
        if (g.missing() > 0)
            say(err, *input,
                QStringLiteral("warning: %1 lacks %2 of the group's %3 images: the file does not hold them")
                    .arg(names[i])
                    .arg(g.missing())
                    .arg(g.images.size()));
        if (const FileResult<> written = write_file_atomically(folder.filePath(names[i]), bytes); !written) {
            say(err, folder.filePath(names[i]), written.problem().describe());
            status = kCliFailure;
        }
    }
    return status;
}

OpenResult open_converter_input(const QString& path, const GroupChoice& choice, const std::vector<int>& vector_sizes,
                                QString* usage) {
    OpenResult result;
    InputFile file;
    if (const FileResult<> opened = file.open(path); !opened) {
        result.error = name_open_error(path, opened.problem().describe());
        return result;
    }
    if (!is_program_input(file)) {
        if (choice.group || choice.language) {
            *usage = QStringLiteral("--group and --language need a program, library or resource file");
            return result;
        }
        return open_frames(path, FrameScope::ForSave, vector_sizes);
    }
    const FileResult<QByteArray> input = file.read_all();
    if (!input) {
        result.error = name_open_error(path, input.problem().describe());
        return result;
    }
    const QByteArray& data = *input;
    const std::shared_ptr<const OpenedProgram> program = open_program(data, false);
    if (!program->resources) {
        result.error = name_open_error(path, program->resources.problem().describe());
        return result;
    }
    const ProgramResources& resources = *program->resources;
    std::vector<size_t> candidates;
    if (choice.group) {
        candidates = find_icon_groups(resources, *choice.group, choice.language);
    } else {
        for (const ProgramGroupChoice& c : program->choices)
            if (c.openable && (!choice.language || resources.groups[c.group].language == *choice.language))
                candidates.push_back(c.group);
    }
    if (candidates.empty()) {
        result.error = name_open_error(
            path, choice.group
                      ? QStringLiteral("The file holds no group %1%2 (see --list).")
                            .arg(*choice.group,
                                 choice.language ? QStringLiteral(" in language %1").arg(*choice.language) : QString())
                      : program_choice_words(*program));
        return result;
    }
    if (candidates.size() > 1) {
        if (choice.group) {
            QStringList labels;
            for (size_t i : candidates)
                labels << QStringLiteral("%1 in language %2")
                              .arg(icon_group_label(resources, i).section(QStringLiteral(" ("), 0, 0))
                              .arg(resources.groups[i].language);
            *usage = QStringLiteral(
                         "%1 holds several groups %2 (%3): choose one with --group icon:ID, --group "
                         "cursor:ID or --language LANG")
                         .arg(path, *choice.group, labels.join(QStringLiteral(", ")));
        } else {
            *usage = QStringLiteral("%1 holds %2 icon and cursor groups: choose one with --group ID (see --list)")
                         .arg(path)
                         .arg(candidates.size());
        }
        return result;
    }
    result = open_program_group(*program, candidates.front(), FrameScope::ForSave);
    if (!result.ok()) result.error = name_open_error(path, result.error);
    return result;
}

}  // namespace glimmer
