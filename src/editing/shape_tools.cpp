// The line, rectangle and ellipse tools.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <algorithm>

#include "app/glimmerdraw.h"
#include "editing/canvas_view.h"
#include "editing/shape_raster.h"

using glimmer::PixelPos;
using glimmer::Shape;

namespace {

// Keeps the modifiers of every pointer event that reaches the canvas, before the canvas
// handles it: Shift and Alt shape what the drag draws.
class ModifierWatch : public QObject {
public:
    ModifierWatch(QObject* parent, Qt::KeyboardModifiers* out) : QObject(parent), out_(out) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                *out_ = static_cast<QMouseEvent*>(event)->modifiers();
                break;
            default:
                break;
        }
        return false;
    }

private:
    Qt::KeyboardModifiers* out_;
};

std::optional<Shape> shape_of_tool(const QString& tool) {
    if (tool == QLatin1String("line")) return Shape::Line;
    if (tool == QLatin1String("rectangle")) return Shape::Rectangle;
    if (tool == QLatin1String("ellipse")) return Shape::Ellipse;
    return std::nullopt;
}

}  // namespace

void Glimmerdraw::_setup_shape_tools() {
    canvas->viewport()->installEventFilter(new ModifierWatch(canvas->viewport(), &pointer_modifiers));
    shape_fill_box = new QCheckBox(QStringLiteral("Fill shapes"));
    shape_fill_box->setObjectName(QStringLiteral("shape_fill"));
    shape_fill_box->setFocusPolicy(Qt::NoFocus);
    shape_fill_box->setToolTip(QStringLiteral("Rectangles and ellipses filled (Alt while drawing: the other way)"));
    auto* strip = static_cast<QHBoxLayout*>(toolbar->layout());
    strip->insertWidget(strip->count() - 1, shape_fill_box);  // before the closing stretch
}

bool Glimmerdraw::_tool_press(PixelPos p) {
    if (current_tool == QLatin1String("select")) return _select_press(p);
    drop_selection();
    if (current_tool == QLatin1String("hotspot")) return _hotspot_press(p);
    // A colour is used when it is drawn with.
    const QSize side = document.active_image().size();
    if (current_tool != QLatin1String("eraser") && current_tool != QLatin1String("dropper") && p.x >= 0 && p.y >= 0 &&
        p.x < side.width() && p.y < side.height())
        _remember_color(current_color);
    const std::optional<Shape> shape = shape_of_tool(current_tool);
    if (!shape) return false;
    _end_live_shape(false);
    _push_undo();
    is_drawing = true;
    _live_shape = LiveShape{*shape, p};
    const QImage& frame = document.active_image();
    _live_mask.assign(static_cast<size_t>(frame.width()) * frame.height(), 0);
    _show_live_shape(p);
    return true;
}

bool Glimmerdraw::_tool_drag(PixelPos p) {
    if (_select_drag(p)) return true;
    if (!_live_shape) return false;
    _show_live_shape(p);
    return true;
}

void Glimmerdraw::_tool_release() {
    _select_release();
    _end_live_shape(true);
}

// Only the pixels whose look changes are written and repainted: those the shape leaves and
// those it reaches.
void Glimmerdraw::_show_live_shape(PixelPos to) {
    const QImage& frame = document.active_image();
    const int w = frame.width();
    const int h = frame.height();
    if (_live_mask.size() != static_cast<size_t>(w) * h || canvas_image.size() != frame.size()) return;
    const LiveShape& live = *_live_shape;
    const PixelPos end = pointer_modifiers & Qt::ShiftModifier ? glimmer::constrain_end(live.shape, live.from, to) : to;
    const bool filled = shape_fill_box->isChecked() != bool(pointer_modifiers & Qt::AltModifier);
    _next_live_pixels.clear();
    glimmer::for_each_shape_pixel(live.shape, live.from, end, filled, [&](int x, int y) {
        if (x < 0 || x >= w || y < 0 || y >= h) return;
        _next_live_pixels.push_back({x, y});
        _live_mask[static_cast<size_t>(y) * w + x] |= 2;
    });
    _live_changed.clear();
    for (const PixelPos& p : _live_pixels) {
        uint8_t& mark = _live_mask[static_cast<size_t>(p.y) * w + p.x];
        if (mark & 2) continue;
        mark = 0;
        _put_canvas_pixel(p, glimmer::pixel_at(frame, p.x, p.y));
        _live_changed.push_back(p);
    }
    for (const PixelPos& p : _next_live_pixels) {
        uint8_t& mark = _live_mask[static_cast<size_t>(p.y) * w + p.x];
        if (mark == 2) {
            _put_canvas_pixel(p, current_color);
            _live_changed.push_back(p);
        }
        mark = 1;
    }
    _live_pixels.swap(_next_live_pixels);
    _repaint_in_bands(_live_changed);
}

// The canvas repaints the bounding box of what it is given: the changed pixels go to it in
// bands of 8 rows, split where a band's pixels lie 8 or more columns apart, so that a shape's
// far edges do not make it repaint everything between them.
void Glimmerdraw::_repaint_in_bands(std::vector<PixelPos>& pixels) {
    constexpr int kBand = 8;
    std::sort(pixels.begin(), pixels.end(), [](const PixelPos& a, const PixelPos& b) {
        return a.y / kBand != b.y / kBand ? a.y / kBand < b.y / kBand : a.x < b.x;
    });
    size_t first = 0;
    for (size_t i = 1; i <= pixels.size(); ++i) {
        if (i < pixels.size() && pixels[i].y / kBand == pixels[first].y / kBand &&
            pixels[i].x - pixels[i - 1].x < kBand)
            continue;
        canvas->repaint_pixels(std::span<const PixelPos>(pixels).subspan(first, i - first));
        first = i;
    }
}

void Glimmerdraw::_end_live_shape(bool commit) {
    if (!_live_shape) return;
    _live_shape.reset();
    std::vector<PixelPos> pixels;
    pixels.swap(_live_pixels);
    if (commit) {
        // The document reports the pixels that changed colour; the canvas shows the others
        // in that colour already.
        document.set_pixels(document.active_frame(), pixels, current_color);
    } else if (canvas_image.size() == document.active_image().size()) {
        _show_changed_pixels(pixels);
    }
}
