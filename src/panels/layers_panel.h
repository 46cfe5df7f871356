#pragma once

#include <QFrame>
#include <functional>

#include "document/icon_document.h"
#include "tools/tool.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSpinBox;

namespace glimmer {

// The column under the heading "Layers", beside the frames: one row per layer of the active
// frame, the top layer first, each with its thumbnail, its eye (the row's check box: shown or
// hidden), its name (edited in place) and, for the active row, its opacity; the buttons add,
// duplicate, delete, raise, lower, merge down and flatten. Rows are dragged to reorder, or moved
// with Alt+Up and Alt+Down. Every change goes through the document, one undo step each. It
// shows what the document holds when told to (the editor's one refresh).
class LayersPanel : public QFrame {
public:
    LayersPanel(IconDocument& document, ToolOptions& options, const QFont& heading_font);

    QListWidget* list = nullptr;
    QSpinBox* opacity = nullptr;  // the active layer's, in percent
    QPushButton* add_button = nullptr;
    QPushButton* duplicate_button = nullptr;
    QPushButton* delete_button = nullptr;
    QPushButton* up_button = nullptr;
    QPushButton* down_button = nullptr;
    QPushButton* merge_button = nullptr;
    QPushButton* flatten_button = nullptr;
    QCheckBox* fill_all = nullptr;  // the fill's region from every layer
    // The appearance the views show: Default, Dark or Mono, in the order of APPEARANCES (the
    // View menu's Appearance does the same).
    QComboBox* appearance_box = nullptr;
    QPushButton* colour_button = nullptr;  // a colour layer (a plate) at the bottom
    QSpinBox* mono_threshold = nullptr;    // the document's: the art's alpha that is inside Mono

    // A colour chosen in the editor's dialog (nullopt: cancelled), starting from `start`.
    std::function<std::optional<Rgba>(Rgba start)> on_choose_colour;

    // A sentence for the status bar (why a merge was refused).
    std::function<void(const QString&)> on_status;

    // The rows follow the stack and the active layer.
    void rebuild();
    // The thumbnails follow the pixels (soon, once for many changes).
    void pixels_changed();
    void refresh_thumbnails();
    // The switch shows the appearance the document shows.
    void show_appearance();

    // The menu of a row's layer (its right click): its role, the appearances it shows in and,
    // for a colour layer, its colour in the appearance shown or in all of them. The caller owns
    // it.
    QMenu* layer_menu(LayerId id);

    // The layer of a row, and the row of a layer (-1: none).
    LayerId layer_of_row(int row) const;
    int row_of_layer(LayerId id) const;

private:
    void move_active(int by);
    void take_row_change(QListWidgetItem* item);
    void take_drop();
    bool eventFilter(QObject* watched, QEvent* event) override;

    IconDocument& document_;
    ToolOptions& options_;
    bool rebuilding_ = false;
    bool thumbnails_due_ = false;
};

// The Layers panel among `root`'s children; nullptr when it has none.
LayersPanel* find_layers_panel(QObject* root);

}  // namespace glimmer
