/*
 * Shows the document's layers in a list, top layer first, and turns clicks, edits, drags and keys
 * into calls on the document. The widgets hold no truth of their own: a handler changes the
 * document, and rebuild(), when called, reads the stack back into them. While the panel fills its
 * widgets it sets rebuilding_, so that handlers do not take its own updates for the user's. A row
 * finds its layer by the id kept under Qt::UserRole, not by position. Pixel changes take a lighter
 * path, where pixels_changed() queues one pass that renews the icons alone.
 */
#include "panels/layers_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "panels/panel_util.h"

namespace glimmer {

namespace {

// The side of a thumbnail in pixels; the list's icon size and minimum height follow from it. Keep
// it a multiple of 4, since layer_thumbnail divides it into four cells a side.
constexpr int kLayerThumb = 32;

// Rounds to the nearest whole percent for the spin box and the tooltip, so half of FULL_OPACITY
// reads 50. Opacities that lie between two percents lose their exact value here.
int percent_of(int opacity) {
    return int(std::lround(opacity * 100.0 / FULL_OPACITY));
}

// The way back from the spin box: 0 gives 0, 100 gives FULL_OPACITY, and values between are
// rounded to the nearest step.
int opacity_of(int percent) {
    return int(std::lround(percent * FULL_OPACITY / 100.0));
}

// The layer's own pixels of `size` over a checkerboard, kLayerThumb square.
QPixmap layer_thumbnail(const Layer& layer, int size, Appearance shown) {
    // A QImage made by size starts with undefined pixels, so the checkerboard has to cover all of
    // it: 4 cells of 8 pixels make the full 32. A side of 34 would still give cells of 8 and leave
    // a strip of 2 unpainted.
    QImage thumb(kLayerThumb, kLayerThumb, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&thumb);
    const int cell = kLayerThumb / 4;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.fillRect(x * cell, y * cell, cell, cell, (x + y) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    // A colour layer has no need of a picture: its colour in the shown appearance fills the
    // square, and its alpha lets the checkerboard through. Another layer without a picture of this
    // size leaves the bare checkerboard. The layer's opacity and visibility play no part here.
    if (layer.kind == LayerKind::Colour) {
        const Rgba c = layer.colour_in(shown);
        p.fillRect(thumb.rect(), QColor(c.r, c.g, c.b, c.a));
    } else if (const auto found = layer.pictures.find(size); found != layer.pictures.end()) {
        // Sampled, not filtered: a 1024 picture costs a thumbnail's pixels, not its own.
        p.drawImage(thumb.rect(),
                    found->second.width() > kLayerThumb
                        ? found->second.scaled(kLayerThumb, kLayerThumb, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        : found->second);
    }
    // Painting must be finished before the image is turned into a pixmap.
    p.end();
    return QPixmap::fromImage(thumb);
}

// The button has no parent yet; it gets one when its layout is part of a widget. The tip doubles
// as the accessible name, so a screen reader hears "Move the layer up" and not just "Up".
QPushButton* small_button(const QString& text, const QString& name, const QString& tip) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // The column is as wide as the frames beside it need; the buttons take what it has.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

}  // namespace

LayersPanel::LayersPanel(IconDocument& document, ToolOptions& options, const QFont& heading_font)
    : document_(document), options_(options) {
    // find_layers_panel looks the panel up by this name, so the two must change together.
    setObjectName(QStringLiteral("layers_panel"));
    raise_panel(this);
    // Texts name their translation context in full because the class has no Q_OBJECT macro: a
    // plain tr() would look them up under QFrame's context.
    auto* outer =
        column_with_heading(this, QCoreApplication::translate("glimmer::LayersPanel", "Layers"), heading_font);
    // The rows and controls scroll when the window is too low to show them.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(2);
    // As wide as the column the frames give it (its controls take what there is).
    auto* scroll = new ColumnScroll(content);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(scroll, 1);

    auto* show_row = new QHBoxLayout;
    auto* show_label = new QLabel(QCoreApplication::translate("glimmer::LayersPanel", "Show"));
    appearance_box = new QComboBox;
    appearance_box->setObjectName(QStringLiteral("appearance"));
    appearance_box->setAccessibleName(QCoreApplication::translate("glimmer::LayersPanel", "Appearance"));
    appearance_box->setToolTip(QCoreApplication::translate(
        "glimmer::LayersPanel", "The appearance the canvas, the strip and the thumbnails show"));
    // The items go in by the order of APPEARANCES. The handler below uses the item's index to pick
    // from that array, and show_appearance() uses the enum's value as the index, so enum, array
    // and box must keep one order.
    for (const AppearanceInfo& info : APPEARANCES) appearance_box->addItem(layer_label(info.label));
    show_label->setBuddy(appearance_box);
    show_row->addWidget(show_label);
    show_row->addWidget(appearance_box, 1);
    layout->addLayout(show_row);
    // QComboBox::activated comes from the user's choice alone, not from setCurrentIndex. That is
    // why this handler needs no rebuilding_ check when show_appearance() sets the box.
    QObject::connect(appearance_box, &QComboBox::activated, [this](int index) {
        if (index >= 0 && index < APPEARANCE_COUNT) document_.show_appearance(APPEARANCES[size_t(index)].appearance);
    });
    appearance_box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    list = new QListWidget;
    list->setObjectName(QStringLiteral("layer_list"));
    list->setAccessibleName(QCoreApplication::translate("glimmer::LayersPanel", "Layers"));
    list->setIconSize(QSize(kLayerThumb, kLayerThumb));
    list->setDragDropMode(QAbstractItemView::InternalMove);
    list->setDefaultDropAction(Qt::MoveAction);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Room for two rows at least: 2 * (32 + 4) = 72 pixels. Below that the surrounding scroll area
    // takes over.
    list->setMinimumHeight(2 * (kLayerThumb + 4));
    list->setMinimumWidth(0);
    list->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    // The panel sees the list's key presses first, which lets eventFilter() claim Alt+Up and
    // Alt+Down.
    list->installEventFilter(this);
    layout->addWidget(list, 1);
    // Clearing the list also reports a new current row, -1, and filling it reports others; without
    // the check these would change the active layer in the middle of a rebuild. Id 0 means no
    // layer and is passed over.
    QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
        if (rebuilding_) return;
        if (const LayerId id = layer_of_row(row)) document_.set_active_layer(id);
    });
    // itemChanged reports any change to an item: its check box and name, but also the icon and
    // tooltip the panel sets itself. take_row_change() sorts out which it was.
    QObject::connect(list, &QListWidget::itemChanged, [this](QListWidgetItem* item) { take_row_change(item); });
    QObject::connect(list->model(), &QAbstractItemModel::rowsMoved, [this] { take_drop(); });

    auto* opacity_row = new QHBoxLayout;
    auto* opacity_label = new QLabel(QCoreApplication::translate("glimmer::LayersPanel", "Opacity"));
    opacity = new QSpinBox;
    opacity->setObjectName(QStringLiteral("layer_opacity"));
    opacity->setAccessibleName(QCoreApplication::translate("glimmer::LayersPanel", "Layer opacity"));
    opacity->setRange(0, 100);
    opacity->setSuffix(QStringLiteral(" %"));
    opacity_label->setBuddy(opacity);
    opacity_row->addWidget(opacity_label);
    opacity_row->addWidget(opacity, 1);
    layout->addLayout(opacity_row);
    // rebuild() sets this box to a rounded percent. Unchecked, that would write the rounded value
    // back and alter a layer's opacity merely by showing it.
    QObject::connect(opacity, &QSpinBox::valueChanged, [this](int percent) {
        if (rebuilding_) return;
        document_.set_layer_opacity(document_.active_layer(), opacity_of(percent));
    });

    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    add_button = small_button(QCoreApplication::translate("glimmer::LayersPanel", "Add"), QStringLiteral("layer_add"),
                              QCoreApplication::translate("glimmer::LayersPanel", "Add a layer"));
    duplicate_button = small_button(QCoreApplication::translate("glimmer::LayersPanel", "Duplicate"),
                                    QStringLiteral("layer_duplicate"),
                                    QCoreApplication::translate("glimmer::LayersPanel", "Duplicate the layer"));
    delete_button =
        small_button(QCoreApplication::translate("glimmer::LayersPanel", "Delete"), QStringLiteral("layer_delete"),
                     QCoreApplication::translate("glimmer::LayersPanel", "Delete the layer"));
    up_button = small_button(QCoreApplication::translate("glimmer::LayersPanel", "Up"), QStringLiteral("layer_up"),
                             QCoreApplication::translate("glimmer::LayersPanel", "Move the layer up"));
    down_button =
        small_button(QCoreApplication::translate("glimmer::LayersPanel", "Down"), QStringLiteral("layer_down"),
                     QCoreApplication::translate("glimmer::LayersPanel", "Move the layer down"));
    merge_button =
        small_button(QCoreApplication::translate("glimmer::LayersPanel", "Merge Down"), QStringLiteral("layer_merge"),
                     QCoreApplication::translate("glimmer::LayersPanel", "Merge the layer down"));
    flatten_button =
        small_button(QCoreApplication::translate("glimmer::LayersPanel", "Flatten"), QStringLiteral("layer_flatten"),
                     QCoreApplication::translate("glimmer::LayersPanel", "Flatten the layers"));
    buttons->addWidget(add_button, 0, 0);
    buttons->addWidget(duplicate_button, 0, 1);
    buttons->addWidget(delete_button, 1, 0);
    buttons->addWidget(merge_button, 1, 1);
    buttons->addWidget(up_button, 2, 0);
    buttons->addWidget(down_button, 2, 1);
    buttons->addWidget(flatten_button, 3, 0, 1, 2);
    layout->addLayout(buttons);
    QObject::connect(add_button, &QPushButton::clicked, [this] { document_.add_layer(); });
    QObject::connect(duplicate_button, &QPushButton::clicked,
                     [this] { document_.duplicate_layer(document_.active_layer()); });
    QObject::connect(delete_button, &QPushButton::clicked,
                     [this] { document_.remove_layer(document_.active_layer()); });
    // Up adds to the stack index, because index 0 is the bottom layer while row 0 is the top one.
    QObject::connect(up_button, &QPushButton::clicked, [this] { move_active(1); });
    QObject::connect(down_button, &QPushButton::clicked, [this] { move_active(-1); });
    QObject::connect(merge_button, &QPushButton::clicked, [this] {
        // A refused merge gives its reason as the return value; it is put into words for the
        // status bar if on_status is set.
        const MergeRefusal refusal = document_.merge_layer_down(document_.active_layer());
        if (refusal != MergeRefusal::None && on_status) on_status(describe(refusal));
    });
    QObject::connect(flatten_button, &QPushButton::clicked, [this] { document_.flatten_layers(); });

    colour_button = small_button(
        QCoreApplication::translate("glimmer::LayersPanel", "Colour Layer..."), QStringLiteral("layer_colour"),
        QCoreApplication::translate("glimmer::LayersPanel", "Add a layer of one colour under the others (a plate)"));
    layout->addWidget(colour_button);
    // Starts the choice from opaque white. Without a chooser, or when the choice is cancelled,
    // nothing is added; otherwise the new layer goes in at index 0, the bottom of the stack.
    QObject::connect(colour_button, &QPushButton::clicked, [this] {
        if (!on_choose_colour) return;
        const std::optional<Rgba> colour = on_choose_colour({255, 255, 255, 255});
        if (colour)
            document_.insert_layer(0,
                                   colour_layer(QCoreApplication::translate("glimmer::LayersPanel", "Plate"), *colour));
    });

    auto* threshold_row = new QHBoxLayout;
    auto* threshold_label = new QLabel(QCoreApplication::translate("glimmer::LayersPanel", "Mono"));
    mono_threshold = new QSpinBox;
    mono_threshold->setObjectName(QStringLiteral("mono_threshold"));
    mono_threshold->setAccessibleName(QCoreApplication::translate("glimmer::LayersPanel", "Mono threshold"));
    mono_threshold->setToolTip(QCoreApplication::translate(
        "glimmer::LayersPanel", "The art's alpha from which a pixel is inside the Mono silhouette"));
    // A spin box starts at 0, so this range moves it to 1 and emits valueChanged. The handler is
    // connected only afterwards, which keeps that first jump out of the document.
    mono_threshold->setRange(1, 255);
    threshold_label->setBuddy(mono_threshold);
    threshold_row->addWidget(threshold_label);
    threshold_row->addWidget(mono_threshold, 1);
    layout->addLayout(threshold_row);
    QObject::connect(mono_threshold, &QSpinBox::valueChanged, [this](int value) {
        if (rebuilding_) return;
        // The settings are copied whole and one field is replaced, so the other appearance
        // settings go back unchanged.
        AppearanceSettings settings = document_.layers().settings();
        settings.mono_threshold = value;
        document_.set_appearance_settings(settings);
    });

    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point is in the viewport's coordinates, hence the viewport in mapToGlobal. A click below
    // the last row hits no item and opens no menu.
    QObject::connect(list, &QListWidget::customContextMenuRequested, [this](const QPoint& at) {
        QListWidgetItem* item = list->itemAt(at);
        if (!item) return;
        QMenu* menu = layer_menu(LayerId(item->data(Qt::UserRole).toUInt()));
        // popup() returns while the menu is still open, so the menu cannot be deleted here; it
        // deletes itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list->viewport()->mapToGlobal(at));
    });

    fill_all = new QCheckBox(QCoreApplication::translate("glimmer::LayersPanel", "Fill from all layers"));
    fill_all->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    fill_all->setObjectName(QStringLiteral("fill_all_layers"));
    fill_all->setToolTip(QCoreApplication::translate(
        "glimmer::LayersPanel", "The fill takes its region from every layer, not the active one alone"));
    layout->addWidget(fill_all);
    // This one writes to the shared tool options and not to the document, as it changes how the
    // fill works and not the picture.
    QObject::connect(fill_all, &QCheckBox::toggled, [this](bool on) { options_.fill_from_composite = on; });

    // Nothing here asks for width: the column is as wide as the frames make it.
    for (QWidget* control : content->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(control))
            control->setSizePolicy(QSizePolicy::Ignored, control->sizePolicy().verticalPolicy());
    // Comes last because it sets values and enabled states on widgets made throughout the
    // constructor.
    rebuild();
}

// Returns 0, read by the callers as no layer, for a row outside the list. That covers the -1 Qt
// gives when there is no current row.
LayerId LayersPanel::layer_of_row(int row) const {
    if (row < 0 || row >= list->count()) return 0;
    return LayerId(list->item(row)->data(Qt::UserRole).toUInt());
}

int LayersPanel::row_of_layer(LayerId id) const {
    for (int row = 0; row < list->count(); ++row)
        if (layer_of_row(row) == id) return row;
    return -1;
}

// Brings rows, opacity, buttons and threshold in line with the document. Row and stack index run
// in opposite directions, row = count - 1 - index: with three layers, row 0 shows index 2 and row
// 2 shows index 0.
void LayersPanel::rebuild() {
    rebuilding_ = true;
    const LayerStack stack = document_.layers();
    const int size = document_.active_frame();
    // The rows stay while they are the same layers in the same order (a click on one keeps
    // its row under the pointer); they are made again otherwise.
    bool same_rows = list->count() == stack.count();
    for (int row = 0; same_rows && row < list->count(); ++row)
        same_rows = layer_of_row(row) == stack.at(stack.count() - 1 - row).id;
    if (!same_rows) {
        list->clear();
        for (int index = stack.count() - 1; index >= 0; --index) {
            auto* item = new QListWidgetItem;
            item->setData(Qt::UserRole, uint(stack.at(index).id));
            // Qt::ItemIsDropEnabled is left out on purpose of the drag: a dragged row can then
            // land between rows, but not on top of another one.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsUserCheckable |
                           Qt::ItemIsDragEnabled);
            list->addItem(item);
        }
    }
    for (int row = 0; row < list->count(); ++row) {
        const Layer& layer = stack.at(stack.count() - 1 - row);
        QListWidgetItem* item = list->item(row);
        if (item->text() != layer.name) item->setText(layer.name);
        item->setIcon(layer_thumbnail(layer, size, document_.shown_appearance()));
        item->setCheckState(layer.visible ? Qt::Checked : Qt::Unchecked);
        // The two-string arg() fills %1 and %2 in one go, so a percent sign in a label is not
        // taken for a marker; the number then fills %3. The last % is plain text.
        item->setToolTip(
            QStringLiteral("%1 · %2 · %3 %")
                .arg(layer_label(layer_kind_info(layer.kind).label), layer_label(layer_role_info(layer.role).label))
                .arg(percent_of(layer.opacity)));
    }
    const int active = row_of_layer(document_.active_layer());
    // With no active layer the row is -1, which leaves the list without a current row; the opacity
    // box then shows 100.
    list->setCurrentRow(active);
    const Layer* current = stack.find(document_.active_layer());
    opacity->setValue(current ? percent_of(current->opacity) : 100);
    // Index 0 has nothing beneath it to merge into or move below, and the last index has nothing
    // above. In a stack of three with index 2 active, Up is off while Down, Merge Down and Delete
    // are on; a single layer turns off all four.
    const int index = stack.index_of(document_.active_layer());
    delete_button->setEnabled(stack.count() > 1);
    merge_button->setEnabled(index > 0);
    up_button->setEnabled(index >= 0 && index < stack.count() - 1);
    down_button->setEnabled(index > 0);
    flatten_button->setEnabled(document_.needs_layers());
    mono_threshold->setValue(stack.settings().mono_threshold);
    // Cleared only after the last setValue, since each of the calls above can set off a handler.
    rebuilding_ = false;
}

void LayersPanel::show_appearance() {
    const int index = int(document_.shown_appearance());
    if (appearance_box->currentIndex() != index) appearance_box->setCurrentIndex(index);
}

// Many calls in one turn of the event loop, as during a brush stroke, lead to a single refresh:
// the first starts a zero timer and the rest return at the flag. With the panel as the timer's
// context, the call is dropped if the panel is destroyed first.
void LayersPanel::pixels_changed() {
    if (thumbnails_due_) return;
    thumbnails_due_ = true;
    QTimer::singleShot(0, this, [this] { refresh_thumbnails(); });
}

void LayersPanel::refresh_thumbnails() {
    // Reset before the work, so a change reported from here on queues a new pass.
    thumbnails_due_ = false;
    const LayerStack stack = document_.layers();
    const int size = document_.active_frame();
    // setIcon fires itemChanged, which must not be read as an edit of the row. A row whose layer
    // has left the stack keeps its old icon until rebuild() removes it.
    rebuilding_ = true;
    for (int row = 0; row < list->count(); ++row)
        if (const Layer* layer = stack.find(layer_of_row(row)))
            list->item(row)->setIcon(layer_thumbnail(*layer, size, document_.shown_appearance()));
    rebuilding_ = false;
}

// Moves the active layer by a number of stack places, positive towards the top. Only a missing
// layer is stopped here; whether the target index is in range is for move_layer to judge, as the
// keys reach this even when the buttons are off.
void LayersPanel::move_active(int by) {
    const LayerStack stack = document_.layers();
    const int index = stack.index_of(document_.active_layer());
    if (index < 0) return;
    document_.move_layer(document_.active_layer(), index + by);
}

// Qt does not say what changed in the item, so its check box and text are compared with the
// document's layer. Where neither differs, nothing is sent.
void LayersPanel::take_row_change(QListWidgetItem* item) {
    if (rebuilding_) return;
    const LayerId id = LayerId(item->data(Qt::UserRole).toUInt());
    const LayerStack stack = document_.layers();
    const Layer* layer = stack.find(id);
    if (!layer) return;
    const bool visible = item->checkState() == Qt::Checked;
    if (visible != layer->visible) {
        document_.set_layer_visible(id, visible);
        return;
    }
    // When the document refuses the new name, the row still shows what was typed; rebuild() puts
    // the layer's own name back.
    if (item->text() != layer->name && !document_.rename_layer(id, item->text())) rebuild();
}

// A drag that let a row go elsewhere: the rows' order, top first, is the stack's new order.
void LayersPanel::take_drop() {
    if (rebuilding_) return;
    // Pressing on a row makes it current, and so its layer active, before the drag begins. The
    // dragged layer is therefore the active one, and its new row is found by id.
    const LayerId moved = document_.active_layer();
    const int row = row_of_layer(moved);
    if (row < 0) return;
    // Turns the row back into a stack index: among four rows, a layer dropped at row 1 goes to
    // index 4 - 1 - 1 = 2.
    const int index = list->count() - 1 - row;
    // The rows rebuild once the stack changed, and the drop's own rows go: later, not in the
    // middle of the view's drop.
    QTimer::singleShot(0, this, [this, moved, index] {
        // On refusal the stack keeps its order while the list shows the dropped one, so the rows
        // are made to match again.
        if (!document_.move_layer(moved, index)) rebuild();
    });
}

bool LayersPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt has to be the only modifier. Returning true keeps the key from the list, which would
        // otherwise use the arrow to change the current row.
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            move_active(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Builds the menu from the layer as it is now. An unknown id gives an empty menu, not nullptr. The
// actions capture the id and not the layer pointer, because that points into a local copy of the
// stack that ends with this function.
QMenu* LayersPanel::layer_menu(LayerId id) {
    auto* menu = new QMenu(this);
    const LayerStack stack = document_.layers();
    const Layer* layer = stack.find(id);
    if (!layer) return menu;
    for (const LayerRoleInfo& info : LAYER_ROLES) {
        QAction* action = menu->addAction(layer_label(info.label));
        action->setCheckable(true);
        action->setChecked(layer->role == info.role);
        // triggered comes from the user's click, so the setChecked above does not set a role.
        QObject::connect(action, &QAction::triggered, this,
                         [this, id, role = info.role] { document_.set_layer_role(id, role); });
    }
    menu->addSeparator();
    for (const AppearanceInfo& info : APPEARANCES) {
        QAction* action = menu->addAction(
            QCoreApplication::translate("glimmer::LayersPanel", "Shows in %1").arg(layer_label(info.label)));
        action->setCheckable(true);
        action->setChecked(layer->shows_in(info.appearance));
        // Connected after setChecked, because toggled also fires when code changes the check.
        // Earlier, opening the menu would already write to the document. The handler changes one
        // entry in a copy of the layer's current set and hands the whole set back.
        QObject::connect(action, &QAction::toggled, this, [this, id, a = info.appearance](bool on) {
            const Layer* now = document_.layers().find(id);
            if (!now) return;
            AppearanceSet set = now->appearances;
            if (on)
                set.insert(a);
            else
                set.erase(a);
            document_.set_layer_appearances(id, set);
        });
    }
    if (layer->kind == LayerKind::Colour) {
        menu->addSeparator();
        // Fixed when the menu is built, so the colour goes to the appearance the menu entry names,
        // even if the view has switched to another since.
        const Appearance shown = document_.shown_appearance();
        const QString label = layer_label(appearance_info(shown).label);
        QObject::connect(
            menu->addAction(QCoreApplication::translate("glimmer::LayersPanel", "Colour in %1...").arg(label)),
            &QAction::triggered, this, [this, id, shown] {
                const Layer* now = document_.layers().find(id);
                if (!now || !on_choose_colour) return;
                if (const auto colour = on_choose_colour(now->colour_in(shown)))
                    document_.set_layer_colour(id, *colour, shown);
            });
        QObject::connect(
            menu->addAction(QCoreApplication::translate("glimmer::LayersPanel", "Colour in Every Appearance...")),
            &QAction::triggered, this, [this, id] {
                // Starts from the layer's base colour rather than the one for the shown
                // appearance, and passes no appearance along with the result.
                const Layer* now = document_.layers().find(id);
                if (!now || !on_choose_colour) return;
                if (const auto colour = on_choose_colour(now->colour)) document_.set_layer_colour(id, *colour);
            });
    }
    return menu;
}

// Searches by object name as a QFrame and then casts, since without Q_OBJECT findChild cannot tell
// a LayersPanel from another QFrame. A null root, no match, or a frame of another class under that
// name gives nullptr.
LayersPanel* find_layers_panel(QObject* root) {
    return root ? dynamic_cast<LayersPanel*>(root->findChild<QFrame*>(QStringLiteral("layers_panel"))) : nullptr;
}

}  // namespace glimmer
