#pragma once

// The checker of ICNS files: what keeps macOS (or other readers) from showing a file as it is
// meant. Its findings read like those of the ICO checker.

#include <QByteArray>
#include <vector>

#include "codecs/icon_finding.h"
#include "codecs/image_decoders.h"

namespace glimmer {

// Every finding in `data`: those about the header first, then each element's in file order,
// then those about the file as a whole; of each kind the first MAX_FINDINGS_OF_A_KIND and a
// line that counts the others. Errors: a header length other than the file's size; an
// element that runs past the end or states a length below its own header; a PNG in an RGB
// element (is32, il32, ih32, it32), which Finder's list view does not show; an RGB element
// without its mask; a TOC that does not list the elements that follow it; an image that
// cannot be read (in the reader's words: whatever Open leaves out is an error here).
// Warnings: a type stored twice, bytes after the last element. Every read is bounds-checked:
// any bytes may be given.
//
// `read` is what decode_icns found in `data` (an open has it already); without it the checker
// reads the file itself.
std::vector<IcoFinding> check_icns(const QByteArray& data, const DecodedImages* read = nullptr);

}  // namespace glimmer
