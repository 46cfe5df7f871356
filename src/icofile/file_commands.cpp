// Open, Save and Save As, and the question before unsaved changes are dropped.
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>

#include "app/glimmerdraw.h"
#include "app/modal_wait.h"
#include "icofile/icon_io.h"

namespace {
// The first filter shows everything that opens; the file's content decides how it is read.
const QString kOpenFilters = QStringLiteral(
    "All Supported Files (*.ico *.cur *.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz);;"
    "Icons (*.ico *.cur);;Images (*.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz);;All Files (*)");
const QString kSaveFilters = QStringLiteral("Windows Icon (*.ico);;All Files (*)");
}  // namespace

void Glimmerdraw::open_icon_dialog() {
    if (!_confirm_discard()) return;
    const QString path = dialogs.open_file(root, QStringLiteral("Open Icon"), kOpenFilters);
    if (path.isEmpty()) return;
    open_icon(path);
}

void Glimmerdraw::open_icon(const QString& path) {
    glimmer::OpenResult result;
    {
        // An SVG is rendered in another process, waited for in a local event loop: the window
        // keeps painting and takes no input until the open ends.
        glimmer::ModalWait wait;
        result = glimmer::open_frames(path);
    }
    if (!result.ok()) {
        dialogs.show_error(root, QStringLiteral("Open Error"), result.error);
        return;
    }
    frames = std::move(result.frames);
    // What the file held is kept as it is by the next save; only what it lacked is made anew.
    // (Every frame rendered from an SVG counts as held by it.)
    locked_frames = std::move(result.locked);
    master_size = frames.begin()->first;
    active_frame = master_size;
    file_path = path;
    // A cursor's hotspots would be lost, a picture replaced by icon data: Save asks for a name.
    _file_path_is_ico = result.is_ico && !result.is_cursor;
    _file_path_names_document = true;
    // The history belongs to the document it was recorded in.
    undo_stack.clear();
    redo_stack.clear();
    _undo_step_open = false;
    _after_document_replaced();
    _mark_clean();
}

void Glimmerdraw::open_from_cli(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    open_icon(path);
}

bool Glimmerdraw::save_icon() {
    // Without a path, or when the path holds a picture of another format (a PNG or a cursor
    // the user opened), ask for a name rather than write icon data over it.
    if (file_path.isEmpty() || !_file_path_is_ico) return save_as_icon();
    return _save_multi_res_ico(file_path);
}

bool Glimmerdraw::save_as_icon() {
    const QString path = dialogs.save_file(root, QStringLiteral("Save Icon"), kSaveFilters, QStringLiteral("ico"));
    if (path.isEmpty()) return false;
    if (!_save_multi_res_ico(path)) return false;
    file_path = path;
    _file_path_is_ico = true;
    _file_path_names_document = true;
    _update_file_status();
    return true;
}

bool Glimmerdraw::_save_multi_res_ico(const QString& path) {
    // Regenerate into a copy; the document takes it only once the file is safely written.
    FrameMap regenerated = glimmer::regenerate_frames(frames, locked_frames);
    QString error;
    if (!glimmer::write_ico_file(path, regenerated, &error)) {
        dialogs.show_error(root, QStringLiteral("Save Error"), error);
        return false;
    }
    frames = std::move(regenerated);
    update_canvas();
    _refresh_thumbnails();
    _mark_clean();
    return true;
}

bool Glimmerdraw::_confirm_discard() {
    if (!is_modified()) return true;
    const glimmer::UnsavedAnswer answer = dialogs.ask_unsaved(
        root, QStringLiteral("Unsaved Changes"), QStringLiteral("Save changes to “%1” first?").arg(_document_name()));
    switch (answer) {
        case glimmer::UnsavedAnswer::Save:
            return save_icon();  // a cancelled or failed save stops the action
        case glimmer::UnsavedAnswer::Discard:
            return true;
        case glimmer::UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

QString Glimmerdraw::_document_name() const {
    if (file_path.isEmpty() || !_file_path_names_document) return QStringLiteral("Untitled");
    return QFileInfo(file_path).fileName();
}

void Glimmerdraw::_update_file_status() {
    if (!file_status) return;
    const QString name = _document_name();
    file_status->setText(is_modified() ? QStringLiteral("%1 (modified)").arg(name) : name);
}
