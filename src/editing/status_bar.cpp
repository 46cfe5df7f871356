// The status bar: the pointer's pixel and its colour, the view, the current colour, and the
// file's name with its modified state.
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"

// The labels are made before the calls that fill them, because the pointer and view functions
// return at once while their label is null.
void Glimmerdraw::_setup_status_bar() {
    QStatusBar* bar = root->statusBar();
    auto add = [bar](const QString& widest) {
        auto* label = new QLabel;
        // Wide enough for its longest text, so the fields do not shift while the pointer moves.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
        bar->addWidget(label);
        return label;
    };
    status_pointer = add(QStringLiteral("(255, 255) #ffffffff"));
    status_pointer->setToolTip(QStringLiteral("The pixel under the pointer and its color"));
    status_view = add(QStringLiteral("256 \u00d7 256 at 512\u00d7"));
    status_view->setToolTip(QStringLiteral("The frame being edited and the zoom"));
    status_color = add(QStringLiteral("Color #ffffffff"));
    status_color->setToolTip(QStringLiteral("The current color, alpha included"));
    _show_view_status();
    _show_pointer_status();
    _set_color(current_color);
    // This field has no minimum width; it comes last, so a change in its length shifts no field
    // after it.
    file_status = new QLabel;
    bar->addWidget(file_status);
}

void Glimmerdraw::_show_pointer_status() {
    if (!status_pointer) return;
    QString text;
    if (_pointer_pos) {
        // The offset turns a view position into one on the enlarged frame. At scale 8 with offset
        // -20, pointer x = 36 gives 16, pixel 2; x = 15 gives -5, which rounds down to pixel -1,
        // so the margin is not taken for column 0.
        const QPoint at = *_pointer_pos + canvas->offset();
        const glimmer::PixelPos p = glimmer::canvas_to_pixel(at.x(), at.y(), scale_factor);
        const QImage& frame = document.active_image();
        // Outside the frame no pixel is read and the text stays empty, which clears the field.
        if (p.x >= 0 && p.x < frame.width() && p.y >= 0 && p.y < frame.height())
            text = QStringLiteral("(%1, %2) %3")
                       .arg(p.x)
                       .arg(p.y)
                       .arg(glimmer::hex_rgba(glimmer::pixel_at(frame, p.x, p.y)));
    }
    // Moves within one pixel yield the same text and leave the label alone.
    if (status_pointer->text() != text) status_pointer->setText(text);
}

void Glimmerdraw::_show_view_status() {
    if (!status_view) return;
    const QImage& frame = document.active_image();
    status_view->setText(
        QStringLiteral("%1 \u00d7 %2 at %3\u00d7").arg(frame.width()).arg(frame.height()).arg(scale_factor));
}
