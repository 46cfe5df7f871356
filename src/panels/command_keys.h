#pragma once

#include <QCoreApplication>
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <span>

class QAction;
class QMenu;

namespace glimmer {

// The commands that have a key or a pointer gesture of their own.
enum class Command {
    New,
    Open,
    Save,
    SaveAs,
    Export,
    Quit,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    PasteNewFrame,
    Delete,
    SelectAll,
    SelectNone,
    Drop,
    MoveLeft,
    MoveRight,
    MoveUp,
    MoveDown,
    MoveLeft8,
    MoveRight8,
    MoveUp8,
    MoveDown8,
    ZoomIn,
    ZoomOut,
    Fit,
    ActualSize,
    Pan,
    LargerFrame,
    SmallerFrame,
    CursorMove,   // the canvas's keyboard cursor: the arrows while the canvas has the focus
    CursorApply,  // Space at the keyboard cursor
};

// One row of the one table of the commands' keys: the File, Edit and View menus take their
// entries' keys from it, the editor's keys (the shortcut filter) theirs, and Help › Keyboard
// Shortcuts its list, with the tools' keys from the tool registry.
struct CommandKeys {
    Command command;
    const char* group;  // "File", "Edit", "View": its menu; "Selection", "Frames", "Canvas": keys alone
    const char* name;   // the menu entry's text, "Save As"; or what the key does
    // Its keys, the first the one a menu shows; Qt::Key_unknown for none.
    std::array<QKeyCombination, 2> keys{};
    const char* gesture = nullptr;  // what the pointer does the same with, or nullptr

    // In the user's language.
    QString group_name() const { return QCoreApplication::translate("glimmer::CommandKeys", group); }
    QString command_name() const { return QCoreApplication::translate("glimmer::CommandKeys", name); }
    QList<QKeySequence> sequences() const;
};

// Every row, grouped as Help › Keyboard Shortcuts lists them.
std::span<const CommandKeys> command_keys();
// The row of `command` (every command has one).
const CommandKeys& keys_of(Command command);
// The command whose key is `keys` (the keypad's keys count as the others), or nothing.
std::optional<Command> command_for(QKeyCombination keys);

// Help › Keyboard Shortcuts, as rich text: the tools' keys and what Shift and Ctrl do with them
// (the tool registry), then every command's keys and pointer gestures, by group (this table).
QString keyboard_shortcuts_html();

// The menu entry of `command`: its name and keys from the table, acting in `context`.
QAction* add_command(QMenu* menu, Command command, Qt::ShortcutContext context, std::function<void()> act);

}  // namespace glimmer
