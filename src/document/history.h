#pragma once

// The undo history as commands: each step keeps only what its edit changed (the tiles of the
// pictures it wrote, the lock set, the frame set, the storage, the hotspots) and takes it back
// or does it again by trading that with the document's state.

#include <QImage>
#include <QRect>
#include <optional>
#include <set>
#include <vector>

#include "document/animation.h"
#include "document/document_change.h"
#include "document/entry_storage.h"
#include "document/frame_set.h"
#include "document/layer_stack.h"

namespace glimmer {

// The side of the square tiles whose pixels a step keeps (those at the right and bottom edges
// of a picture are cut to it).
inline constexpr int kTileSide = 64;

// Which picture of the document some pixels belong to: the frame of one size in one animation
// frame (its index in the sequence), or one layer's picture of that size there. Layer 0 is the
// frame itself (the composite of a layered document); a document of one plain layer has no
// stack, and its frames are that layer's pictures.
struct PictureKey {
    int size = 0;
    int animation = 0;
    LayerId layer = 0;
    friend auto operator<=>(const PictureKey&, const PictureKey&) = default;
};

// Everything that the history takes back and does again: the frames, the locked sizes, each
// size's storage, a cursor's hotspots, the master value, and the sizes drawn on by hand while
// they were the master (such a frame is locked when a larger one takes its place, so that
// Save keeps it as drawn).
struct DocumentState {
    FrameMap frames;
    std::set<int> locked_frames;
    StorageMap storage;
    HotspotMap hotspots;
    int master_size = 256;
    std::set<int> drawn;
    // The animation frames in order (animation.h). The one at `current` is being edited: its
    // pictures, locks, storage, hotspots, drawn sizes and layers are the fields above, and its
    // slot holds its duration alone. A document of one animation frame has one slot.
    std::vector<AnimationFrame> animation = std::vector<AnimationFrame>(1);
    int current = 0;
    // The layers of a layered document, and then `frames` are their Default composites; empty
    // for a document of one plain layer, whose frames are its pictures.
    LayerStack layers;

    bool layered() const { return layers.count() > 0; }
    // The picture of `key`; nullptr when the document has none.
    QImage* picture(PictureKey key);
    const QImage* picture(PictureKey key) const;

    // ---- Animation frames (animation.cpp) ----
    // The frames of animation frame `index`, wherever it is kept.
    const FrameMap& frames_of(int index) const;
    FrameMap& frames_of(int index);
    const std::set<int>& locks_of(int index) const;
    const HotspotMap& hotspots_of(int index) const;
    const StorageMap& storage_of(int index) const;
    LayerStack& layers_of(int index);
    const LayerStack& layers_of(int index) const;
    // Animation frame `index` becomes the one edited: the current one goes to its slot.
    void make_current(int index);
    // The current frame goes to its slot too (park) and comes out again (unpark).
    void park();
    void unpark();

    // A layer's pixels of `size` changed in `rect`: its frame follows.
    void composite_changed(int size, const QRect& rect);
    // Every frame made again from the layers.
    void composite_all();
};

// Applies `edit` to `state` and returns the edit that takes it back.
SequenceEdit apply_sequence_edit(DocumentState& state, SequenceEdit edit);

// Both states hold the same animation frames: pictures, locks, storage, hotspots and durations.
bool same_animation(const DocumentState& a, const DocumentState& b);

// Tiles of one picture, each with its pixels at one moment. A tile of one colour keeps that
// colour alone.
class TileSet {
public:
    explicit TileSet(QSize picture = {});

    QSize picture_size() const { return size_; }
    bool empty() const { return tiles_.empty(); }
    int tile_of(int x, int y) const { return y / kTileSide * columns_ + x / kTileSide; }
    // Keeps tile `index` of `picture` as it is now, unless it is kept already: the first keep of
    // a tile wins, so that a stroke keeps what the tile held before the stroke.
    void keep(const QImage& picture, int index);
    // Keeps every tile in which `after` differs from `before` (both of the set's size), as
    // `before` has it. Returns the rectangle that holds every changed pixel (empty: none).
    QRect keep_changes(const QImage& before, const QImage& after);
    // Keeps every tile of `picture` as it is now (before an edit of the whole picture).
    void keep_all(const QImage& picture);
    // Drops the kept tiles that hold what `picture` holds.
    void drop_unchanged(const QImage& picture);
    // The same, and returns the rectangle that holds every pixel in which `picture` differs
    // from the tiles kept (empty: none).
    QRect drop_unchanged_and_bound(const QImage& picture);
    // The tiles of `other` (of the same picture) that this set does not keep yet.
    void merge(TileSet&& other);
    // Every kept tile and the picture's pixels there trade places.
    void swap_with(QImage& picture);
    // The rectangle that the kept tiles cover, in the picture's pixels.
    QRect bounds() const;
    qsizetype bytes() const;

private:
    struct Tile {
        int index = 0;
        bool uniform = false;
        quint32 color = 0;            // every pixel, when uniform (the four bytes as stored)
        std::vector<quint32> pixels;  // row by row, otherwise
    };
    QRect rect_of(int index) const;
    Tile capture(const QImage& picture, int index) const;
    void write(QImage& picture, const Tile& tile) const;
    bool holds(const QImage& picture, const Tile& tile) const;

    QSize size_;
    int columns_ = 0;
    std::vector<Tile> tiles_;  // in the order of their index
    int last_kept_ = -1;       // spares the search while a stroke stays in one tile
};

// What applying a step changed.
struct StepReport {
    DocumentChange::Flags flags;
    std::vector<ChangedArea> areas;  // the pictures whose pixels changed
};

// One undo step. While it is done each part holds the state before it; once undone, the state
// after it. Undo and redo are the same operation: the parts and the document's state trade
// places (apply).
class HistoryStep {
public:
    // ---- Recording, while the step is the newest and its edit goes on ----
    // The tiles of `key`'s picture (of `size`), to keep before its pixels are written.
    TileSet& tiles(PictureKey key, QSize size);
    // The animation frame that the step's edit is on: applying the step makes it the one
    // edited first. A step that changes the sequence (keep_sequence) sets it itself.
    void set_animation(int index) { animation_ = index; }
    int animation() const { return animation_; }
    // The change that takes back the step's change of the sequence of animation frames.
    void keep_sequence(SequenceEdit undo) { sequence_ = std::move(undo); }
    // The step adds, removes or moves animation frames or sets durations (a change of the sizes
    // of every frame is no change of their order).
    bool changes_order() const { return sequence_ && sequence_->kind != SequenceEdit::Kind::Slots; }
    // The first call of each wins: the state before the step.
    void keep_locks(const std::set<int>& locked);
    void keep_drawn(const std::set<int>& drawn);
    void keep_storage(const StorageMap& storage);
    void keep_hotspots(const HotspotMap& hotspots);
    void keep_master_size(int master_size);
    // The layer stack and the frames as a whole (shared, not copied), before a change of the
    // layers.
    void keep_layers(const LayerStack& layers);
    void keep_frames(const FrameMap& frames);
    // The whole picture of a frame that the step hands to the master (an unlock): the frames
    // made from the master replace it, and undoing the step brings it back.
    void keep_picture(int size, QImage picture);
    // A frame that the step adds, and one that it removes (with its picture).
    void note_added(int size);
    void note_removed(int size, QImage picture);

    // When the edit ends: drops what `state` still holds as the step kept it. False when the
    // step then changes nothing but the drawn sizes (which `state` gets back).
    bool settle(DocumentState& state);

    // The frames made from the master (every unlocked one but the master) on the other side of
    // the step, while the step is the newest of its stack; they share their pixels with the
    // frames they were. Undo and redo put them back at once, and the regeneration that either
    // asks for then finds them made. A step that is no longer the newest drops them.
    void keep_derived(const DocumentState& state);
    bool keeps_derived() const { return has_derived_; }
    void drop_derived();
    const FrameMap& derived() const { return derived_; }

    StepReport apply(DocumentState& state);
    // The bytes the step keeps: pixels, pictures of removed frames, and its records (not the
    // frames of keep_derived).
    qsizetype bytes() const;

private:
    std::vector<std::pair<PictureKey, TileSet>> pixels_;
    std::optional<std::set<int>> locked_;
    std::optional<std::set<int>> drawn_;
    std::optional<StorageMap> storage_;
    std::optional<HotspotMap> hotspots_;
    std::optional<int> master_size_;
    std::optional<LayerStack> layers_;
    std::optional<FrameMap> frames_;
    // The frames the other state has and this one lacks, and the sizes this one has and the
    // other lacks.
    FrameMap frames_in_;
    std::set<int> frames_out_;
    FrameMap pictures_;  // see keep_picture
    bool has_derived_ = false;
    FrameMap derived_;
    int animation_ = 0;
    std::optional<SequenceEdit> sequence_;
};

}  // namespace glimmer
