// The frame manager: one row per frame with thumbnail, radio button and "Lock" box.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "panels/frame_manager.h"

#include "panels/panel_util.h"
#include "panels/storage_menu.h"
#include "resample/resample.h"

namespace {

// A thumbnail that reports a left press.
class ThumbLabel : public QLabel {
public:
    std::function<void()> on_press;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && on_press) on_press();
        QLabel::mousePressEvent(event);
    }
};

constexpr int kThumb = 64;

}  // namespace

namespace glimmer {

FrameManager::FrameManager(IconDocument& document, const QFont& heading_font) : document_(document) {
    setObjectName(QStringLiteral("frames"));
    raise_panel(this);
    auto* layout =
        column_with_heading(this, QCoreApplication::translate("glimmer::FrameManager", "Frames"), heading_font);
    frame_select_var = document_.active_frame();

    fm_inner = new QWidget;
    auto* inner = new QVBoxLayout(fm_inner);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addStretch(1);
    // The rows scroll when the window is too low to show them all; the panel is as wide as
    // they need, so that every row's remove button shows.
    fm_scroll = new ColumnScroll(fm_inner);
    layout->addWidget(fm_scroll, 1);

    add_size_button = new QPushButton(QCoreApplication::translate("glimmer::FrameManager", "Add Size..."));
    add_size_button->setObjectName(QStringLiteral("add_size"));
    add_size_button->setToolTip(QCoreApplication::translate(
        "glimmer::FrameManager", "Add a frame of another size, made from the largest frame"));
    QObject::connect(add_size_button, &QPushButton::clicked, [this] {
        if (on_add_size) on_add_size();
    });
    add_padded(layout, add_size_button, 6, 4);
}

void FrameManager::select(int size) {
    if (on_select) on_select(size);
}

void FrameManager::rebuild_frame_rows() {
    clear_frame_rows();
    auto* inner = static_cast<QVBoxLayout*>(fm_inner->layout());
    for (const auto& [size, image] : document_.frames()) {
        auto* row_box = new QVBoxLayout;
        row_box->setContentsMargins(6, 4, 6, 4);
        row_box->addWidget(make_frame_row(size));
        inner->addLayout(row_box);
    }
    inner->addStretch(1);
}

// The old rows leave at once but are deleted later: the click that asked for the rebuild (a
// row's remove button) is still being delivered to one of them.
void FrameManager::clear_frame_rows() {
    for (QWidget* child : fm_inner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    QLayout* inner = fm_inner->layout();
    while (inner->count() > 0) delete inner->takeAt(0);
    thumb_labels.clear();
    frame_lock_vars.clear();
    frame_radios.clear();
    frame_lock_boxes.clear();
    frame_remove_buttons.clear();
    frame_storage_labels.clear();
    _thumb_keys.clear();
}

// Thumbnail | radio button above the "Lock" box | remove button.
QWidget* FrameManager::make_frame_row(int size) {
    auto* row = new QWidget(fm_inner);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(0);
    auto* thumb_box = new QHBoxLayout;
    thumb_box->setContentsMargins(6, 0, 6, 0);
    thumb_box->addWidget(make_thumbnail(size));
    row_layout->addLayout(thumb_box);
    row_layout->addLayout(make_select_and_lock(size), 1);
    row_layout->addWidget(make_remove_button(size), 0, Qt::AlignTop);
    // A right click on the row sets how its frame is stored.
    row->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(row, &QWidget::customContextMenuRequested, [this, row, size](QPoint at) {
        auto* menu = new QMenu(row);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        fill_storage_menu(menu, document_, size);
        menu->popup(row->mapToGlobal(at));
    });
    return row;
}

QWidget* FrameManager::make_thumbnail(int size) {
    auto* thumb = new ThumbLabel;
    thumb->setFrameStyle(QFrame::Box | QFrame::Plain);
    thumb->setLineWidth(1);
    thumb->setFixedSize(kThumb + 2, kThumb + 2);
    thumb->setStyleSheet(QStringLiteral("QLabel { background-color: white; border: 1px solid black; }"));
    thumb->on_press = [this, size] { select(size); };
    thumb->setToolTip(
        QCoreApplication::translate("glimmer::FrameManager", "%1 × %1: click to edit this frame").arg(size));
    thumb->setAccessibleName(QCoreApplication::translate("glimmer::FrameManager", "%1 × %1 frame").arg(size));
    thumb_labels[size] = thumb;
    return thumb;
}

QLayout* FrameManager::make_select_and_lock(int size) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* radio = new QRadioButton(QStringLiteral("%1 x %1").arg(size));
    radio->setAutoExclusive(false);  // exclusivity comes from frame_select_var
    radio->setChecked(size == frame_select_var);
    QObject::connect(radio, &QRadioButton::clicked, [this, size] { select(size); });
    auto* lock = new QCheckBox(QCoreApplication::translate("glimmer::FrameManager", "Lock"));
    lock->setToolTip(QCoreApplication::translate(
        "glimmer::FrameManager", "Keep this frame as drawn when saving; unlocked frames are made from the largest"));
    // The box shows the lock set: New empties it, Open locks what it took from the file.
    frame_lock_vars[size] = document_.locked_frames().count(size) ? 1 : 0;
    lock->setChecked(frame_lock_vars[size] != 0);
    QObject::connect(lock, &QCheckBox::clicked, [this, size](bool checked) {
        frame_lock_vars[size] = checked ? 1 : 0;
        document_.set_locked(size, frame_lock_vars[size] != 0);
    });
    // The storage wraps within the column ("32-bit, 8-bit," over "4-bit"): the column is as
    // wide as the radio button, and the row's remove button stays beside it.
    auto* storage = new QLabel;
    storage->setWordWrap(true);
    storage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    show_storage_label(storage, size);
    column->addWidget(radio, 0, Qt::AlignLeft);
    column->addWidget(storage);
    column->addWidget(lock, 0, Qt::AlignLeft);
    frame_storage_labels[size] = storage;
    frame_radios[size] = radio;
    frame_lock_boxes[size] = lock;
    lock->setAccessibleName(QCoreApplication::translate("glimmer::FrameManager", "Lock the %1 × %1 frame").arg(size));
    describe_row(size);
    return column;
}

// Any frame but the last can be removed.
QWidget* FrameManager::make_remove_button(int size) {
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("\u2715"));
    remove->setObjectName(QStringLiteral("remove_frame_%1").arg(size));
    remove->setAutoRaise(true);
    remove->setToolTip(QCoreApplication::translate("glimmer::FrameManager", "Remove the %1 x %1 frame").arg(size));
    remove->setAccessibleName(remove->toolTip());
    remove->setEnabled(document_.frames().size() > 1);
    QObject::connect(remove, &QToolButton::clicked, [this, size] { (void)document_.remove_frame(size); });
    frame_remove_buttons[size] = remove;
    return remove;
}

void FrameManager::set_frame_select_var(int size) {
    frame_select_var = size;
    for (const auto& [s, radio] : frame_radios) radio->setChecked(s == size);
}

void FrameManager::show_locks() {
    for (const auto& [size, box] : frame_lock_boxes) {
        frame_lock_vars[size] = document_.locked_frames().count(size) ? 1 : 0;
        box->setChecked(frame_lock_vars[size] != 0);
        describe_row(size);
    }
}

void FrameManager::describe_row(int size) {
    const auto radio = frame_radios.find(size);
    if (radio == frame_radios.end()) return;
    const bool locked = document_.locked_frames().count(size) != 0;
    radio->second->setAccessibleName(QCoreApplication::translate("glimmer::FrameManager", "%1 × %1 frame").arg(size));
    radio->second->setAccessibleDescription(
        (locked ? QCoreApplication::translate("glimmer::FrameManager", "Stored as %1; locked")
                : QCoreApplication::translate("glimmer::FrameManager", "Stored as %1; not locked"))
            .arg(storage_label(document_, size)));
}

void FrameManager::show_storage() {
    for (const auto& [size, label] : frame_storage_labels) show_storage_label(label, size);
}

void FrameManager::show_storage_label(QLabel* label, int size) {
    const QString text = storage_label(document_, size);
    label->setText(text);
    label->setToolTip(
        QCoreApplication::translate("glimmer::FrameManager",
                                    "%1: how %2 stores this frame, and its variants; right-click to change")
            .arg(text, storage_file_name(document_)));
    for (const auto& [s, shown] : frame_storage_labels)
        if (shown == label) describe_row(s);
}

void FrameManager::refresh_thumbnails(const Backdrop& backdrop, std::span<const ChangedArea> changed) {
    for (const auto& [size, label] : thumb_labels) {
        const QImage& frame = document_.shown_frames().at(size);
        // A frame whose pixels have not changed since its thumbnail was made keeps it:
        // the picture would be the same.
        const qint64 key = frame.cacheKey();
        auto known = _thumb_keys.find(size);
        if (known != _thumb_keys.end() && known->second == key && thumb_images.count(size)) continue;
        // In device pixels, over the backdrop.
        const qreal ratio = label->devicePixelRatio();
        const int side = qRound(kThumb * ratio);
        // Pixels changed where the thumbnail samples none: it is the same picture still.
        const auto area = std::find_if(changed.begin(), changed.end(),
                                       [size = size](const ChangedArea& a) { return a.size == size; });
        if (known != _thumb_keys.end() && thumb_images.count(size) && area != changed.end() &&
            !(nearest_samples(frame.width(), side, area->rect.left(), area->rect.right()) &&
              nearest_samples(frame.height(), side, area->rect.top(), area->rect.bottom()))) {
            known->second = key;
            continue;
        }
        thumb_images[size] = QPixmap::fromImage(enlarged_over_backdrop(resize_nearest(frame, side, side), 1, backdrop));
        thumb_images[size].setDevicePixelRatio(ratio);
        label->setPixmap(thumb_images[size]);
        _thumb_keys[size] = key;
    }
}

}  // namespace glimmer
