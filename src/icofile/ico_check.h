#pragma once

// The checker of ICO and CUR files: what keeps Windows (or other readers) from showing a file
// as it is meant, and the file made right through our writer.

#include <QByteArray>
#include <QString>
#include <vector>

#include "codecs/icon_finding.h"
#include "icofile/ico.h"

namespace glimmer {

// Every finding in `data`, directory order first, then those about the file as a whole; of
// each kind the first MAX_FINDINGS_OF_A_KIND and a line that counts the others.
// Errors: a directory that cannot be read; an image that the reader cannot read (in its own
// words: whatever Open leaves out is an error here); the faults of an entry's own bytes
// (ico::entry_faults: a PNG image that is not 8-bit RGBA, a bitmap whose height is not doubled
// or is 0, more colours than its depth holds, a mask cut short, a 256 image of 8 bits per pixel
// or fewer); directory and entry header disagreeing on the size or the bits per pixel (cursors
// keep their hotspot there); 256 stored as 255; an image outside the file, or overlapping
// another or the directory (entries that point at the very same bytes share them); a cursor's
// hotspot outside its image. Warnings: a 32-bit image whose AND mask is all zero under its
// transparent pixels, or whose alpha is 0 everywhere over an empty mask (Windows draws an
// opaque square); an image repeating an earlier one (size, bits, PNG or not); no 16, 32 or 48
// image; a size Windows does not use at its scale factors (16, 20, 24, 30, 32, 36, 40, 48, 60,
// 64, 72, 80, 96, 128, 256); bytes after the last image. Every read is bounds-checked: any bytes
// may be given.
//
// `read` is what read_ico found in `data` (an open has it already); without it the checker
// reads the file itself.
std::vector<IcoFinding> check_ico(const QByteArray& data, const IcoContents* read = nullptr);

// `data` made right: every image that can be read and that an icon file holds (up to 256),
// each stored again in its own storage (its colour table kept; a 256 image of 8 bits or fewer
// as PNG, a 16-bit bitmap at 32 bits), without the images that repeat an earlier one, laid
// out anew by our writer; a cursor keeps its hotspots, moved inside their images. `dropped`
// receives a sentence for each image left out otherwise. The work is linear in the file's
// size: the reader's budgets hold for the file as a whole. A problem when the directory cannot
// be read or no image can.
Result<QByteArray, IcoProblem> fix_ico(const QByteArray& data, std::vector<QString>* dropped);

}  // namespace glimmer
