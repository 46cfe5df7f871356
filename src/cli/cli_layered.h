#pragma once

// glimmerdraw-ico and documents of layers: .glimmer documents and OpenRaster images as inputs
// (in one appearance), .glimmer as an output, and their listing.

#include <QString>
#include <QTextStream>
#include <optional>
#include <vector>

#include "document/layer.h"
#include "open_save/open_save.h"

namespace glimmer {

// "default", "dark", "mono" -> the appearance; nothing for any other word.
std::optional<Appearance> parse_appearance(const QString& word);

// Whether the file at `path` is a .glimmer document or an OpenRaster image (by content); false
// when it cannot be read (the open says why).
bool is_layered_input(const QString& path);

// Opens `input` as a document of layers (open_layered) and gives its frames in `appearance`
// as an open of a flat file would: every size of the stack as its composite and kept as it is
// (no size is regenerated from another), with each size's entries and hotspot, an icon's when
// the document's entries come from one. Of an SVG, `vector_sizes` are rendered.
OpenResult open_in_appearance(const QString& input, Appearance appearance, const std::vector<int>& vector_sizes);

// INPUT -o OUTPUT.glimmer: opens INPUT as a document of layers (a flat file as one layer, its
// frames as Save would write them, with every entry of an icon kept) and writes it. Returns
// the exit status.
int convert_to_glimmer(const QString& input, const QString& output, QTextStream& err);

// --list of a document of layers: its frames, layers and appearances, one line each.
int list_layered(const QString& path, QTextStream& out, QTextStream& err);

}  // namespace glimmer
