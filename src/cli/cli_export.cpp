// glimmerdraw-ico --target: every platform's icon files from one picture.
#include "cli/cli_export.h"

#include <unistd.h>
#include <QFileInfo>
#include <QRegularExpression>
#include <set>

#include "cli/cli.h"
#include "cli/cli_layered.h"
#include "fileio/printable_text.h"
#include "open_save/layered_open.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

void say(QTextStream& err, const QString& line) {
    err << "glimmerdraw-ico: " << printable_text(line) << '\n';
}

// The one target whose file `output` names by its ending, when the request is for that target
// alone.
bool names_single_file(const QString& output, const std::set<ExportTarget>& targets) {
    if (targets.size() != 1) return false;
    const QString suffix = QFileInfo(output).suffix().toLower();
    switch (*targets.begin()) {
        case ExportTarget::Windows:
            return suffix == QLatin1String("ico");
        case ExportTarget::MacOS:
            return suffix == QLatin1String("icns");
        case ExportTarget::Png:
            return suffix == QLatin1String("png");
        default:
            return false;
    }
}

}  // namespace

std::optional<std::set<ExportTarget>> parse_targets(const QString& list, QString* problem) {
    std::set<ExportTarget> targets;
    for (const QString& raw : list.split(QLatin1Char(','))) {
        const QString name = raw.trimmed().toLower();
        if (name == QLatin1String("all")) {
            targets.insert(ALL_EXPORT_TARGETS.begin(), ALL_EXPORT_TARGETS.end());
        } else if (const std::optional<ExportTarget> target = export_target_from_name(name)) {
            targets.insert(*target);
        } else {
            QStringList names;
            for (const ExportTargetInfo& info : EXPORT_TARGETS) names << QString::fromLatin1(info.name);
            *problem = QStringLiteral("--target: '%1' is none of %2, all").arg(raw, names.join(QStringLiteral(", ")));
            return std::nullopt;
        }
    }
    return targets;
}

int input_side(const std::set<int>& locked, int largest_frame) {
    return locked.empty() ? largest_frame : std::min(*locked.rbegin(), largest_frame);
}

void remove_stale_export_staging(const QStringList& files) {
    std::set<QString> folders;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        folders.insert(folder);
        folders.insert(QFileInfo(folder).absolutePath());
    }
    for (const QString& folder : folders) remove_stale_staging(folder);
}

std::optional<QColor> parse_background(const QString& text) {
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!rgb.match(text).hasMatch()) return std::nullopt;
    return QColor::fromString(text);
}

namespace {

// A flat file's open as an export's source: an SVG rendered once, at the standard sizes (the
// document the editor would open) and at every size the targets take from it, in one run of
// the renderer for the whole export. `own` is the side of the input's own largest image.
int open_flat_source(const QString& input, const ExportRequest& request, ExportSource* source, int* own,
                     QTextStream& err) {
    std::set<int, std::greater<int>> sides(ALL_SIZES.begin(), ALL_SIZES.end());
    for (int side : planned_sides(request))
        if (side <= MAX_FRAME_SIDE) sides.insert(side);
    OpenResult opened =
        open_frames(input, FrameScope::All, std::vector<int>(sides.begin(), sides.end()), {}, request.keep_display_p3);
    if (!opened.ok()) {
        say(err, name_open_error(input, opened.error));
        return kCliFailure;
    }
    if (!opened.note.isEmpty()) say(err, QStringLiteral("%1: %2").arg(input, opened.note));
    report_open_notes(err, input, opened);
    source->vector = std::move(opened.vector);
    source->display_p3 = std::move(opened.display_p3);
    if (opened.is_vector) {
        // The 16 and 32 are the renderings too: the export compares them with the frames to
        // see whether they were drawn by hand, which a converted SVG's never were.
        for (auto& [side, frame] : opened.frames) {
            (is_standard_size(side) ? source->frames : source->rendered)[side] = frame;
            if (side == 16 || side == 32) source->rendered[side] = frame;
        }
    } else {
        source->frames = std::move(opened.frames);
    }
    const int master = source->frames.begin()->first;
    *own = opened.is_vector ? master : input_side(opened.locked, master);
    return kCliOk;
}

}  // namespace

int export_targets(const QString& input, const QString& output, const TargetOptions& options, QTextStream& err) {
    ExportRequest request;
    request.targets = options.targets;
    request.destination = output;
    request.single_file = names_single_file(output, options.targets);
    request.name = options.name.value_or(QFileInfo(input).completeBaseName());
    request.background = options.background;
    request.macos_inset = options.macos_inset;
    request.iconset = options.iconset;
    request.svg_favicon = options.svg_favicon;
    request.tray_from_mono = options.tray_from_mono;
    request.appearance = options.appearance;
    request.keep_display_p3 = options.keep_display_p3;

    ExportSource source;
    int own = 0;
    if (is_layered_input(input)) {
        // A document of layers: its stack, whose composites in the appearance are the frames.
        LayeredOpen opened = open_layered(input);
        if (!opened.ok()) {
            say(err, opened.error);
            return kCliFailure;
        }
        if (!opened.document.note.isEmpty()) say(err, QStringLiteral("%1: %2").arg(input, opened.document.note));
        source.frames = flatten_document(opened.document, request.appearance).frames;
        source.layers = std::move(opened.document.layers);
        own = source.frames.begin()->first;
    } else if (const int status = open_flat_source(input, request, &source, &own, err); status != kCliOk) {
        return status;
    }

    const ExportPlan plan = plan_export(source, request);
    if (!plan.ok()) {
        say(err, plan.error);
        return kCliFailure;
    }
    for (const QString& note : plan.notes) say(err, note);
    // Larger than the input's own largest image: what the plan enlarges and, of a picture
    // smaller than the largest standard size, every side made from the frames the open
    // enlarged from it. Said once, naming the picture's own size.
    const int master = source.frames.begin()->first;
    std::vector<int> enlarged = plan.enlarged();
    if (own < master) {
        enlarged.clear();
        for (auto it = plan.art.rbegin(); it != plan.art.rend(); ++it)
            if (it->first > own) enlarged.push_back(it->first);
    }
    if (!enlarged.empty()) say(err, QStringLiteral("%1: %2").arg(input, enlargement_words(enlarged, own)));

    ExportProgress progress;
    if (::isatty(STDERR_FILENO)) {
        progress = [&](int done, int total, const QString& file) {
            err << "\rglimmerdraw-ico: " << done << '/' << total << ' ' << printable_text(file) << "\x1b[K";
            if (done == total) err << '\n';
            err.flush();
        };
    }
    const ExportResult result = write_export(source, request, plan, progress);
    if (!result.ok()) {
        if (progress) err << '\n';
        say(err, result.error);
        return kCliFailure;
    }
    return kCliOk;
}

}  // namespace glimmer
