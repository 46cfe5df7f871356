// The vector layers' renderings, through the renderer process.
#include "layerfile/vector_layers.h"

#include <map>
#include <vector>

#include "svg/svg_render.h"

namespace glimmer {

bool render_vector_layers(LayerStack& stack, QString* error, std::stop_token cancel) {
    std::map<LayerId, std::vector<int>> missing;  // layer -> its sizes to render, largest first
    for (int size : stack.sizes())
        for (LayerId id : stack.unrendered(size)) missing[id].push_back(size);
    for (const auto& [id, sides] : missing) {
        const QString name = stack.find(id)->name;
        const Result<SvgFrames, SvgProblem> rendered = render_svg(stack.find(id)->svg, sides, cancel);
        if (!rendered.ok()) {
            *error =
                QStringLiteral("The vector layer “%1” cannot be drawn: %2").arg(name, rendered.problem().describe());
            return false;
        }
        for (int side : sides) {
            const auto it = rendered->find(side);
            if (it == rendered->end() || !stack.set_picture(id, side, it->second)) {
                *error = QStringLiteral("The vector layer “%1” was not drawn at %2 × %2.").arg(name).arg(side);
                return false;
            }
        }
    }
    return true;
}

}  // namespace glimmer
