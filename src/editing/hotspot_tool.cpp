// The hotspot tool (h): a click puts the active frame's hotspot on the pixel clicked, one undo
// step; the canvas marks the hotspot of a cursor's active frame with a crosshair.
#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"

bool Glimmerdraw::_hotspot_press(glimmer::PixelPos p) {
    const QImage& frame = document.active_image();
    if (p.x < 0 || p.y < 0 || p.x >= frame.width() || p.y >= frame.height()) return true;
    document.set_hotspot(document.active_frame(), QPoint(p.x, p.y));
    return true;
}

void Glimmerdraw::_show_hotspot() {
    if (!document.has_hotspots()) return canvas->set_marker(std::nullopt);
    const QPoint at = document.hotspot(document.active_frame());
    canvas->set_marker(glimmer::PixelPos{at.x(), at.y()});
}
