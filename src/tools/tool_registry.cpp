#include "tools/tool_registry.h"

#include <QCoreApplication>

namespace glimmer {

namespace {

constexpr ToolInfo kTools[] = {
    {"pencil", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Pencil"), Qt::Key_P, "pencil.png", make_pencil_tool},
    {"eraser", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Eraser"), Qt::Key_E, "eraser.png", make_eraser_tool},
    {"fill", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Fill"), Qt::Key_F, "fill.png", make_fill_tool},
    {"dropper", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Dropper"), Qt::Key_D, "dropper.png", make_dropper_tool},
    {"line", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Line"), Qt::Key_L, nullptr, make_line_tool,
     QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Shift for horizontal, vertical or 45°")},
    {"rectangle", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Rectangle"), Qt::Key_R, nullptr, make_rectangle_tool,
     QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Shift for a square, Ctrl to fill (to outline while Fill shapes is on)")},
    {"ellipse", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Ellipse"), Qt::Key_O, nullptr, make_ellipse_tool,
     QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Shift for a circle, Ctrl to fill (to outline while Fill shapes is on)")},
    {"select", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Select"), Qt::Key_M, nullptr, make_select_tool,
     QT_TRANSLATE_NOOP("glimmer::ToolInfo",
                       "drag inside the selection or use the arrow keys (Shift: 8 pixels) to move it")},
    {"hotspot", QT_TRANSLATE_NOOP("glimmer::ToolInfo", "Hotspot"), Qt::Key_H, nullptr, make_hotspot_tool,
     QT_TRANSLATE_NOOP("glimmer::ToolInfo", "click to put a cursor's hotspot there")},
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
