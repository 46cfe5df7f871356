#pragma once

#include <QFrame>
#include <QPixmap>
#include <functional>
#include <map>
#include <span>

#include "document/icon_document.h"
#include "editing/backdrop.h"
#include "panels/panel_util.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace glimmer {

class LayersPanel;

// The raised column on the right, under the heading "Frames": one row per frame, largest
// first, with its thumbnail, its radio button, how it is stored, its "Lock" box and its
// remove button, then "Add Size...". A click on a thumbnail or a radio button makes its
// frame the active one, the box locks or unlocks it and the button removes it, each through
// the document; "Add Size..." goes out through on_add_size. It shows what the document
// holds when told to (the editor's one refresh).
class FrameManager : public QFrame {
public:
    FrameManager(IconDocument& document, const QFont& heading_font);

    // The size whose radio button is on; the rows' widgets and state by size.
    int frame_select_var = 256;
    QWidget* fm_inner = nullptr;
    ColumnScroll* fm_scroll = nullptr;  // holds fm_inner; scrolls when the rows do not fit
    QPushButton* add_size_button = nullptr;
    std::map<int, QLabel*> thumb_labels;
    std::map<int, QPixmap> thumb_images;
    std::map<int, int> frame_lock_vars;
    std::map<int, QRadioButton*> frame_radios;
    std::map<int, QCheckBox*> frame_lock_boxes;
    std::map<int, QToolButton*> frame_remove_buttons;
    std::map<int, QLabel*> frame_storage_labels;
    std::map<int, qint64> _thumb_keys;  // cacheKey of the frame each thumbnail was made from
    // The Layers panel over the frames, in their column (the editor places it).
    LayersPanel* layers_panel = nullptr;

    std::function<void()> on_add_size;
    // A row's frame becomes the active one (the editor's _select_frame).
    std::function<void(int size)> on_select;

    // One row per frame of the document, with the lock boxes from the lock set.
    void rebuild_frame_rows();
    // The radio button of `size` on, the others off.
    void set_frame_select_var(int size);
    void show_locks();
    void show_storage();
    // Every thumbnail whose frame changed is made again, over `backdrop`. `changed` may say
    // where frames changed: a thumbnail that samples none of those pixels stays as it is.
    void refresh_thumbnails(const Backdrop& backdrop, std::span<const ChangedArea> changed = {});
    // Every thumbnail is made again at the next refresh.
    void forget_thumbnails() { _thumb_keys.clear(); }

private:
    void clear_frame_rows();
    QWidget* make_frame_row(int size);
    QWidget* make_thumbnail(int size);
    QLayout* make_select_and_lock(int size);
    QWidget* make_remove_button(int size);
    void select(int size);
    void show_storage_label(QLabel* label, int size);
    // The row's words for assistive technology: its size, storage and lock, on its radio button.
    void describe_row(int size);

    IconDocument& document_;
};

}  // namespace glimmer
