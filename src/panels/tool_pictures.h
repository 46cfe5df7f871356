#pragma once

#include <QPixmap>
#include <QString>

namespace glimmer {

// The pictures of the tools that bring no picture file: "line", "rectangle", "ellipse",
// "select" and "hotspot", drawn pixel by pixel on a tinted tile, `size` pixels square; a null pixmap for any
// other tool.
QPixmap drawn_tool_picture(const QString& tool, int size);

}  // namespace glimmer
