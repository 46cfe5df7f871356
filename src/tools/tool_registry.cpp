#include "tools/tool_registry.h"

namespace glimmer {

namespace {

constexpr ToolInfo kTools[] = {
    {"pencil", "Pencil", Qt::Key_P, "pencil.png", make_pencil_tool},
    {"eraser", "Eraser", Qt::Key_E, "eraser.png", make_eraser_tool},
    {"fill", "Fill", Qt::Key_F, "fill.png", make_fill_tool},
    {"dropper", "Dropper", Qt::Key_D, "dropper.png", make_dropper_tool},
    {"line", "Line", Qt::Key_L, nullptr, make_line_tool, "Shift for horizontal, vertical or 45\u00b0"},
    {"rectangle", "Rectangle", Qt::Key_R, nullptr, make_rectangle_tool,
     "Shift for a square, Ctrl to fill (to outline while Fill shapes is on)"},
    {"ellipse", "Ellipse", Qt::Key_O, nullptr, make_ellipse_tool,
     "Shift for a circle, Ctrl to fill (to outline while Fill shapes is on)"},
    {"select", "Select", Qt::Key_M, nullptr, make_select_tool,
     "drag inside the selection or use the arrow keys (Shift: 8 pixels) to move it"},
    {"hotspot", "Hotspot", Qt::Key_H, nullptr, make_hotspot_tool, "click to put a cursor's hotspot there"},
};

}  // namespace

std::span<const ToolInfo> tool_registry() {
    return kTools;
}

const ToolInfo* find_tool(const QString& id) {
    for (const ToolInfo& info : kTools)
        if (id == QLatin1String(info.id)) return &info;
    return nullptr;
}

const ToolInfo* tool_for_key(int key) {
    for (const ToolInfo& info : kTools)
        if (info.key == key) return &info;
    return nullptr;
}

QImage drawn_tool_picture(const QString& id, int size) {
    const ToolInfo* info = find_tool(id);
    if (!info || info->picture_file) return {};
    return info->make()->picture(size);
}

}  // namespace glimmer
