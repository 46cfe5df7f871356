// The clipboard, both ways, with alpha: Cut, Copy, Paste (as floating pixels) and Paste as New
// Frame. The pictures come and go here; what they do to the selection and the document is
// the select tool's (ToolContext's clipboard verbs).
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <memory>

#include "app/glimmerdraw.h"
#include "app/modal_wait.h"
#include "open_save/open_worker.h"
#include "panels/open_status.h"
#include "tools/clipboard_image.h"

namespace {

constexpr int kMessageMilliseconds = 6000;

}  // namespace

void Glimmerdraw::copy_selection() {
    QGuiApplication::clipboard()->setMimeData(glimmer::mime_for_picture(tools.context().selected_pixels()));
}

// With nothing selected the whole frame is cut, as it is copied.
void Glimmerdraw::cut_selection() {
    copy_selection();
    tools.context().clear_copied();
}

void Glimmerdraw::paste() {
    _paste_in_background(false);
}

void Glimmerdraw::paste_as_new_frame() {
    _paste_in_background(true);
}

// What the clipboard holds is taken here, and decoded on the opener's thread as a file is
// opened, within the same budgets: the window paints and takes no input but Escape and the
// status bar's Cancel meanwhile, and a big picture only ever exists in the part that is used.
void Glimmerdraw::_paste_in_background(bool as_new_frame) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const glimmer::ClipboardContent content = mime ? glimmer::clipboard_content(*mime) : glimmer::ClipboardContent{};
    if (content.empty()) return _show_message(glimmer::Problem::of(glimmer::Problem::Kind::NoPicture).describe());
    // A paste floats at the visible top-left, cut where it passes the frame's edge.
    glimmer::ToolContext& context = tools.context();
    const QPoint at = context.view ? context.view->visible_top_left() : QPoint(0, 0);
    const QSize crop = document.active_image().size() - QSize(at.x(), at.y());
    const glimmer::PasteShape shape = as_new_frame ? glimmer::PasteShape::Frame : glimmer::PasteShape::AsItIs;
    auto pasted = std::make_shared<glimmer::PastedPicture>();
    open_status->label->setText(QCoreApplication::translate("Glimmerdraw", "Pasting…"));
    open_status->show();
    _open_wait->start();
    opener->run([pasted, content, shape,
                 crop](std::stop_token cancel) { *pasted = glimmer::picture_to_paste(content, shape, crop, cancel); },
                [this, pasted, as_new_frame] {
                    _end_open_wait();
                    if (pasted->image.isNull()) {
                        const glimmer::Problem problem =
                            pasted->error.isEmpty()
                                ? glimmer::Problem::of(glimmer::Problem::Kind::NoPicture)
                                : glimmer::Problem::of(glimmer::Problem::Kind::PasteFailed, pasted->error);
                        return _show_message(problem.describe());
                    }
                    if (as_new_frame)
                        tools.context().paste_new_frame(pasted->image);
                    else
                        tools.context().paste_picture(pasted->image);
                });
}

void Glimmerdraw::_show_message(const QString& text) {
    root->statusBar()->showMessage(text, kMessageMilliseconds);
}

bool Glimmerdraw::_on_clipboard_key(glimmer::ToolKey key) {
    switch (key) {
        case glimmer::ToolKey::Copy:
            copy_selection();
            return true;
        case glimmer::ToolKey::Cut:
            cut_selection();
            return true;
        case glimmer::ToolKey::Paste:
            paste();
            return true;
        case glimmer::ToolKey::PasteNewFrame:
            paste_as_new_frame();
            return true;
        default:
            return false;
    }
}
