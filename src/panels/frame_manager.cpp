// The frame manager: one row per frame with thumbnail, radio button and "Lock" box.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/glimmerdraw.h"
#include "icofile/icon_io.h"
#include "panels/panel_util.h"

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

void Glimmerdraw::_setup_frame_manager() {
    auto* panel = glimmer::raised_panel();
    auto* layout = glimmer::column_with_heading(panel, QStringLiteral("Frames"), panel_heading_font());

    frame_select_var = active_frame;
    thumb_labels.clear();
    thumb_images.clear();
    frame_lock_vars.clear();

    fm_inner = new QWidget;
    auto* inner = new QVBoxLayout(fm_inner);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addStretch(1);
    layout->addWidget(fm_inner, 1);

    frame_manager = panel;
    _body_layout->addWidget(panel);
    _rebuild_frame_rows();
}

void Glimmerdraw::_rebuild_frame_rows() {
    auto* inner = static_cast<QVBoxLayout*>(fm_inner->layout());
    for (QWidget* child : fm_inner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    while (inner->count() > 0) delete inner->takeAt(0);
    thumb_labels.clear();
    frame_lock_vars.clear();
    frame_radios.clear();
    frame_lock_boxes.clear();
    _thumb_keys.clear();

    for (const auto& [size, image] : frames) {
        const int s = size;
        auto* row = new QWidget(fm_inner);
        auto* row_layout = new QHBoxLayout(row);
        row_layout->setContentsMargins(0, 0, 0, 0);
        row_layout->setSpacing(0);

        auto* thumb = new ThumbLabel;
        thumb->setFrameStyle(QFrame::Box | QFrame::Plain);
        thumb->setLineWidth(1);
        thumb->setFixedSize(kThumb + 2, kThumb + 2);
        // Transparent pixels show white, as on the canvas.
        thumb->setStyleSheet(QStringLiteral("QLabel { background-color: white; border: 1px solid black; }"));
        thumb->on_press = [this, s] { _select_frame(s); };
        thumb->setToolTip(QStringLiteral("%1 \u00d7 %1: click to edit this frame").arg(s));
        auto* thumb_box = new QHBoxLayout;
        thumb_box->setContentsMargins(6, 0, 6, 0);
        thumb_box->addWidget(thumb);
        row_layout->addLayout(thumb_box);
        thumb_labels[s] = thumb;

        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* radio = new QRadioButton(QStringLiteral("%1 x %1").arg(s));
        radio->setAutoExclusive(false);  // exclusivity comes from frame_select_var
        radio->setChecked(s == frame_select_var);
        QObject::connect(radio, &QRadioButton::clicked, [this, s] { _select_frame(s); });
        auto* lock = new QCheckBox(QStringLiteral("Lock"));
        lock->setToolTip(
            QStringLiteral("Keep this frame as drawn when saving; unlocked frames are made from the largest"));
        frame_lock_vars[s] = 0;
        QObject::connect(lock, &QCheckBox::clicked, [this, s](bool checked) {
            frame_lock_vars[s] = checked ? 1 : 0;
            _toggle_lock(s);
        });
        column->addWidget(radio, 0, Qt::AlignLeft);
        column->addWidget(lock, 0, Qt::AlignLeft);
        row_layout->addLayout(column, 1);
        frame_radios[s] = radio;
        frame_lock_boxes[s] = lock;

        auto* row_box = new QVBoxLayout;
        row_box->setContentsMargins(6, 4, 6, 4);
        row_box->addWidget(row);
        inner->addLayout(row_box);
    }
    inner->addStretch(1);
}

void Glimmerdraw::_set_frame_select_var(int size) {
    frame_select_var = size;
    for (const auto& [s, radio] : frame_radios) radio->setChecked(s == size);
}

void Glimmerdraw::_select_frame(int size) {
    active_frame = size;
    _set_frame_select_var(size);
    update_canvas();
}

void Glimmerdraw::_toggle_lock(int size) {
    if (frame_lock_vars[size] != 0)
        locked_frames.insert(size);
    else
        locked_frames.erase(size);
}

void Glimmerdraw::_refresh_thumbnails() {
    for (const auto& [size, label] : thumb_labels) {
        const QImage& frame = frames.at(size);
        // A frame whose pixels have not changed since its thumbnail was made keeps it:
        // the picture would be the same.
        const qint64 key = frame.cacheKey();
        auto known = _thumb_keys.find(size);
        if (known != _thumb_keys.end() && known->second == key && thumb_images.count(size)) continue;
        thumb_images[size] = QPixmap::fromImage(glimmer::resize_nearest(frame, kThumb, kThumb));
        label->setPixmap(thumb_images[size]);
        _thumb_keys[size] = key;
    }
}
