// The editor's layered files: Open of a Glimmerdraw document or an OpenRaster image into the
// document's layers, Save of the document as a Glimmerdraw document, and Export Frame as
// OpenRaster.
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

#include "app/glimmerdraw.h"
#include "app/recent_files.h"
#include "fileio/file_io.h"
#include "layerfile/openraster.h"
#include "open_save/layered_open.h"

namespace {

// Enough of a ZIP archive's start for its first file's name and a mimetype.
constexpr qint64 kLayeredHeadBytes = 256;

glimmer::EntrySource entry_source(glimmer::FileKind kind) {
    switch (kind) {
        case glimmer::FileKind::Icon:
            return glimmer::EntrySource::Ico;
        case glimmer::FileKind::Cursor:
            return glimmer::EntrySource::Cur;
        case glimmer::FileKind::Icns:
            return glimmer::EntrySource::Icns;
        default:
            return glimmer::EntrySource::None;
    }
}

}  // namespace

bool Glimmerdraw::_open_layered(const QString& path) {
    // The head says what the file is; any other file, or one that cannot be read, is the
    // usual open's, on its thread.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !glimmer::is_layered_data(file.read(kLayeredHeadBytes))) return false;
    file.close();
    const glimmer::FileResult<QByteArray> data = glimmer::read_input_file(path);
    if (!data) {
        _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::OpenFailed,
                                           glimmer::name_open_error(path, data.problem().describe())));
        return true;
    }
    glimmer::LayeredOpen opened = glimmer::open_layered_data(*data);
    if (!opened.ok()) {
        _show_problem(
            glimmer::Problem::of(glimmer::Problem::Kind::OpenFailed, glimmer::name_open_error(path, opened.error)));
        return true;
    }
    glimmer::LayeredDocument& layered = opened.document;
    // A .ora is never written over: Save asks for a name.
    const glimmer::FileKind kind = opened.from_glimmer ? glimmer::FileKind::Layered : glimmer::FileKind::Picture;
    std::set<int> locked;
    glimmer::StorageMap storage;
    glimmer::HotspotMap hotspots;
    for (const glimmer::FrameRecord& frame : layered.frames) {
        if (frame.locked) locked.insert(frame.size);
        if (frame.storage) storage[frame.size] = *frame.storage;
        if (frame.hotspot) hotspots[frame.size] = *frame.hotspot;
    }
    if (!layered.note.isEmpty()) root->statusBar()->showMessage(layered.note);
    glimmer::recent_files::add(path);
    document.replace_from_layers(std::move(layered.layers), std::move(locked), path, kind, std::move(storage),
                                 std::move(hotspots));
    return true;
}

// The document as the layered files and the flat ones take it: its layers, and each size's
// lock, entries and hotspot.
glimmer::LayeredDocument Glimmerdraw::_layered_record() const {
    glimmer::LayeredDocument layered = glimmer::layered_document(document.layers());
    for (glimmer::FrameRecord& frame : layered.frames) {
        frame.locked = document.locked_frames().count(frame.size) > 0;
        if (const auto record = document.storage_records().find(frame.size); record != document.storage_records().end())
            frame.storage = record->second;
        if (const auto hotspot = document.hotspots().find(frame.size); hotspot != document.hotspots().end())
            frame.hotspot = hotspot->second;
    }
    layered.entries_from =
        document.storage_records().empty() ? glimmer::EntrySource::None : entry_source(document.file_kind());
    return layered;
}

bool Glimmerdraw::_save_layered(const QString& path) {
    const glimmer::LayeredDocument layered = _layered_record();
    QString error;
    if (!glimmer::save_layered_document(path, layered, &error)) {
        _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::SaveFailed, error));
        return false;
    }
    document.mark_saved_layered(path);
    glimmer::recent_files::add(path);
    _show_message(QStringLiteral("Saved \u201c%1\u201d.").arg(QFileInfo(path).fileName()));
    return true;
}

bool Glimmerdraw::export_frame_ora_dialog() {
    const QString proposed = glimmer::recent_files::proposed_path(_document_file(), QStringLiteral("ora"));
    const QFileInfo at(proposed);
    const QString named = at.dir().filePath(
        QStringLiteral("%1-%2.%3").arg(at.completeBaseName()).arg(document.active_frame()).arg(at.suffix()));
    const QString path =
        dialogs.save_file(root, QStringLiteral("Export Frame as OpenRaster"),
                          QStringLiteral("OpenRaster Image (*.ora);;All Files (*)"), QStringLiteral("ora"), named);
    if (path.isEmpty()) return false;
    glimmer::recent_files::remember_folder(path);
    return export_frame_ora(path);
}

bool Glimmerdraw::export_frame_ora(const QString& path) {
    QString error;
    if (!glimmer::write_openraster(path, document.layers(), document.active_frame(), glimmer::Appearance::Default,
                                   &error)) {
        _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::ExportFailed, error));
        return false;
    }
    _show_message(QStringLiteral("Exported \u201c%1\u201d.").arg(QFileInfo(path).fileName()));
    return true;
}
