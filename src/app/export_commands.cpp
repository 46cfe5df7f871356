// Export Frame as PNG, and the active frame written as a PNG picture.
#include <QFileInfo>
#include <QMainWindow>

#include "app/glimmerdraw.h"
#include "codecs/png_encoder.h"
#include "fileio/file_io.h"

namespace {

const QString kPngFilters = QStringLiteral("PNG Image (*.png);;All Files (*)");

}  // namespace

bool Glimmerdraw::is_png_name(const QString& path) {
    return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
}

bool Glimmerdraw::export_frame_png_dialog() {
    const QString path =
        dialogs.save_file(root, QStringLiteral("Export Frame as PNG"), kPngFilters, QStringLiteral("png"));
    if (path.isEmpty()) return false;
    return export_frame_png(path);
}

bool Glimmerdraw::export_frame_png(const QString& path) {
    // What the canvas shows, floating pixels included, without dropping them.
    const QByteArray png = glimmer::encode_png(_frame_as_shown().convertToFormat(QImage::Format_RGBA8888));
    QString error;
    if (png.isEmpty()) error = QStringLiteral("The frame could not be encoded as PNG.");
    if (error.isEmpty() && glimmer::write_file_atomically(path, png, &error)) {
        const int side = document.active_frame();
        _show_message(
            QStringLiteral("The %1 \u00d7 %1 frame was exported to %2.").arg(side).arg(QFileInfo(path).fileName()));
        return true;
    }
    dialogs.show_error(root, QStringLiteral("Export Error"), error);
    return false;
}
