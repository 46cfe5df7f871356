#pragma once

#include <QColor>
#include <QDialog>
#include <map>

#include "app/export_choice.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace glimmer {

// The Export dialog: a check box per target (export/export.h's table), the folder (typed or
// chosen), the name, the background colour, the macOS, web and tray options, and the preview of
// the current choice (what is made, where each size comes from, what is derived), made anew on
// every change.
class ExportDialog : public QDialog {
public:
    ExportDialog(QWidget* parent, const ExportChoice& initial, ExportPreviewer preview);
    ExportChoice choice() const;

    std::map<QString, QCheckBox*> target_boxes;  // by target name
    QLineEdit* folder_field = nullptr;
    QPushButton* browse_button = nullptr;
    QLineEdit* name_field = nullptr;
    QPushButton* background_button = nullptr;
    QCheckBox* inset_box = nullptr;
    QCheckBox* iconset_box = nullptr;
    QCheckBox* svg_favicon_box = nullptr;
    QCheckBox* tray_mono_box = nullptr;
    QLabel* preview_label = nullptr;
    QDialogButtonBox* buttons = nullptr;
    QPushButton* export_button = nullptr;

private:
    void show_background();
    void update_preview();
    QColor background_;
    ExportPreviewer preview_;
};

}  // namespace glimmer
