#include "panels/command_keys.h"

#include <QCoreApplication>
#include <QMenu>

#include "tools/tool_registry.h"

namespace glimmer {

namespace {

constexpr QKeyCombination key(Qt::Key k) {
    return QKeyCombination(k);
}
constexpr QKeyCombination ctrl(Qt::Key k) {
    return QKeyCombination(Qt::ControlModifier, k);
}
constexpr QKeyCombination shift(Qt::Key k) {
    return QKeyCombination(Qt::ShiftModifier, k);
}
constexpr QKeyCombination ctrl_shift(Qt::Key k) {
    return QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, k);
}

constexpr CommandKeys kCommands[] = {
    {Command::New,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "New"),
     {ctrl(Qt::Key_N)}},
    {Command::Open,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Open"),
     {ctrl(Qt::Key_O)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "drop a file on the window")},
    {Command::Save,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Save"),
     {ctrl(Qt::Key_S)}},
    {Command::SaveAs,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Save As"),
     {ctrl_shift(Qt::Key_S)}},
    {Command::Export,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Export..."),
     {ctrl(Qt::Key_E)}},
    {Command::Quit,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "File"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Quit"),
     {ctrl(Qt::Key_Q)}},
    {Command::Undo,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Undo"),
     {ctrl(Qt::Key_Z)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "the right button on the canvas")},
    {Command::Redo,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Redo"),
     {ctrl(Qt::Key_Y)}},
    {Command::Cut,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Cut"),
     {ctrl(Qt::Key_X)}},
    {Command::Copy,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Copy"),
     {ctrl(Qt::Key_C)}},
    {Command::Paste,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Paste"),
     {ctrl(Qt::Key_V)}},
    {Command::PasteNewFrame,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Paste as New Frame"),
     {ctrl_shift(Qt::Key_V)}},
    {Command::Delete,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Delete"),
     {key(Qt::Key_Delete)}},
    {Command::SelectAll,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Select All"),
     {ctrl(Qt::Key_A)}},
    {Command::SelectNone,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Edit"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Select None"),
     {ctrl_shift(Qt::Key_A), key(Qt::Key_Escape)}},
    {Command::Drop,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Drop the floating pixels"),
     {key(Qt::Key_Return), key(Qt::Key_Enter)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "a click outside the selection")},
    {Command::MoveLeft,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move left by a pixel"),
     {key(Qt::Key_Left)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "a drag inside it")},
    {Command::MoveRight,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move right by a pixel"),
     {key(Qt::Key_Right)}},
    {Command::MoveUp,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move up by a pixel"),
     {key(Qt::Key_Up)}},
    {Command::MoveDown,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move down by a pixel"),
     {key(Qt::Key_Down)}},
    {Command::MoveLeft8,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move left by 8 pixels"),
     {shift(Qt::Key_Left)}},
    {Command::MoveRight8,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move right by 8 pixels"),
     {shift(Qt::Key_Right)}},
    {Command::MoveUp8,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move up by 8 pixels"),
     {shift(Qt::Key_Up)}},
    {Command::MoveDown8,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Selection"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move down by 8 pixels"),
     {shift(Qt::Key_Down)}},
    {Command::ZoomIn,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "View"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Zoom In"),
     {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "the wheel up over the canvas (around the pointer)")},
    {Command::ZoomOut,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "View"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Zoom Out"),
     {ctrl(Qt::Key_Minus)},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "the wheel down over the canvas")},
    {Command::Fit,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "View"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Fit"),
     {ctrl(Qt::Key_0)}},
    {Command::ActualSize,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "View"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Actual Size"),
     {ctrl(Qt::Key_1)}},
    {Command::Pan,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "View"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Pan"),
     {},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "a drag with the middle button; a sideways wheel turn")},
    {Command::LargerFrame,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Frames"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "The next larger frame"),
     {key(Qt::Key_PageUp)}},
    {Command::SmallerFrame,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Frames"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "The next smaller frame"),
     {key(Qt::Key_PageDown)}},
    // The arrows are the selection's while there is one (above), the keyboard cursor's otherwise.
    {Command::CursorMove,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Canvas"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Move the keyboard cursor"),
     {},
     QT_TRANSLATE_NOOP("glimmer::CommandKeys",
                       "the arrow keys while the canvas has the focus and nothing is selected; Shift: 8 pixels")},
    {Command::CursorApply,
     QT_TRANSLATE_NOOP("glimmer::CommandKeys", "Canvas"),
     QT_TRANSLATE_NOOP("glimmer::CommandKeys",
                       "Apply the tool at the keyboard cursor; held while it moves, one stroke"),
     {key(Qt::Key_Space)}},
};

}  // namespace

QList<QKeySequence> CommandKeys::sequences() const {
    QList<QKeySequence> out;
    for (const QKeyCombination& k : keys)
        if (k.key() != Qt::Key_unknown) out << QKeySequence(k);
    return out;
}

std::span<const CommandKeys> command_keys() {
    return kCommands;
}

const CommandKeys& keys_of(Command command) {
    for (const CommandKeys& row : kCommands)
        if (row.command == command) return row;
    Q_UNREACHABLE();
}

std::optional<Command> command_for(QKeyCombination keys) {
    const QKeyCombination plain(keys.keyboardModifiers() & ~Qt::KeypadModifier, keys.key());
    if (plain.key() == Qt::Key_unknown) return std::nullopt;
    for (const CommandKeys& row : kCommands)
        for (const QKeyCombination& k : row.keys)
            if (k == plain) return row.command;
    return std::nullopt;
}

namespace {
QString row_html(const QString& name, const QString& keys, const QString& note) {
    return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td><td>%3</td></tr>")
        .arg(name.toHtmlEscaped(), keys.toHtmlEscaped(), note.toHtmlEscaped());
}
// One table, so that the columns line up from group to group.
QString heading_html(const QString& group) {
    return QStringLiteral("<tr><td colspan=\"3\"><h3>%1</h3></td></tr>").arg(group.toHtmlEscaped());
}
}  // namespace

QString keyboard_shortcuts_html() {
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">") +
                   heading_html(QCoreApplication::translate("glimmer::CommandKeys", "Tools"));
    for (const ToolInfo& tool : tool_registry()) html += row_html(tool.tool_name(), tool.letter(), tool.tool_hint());
    QString group;
    for (const CommandKeys& row : command_keys()) {
        if (row.group_name() != group) {
            group = row.group_name();
            html += heading_html(group);
        }
        QStringList keys;
        for (const QKeySequence& keys_of_row : row.sequences()) keys << keys_of_row.toString(QKeySequence::NativeText);
        const QString gesture =
            row.gesture ? QCoreApplication::translate("glimmer::CommandKeys", row.gesture) : QString();
        html += row_html(
            row.command_name(), keys.join(QStringLiteral(", ")),
            gesture.isEmpty()
                ? QString()
                : (keys.isEmpty() ? gesture
                                  : QCoreApplication::translate("glimmer::CommandKeys", "or %1").arg(gesture)));
    }
    return html + QStringLiteral("</table>");
}

QAction* add_command(QMenu* menu, Command command, Qt::ShortcutContext context, std::function<void()> act) {
    const CommandKeys& row = keys_of(command);
    QAction* action = menu->addAction(row.command_name(), std::move(act));
    action->setShortcuts(row.sequences());
    action->setShortcutContext(context);
    return action;
}

}  // namespace glimmer
