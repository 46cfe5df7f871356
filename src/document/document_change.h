#pragma once

#include <QFlags>
#include <QRect>
#include <span>

#include "document/pixel_pos.h"

namespace glimmer {

// Pixels of one frame that changed: all of them lie in `rect` (the frame's pixels).
struct ChangedArea {
    int size = 0;
    QRect rect;
    friend bool operator==(const ChangedArea&, const ChangedArea&) = default;
};

// What one operation of the document changed, reported once when it ends.
struct DocumentChange {
    enum Flag {
        Pixels = 0x01,       // pixels of `size`, or of any frame when `size` is 0
        FrameSet = 0x02,     // the sizes of the frames
        Locks = 0x04,        // locked_frames
        ActiveFrame = 0x08,  // active_frame (also when it was chosen again)
        Modified = 0x10,     // is_modified()
        File = 0x20,         // file_path or file_kind
        // The frames that Save makes from the master (every unlocked one but the master) may
        // now differ from what the master would give: make them again (take_regenerated).
        Regenerate = 0x40,
        Storage = 0x80,    // how sizes are stored: storage(), variants()
        Hotspots = 0x100,  // a cursor's hotspots
        // The animation frames: their sequence, their durations, or which one is edited (then
        // every picture, lock, storage and hotspot shown is another frame's).
        Animation = 0x200,
        Layers = 0x400,    // the layer stack (its layers, their properties) or the active layer
    };
    Q_DECLARE_FLAGS(Flags, Flag)
    static constexpr Flags everything() {
        return {Pixels | FrameSet | Locks | ActiveFrame | Modified | File | Regenerate | Storage | Hotspots | Animation |
                Layers};
    }

    Flags flags;
    int size = 0;
    // With Pixels of one frame: when not empty, exactly these pixels of it changed. Valid only
    // during the notification.
    std::span<const PixelPos> pixels{};
    // With Pixels: when not empty, the frames whose pixels changed, each with the rectangle
    // that holds its changed pixels; no other frame changed. Valid only during the
    // notification.
    std::span<const ChangedArea> areas{};
};
Q_DECLARE_OPERATORS_FOR_FLAGS(DocumentChange::Flags)

}  // namespace glimmer
