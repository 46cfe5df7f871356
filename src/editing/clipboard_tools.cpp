// The clipboard, both ways, with alpha: Cut, Copy, Paste (as floating pixels) and Paste as New
// Frame.
#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusBar>
#include <algorithm>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/clipboard_image.h"

namespace {

const QString kNoPicture = QStringLiteral("The clipboard holds no picture.");
constexpr int kMessageMilliseconds = 6000;

}  // namespace

QImage Glimmerdraw::_selected_pixels() const {
    if (selection.floating) return selection.floating->image;
    const QImage& frame = document.active_image();
    return selection.rect ? frame.copy(*selection.rect) : frame;
}

void Glimmerdraw::copy_selection() {
    QGuiApplication::clipboard()->setMimeData(glimmer::mime_for_picture(_selected_pixels()));
}

// With nothing selected the whole frame is cut, as it is copied.
void Glimmerdraw::cut_selection() {
    copy_selection();
    const bool whole_frame = !selection.rect && !selection.floating;
    if (whole_frame) selection.rect = document.active_image().rect();
    delete_selection();
    if (whole_frame) selection.rect.reset();
}

void Glimmerdraw::paste() {
    const std::optional<QImage> picture = _clipboard_picture();
    if (!picture) return;
    _set_tool(QStringLiteral("select"));  // drops what floats now, so that the picture can be dragged
    _float_picture(*picture, _visible_top_left());
}

void Glimmerdraw::paste_as_new_frame() {
    const std::optional<QImage> picture = _clipboard_picture();
    if (!picture) return;
    const QImage framed = glimmer::frame_from_picture(*picture);
    const int side = framed.width();
    if (document.frames().count(side)) {
        _set_tool(QStringLiteral("select"));
        _select_frame(side);
        _float_picture(framed, QPoint(0, 0));
        _show_message(
            QStringLiteral("The icon has a %1 \u00d7 %1 frame already: the picture is pasted onto it.").arg(side));
        return;
    }
    drop_selection();  // into the frame it floats on, before the frame set changes
    // Pasted pixels are drawn by hand: locked like any other hand edit of a frame but the master.
    document.add_frame(side, framed, side < document.frames().begin()->first);
    _select_frame(side);
}

QPoint Glimmerdraw::_visible_top_left() const {
    const int last = document.active_image().width() - 1;
    // Rounded up: a pixel only partly in view is passed over.
    const auto first_whole = [&](int offset) {
        return std::clamp(-glimmer::floor_div(-std::max(offset, 0), scale_factor), 0, last);
    };
    const QPoint offset = canvas->offset();
    return {first_whole(offset.x()), first_whole(offset.y())};
}

std::optional<QImage> Glimmerdraw::_clipboard_picture() {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    std::optional<QImage> picture = mime ? glimmer::picture_from_mime(*mime) : std::nullopt;
    if (!picture || picture->isNull()) {
        _show_message(kNoPicture);
        return std::nullopt;
    }
    return picture;
}

// The picture floats with its top-left corner at `at`, on the frame, and what passes the
// frame's right or bottom edge is cut off; it leaves no hole.
void Glimmerdraw::_float_picture(const QImage& picture, QPoint at) {
    const QRect on_frame = QRect(at, picture.size()) & document.active_image().rect();
    if (on_frame.isEmpty()) return;
    selection.floating = glimmer::FloatingPixels{picture.copy(QRect(QPoint(0, 0), on_frame.size())), at, QRect()};
    selection.rect = on_frame;
    update_canvas();
    _show_selection();
}

void Glimmerdraw::_show_message(const QString& text) {
    root->statusBar()->showMessage(text, kMessageMilliseconds);
}

bool Glimmerdraw::_on_clipboard_key(const QString& action) {
    if (action == QLatin1String("copy"))
        copy_selection();
    else if (action == QLatin1String("cut"))
        cut_selection();
    else if (action == QLatin1String("paste"))
        paste();
    else if (action == QLatin1String("paste_new_frame"))
        paste_as_new_frame();
    else
        return false;
    return true;
}
