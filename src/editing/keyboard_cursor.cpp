/*
 * Turns arrow keys into pixel positions held inside a square frame, and lets assistive technology
 * read the canvas's current value. Two function pointers, kept for the whole process, link the
 * accessibility code to the widgets: the factory asks one whether a widget is a canvas, and the
 * interface it then creates asks the other for fresh text at each value request. Both are stored
 * before the factory is registered, since the factory refuses everything without the first.
 */
#include "editing/keyboard_cursor.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

namespace glimmer {

std::optional<PixelPos> KeyboardCursor::moved(PixelPos from, int key, Qt::KeyboardModifiers modifiers, int side) {
    const int step = (modifiers & Qt::ShiftModifier) ? 8 : 1;
    PixelPos to = from;
    switch (key) {
        case Qt::Key_Left:
            to.x -= step;
            break;
        case Qt::Key_Right:
            to.x += step;
            break;
        case Qt::Key_Up:
            to.y -= step;
            break;
        case Qt::Key_Down:
            to.y += step;
            break;
        default:
            return std::nullopt;
    }
    // The clamp follows the full step: Shift+Right from x = 29 in a 32-pixel frame reaches 37 and
    // stops at 31.
    return within(to, side);
}

PixelPos KeyboardCursor::within(PixelPos at, int side) {
    // A side of 0 still gives the range 0..0, because std::clamp needs its upper bound not to be
    // below the lower.
    const int last = std::max(side - 1, 0);
    return {std::clamp(at.x, 0, last), std::clamp(at.y, 0, last)};
}

QString canvas_accessible_name() {
    return QCoreApplication::translate("glimmer::EditorCanvas", "Canvas");
}

QString canvas_pixel_words(int side, PixelPos at, Rgba color) {
    return QCoreApplication::translate("glimmer::EditorCanvas", "%1 × %1 frame, pixel %2, %3, %4")
        .arg(side)
        .arg(at.x)
        .arg(at.y)
        .arg(hex_rgba(color));
}

namespace {

bool (*g_answers)(QWidget*) = nullptr;
QString (*g_value)(QWidget*) = nullptr;

class CanvasAccessible : public QAccessibleWidget {
public:
    explicit CanvasAccessible(QWidget* canvas) : QAccessibleWidget(canvas, QAccessible::Canvas) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value && g_value) return g_value(widget());
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* canvas_factory(const QString&, QObject* object) {
    // Null leaves the object to Qt's other factories.
    if (!g_answers || !object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    return g_answers(widget) ? new CanvasAccessible(widget) : nullptr;
}

}  // namespace

void install_canvas_accessibility(bool (*answers)(QWidget*), QString (*value)(QWidget*)) {
    if (g_answers) return;
    g_answers = answers;
    g_value = value;
    QAccessible::installFactory(canvas_factory);
}

}  // namespace glimmer
