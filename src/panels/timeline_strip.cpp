/*
 * Shows a document's animation frames as a row of checkable cells with editing verbs on the left
 * and a preview on the right. The verbs change only the document; cells, duration box and enabled
 * buttons follow when document_changed is called, which rebuilds, redraws or merely queues a
 * refresh depending on the change flags. The frame being edited is the document's current one,
 * while playback keeps its own index in preview_, so playing does not move the selection. Whether
 * it plays is read from the single-shot timer alone, which each step starts again with that
 * frame's duration. Changes that arrive while the strip is hidden may just mark it stale, and the
 * next show event catches up.
 */
#include "panels/timeline_strip.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "language/plural.h"

namespace glimmer {

namespace {

constexpr int kCellPicture = 32;  // the side of a cell's picture
constexpr int kPreviewRoom = 64;  // the largest side the preview shows

// 1/60 s each, at least one: what a save stores.
int jiffies_of(int ms) {
    // Adding 500 before the division rounds to the nearest jiffy: 100 ms gives 6500 / 1000 = 6,
    // and 25 ms gives 2000 / 1000 = 2. At 8 ms the division yields 980 / 1000 = 0, which the lower
    // bound raises to 1. The product is taken in 64 bits so that a long duration cannot overflow
    // an int.
    return std::max(1, int((qint64(ms) * 60 + 500) / 1000));
}

// The tip doubles as the accessible name, since a button whose text is just an arrow would tell a
// screen reader nothing useful.
QToolButton* verb(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

}  // namespace

QString jiffies_text(int ms) {
    const int j = jiffies_of(ms);
    return plural("glimmer::TimelineStrip", "1 jiffy", QT_TRANSLATE_N_NOOP("glimmer::TimelineStrip", "%n jiffies"), j);
}

TimelineStrip::TimelineStrip(IconDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("timeline"));
    // Everything scrolls sideways where the window is narrower than the verbs: the strip asks
    // the window for no width of its own.
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    auto* sideways = new QScrollArea(this);
    sideways->setObjectName(QStringLiteral("timeline_scroll"));
    // The content stretches with the strip and scrolls only once the strip is narrower than the
    // content's minimum width.
    sideways->setWidgetResizable(true);
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    whole->addWidget(sideways);
    // Has no parent yet: setWidget below hands it to the scroll area, which then owns it. Its
    // layout has to be in place before that call.
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(2, 2, 2, 2);
    // In one row, so that the strip is low: the verbs in two lines, the cells, the preview.
    auto* verbs = new QGridLayout;
    verbs->setSpacing(2);
    add_button = verb(QCoreApplication::translate("glimmer::TimelineStrip", "Add"),
                      QCoreApplication::translate("glimmer::TimelineStrip", "Add a blank frame after this one"), this);
    duplicate_button = verb(QCoreApplication::translate("glimmer::TimelineStrip", "Duplicate"),
                            QCoreApplication::translate("glimmer::TimelineStrip", "Duplicate this frame"), this);
    delete_button = verb(QCoreApplication::translate("glimmer::TimelineStrip", "Delete"),
                         QCoreApplication::translate("glimmer::TimelineStrip", "Delete this frame"), this);
    earlier_button = verb(QStringLiteral("\u25c0"),
                          QCoreApplication::translate("glimmer::TimelineStrip", "Move this frame earlier"), this);
    later_button = verb(QStringLiteral("\u25b6"),
                        QCoreApplication::translate("glimmer::TimelineStrip", "Move this frame later"), this);
    duration_box = new QSpinBox(this);
    duration_box->setRange(1, kMaxFrameMs);
    duration_box->setSuffix(QStringLiteral(" ms"));
    duration_box->setAccessibleName(QCoreApplication::translate("glimmer::TimelineStrip", "Duration of this frame"));
    // With tracking off, valueChanged waits until typing is finished instead of firing for every
    // digit, so typing 120 does not pass through 1 and 12.
    duration_box->setKeyboardTracking(false);
    jiffies_label = new QLabel(this);
    all_button = verb(QCoreApplication::translate("glimmer::TimelineStrip", "For All"),
                      QCoreApplication::translate("glimmer::TimelineStrip", "Give every frame this duration"), this);
    play_button = verb(QCoreApplication::translate("glimmer::TimelineStrip", "Play"),
                       QCoreApplication::translate("glimmer::TimelineStrip", "Play the animation"), this);
    int column = 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{add_button, duplicate_button, delete_button, earlier_button, later_button})
        verbs->addWidget(w, 0, column++);
    verbs->addWidget(duration_box, 1, 0, 1, 2);
    verbs->addWidget(jiffies_label, 1, 2);
    verbs->addWidget(all_button, 1, 3, 1, 2);
    // After the loop column is 5, so Play stands to the right of the five verbs and spans both
    // lines. The second line fills the same five columns as 2 + 1 + 2.
    verbs->addWidget(play_button, 0, column, 2, 1);
    outer->addLayout(verbs);

    auto* cells_widget = new QWidget;
    cell_row_ = new QHBoxLayout(cells_widget);
    cell_row_->setContentsMargins(0, 0, 0, 0);
    cell_row_->setSpacing(2);
    // This stretch must stay the last item: rebuild_cells inserts each cell at its own index, in
    // front of it, which keeps the cells packed to the left.
    cell_row_->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("timeline_cells"));
    scroll->setWidget(cells_widget);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // This button is never shown; it is measured with a full-size picture and a long caption to
    // fix the height of the cell row. The horizontal scroll bar is always on and counted in, so
    // the height stays the same whether or not the cells overflow.
    QToolButton sample;
    sample.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    sample.setIconSize(QSize(kCellPicture, kCellPicture));
    QPixmap picture(kCellPicture, kCellPicture);
    picture.fill(Qt::white);
    sample.setIcon(picture);
    sample.setText(QStringLiteral("99 \u00b7 9999 ms"));
    scroll->setFixedHeight(sample.sizeHint().height() + scroll->horizontalScrollBar()->sizeHint().height());
    scroll->setMinimumWidth(2 * sample.sizeHint().width());
    outer->addWidget(scroll, 1);

    preview_label = new QLabel(this);
    preview_label->setObjectName(QStringLiteral("timeline_preview"));
    preview_label->setAlignment(Qt::AlignCenter);
    // A fixed size keeps the row from shifting as the preview goes from one picture size to
    // another; 64 + 4 leaves two pixels on each side of the largest picture.
    preview_label->setFixedSize(kPreviewRoom + 4, kPreviewRoom + 4);
    preview_label->setAccessibleName(
        QCoreApplication::translate("glimmer::TimelineStrip", "The animation at its true size"));
    outer->addWidget(preview_label);
    sideways->setWidget(content);
    sideways_ = sideways;
    // Reads sideways_ and the widget inside it, so both must be set first.
    fit_height();

    timer_ = new QTimer(this);
    // Single-shot because frames may differ in duration: show_next_step starts it again with the
    // wait of the frame it has just shown.
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { show_next_step(); });

    // The handlers capture this lambda by value, as they outlive the constructor. A refusal is
    // dropped silently when on_problem is not set.
    auto refused = [this](const Result<void>& r) {
        if (!r && on_problem) on_problem(r.problem());
    };
    // The argument tells the two verbs apart: false adds a blank frame, true a copy of the current
    // one.
    QObject::connect(add_button, &QToolButton::clicked, this,
                     [this, refused] { refused(document_.add_animation_frame(false)); });
    QObject::connect(duplicate_button, &QToolButton::clicked, this,
                     [this, refused] { refused(document_.add_animation_frame(true)); });
    QObject::connect(delete_button, &QToolButton::clicked, this,
                     [this, refused] { refused(document_.remove_animation_frame(document_.current_animation())); });
    // No bounds check here: show_current disables this button on the first frame and the next one
    // on the last, so the target index stays within the animation.
    QObject::connect(earlier_button, &QToolButton::clicked, this, [this] {
        const int at = document_.current_animation();
        document_.move_animation_frame(at, at - 1);
    });
    QObject::connect(later_button, &QToolButton::clicked, this, [this] {
        const int at = document_.current_animation();
        document_.move_animation_frame(at, at + 1);
    });
    // Stepping with the arrows updates only the jiffies text. The document gets the value on
    // editingFinished, that is on Enter or when the box loses focus, so a run of steps does not
    // become a run of changes.
    QObject::connect(duration_box, &QSpinBox::valueChanged, this,
                     [this](int ms) { jiffies_label->setText(QStringLiteral("(%1)").arg(jiffies_text(ms))); });
    QObject::connect(duration_box, &QSpinBox::editingFinished, this, [this] { set_duration_from_box(); });
    QObject::connect(all_button, &QToolButton::clicked, this,
                     [this] { document_.set_all_durations(duration_box->value()); });
    QObject::connect(play_button, &QToolButton::clicked, this, [this] { playing() ? stop() : play(); });
    // Has to come last: it fills the duration box, enables the buttons, asks the timer whether it
    // is playing and draws the preview, so all of them must exist.
    rebuild_cells();
}

void TimelineStrip::set_backdrop(const Backdrop& backdrop) {
    backdrop_ = backdrop;
    // Every picture is composed over the backdrop, so all cells are drawn anew. The preview is
    // redrawn with the frame it is on, which during playback is not the current one.
    for (int i = 0; i < int(cells.size()); ++i) show_cell(i);
    show_preview(playing() ? preview_ : document_.current_animation());
}

void TimelineStrip::set_duration_from_box() {
    document_.set_duration(document_.current_animation(), duration_box->value());
}

// Gives a null image when the frame has no picture of the active size; callers must allow for
// that.
QImage TimelineStrip::picture_of(int index) const {
    const FrameMap& frames = document_.animation_frames(index);
    const auto found = frames.find(document_.active_frame());
    return found == frames.end() ? QImage() : found->second;
}

void TimelineStrip::document_changed(const DocumentChange& change) {
    const auto flags = change.flags;
    // A hidden strip keeps no pictures up to date, but its cells' count (the tests and the
    // window read it) and its duration.
    if (!isVisible() && int(cells.size()) == document_.animation_count() &&
        !(flags & (DocumentChange::Animation | DocumentChange::FrameSet))) {
        // Makes the next showEvent rebuild the cells. A change to the frames themselves or to
        // their number does not get here and is handled at once even while hidden.
        stale_ = true;
        return;
    }
    if (flags & (DocumentChange::Animation | DocumentChange::FrameSet) ||
        int(cells.size()) != document_.animation_count()) {
        // Removing frames during playback can leave preview_ past the end: at index 4 with three
        // frames left it becomes 2.
        if (playing()) preview_ = std::min(preview_, document_.animation_count() - 1);
        rebuild_cells();
        return;
    }
    if (flags & DocumentChange::ActiveFrame) {
        // Each cell pictures the active size, so a change of size affects all of them, whereas a
        // pixel change below concerns just the current frame.
        for (int i = 0; i < int(cells.size()); ++i) show_cell(i);
        show_current();
    } else if (flags & DocumentChange::Pixels) {
        refresh_current_later();
    }
}

void TimelineStrip::refresh_current_later() {
    // Further changes before the queued call runs are covered by it, so a burst of them costs one
    // redraw.
    if (refresh_pending_) return;
    refresh_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before drawing, so that a change from here on queues a new refresh. The current
        // frame is looked up now, not when the refresh was queued.
        refresh_pending_ = false;
        show_cell(document_.current_animation());
        if (!playing()) show_preview(document_.current_animation());
    });
}

// As low as its content, with room for the sideways scroll bar.
void TimelineStrip::fit_height() {
    sideways_->setFixedHeight(sideways_->widget()->minimumSizeHint().height() +
                              sideways_->horizontalScrollBar()->sizeHint().height());
}

void TimelineStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fit_height();
    if (!stale_) return;
    stale_ = false;
    rebuild_cells();
}

// Matches the number of cells to the number of frames and reuses those that exist. Cells are added
// and removed only at the end, so the index captured by a cell's click handler stays right: going
// from five frames to three deletes the last two cells, and the rest are just redrawn.
void TimelineStrip::rebuild_cells() {
    const int count = document_.animation_count();
    while (int(cells.size()) > count) {
        delete cells.back();
        cells.pop_back();
    }
    while (int(cells.size()) < count) {
        auto* cell = new QToolButton;
        cell->setCheckable(true);
        // The checked state is set by show_current alone. A click toggles the button before its
        // handler runs, so clicking the current cell would otherwise leave it unchecked.
        cell->setAutoExclusive(false);
        cell->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        cell->setIconSize(QSize(kCellPicture, kCellPicture));
        const int index = int(cells.size());
        QObject::connect(cell, &QToolButton::clicked, this, [this, index] {
            document_.set_current_animation(index);
            show_current();  // checked again when it was current already
        });
        cell_row_->insertWidget(index, cell);
        cells.push_back(cell);
    }
    for (int i = 0; i < count; ++i) show_cell(i);
    show_current();
}

void TimelineStrip::show_cell(int index) {
    // Lets callers pass the document's current index without checking that a cell for it exists
    // yet.
    if (index < 0 || index >= int(cells.size())) return;
    QToolButton* cell = cells[size_t(index)];
    const QImage picture = picture_of(index);
    if (!picture.isNull()) {
        // Small pictures are enlarged by whole steps to keep their pixels crisp: 16 gives a zoom
        // of 2, 24 stays at 1. For 48 the division gives 0, raised to 1, and the smooth scaling
        // below brings it down to 32.
        const int zoom = std::max(1, kCellPicture / std::max(picture.width(), 1));
        QImage shown = enlarged_over_backdrop(picture, zoom, backdrop_);
        if (shown.width() > kCellPicture)
            shown = shown.scaled(kCellPicture, kCellPicture, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cell->setIcon(QPixmap::fromImage(shown));
    }
    const int ms = document_.duration(index);
    cell->setText(QStringLiteral("%1 \u00b7 %2 ms").arg(index + 1).arg(ms));
    cell->setToolTip(QCoreApplication::translate("glimmer::TimelineStrip", "Frame %1: %2 ms (%3)")
                         .arg(index + 1)
                         .arg(ms)
                         .arg(jiffies_text(ms)));
    cell->setAccessibleName(cell->toolTip());
}

void TimelineStrip::show_current() {
    const int current = document_.current_animation();
    for (int i = 0; i < int(cells.size()); ++i) cells[size_t(i)]->setChecked(i == current);
    // Blocks valueChanged while the box is filled from the document, so the jiffies text is set by
    // hand on the next lines. It is taken from the box, whose range may have clamped the value.
    const QSignalBlocker quiet(duration_box);
    duration_box->setValue(document_.duration(current));
    jiffies_label->setText(QStringLiteral("(%1)").arg(jiffies_text(duration_box->value())));
    const int count = document_.animation_count();
    delete_button->setEnabled(count > 1);
    earlier_button->setEnabled(current > 0);
    later_button->setEnabled(current < count - 1);
    // During playback the preview belongs to the timer, so selecting another frame leaves it
    // alone.
    if (!playing()) show_preview(current);
}

// The size being edited, or where it is larger than the strip has room for, the largest size
// that fits: an animated cursor is seen at its true size.
int TimelineStrip::preview_size() const {
    const FrameMap& frames = document_.frames();
    if (document_.active_frame() <= kPreviewRoom) return document_.active_frame();
    // With sides 256, 128, 48 and 32 while 256 is edited, this finds 48. With just 256 and 128
    // nothing fits and the smallest, 128, is used. There must be at least one frame, as rbegin is
    // dereferenced.
    const auto fits = frames.lower_bound(kPreviewRoom);  // largest first: the first side <= the room
    return fits == frames.end() ? frames.rbegin()->first : fits->first;
}

// Draws without touching preview_, which its callers manage. When the index is out of range or the
// frame lacks that size, the picture already shown stays.
void TimelineStrip::show_preview(int index) {
    if (index < 0 || index >= document_.animation_count()) return;
    const FrameMap& frames = document_.animation_frames(index);
    const auto found = frames.find(preview_size());
    if (found == frames.end()) return;
    const QImage& picture = found->second;
    if (picture.isNull()) return;
    // One image pixel to one device pixel.
    QPixmap shown = QPixmap::fromImage(enlarged_over_backdrop(picture, 1, backdrop_));
    // On a screen with a ratio of 2, a 32-pixel picture then takes 16 logical units and is not
    // scaled up.
    shown.setDevicePixelRatio(devicePixelRatioF());
    preview_label->setPixmap(shown);
}

void TimelineStrip::play() {
    // A second call must not jump back to the current frame or restart the wait.
    if (playing()) return;
    preview_ = document_.current_animation();
    play_button->setText(QCoreApplication::translate("glimmer::TimelineStrip", "Stop"));
    play_button->setToolTip(QCoreApplication::translate("glimmer::TimelineStrip", "Stop the animation"));
    show_preview(preview_);
    // Starting the timer is what makes playing() true. preview_ must be set before, because the
    // wait is read from it.
    timer_->start(preview_wait_ms());
}

void TimelineStrip::stop() {
    // Stopped first, so that playing() is already false while the button and the preview return to
    // the frame being edited.
    timer_->stop();
    play_button->setText(QCoreApplication::translate("glimmer::TimelineStrip", "Play"));
    play_button->setToolTip(QCoreApplication::translate("glimmer::TimelineStrip", "Play the animation"));
    preview_ = document_.current_animation();
    show_preview(preview_);
}

bool TimelineStrip::playing() const {
    return timer_->isActive();
}

int TimelineStrip::preview_wait_ms() const {
    // The clamp keeps the lookup valid if preview_ lies past the last frame. It needs at least one
    // frame, as does the modulo in show_next_step.
    return document_.duration(std::clamp(preview_, 0, document_.animation_count() - 1));
}

void TimelineStrip::show_next_step() {
    // Wraps after the last frame: with three frames, index 2 goes to 3 % 3 = 0. The single-shot
    // timer is already inactive when this runs from its timeout, so playing() is false until the
    // start below.
    preview_ = (preview_ + 1) % document_.animation_count();
    show_preview(preview_);
    timer_->start(preview_wait_ms());
}

void TimelineStrip::set_onion_skin(bool on) {
    // The callback fires only on a real change, so a listener that sets the same value again does
    // not set off a loop.
    if (onion_ == on) return;
    onion_ = on;
    if (on_onion_skin) on_onion_skin(on);
}

QImage TimelineStrip::onion_picture() const {
    const int current = document_.current_animation();
    if (!onion_ || current == 0) return {};
    // A copy to fade: scanLine detaches it from any shared data, so the document's own picture
    // keeps its alpha. The loop relies on four bytes per pixel with alpha last.
    QImage faint = to_rgba(picture_of(current - 1));
    for (int y = 0; y < faint.height(); ++y) {
        uchar* p = faint.scanLine(y);
        // Adding 2 rounds the quarter to the nearest value: 255 becomes 257 / 4 = 64, 2 becomes 1,
        // and 1 becomes 0. The colour bytes are left as they are.
        for (int x = 0; x < faint.width(); ++x) p[4 * x + 3] = uchar((p[4 * x + 3] + 2) / 4);
    }
    return faint;
}

}  // namespace glimmer
