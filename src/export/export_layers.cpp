// What an export sees of a document's layers.
#include "export/export_layers.h"

#include <QRegularExpression>
#include <set>

#include "export/export_files.h"

namespace glimmer {

LayerStack export_stack(const ExportSource& source) {
    return source.layers.sizes().empty() ? LayerStack::single(source.frames) : source.layers;
}

bool is_plain_stack(const LayerStack& stack) {
    if (stack.count() != 1) return false;
    const Layer& layer = stack.at(0);
    return layer.kind == LayerKind::Raster && layer.role == LayerRole::Art && layer.visible &&
           layer.opacity == FULL_OPACITY && layer.appearances == AppearanceSet::standard();
}

bool has_plate(const LayerStack& stack, Appearance appearance) {
    for (const Layer& layer : stack.layers())
        if (layer.visible && layer.role == LayerRole::Plate && layer.shows_in(appearance)) return true;
    return false;
}

bool has_dark(const LayerStack& stack) {
    for (const Layer& layer : stack.layers()) {
        if (!layer.visible) continue;
        if (layer.shows_in(Appearance::Default) != layer.shows_in(Appearance::Dark)) return true;
        if (layer.kind == LayerKind::Colour && layer.shows_in(Appearance::Dark) &&
            layer.colour_in(Appearance::Dark) != layer.colour_in(Appearance::Default))
            return true;
    }
    return false;
}

std::optional<Rgba> plate_colour(const LayerStack& stack, Appearance appearance) {
    const Layer* plate = nullptr;
    for (const Layer& layer : stack.layers()) {
        if (!layer.visible || layer.role != LayerRole::Plate || !layer.shows_in(appearance)) continue;
        if (plate) return std::nullopt;
        plate = &layer;
    }
    if (!plate || plate->kind != LayerKind::Colour || plate->opacity != FULL_OPACITY) return std::nullopt;
    return plate->colour_in(appearance);
}

namespace {

bool shows_in_default_or_dark(const Layer& layer) {
    return layer.visible && (layer.shows_in(Appearance::Default) || layer.shows_in(Appearance::Dark));
}

}  // namespace

bool is_vector_stack(const LayerStack& stack) {
    bool vector = false;
    for (const Layer& layer : stack.layers()) {
        if (!shows_in_default_or_dark(layer)) continue;
        if (layer.kind == LayerKind::Raster) return false;
        vector = vector || layer.kind == LayerKind::Vector;
    }
    return vector;
}

bool is_vector_in(const LayerStack& stack, Appearance appearance) {
    bool vector = false;
    for (const Layer& layer : stack.layers()) {
        if (!layer.visible || !layer.shows_in(appearance)) continue;
        if (layer.kind == LayerKind::Raster) return false;
        vector = vector || layer.kind == LayerKind::Vector;
    }
    return vector;
}

std::vector<const Layer*> composer_layers(const LayerStack& stack) {
    const bool plate_is_fill = plate_colour(stack, Appearance::Default).has_value();
    std::vector<const Layer*> layers;
    for (const Layer& layer : stack.layers()) {
        if (!shows_in_default_or_dark(layer)) continue;
        if (plate_is_fill && layer.role == LayerRole::Plate) continue;
        layers.push_back(&layer);
    }
    return layers;
}

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// "#rrggbb" and the opacity of a colour (its alpha times the layer's opacity), for SVG.
QByteArray svg_fill(Rgba colour, int opacity) {
    const QByteArray hex = QColor(colour.r, colour.g, colour.b).name(QColor::HexRgb).toLatin1();
    const int alpha = (colour.a * opacity + 127) / 255;
    QByteArray fill = "fill=\"" + hex + "\"";
    if (alpha < 255) fill += " fill-opacity=\"" + QByteArray::number(alpha / 255.0, 'g', 4) + "\"";
    return fill;
}

QByteArray opacity_attribute(int opacity) {
    return opacity < FULL_OPACITY ? " opacity=\"" + QByteArray::number(opacity / 255.0, 'g', 4) + "\"" : QByteArray();
}

// The ids a document gives its elements.
std::set<QByteArray> ids_of(const QByteArray& svg) {
    static const QRegularExpression id(QStringLiteral("\\sid\\s*=\\s*[\"']([^\"']*)[\"']"));
    std::set<QByteArray> ids;
    const QString text = QString::fromUtf8(svg);
    for (auto it = id.globalMatch(text); it.hasNext();) ids.insert(it.next().captured(1).toUtf8());
    return ids;
}

}  // namespace

QByteArray svg_without_prolog(const QByteArray& svg) {
    qsizetype at = svg.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (at < svg.size()) {
        if (is_space(svg[at])) {
            ++at;
        } else if (svg.mid(at, 4) == "<!--") {
            const qsizetype end = svg.indexOf("-->", at + 4);
            if (end < 0) return {};
            at = end + 3;
        } else if (svg.mid(at, 2) == "<?") {
            const qsizetype end = svg.indexOf("?>", at + 2);
            if (end < 0) return {};
            at = end + 2;
        } else if (svg.mid(at, 2) == "<!") {
            return {};  // a document type declaration, whose entities the document may use
        } else {
            break;
        }
    }
    if (at >= svg.size() || svg[at] != '<') return {};
    qsizetype name_end = at + 1;
    while (name_end < svg.size() && !is_space(svg[name_end]) && svg[name_end] != '>' && svg[name_end] != '/')
        ++name_end;
    const QByteArray root = svg.mid(at + 1, name_end - at - 1);
    if (root != "svg" && !root.endsWith(":svg")) return {};
    return svg.mid(at);
}

QByteArray layers_svg(const LayerStack& stack, int side, Appearance base, bool with_dark, QString* why) {
    with_dark = with_dark && base == Appearance::Default;
    const QByteArray s = QByteArray::number(side);
    QByteArray body;
    bool classed = false;
    std::set<QByteArray> ids;
    for (const Layer& layer : stack.layers()) {
        if (!layer.visible) continue;
        const bool in_default = layer.shows_in(base);
        const bool in_dark = with_dark && layer.shows_in(Appearance::Dark);
        if (!in_default && !in_dark) continue;
        // The class that hides the layer where it does not show.
        const auto class_of = [&](bool default_too, bool dark_too) -> QByteArray {
            if (!with_dark || (default_too && dark_too)) return {};
            classed = true;
            return default_too ? " class=\"glimmer-default\"" : " class=\"glimmer-dark\"";
        };
        if (layer.kind == LayerKind::Colour) {
            const Rgba light = layer.colour_in(base), dark = layer.colour_in(Appearance::Dark);
            const QByteArray rect = "<rect width=\"100%\" height=\"100%\" ";
            if (in_default && in_dark && light == dark) {
                body += rect + svg_fill(light, layer.opacity) + "/>";
            } else {
                if (in_default)
                    body += rect.chopped(1) + class_of(true, false) + ' ' + svg_fill(light, layer.opacity) + "/>";
                if (in_dark)
                    body += rect.chopped(1) + class_of(false, true) + ' ' + svg_fill(dark, layer.opacity) + "/>";
            }
            continue;
        }
        if (layer.kind != LayerKind::Vector) {
            *why = QStringLiteral("the layer “%1” is a raster layer").arg(layer.name);
            return {};
        }
        const QByteArray text = svg_text_of(layer.svg);
        const QByteArray nested = text.isEmpty() ? QByteArray() : svg_without_prolog(square_svg(text, side));
        if (nested.isEmpty()) {
            *why = QStringLiteral("the SVG of the layer “%1” cannot be nested in another").arg(layer.name);
            return {};
        }
        for (const QByteArray& id : ids_of(nested)) {
            if (!ids.insert(id).second) {
                *why = QStringLiteral("two layers' SVGs name an element “%1”").arg(QString::fromUtf8(id));
                return {};
            }
        }
        body += "<g" + class_of(in_default, in_dark) + opacity_attribute(layer.opacity) + '>' + nested + "</g>";
    }
    QByteArray out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s +
                     "\" viewBox=\"0 0 " + s + ' ' + s + "\">";
    if (classed)
        out +=
            "<style>.glimmer-dark{display:none}@media (prefers-color-scheme: dark){.glimmer-default{display:none}"
            ".glimmer-dark{display:inline}}</style>";
    out += body + "</svg>\n";
    return out;
}

}  // namespace glimmer
