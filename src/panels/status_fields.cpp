// The status bar: the pointer's pixel and its colour, the view, the current colour, and the
// file's name with its modified state.
#include "panels/status_fields.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>

namespace glimmer {

StatusFields::StatusFields(QStatusBar* bar) {
    auto add = [bar](const QString& widest) {
        auto* label = new QLabel;
        // Wide enough for its longest text, so the fields do not shift while the pointer moves.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
        bar->addWidget(label);
        return label;
    };
    bar->setObjectName(QStringLiteral("status_bar"));
    status_pointer = add(QStringLiteral("(255, 255) #ffffffff"));
    status_pointer->setToolTip(
        QCoreApplication::translate("glimmer::StatusFields", "The pixel under the pointer and its color"));
    status_view = add(QCoreApplication::translate("glimmer::StatusFields", "256 × 256 at 512×"));
    status_view->setToolTip(
        QCoreApplication::translate("glimmer::StatusFields", "The frame being edited and the zoom"));
    status_color = add(QCoreApplication::translate("glimmer::StatusFields", "Color #ffffffff"));
    status_color->setObjectName(QStringLiteral("status_color"));
    status_color->setToolTip(QCoreApplication::translate("glimmer::StatusFields", "The current color, alpha included"));
    // The file's name takes the rest of the bar; a name too long for it is shortened in the
    // middle, whole in the tooltip, so that the bar never makes the window wider.
    file_status = new ElidedLabel;
    file_status->setObjectName(QStringLiteral("file_status"));
    file_status->set_tip(
        QCoreApplication::translate("glimmer::StatusFields", "The file, and whether it has unsaved changes"));
    bar->addWidget(file_status, 1);
    // Each field is named by what its tooltip says it shows.
    for (QLabel* field : {status_pointer, status_view, status_color}) field->setAccessibleName(field->toolTip());
    file_status->setAccessibleName(
        QCoreApplication::translate("glimmer::StatusFields", "The file, and whether it has unsaved changes"));
}

void StatusFields::show_pointer(std::optional<PixelPos> p, const QImage& frame) {
    QString text;
    if (p && p->x >= 0 && p->x < frame.width() && p->y >= 0 && p->y < frame.height())
        text = QStringLiteral("(%1, %2) %3")
                   .arg(QString::number(p->x), QString::number(p->y), hex_rgba(pixel_at(frame, p->x, p->y)));
    if (status_pointer->text() != text) status_pointer->setText(text);
}

void StatusFields::show_view(const QImage& frame, int scale) {
    status_view->setText(QCoreApplication::translate("glimmer::StatusFields", "%1 × %2 at %3×")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(scale));
}

void StatusFields::show_color(Rgba color) {
    status_color->setText(QCoreApplication::translate("glimmer::StatusFields", "Color %1").arg(hex_rgba(color)));
}

void StatusFields::show_file(const QString& name, bool modified) {
    file_status->set_full_text(
        modified ? QCoreApplication::translate("glimmer::StatusFields", "%1 (modified)").arg(name) : name);
}

}  // namespace glimmer
