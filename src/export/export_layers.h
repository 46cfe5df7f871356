#pragma once

// What an export sees of a document's layers: whether it has a plate, a Dark appearance of its
// own, a drawn Mono; the plate's colour; whether it is all vector. The planner decides from it
// what the targets take and what they derive; the art and the texts are made from it.

#include <QByteArray>
#include <QImage>
#include <optional>
#include <vector>

#include "document/layer_stack.h"
#include "export/export.h"

namespace glimmer {

// The stack an export works from: `source.layers`, or LayerStack::single(source.frames) when
// that is empty.
LayerStack export_stack(const ExportSource& source);

// One raster art layer at full opacity that shows in Default and Dark alone: a document whose
// frames are its art, with `vector` (when there is one) for the sizes it lacks.
bool is_plain_stack(const LayerStack& stack);

// A visible layer of the plate role shows in `appearance`.
bool has_plate(const LayerStack& stack, Appearance appearance);

// The Dark appearance differs from Default: a visible layer shows in one of the two and not
// the other, or a colour layer that shows in both has a colour of its own in Dark.
bool has_dark(const LayerStack& stack);

// The plate's colour in `appearance` when the plate is one visible colour layer at full
// opacity, and nothing else of the plate role shows; nothing otherwise.
std::optional<Rgba> plate_colour(const LayerStack& stack, Appearance appearance);

// Every visible layer that shows in Default or Dark is a vector or colour layer, and one is a
// vector: the document can be one SVG.
bool is_vector_stack(const LayerStack& stack);

// Every visible layer that shows in `appearance` is a vector or colour layer, and one is a vector.
bool is_vector_in(const LayerStack& stack, Appearance appearance);

// The layers an Icon Composer bundle is made of, bottom first: the visible layers that show in
// Default or Dark, but for the plate when its colour is the bundle's fill.
std::vector<const Layer*> composer_layers(const LayerStack& stack);

// The layers that show in `base` as one SVG document `side` wide (for a stack that is all vector
// there, is_vector_in): each vector layer's SVG squared and nested in its place, each colour
// layer a rectangle. With `with_dark` (and Default as the base), the layers of the Dark
// appearance too, and a style that shows each layer where it shows: those of Dark alone in
// `@media (prefers-color-scheme: dark)`, those of Default alone outside it. Empty when a layer
// is raster, when its SVG cannot be nested (an SVGZ that does not inflate, a document type
// declaration of its own, a root that cannot be found) or when two layers' SVGs name one id,
// with `why` saying which.
QByteArray layers_svg(const LayerStack& stack, int side, Appearance base, bool with_dark, QString* why);

// The SVG text of `svg` with its prolog (XML declaration, comments, processing instructions)
// dropped; empty when it has a document type declaration (its entities would be lost) or is no
// SVG document.
QByteArray svg_without_prolog(const QByteArray& svg);

}  // namespace glimmer
