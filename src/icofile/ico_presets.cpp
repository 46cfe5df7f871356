/*
 * Maps a preset and a side length to the list of entries to store, and a preset to its encoding
 * options.
 */
#include "icofile/ico_presets.h"

namespace glimmer {

std::vector<EntryStorage> preset_storages(IcoPreset preset, int side) {
    switch (preset) {
        case IcoPreset::Smallest:
            return {EntryStorage::png()};
        case IcoPreset::Classic:
            if (side == 16 || side == 32 || side == 48)
                return {default_storage(side), EntryStorage::bmp(8), EntryStorage::bmp(4)};
            // Other sides share the single default entry below: Classic at 24 gives one entry, at
            // 32 three.
            break;
        case IcoPreset::Modern:
            break;
    }
    return {default_storage(side)};
}

EntryEncodeOptions preset_encode_options(IcoPreset preset) {
    EntryEncodeOptions options;
    options.smallest_png = preset == IcoPreset::Smallest;
    return options;
}

}  // namespace glimmer
