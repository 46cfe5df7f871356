#include "panels/shortcut_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace glimmer {

QString ShortcutFilter::action_for(const QKeyEvent& event) {
    // The key, not the text it types: Caps Lock changes the text ("P") but not the key or
    // the modifiers, while Shift is a modifier.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (event.key() == Qt::Key_Z) return QStringLiteral("undo");
        if (event.key() == Qt::Key_Y) return QStringLiteral("redo");
        if (event.key() == Qt::Key_A) return QStringLiteral("select_all");
        if (event.key() == Qt::Key_C) return QStringLiteral("copy");
        if (event.key() == Qt::Key_X) return QStringLiteral("cut");
        if (event.key() == Qt::Key_V) return QStringLiteral("paste");
        return {};
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (event.key() == Qt::Key_A) return QStringLiteral("select_none");
        if (event.key() == Qt::Key_V) return QStringLiteral("paste_new_frame");
        return {};
    }
    const QString far = mods == Qt::ShiftModifier ? QStringLiteral("8") : QString();
    if (mods == Qt::ShiftModifier || mods == Qt::NoModifier) {
        switch (event.key()) {
            case Qt::Key_Left:
                return QStringLiteral("left") + far;
            case Qt::Key_Right:
                return QStringLiteral("right") + far;
            case Qt::Key_Up:
                return QStringLiteral("up") + far;
            case Qt::Key_Down:
                return QStringLiteral("down") + far;
            default:
                break;
        }
    }
    if (mods != Qt::NoModifier) return {};
    switch (event.key()) {
        case Qt::Key_Escape:
            return QStringLiteral("select_none");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QStringLiteral("drop");
        case Qt::Key_Delete:
            return QStringLiteral("delete");
        case Qt::Key_L:
            return QStringLiteral("line");
        case Qt::Key_R:
            return QStringLiteral("rectangle");
        case Qt::Key_O:
            return QStringLiteral("ellipse");
        case Qt::Key_M:
            return QStringLiteral("select");
        case Qt::Key_H:
            return QStringLiteral("hotspot");
        case Qt::Key_P:
            return QStringLiteral("pencil");
        case Qt::Key_E:
            return QStringLiteral("eraser");
        case Qt::Key_F:
            return QStringLiteral("fill");
        case Qt::Key_D:
            return QStringLiteral("dropper");
        case Qt::Key_PageUp:
            return QStringLiteral("larger");
        case Qt::Key_PageDown:
            return QStringLiteral("smaller");
        default:
            return {};
    }
}

bool ShortcutFilter::is_tool(const QString& action) {
    static const QStringList tools{QStringLiteral("pencil"),  QStringLiteral("eraser"), QStringLiteral("fill"),
                                   QStringLiteral("dropper"), QStringLiteral("line"),   QStringLiteral("rectangle"),
                                   QStringLiteral("ellipse"), QStringLiteral("select"), QStringLiteral("hotspot")};
    return tools.contains(action);
}

namespace {
// A widget that takes typed text: there a letter is a letter and Control+z its own undo.
bool takes_text(const QWidget* widget) {
    return widget && (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
                      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
                      (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable()));
}
}  // namespace

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key press that nobody accepts travels up from the focused widget to its parents, and
    // the filter sees it at each of them: act only on its first receiver.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const bool first_receiver = focus ? widget == focus : widget->isWindow();
    if (!first_receiver) return false;
    // Only in the main window, while it is the active one, and never in a text field.
    if (!main_window || QApplication::activeWindow() != main_window || widget->window() != main_window) return false;
    if (takes_text(focus)) return false;

    const QString action = action_for(*static_cast<QKeyEvent*>(event));
    if (action == QLatin1String("undo")) {
        if (on_undo) on_undo();
    } else if (action == QLatin1String("redo")) {
        if (on_redo) on_redo();
    } else if (action == QLatin1String("larger") || action == QLatin1String("smaller")) {
        if (on_frame_step) on_frame_step(action == QLatin1String("larger") ? +1 : -1);
        return true;
    } else if (is_tool(action)) {
        if (on_tool) on_tool(action);
    } else if (!action.isEmpty() && on_edit) {
        return on_edit(action);
    }
    return false;  // the key goes on to its widget
}

}  // namespace glimmer
