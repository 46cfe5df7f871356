// The editor's layers: the Layers panel beside the frames, and the pictures each raster layer's
// frames take from its master when the frames' composite is regenerated.
#include <QBoxLayout>
#include <QVBoxLayout>

#include "app/glimmerdraw.h"
#include "open_save/open_save.h"
#include "panels/frame_manager.h"
#include "panels/layers_panel.h"

// Over the frames, in their column (Add Size... stays at its foot): the two share its height.
void Glimmerdraw::_setup_layers_panel(QBoxLayout* body) {
    auto* panel = new glimmer::LayersPanel(document, tools.context().options, panel_heading_font());
    panel->on_status = [this](const QString& text) { _show_message(text); };
    const int at = body->indexOf(frame_manager);
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(2);
    body->insertWidget(at, column);
    stack->addWidget(panel, 2);
    stack->addWidget(frame_manager, 3);
}

// Each raster layer's unlocked frames other than the master are made from its master picture
// as a document of one layer makes its frames; the composite follows (take_layer_regenerated).
void Glimmerdraw::_regenerate_layers() {
    const glimmer::LayerStack stack = document.layers();
    for (const glimmer::Layer& layer : stack.layers()) {
        if (layer.kind != glimmer::LayerKind::Raster || layer.pictures.size() < 2) continue;
        const FrameMap made = glimmer::regenerate_frames(layer.pictures, document.locked_frames());
        document.take_layer_regenerated(layer.id, layer.pictures.begin()->second.cacheKey(), made);
    }
}

void Glimmerdraw::_show_layers(const glimmer::DocumentChange& change) {
    glimmer::LayersPanel* panel = glimmer::find_layers_panel(root);
    if (!panel) return;
    using glimmer::DocumentChange;
    if (change.flags &
        (DocumentChange::Layers | DocumentChange::FrameSet | DocumentChange::ActiveFrame | DocumentChange::File))
        panel->rebuild();
    else if (change.flags & DocumentChange::Pixels)
        panel->pixels_changed();
}
