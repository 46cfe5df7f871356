#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <memory>
#include <span>

#include "tools/tool.h"

namespace glimmer {

// One row of the one list of tools, from which the tool bar, the Tools menu and the keys are
// made, in its order.
struct ToolInfo {
    const char* id;            // the tool identifier: "pencil", "eraser", ...
    const char* name;          // "Pencil": the Tools menu's entry
    Qt::Key key;               // its key (no modifier): Qt::Key_P
    const char* picture_file;  // its picture in the per-user data folder, or nullptr: drawn
    std::unique_ptr<Tool> (*make)();
    // What the modifiers do with it, or nullptr: the tooltip and Help › Keyboard Shortcuts.
    const char* hint = nullptr;

    QString tool_id() const { return QString::fromLatin1(id); }
    // In the user's language: "Stift".
    QString tool_name() const { return QCoreApplication::translate("glimmer::ToolInfo", name); }
    // The key's letter, "P": on the placeholder picture and in the tooltip.
    QString letter() const { return QString(QChar(key)); }
    QString tool_hint() const { return hint ? QCoreApplication::translate("glimmer::ToolInfo", hint) : QString(); }
    // "Pencil (P)"; with a hint, "Line (L): Shift for horizontal, vertical or 45°".
    QString tooltip() const {
        const QString named = QStringLiteral("%1 (%2)").arg(tool_name(), letter());
        return hint ? QStringLiteral("%1: %2").arg(named, tool_hint()) : named;
    }
};

// Every tool, in the tool bar's order: pencil, eraser, fill, dropper (the four that bring
// picture files), line, rectangle, ellipse, select, hotspot.
std::span<const ToolInfo> tool_registry();

// The row of `id`, or nullptr.
const ToolInfo* find_tool(const QString& id);
// The row whose key is `key`, or nullptr.
const ToolInfo* tool_for_key(int key);

// The drawn picture of a tool that brings no picture file, `size` pixels square (null for
// the others, and below 8 pixels).
QImage drawn_tool_picture(const QString& id, int size);

// The tools' own files.
std::unique_ptr<Tool> make_pencil_tool();
std::unique_ptr<Tool> make_eraser_tool();
std::unique_ptr<Tool> make_fill_tool();
std::unique_ptr<Tool> make_dropper_tool();
std::unique_ptr<Tool> make_line_tool();
std::unique_ptr<Tool> make_rectangle_tool();
std::unique_ptr<Tool> make_ellipse_tool();
std::unique_ptr<Tool> make_select_tool();
std::unique_ptr<Tool> make_hotspot_tool();

}  // namespace glimmer
