// Open, Save and Save As.
#include <QFileInfo>
#include <QMainWindow>

#include "app/glimmerdraw.h"
#include "app/modal_wait.h"
#include "icofile/icon_io.h"

namespace {
const QString kOpenFilters = QStringLiteral("Icons (*.ico);;Images (*.png *.bmp *.jpg *.jpeg *.gif);;All Files (*)");
const QString kSaveFilters = QStringLiteral("Windows Icon (*.ico);;All Files (*)");
}  // namespace

void Glimmerdraw::open_icon_dialog() {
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
    locked_frames = result.taken;
    master_size = frames.begin()->first;
    active_frame = master_size;
    file_path = path;
    _file_path_is_ico = result.is_ico;
    // The history belongs to the document it was recorded in.
    undo_stack.clear();
    redo_stack.clear();
    _after_document_replaced();
}

void Glimmerdraw::open_from_cli(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    open_icon(path);
}

void Glimmerdraw::save_icon() {
    // Without a path, or when the path holds a picture of another format (a PNG the user
    // opened), ask for a name rather than write icon data over it.
    if (file_path.isEmpty() || !_file_path_is_ico) {
        save_as_icon();
        return;
    }
    _save_multi_res_ico(file_path);
}

void Glimmerdraw::save_as_icon() {
    const QString path = dialogs.save_file(root, QStringLiteral("Save Icon"), kSaveFilters, QStringLiteral("ico"));
    if (path.isEmpty()) return;
    if (_save_multi_res_ico(path)) {
        file_path = path;
        _file_path_is_ico = true;
    }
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
    return true;
}
