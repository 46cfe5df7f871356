// The editor's layers: the Layers panel beside the frames, and the pictures each raster layer's
// frames take from its master when the frames' composite is regenerated.
#include <QActionGroup>
#include <QBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/glimmerdraw.h"
#include "open_save/frame_regenerator.h"
#include "panels/frame_manager.h"
#include "panels/layers_panel.h"

// Over the frames, in their column (Add Size... stays at its foot): the two share its height.
void Glimmerdraw::_setup_layers_panel(QBoxLayout* body) {
    auto* panel = new glimmer::LayersPanel(document, tools.context().options, panel_heading_font());
    panel->on_status = [this](const QString& text) { _show_message(text); };
    panel->on_choose_colour = [this](glimmer::Rgba start) -> std::optional<glimmer::Rgba> {
        const std::optional<QColor> chosen = dialogs.choose_rgba(root, QColor(start.r, start.g, start.b, start.a));
        if (!chosen) return std::nullopt;
        return glimmer::Rgba{uchar(chosen->red()), uchar(chosen->green()), uchar(chosen->blue()),
                             uchar(chosen->alpha())};
    };
    frame_manager->layers_panel = panel;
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
// as a document of one layer makes its frames, on the regenerator's thread; the composite
// follows (take_layer_regenerated).
void Glimmerdraw::_regenerate_layers() {
    std::vector<std::pair<glimmer::LayerId, FrameMap>> layers;
    for (const glimmer::Layer& layer : document.layers().layers())
        if (layer.kind == glimmer::LayerKind::Raster && layer.pictures.size() > 1)
            layers.emplace_back(layer.id, layer.pictures);
    regenerator->request_layers(std::move(layers), document.locked_frames());
    // Vector layers are drawn by the renderer at each size they lack (a size just added).
    const glimmer::LayerStack& stack = document.layers();
    std::vector<glimmer::VectorJob> drawings;
    for (const glimmer::Layer& layer : stack.layers()) {
        if (layer.kind != glimmer::LayerKind::Vector) continue;
        glimmer::VectorJob job{layer.id, layer.svg, {}};
        for (int size : stack.sizes())
            if (!layer.pictures.count(size)) job.sizes.push_back(size);
        if (!job.sizes.empty()) drawings.push_back(std::move(job));
    }
    vector_renderer->request(std::move(drawings));
}

// View › Appearance: Default, Dark or Mono on the canvas, the strip and the thumbnails; the
// tool bar's switch does the same.
void Glimmerdraw::_setup_appearance_menu() {
    QMenu* menu = view_menu->addMenu(QStringLiteral("Appearance"));
    menu->setObjectName(QStringLiteral("appearance_menu"));
    auto* group = new QActionGroup(menu);
    for (const glimmer::AppearanceInfo& info : glimmer::APPEARANCES) {
        QAction* action = menu->addAction(QString::fromLatin1(info.label));
        action->setCheckable(true);
        action->setChecked(info.appearance == document.shown_appearance());
        action->setData(int(info.appearance));
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, [this, a = info.appearance] { document.show_appearance(a); });
    }
}

void Glimmerdraw::_show_layers(const glimmer::DocumentChange& change) {
    using glimmer::DocumentChange;
    if (change.flags & DocumentChange::Layers) {
        const glimmer::Appearance shown = document.shown_appearance();
        if (auto* menu = view_menu->findChild<QMenu*>(QStringLiteral("appearance_menu")))
            for (QAction* action : menu->actions()) action->setChecked(action->data().toInt() == int(shown));
        toolbar->show_appearance(shown);
        // Painting goes on in the active layer, which this appearance may not show.
        if (document.active_layer_hidden_in_shown())
            root->statusBar()->showMessage(QStringLiteral("The active layer does not show in %1.")
                                               .arg(QString::fromLatin1(glimmer::appearance_info(shown).label)));
    }
    glimmer::LayersPanel* panel = frame_manager->layers_panel;
    if (!panel) return;
    if (change.flags & DocumentChange::Layers) panel->show_appearance();
    if (change.flags &
        (DocumentChange::Layers | DocumentChange::FrameSet | DocumentChange::ActiveFrame | DocumentChange::File))
        panel->rebuild();
    else if (change.flags & DocumentChange::Pixels)
        panel->pixels_changed();
}
