#pragma once

#include <QString>

#include "document/icon_document.h"

class QMenu;

namespace glimmer {

// How Save stores the frame of `size`. In an icon file: its storage and its variants, richest
// first ("32-bit, 8-bit, 4-bit"; "PNG"), or "Not in .ico files" for a frame larger than an ICO
// file holds. In an ICNS document, in ICNS's terms: "RGB + mask, PNG" (32), "PNG" (256), or
// "Not in .icns files" (48).
QString storage_label(const IconDocument& document, int size);
// "an icon file", or "an .icns file" for an ICNS document: the file storage_label speaks of.
QString storage_file_name(const IconDocument& document);

// The storage menu of the frame of `size` (its row's context menu, File › Storage › Active
// Frame): PNG or BMP, and the 8- and 4-bit variants; each choice is one undo step of the
// document.
void fill_storage_menu(QMenu* menu, IconDocument& document, int size);

}  // namespace glimmer
