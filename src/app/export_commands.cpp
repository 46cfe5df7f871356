// File › Export... (every platform's icon files from the document) and Export Frame as PNG.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include "app/glimmerdraw.h"
#include "app/recent_files.h"
#include "codecs/png_encoder.h"
#include "export/export.h"
#include "fileio/file_io.h"
#include "open_save/open_save.h"

namespace {

const QString kPngFilters = QStringLiteral("PNG Image (*.png);;All Files (*)");

glimmer::ExportRequest export_request(const glimmer::ExportChoice& choice) {
    glimmer::ExportRequest request;
    for (const QString& name : choice.targets)
        if (const auto target = glimmer::export_target_from_name(name)) request.targets.insert(*target);
    request.destination = choice.folder;
    request.name = choice.name;
    request.background = choice.background;
    request.macos_inset = choice.macos_inset;
    request.iconset = choice.iconset;
    request.svg_favicon = choice.svg_favicon;
    request.tray_from_mono = choice.tray_from_mono;
    return request;
}

// "icons/": a folder as the messages name it.
QString folder_words(const QString& folder) {
    const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
    return (name.isEmpty() ? QDir::toNativeSeparators(folder) : name) + QLatin1Char('/');
}

// "favicon.ico, site.webmanifest and 3 more".
QString some_paths(const std::vector<QString>& paths) {
    constexpr size_t kShown = 4;
    QStringList shown;
    for (size_t i = 0; i < paths.size() && i < kShown; ++i) shown << QDir::toNativeSeparators(paths[i]);
    if (paths.size() > kShown)
        return shown.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(paths.size() - kShown);
    const QString last = shown.takeLast();
    return shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString files_words(size_t count) {
    return count == 1 ? QStringLiteral("1 file") : QStringLiteral("%1 files").arg(count);
}

// What the export would do to files already in its folder, asked before it does it.
QString replace_question(const glimmer::ExportOverlap& overlap, const QString& folder, const QString& name) {
    QStringList lines;
    lines << (overlap.earlier_set
                  ? QStringLiteral("“%1” holds an earlier export of “%2”.").arg(folder_words(folder), name)
                  : QStringLiteral("“%1” holds files that this export writes.").arg(folder_words(folder)));
    if (!overlap.replaced.empty()) lines << QStringLiteral("Replaced: %1.").arg(some_paths(overlap.replaced));
    if (!overlap.removed.empty())
        lines << QStringLiteral("Removed, as this export no longer makes them: %1.").arg(some_paths(overlap.removed));
    lines << QStringLiteral("No other file in the folder is touched.");
    return lines.join(QLatin1Char('\n'));
}

QString side_list(const std::vector<int>& sides) {
    QStringList listed;
    for (int side : sides) listed << QString::number(side);
    return listed.join(QStringLiteral(", "));
}

// The plan as the dialog shows it: how many files, and where each size of art comes from.
glimmer::ExportPreview describe_plan(const glimmer::ExportPlan& plan, int largest) {
    if (!plan.ok()) return {plan.error, false};
    std::map<glimmer::SizeOrigin, std::vector<int>> by_origin;
    for (const auto& [side, origin] : plan.art) by_origin[origin].push_back(side);
    QStringList lines{plan.files.size() == 1 ? QStringLiteral("1 file.")
                                             : QStringLiteral("%1 files.").arg(plan.files.size())};
    const std::pair<glimmer::SizeOrigin, QString> kOrigins[] = {
        {glimmer::SizeOrigin::Frame, QStringLiteral("From frames: %1")},
        {glimmer::SizeOrigin::Vector, QStringLiteral("Rendered from the vector: %1")},
        {glimmer::SizeOrigin::Resampled, QStringLiteral("Made smaller from the %2 frame: %1")},
        {glimmer::SizeOrigin::Enlarged,
         QStringLiteral("Enlarged from the %2 frame, less sharp than art drawn at that size: %1")}};
    for (const auto& [origin, text] : kOrigins)
        if (const auto found = by_origin.find(origin); found != by_origin.end())
            lines
                << QString(text).replace(QStringLiteral("%2"), QString::number(largest)).arg(side_list(found->second));
    // What the targets derive because the document lacks it, and what they leave out.
    for (const QString& note : plan.notes) lines << note;
    return {lines.join(QLatin1Char('\n')), true};
}

}  // namespace

glimmer::ExportSource Glimmerdraw::_export_source() const {
    glimmer::ExportSource source;
    if (document.is_layered()) {
        // The layers, from which the targets take the plate, the art and the appearances; the
        // frames are their Default composites, each layer made from its own master already.
        source.frames = document.frames();
        source.layers = document.layers();
        return source;
    }
    // The frames as Save would write them: every unlocked one made from the master; a document
    // of one layer, which is its art.
    source.frames = glimmer::regenerate_frames(document.frames(), document.locked_frames());
    source.vector = document.vector_source();
    source.layers = glimmer::LayerStack::single(source.frames);
    return source;
}

glimmer::ExportChoice Glimmerdraw::_initial_export_choice() const {
    glimmer::ExportChoice choice = glimmer::ExportChoice::remembered();
    const QString file = _document_file();
    if (!file.isEmpty()) choice.name = QFileInfo(file).completeBaseName();
    if (choice.name.isEmpty()) choice.name = QStringLiteral("icon");
    // The document's folder, else the folder a dialog (an export too) last went to.
    choice.folder = glimmer::recent_files::start_folder(file);
    return choice;
}

bool Glimmerdraw::export_dialog() {
    const glimmer::ExportSource source = _export_source();
    const int largest = source.frames.begin()->first;
    const std::optional<glimmer::ExportChoice> choice =
        dialogs.choose_export(root, _initial_export_choice(), [&](const glimmer::ExportChoice& c) {
            return describe_plan(glimmer::plan_export(source, export_request(c)), largest);
        });
    if (!choice) return false;
    choice->remember();
    glimmer::recent_files::remember_folder(choice->folder, true);
    const glimmer::ExportRequest request = export_request(*choice);
    const glimmer::ExportPlan plan = glimmer::plan_export(source, request);
    if (plan.ok()) {
        const glimmer::ExportOverlap overlap = glimmer::destination_overlap(request, plan);
        if (!overlap.empty() && !dialogs.ask_replace(root, QStringLiteral("Export"),
                                                     replace_question(overlap, choice->folder, request.name)))
            return false;
    }
    glimmer::ExportResult result;
    if (plan.ok()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = glimmer::write_export(source, request, plan);
        QApplication::restoreOverrideCursor();
    } else {
        result.error = plan.error;
    }
    if (!result.ok()) {
        _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::ExportFailed, result.error));
        return false;
    }
    QString done =
        QStringLiteral("%1 written to %2").arg(files_words(result.files.size()), folder_words(choice->folder));
    if (!result.removed.empty())
        done += QStringLiteral(" (%1 of the earlier export removed)").arg(files_words(result.removed.size()));
    _show_message(done);
    return true;
}

bool Glimmerdraw::is_png_name(const QString& path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

bool Glimmerdraw::export_frame_png_dialog() {
    // "logo-32.png" beside the document: the frame's side in the name.
    const QString proposed = glimmer::recent_files::proposed_path(_document_file(), QStringLiteral("png"));
    const QFileInfo at(proposed);
    const QString named = at.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(at.completeBaseName()).arg(document.active_frame()).arg(at.suffix()));
    const QString path =
        dialogs.save_file(root, QStringLiteral("Export Frame as PNG"), kPngFilters, QStringLiteral("png"), named);
    if (path.isEmpty()) return false;
    glimmer::recent_files::remember_folder(path);
    return export_frame_png(path);
}

namespace {

// `image` as an 8-bit RGBA PNG picture at `path`.
glimmer::Result<void> write_png_picture(const QString& path, const QImage& image) {
    const QByteArray png = glimmer::encode_png(image.convertToFormat(QImage::Format_RGBA8888));
    if (png.isEmpty()) return glimmer::Problem::of(glimmer::Problem::Kind::PngNotEncoded);
    if (const glimmer::FileResult<> written = glimmer::write_file_atomically(path, png); !written)
        return glimmer::Problem::of(glimmer::Problem::Kind::ExportFailed, written.problem().describe());
    return {};
}

}  // namespace

bool Glimmerdraw::export_frame_png(const QString& path) {
    // What the canvas shows, floating pixels included, without dropping them.
    const glimmer::Result<void> written = write_png_picture(path, _frame_as_shown());
    if (!written) {
        _show_problem(written.problem());
        return false;
    }
    const int side = document.active_frame();
    _show_message(
        QStringLiteral("The %1 \u00d7 %1 frame was exported to %2.").arg(side).arg(QFileInfo(path).fileName()));
    return true;
}
