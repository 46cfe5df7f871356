/*
 * Keeps the full text apart from the shown one; a new text, a new tip and a resize all end in
 * elide(), which cuts the middle to fit and works out the tooltip from the stored strings.
 */
#include "panels/elided_label.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace glimmer {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // a file's name is no markup
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::set_full_text(const QString& text) {
    if (text == full_) return;
    full_ = text;
    updateGeometry();
    elide();
}

void ElidedLabel::set_tip(const QString& tip) {
    tip_ = tip;
    elide();
}

// Room for a few letters and the ellipsis.
QSize ElidedLabel::minimumSizeHint() const {
    const QSize full = QLabel::minimumSizeHint();
    return {fontMetrics().horizontalAdvance(QStringLiteral("MMMM\u2026")) + 2 * margin(), full.height()};
}

QSize ElidedLabel::sizeHint() const {
    // Measured from the full text, not the shown one, so a shortened label still asks for the
    // width that would show it whole.
    const int width = fontMetrics().horizontalAdvance(full_) + 2 * margin() + 2 * frameWidth();
    return {width, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide() {
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideMiddle, room);
    if (shown != text()) setText(shown);
    const bool cut = shown != full_;
    // Both strings go into one arg call, so a "%2" within a file's name stays as it is.
    const QString tip = cut ? (tip_.isEmpty() ? full_ : QStringLiteral("%1: %2").arg(full_, tip_)) : tip_;
    if (tip != toolTip()) setToolTip(tip);
}

}  // namespace glimmer
