/*
 * Draws a moving two-colour outline over a view. A timer advances the dash phase and asks for a
 * repaint; painting fetches the rectangle from the callback each time, so no copy here can fall
 * behind the selection or the scroll position. An event filter on the view keeps the overlay the
 * same size as it.
 */
#include "editing/selection_overlay.h"

#include <QEvent>
#include <QPainter>

namespace glimmer {

namespace {
constexpr int kDash = 4;       // screen pixels of each dash
constexpr int kMarchMs = 120;  // one step of the dashes
}  // namespace

SelectionOverlay::SelectionOverlay(QWidget* view, std::function<std::optional<QRect>()> view_rect)
    : QWidget(view), view_rect_(std::move(view_rect)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(view->rect());
    view->installEventFilter(this);
    march_.setInterval(kMarchMs);
    QObject::connect(&march_, &QTimer::timeout, this, [this] {
        // A dash and a gap together take 2 * 4 = 8 pixels, so the phase runs from 0 to 7 and wraps
        // without a visible jump.
        phase_ = (phase_ + 1) % (2 * kDash);
        refresh();
    });
    hide();
}

void SelectionOverlay::set_shown(bool shown) {
    setVisible(shown);
    if (shown)
        march_.start();
    else
        march_.stop();
    refresh();
}

void SelectionOverlay::refresh() {
    if (isVisible()) update();
}

bool SelectionOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(static_cast<QWidget*>(watched)->rect());
    // The view still handles its own resize.
    return false;
}

void SelectionOverlay::paintEvent(QPaintEvent*) {
    const std::optional<QRect> r = view_rect_();
    if (!r) return;
    // The outline lies on the selected pixels' outer edge: its last column and row are inside.
    const QRect line = r->adjusted(0, 0, -1, -1);
    QPainter painter(this);
    // The solid white line goes down first and shows through the gaps between the black dashes.
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(line);
    QPen dashes(Qt::black, 1, Qt::CustomDashLine);
    dashes.setDashPattern({kDash, kDash});
    dashes.setDashOffset(phase_);
    painter.setPen(dashes);
    painter.drawRect(line);
}

}  // namespace glimmer
