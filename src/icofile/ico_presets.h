#pragma once

// The storage presets of a whole icon: which entries each size gets.

#include <vector>

#include "icofile/ico_storage.h"

namespace glimmer {

enum class IcoPreset {
    Modern,    // PNG at 256, a 32-bit bitmap below (default_storage)
    Classic,   // Modern, and 8- and 4-bit variants of 16, 32 and 48 for old software and remote sessions
    Smallest,  // PNG at every size, compressed by zopfli
};

// The entries of a frame of `side` under `preset`, richest first (the one edited comes first,
// its variants after it).
std::vector<EntryStorage> preset_storages(IcoPreset preset, int side);

// How the entries of `preset` are encoded (Smallest: smallest_png).
EntryEncodeOptions preset_encode_options(IcoPreset preset);

}  // namespace glimmer
