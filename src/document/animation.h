#pragma once

// The animation frames of a document: each has the document's sizes, its own pictures, locks,
// storage and hotspots, and a duration. The frame being edited lives in DocumentState's own
// fields (history.h); the others wait in its slots as AnimationFrame (the current one's slot keeps
// its duration and source frame).

#include <QImage>
#include <set>
#include <vector>

#include "document/entry_storage.h"
#include "document/frame_set.h"
#include "document/layer_stack.h"

namespace glimmer {

// The most animation frames a document holds: as many as an animated cursor may.
inline constexpr int MAX_ANIMATION_FRAMES = 1024;
// How long a new animation frame shows: six jiffies of 1/60 s.
inline constexpr int kDefaultFrameMs = 100;
// The longest duration a frame may have (a minute).
inline constexpr int kMaxFrameMs = 60'000;

// One animation frame as it waits while another is edited.
struct AnimationFrame {
    FrameMap frames;
    std::set<int> locked_frames;
    StorageMap storage;
    HotspotMap hotspots;
    std::set<int> drawn;
    int duration_ms = kDefaultFrameMs;
    // The frame of the animated file it was opened from (an ANI file's frame), which a save
    // writes back as it was while the frame is unchanged; -1 for none.
    int source_frame = -1;
    LayerStack layers;  // empty for a frame of one plain layer (history.h)
};

// A change of the sequence of animation frames, kept by an undo step as the change that takes
// it back (apply_sequence_edit gives that).
struct SequenceEdit {
    enum class Kind { Insert, Remove, Move, Durations, Slots };
    Kind kind = Kind::Durations;
    int index = 0;               // Insert: where `frame` goes; Remove: which frame; Move: from
    int to = 0;                  // Move: where to
    AnimationFrame frame;        // Insert: the frame
    std::vector<int> durations;  // Durations: every frame's, in order
    // Slots: every waiting frame as it is to be (the current one's slot keeps its duration
    // alone), for a change of the document's sizes in every frame at once.
    std::vector<AnimationFrame> waiting;
    int current = 0;  // the frame being edited afterwards (not for Slots)
};

}  // namespace glimmer
