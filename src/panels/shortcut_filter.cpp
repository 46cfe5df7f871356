#include "panels/shortcut_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "panels/command_keys.h"
#include "tools/tool_registry.h"

namespace glimmer {

namespace {

using Action = ShortcutFilter::Action;

Action plain(Action::Kind kind) {
    Action action;
    action.kind = kind;
    return action;
}

Action edit(ToolKey key) {
    Action action = plain(Action::Kind::Edit);
    action.key = key;
    return action;
}

}  // namespace

Action ShortcutFilter::action_for(const QKeyEvent& event) {
    // The key, not the text it types: Caps Lock changes the text ("P") but not the key or
    // the modifiers, while Shift is a modifier.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        if (const ToolInfo* tool = tool_for_key(event.key())) {
            Action action = plain(Action::Kind::Tool);
            action.tool = tool->tool_id();
            return action;
        }
    }
    // The commands' keys (command_keys.h); those of the File and View menus are their menus'.
    const std::optional<Command> command = command_for(QKeyCombination(mods, Qt::Key(event.key())));
    if (!command) return {};
    switch (*command) {
        case Command::Undo:
            return plain(Action::Kind::Undo);
        case Command::Redo:
            return plain(Action::Kind::Redo);
        case Command::LargerFrame:
            return plain(Action::Kind::Larger);
        case Command::SmallerFrame:
            return plain(Action::Kind::Smaller);
        case Command::Cut:
            return edit(ToolKey::Cut);
        case Command::Copy:
            return edit(ToolKey::Copy);
        case Command::Paste:
            return edit(ToolKey::Paste);
        case Command::PasteNewFrame:
            return edit(ToolKey::PasteNewFrame);
        case Command::Delete:
            return edit(ToolKey::Delete);
        case Command::SelectAll:
            return edit(ToolKey::SelectAll);
        case Command::SelectNone:
            return edit(ToolKey::SelectNone);
        case Command::Drop:
            return edit(ToolKey::Drop);
        case Command::MoveLeft:
            return edit(ToolKey::Left);
        case Command::MoveRight:
            return edit(ToolKey::Right);
        case Command::MoveUp:
            return edit(ToolKey::Up);
        case Command::MoveDown:
            return edit(ToolKey::Down);
        case Command::MoveLeft8:
            return edit(ToolKey::Left8);
        case Command::MoveRight8:
            return edit(ToolKey::Right8);
        case Command::MoveUp8:
            return edit(ToolKey::Up8);
        case Command::MoveDown8:
            return edit(ToolKey::Down8);
        default:
            return {};
    }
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

    const Action action = action_for(*static_cast<QKeyEvent*>(event));
    switch (action.kind) {
        case Action::Kind::Undo:
            if (on_undo) on_undo();
            break;
        case Action::Kind::Redo:
            if (on_redo) on_redo();
            break;
        case Action::Kind::Larger:
        case Action::Kind::Smaller:
            if (on_frame_step) on_frame_step(action.kind == Action::Kind::Larger ? +1 : -1);
            return true;
        case Action::Kind::Tool:
            if (on_tool) on_tool(action.tool);
            break;
        case Action::Kind::Edit:
            return on_edit && on_edit(action.key);
        case Action::Kind::None:
            break;
    }
    return false;  // the key goes on to its widget
}

}  // namespace glimmer
