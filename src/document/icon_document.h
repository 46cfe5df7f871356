#pragma once

#include <QImage>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "document/composite.h"
#include "document/document_change.h"
#include "document/entry_storage.h"
#include "document/frame_set.h"
#include "document/history.h"
#include "document/pixel_pos.h"
#include "document/rgba.h"
#include "result/result.h"

namespace glimmer {

// What the document's file is, as far as saving over it goes. None: the document is no
// file's (at start and after New), whatever path is still remembered.
// Icon: an ICO file; Icns: an ICNS file (Save writes each in its own format).
// AnimatedCursor: an ANI file; Layered: a Glimmerdraw document (.glimmer), which keeps the layers.
enum class FileKind { None, Icon, Icns, Cursor, Picture, Vector, AnimatedCursor, Layered };

// How one size is to be stored: its frame's entry and the variants beside it.
struct StorageChoice {
    EntryStorage frame;
    std::vector<EntryStorage> variants;
};
using StorageChoices = std::map<int, StorageChoice, std::greater<int>>;

// The icon document: its frames, the sizes the user locked, the frame being edited, the last
// master value, the file it came from, and the undo history with the state last saved.
//
// Invariants, kept by every operation: there is at least one frame; every frame is a square
// Format_RGBA8888 image as wide as its key (1 to 1024); active_frame is a key of frames.
// Locks may name sizes the document lacks: a removed frame keeps its lock, so that undo
// brings it back as it was. The master is the largest frame; every other frame is either
// locked (kept as drawn) or the master resized by Save. A pixel changed on a frame that is
// not the master locks that frame, in the same step, so that hand work is never lost.
//
// Each size may carry a record of how an icon file stores it (SizeStorage: the frame's
// storage, its variants, the entries' bytes as read); a size without one is stored as a new
// frame is. A document opened from a cursor has a hotspot for every size; a frame added to
// it gets the largest frame's hotspot, scaled. Storage and hotspots change only through the
// operations below, each an undo step.
//
// The undo history is a list of steps (HistoryStep, history.h), each keeping only what its
// edit changed: the tiles of the frames it wrote, as they were, and the locks, frame set,
// storage or hotspots it changed. The frames made from the master are never kept: undo and redo
// restore the master and the locks, and the document asks for the others to be made again
// (Regenerate), as Save would make them. A frame drawn on as the master is locked, in the same
// step, when a larger frame becomes the master.
//
// Every operation that changes something reports it once, through on_change, after the
// document is consistent again. Nothing here knows of any view.
class IconDocument {
public:
    static constexpr int MAX_UNDO = 50;

    // The five standard sizes, all transparent; the 256 frame active; nothing locked; no file;
    // an empty history; unmodified.
    IconDocument();

    std::function<void(const DocumentChange&)> on_change;

    const FrameMap& frames() const { return now_.frames; }
    const std::set<int>& locked_frames() const { return now_.locked_frames; }
    int active_frame() const { return active_frame_; }
    const QImage& active_image() const { return now_.frames.at(active_frame_); }
    // The master value: New's, else the side of the largest frame, which it follows when a
    // larger frame is added or the largest removed.
    int master_size() const { return now_.master_size; }
    // The file last opened or saved (empty: none). New keeps it but makes the document no
    // file's (FileKind::None).
    const QString& file_path() const { return file_path_; }
    FileKind file_kind() const { return file_kind_; }
    const std::deque<HistoryStep>& undo_stack() const { return undo_stack_; }
    const std::deque<HistoryStep>& redo_stack() const { return redo_stack_; }
    // The bytes that both stacks keep.
    qsizetype history_bytes() const;
    // The frames or the locks differ from those last opened, saved or made by New; undoing
    // back to that state makes the document unmodified again. During a stroke that paints pixels back to
    // their saved colours this stays true until the stroke is settled.
    bool is_modified() const { return modified_; }

    // New: blank frames of the standard sizes up to `master` (at least 16), the largest
    // active, nothing locked, an empty history, no file, unmodified.
    void new_document(int master);
    // Open: the frames and locks that a file gave, with how it stored them and, for a cursor,
    // its hotspots; the largest frame active, an empty history, unmodified. `frames` must not
    // be empty. `vector` is the SVG that the frames were rendered from (empty for any other
    // file).
    void replace_from_open(FrameMap frames, std::set<int> locked, const QString& path, FileKind kind,
                           StorageMap storage = {}, HotspotMap hotspots = {}, QByteArray vector = {});
    // The SVG the document was opened from, which renders any size it lacks; empty when it
    // came from no SVG.
    const QByteArray& vector_source() const { return vector_; }

    // ---- How the sizes are stored (ICO/CUR) ----
    // Every record, largest size first (the save's input).
    const StorageMap& storage_records() const { return now_.storage; }
    // The storage of the frame of `size`; nullopt when the size has no record (it is stored
    // as a new frame is: default_storage in icofile/ico_storage.h).
    std::optional<EntryStorage> storage(int size) const;
    // The storage of each variant of `size` (the size's other entries), in the file's order.
    std::vector<EntryStorage> variants(int size) const;
    // `size` holds what was read from the file: its frame's pixels are those read, so Save
    // writes its entries as they were. False for a size no file gave.
    bool size_unchanged(int size) const;
    // The frame of `size` stored as `frame`, with `variants` beside it: one undo step. An
    // entry whose storage stays as it was keeps its bytes as read; any other is made from
    // the frame when saved. False (and nothing changes) when the document lacks `size` or
    // nothing would change.
    bool set_storage(int size, EntryStorage frame, std::vector<EntryStorage> variants);
    // The same for several sizes at once (a preset): one undo step. False (and nothing
    // changes) when the document lacks one of the sizes or nothing would change.
    bool set_storages(const StorageChoices& choices);

    // ---- A cursor's hotspots ----
    // Every hotspot, by size; empty unless the document is a cursor's.
    const HotspotMap& hotspots() const { return now_.hotspots; }
    bool has_hotspots() const { return !now_.hotspots.empty(); }
    // The hotspot of `size` in its pixels; (0, 0) when it has none.
    QPoint hotspot(int size) const;
    // Moves the hotspot of `size` to `at` (inside the frame): one undo step. False when the
    // document lacks `size`, `at` lies outside the frame, or it is there already. Setting one
    // on a document without hotspots gives every other size the same point scaled.
    bool set_hotspot(int size, QPoint at);

    // A stroke: begin_stroke records the frames as an undo step at once (so that an undo
    // during the stroke restores them); settle_stroke keeps the step only when the frames then
    // differ from it, and only a kept step empties the redo stack. The oldest step falls off
    // beyond MAX_UNDO.
    void begin_stroke();
    void settle_stroke();
    // Gives `color` to those of `pixels` that lie inside the frame of `size` and have
    // another colour; reports exactly the pixels it changed, and nothing when none changed.
    // A change on a frame other than the master locks it. Writes outside a stroke are no step.
    void set_pixels(int size, std::span<const PixelPos> pixels, Rgba color);
    // Runs `edit` on the frame of `size` in place; `edit` returns the number of pixels that it
    // changed. Reports the frame's pixels when that is not 0 (during a stroke with the
    // rectangle that holds the changed ones), and locks the frame as set_pixels does. Returns
    // what `edit` returned.
    int edit_pixels(int size, const std::function<int(QImage& frame)>& edit);

    // A frame of a size the document lacks (1 to 1024), unlocked unless `locked`; and the removal
    // of any frame but the last (its lock stays). One undo step each; a refusal changes
    // nothing and says why. A frame larger than the master becomes the master; the old master,
    // when it was drawn on, is locked in the same step.
    Result<void> add_frame(int size, QImage image, bool locked = false);
    Result<void> remove_frame(int size);

    // Locking and unlocking are undo steps: they change what Save writes.
    void set_locked(int size, bool locked);
    // The frame of `size`, when the document has one, becomes the one being edited.
    void set_active_frame(int size);

    // ---- Animation frames (animation.cpp) ----
    // A document holds one animation frame or more, in order, each with the document's sizes,
    // its own pictures, locks, storage and hotspots, and a duration in milliseconds. Everything
    // above works on the current one; a step of pixels, locks, storage or hotspots names its
    // animation frame, and undoing or redoing it makes that frame current again. Adding,
    // duplicating, removing and moving frames and setting durations are one undo step each.
    int animation_count() const { return int(now_.animation.size()); }
    int current_animation() const { return now_.current; }
    int duration(int index) const;
    const FrameMap& animation_frames(int index) const;
    const HotspotMap& animation_hotspots(int index) const;
    const std::set<int>& animation_locks(int index) const;
    const StorageMap& animation_storage(int index) const;
    const AnimationFrame& animation_slot(int index) const;
    // Animation frame `index` becomes the one edited (no undo step); the frames made from its
    // master are asked for again (Regenerate).
    void set_current_animation(int index);
    // A frame after the current one, blank (with the current one's hotspots) or a duplicate of
    // it, with its duration; it becomes current.
    Result<void> add_animation_frame(bool duplicate);
    Result<void> remove_animation_frame(int index);
    // Frame `from` goes to position `to`. False (nothing changes) when either is out of range
    // or they are the same.
    bool move_animation_frame(int from, int to);
    // Durations are clamped to 1 to kMaxFrameMs. False when nothing would change.
    bool set_duration(int index, int ms);
    bool set_all_durations(int ms);
    // Open of an animation: its frames (at least one, each of the same sizes), the first
    // current, and `source`, the file's bytes, kept for a save that writes back what is unchanged.
    void replace_from_open_animation(std::vector<AnimationFrame> frames, const QString& path, FileKind kind,
                                     QByteArray source = {});
    // The bytes of the animated file the document was opened from or last saved as (empty: none).
    const QByteArray& animation_source() const { return animation_source_; }
    // Saved as an animation: each frame's pictures as written, and the file's bytes.
    void mark_saved_animation(const QString& path, std::vector<FrameMap> written, FileKind kind, QByteArray source);

    // The newest step of the undo (redo) stack is taken back (done again) and goes onto the
    // other stack; nothing when the stack is empty. A step may add or remove frames: the
    // active frame then moves to the largest when its own is gone. The frames made from the
    // master come again from the regeneration that the change asks for.
    void undo();
    void redo();

    // Frames made from the master as Save makes them (regenerate_frames), after a change
    // reported with Regenerate: `made` maps sizes to `master` resized. They replace those
    // frames that still differ from them, are still unlocked and not the master, provided
    // `master` is still the master, unchanged (the same image, Qt's cacheKey); otherwise,
    // and while a stroke is under way, nothing changes (a stroke reports Regenerate again
    // when it settles). This is no undo step and never makes the document modified: when it
    // is unmodified, the saved state takes the made frames too; when it is modified, the made
    // frames may make it the saved state again. Reports the frames replaced, each with the
    // rectangle that changed. False when it was refused.
    bool take_regenerated(const QImage& master, const FrameMap& made);
    // The same, with the master named by its cacheKey.
    bool take_regenerated(qint64 master_key, const FrameMap& made);

    // Saved: the frames as written (the save regenerates some) become the document and its
    // saved state, and the document is the file at `path`, of `kind` (Icon, Cursor or Icns).
    // The history stays.
    void mark_saved(const QString& path, FrameMap written, FileKind kind = FileKind::Icon);

    // ---- Layers (layer_editing.cpp) ----
    // A document of one plain layer keeps no stack: its frames are that layer's pictures. The
    // first layer operation makes the stack (that layer is "Layer 1"), and from then on the
    // frames are the layers' Default composite, which the views and Save show. Each layer
    // operation below is one undo step; each returns false (or 0) and changes nothing when it
    // is refused or would change nothing.
    bool is_layered() const { return now_.layered(); }
    // The stack: for a document of one plain layer, that layer made of the frames.
    LayerStack layers() const;
    // The layer that the tools paint on.
    LayerId active_layer() const { return active_layer_; }
    void set_active_layer(LayerId id);
    // The active layer's picture of the active frame, which the tools read and paint: the frame
    // itself for a document of one plain layer. A null image when the layer has no picture of
    // its own (a colour layer).
    const QImage& active_layer_image() const;
    // The active layer cannot be painted: it is locked, or a colour or vector layer.
    bool active_layer_unpaintable() const;
    // The active frame's composite in the appearance shown with the active layer's picture
    // replaced by `picture` (a floating selection over it); `picture` itself for a document of
    // one plain layer.
    QImage composite_with_active(const QImage& picture) const;
    // A new transparent raster layer over the active one, made active.
    LayerId add_layer(const QString& name = {});
    // Any kind of layer, at `index` (bottom 0), made active.
    LayerId insert_layer(int index, Layer layer);
    LayerId duplicate_layer(LayerId id);
    // Refused for the last layer.
    bool remove_layer(LayerId id);
    bool rename_layer(LayerId id, const QString& name);
    // To `index` of the stack afterwards (bottom 0).
    bool move_layer(LayerId id, int index);
    // The layer onto the one below it; why not when it cannot be merged.
    MergeRefusal merge_layer_down(LayerId id);
    // The layers as one (in Default, with the plate).
    bool flatten_layers();
    bool set_layer_visible(LayerId id, bool visible);
    bool set_layer_opacity(LayerId id, int opacity);
    bool set_layer_locked(LayerId id, bool locked);
    bool set_layer_role(LayerId id, LayerRole role);
    bool set_layer_appearances(LayerId id, AppearanceSet appearances);
    // A colour layer's colour, of every appearance or of `in` alone.
    bool set_layer_colour(LayerId id, Rgba colour, std::optional<Appearance> in = std::nullopt);
    bool set_appearance_settings(const AppearanceSettings& settings);
    // The frames of a layered file (.glimmer, .ora): as Open, with `layers` the document's.
    void replace_from_layers(LayerStack layers, std::set<int> locked, const QString& path, FileKind kind,
                             StorageMap storage = {}, HotspotMap hotspots = {});
    // A layered document's raster layer `id` with the pictures that the regeneration made from
    // its master (`made`: size -> picture), as take_regenerated does for the frames.
    bool take_layer_regenerated(LayerId id, qint64 master_key, const FrameMap& made);
    // A vector layer's renderings (`made`: size -> picture) from the renderer, drawn from `svg`:
    // taken at each size the layer still lacks while its SVG is still `svg`, and the composites
    // follow. Like the regeneration, no edit: no undo step, and a saved document stays saved.
    bool take_layer_rendered(LayerId id, const QByteArray& svg, const FrameMap& made);
    // Saved where the layers are kept: the document and its saved state are as they are.
    void mark_saved_layered(const QString& path);
    // More than one layer, or a layer that is more than one plain picture: Save to an icon
    // file flattens it.
    bool needs_layers() const;

    // ---- The appearance shown (layer_editing.cpp) ----
    // What the views show: the frames in the appearance shown (the frames themselves in
    // Default). Showing another appearance is no edit: no undo step, the document stays as
    // modified as it was; it reports Pixels and Layers.
    Appearance shown_appearance() const { return shown_; }
    void show_appearance(Appearance appearance);
    const FrameMap& shown_frames() const { return shown_ == Appearance::Default ? now_.frames : shown_frames_; }
    const QImage& shown_image() const { return shown_frames().at(active_frame_); }
    // The active layer does not show in the appearance shown (painting it changes nothing there).
    bool active_layer_hidden_in_shown() const;

private:
    // The frames in the appearance shown follow the change about to be reported.
    void update_shown(const DocumentChange& change) const;
    // One layer operation as an undo step: `change` edits the stack (made from the frames for
    // a document of one plain layer) and returns whether it changed something.
    bool layer_step(const std::function<bool(LayerStack&)>& change);
    // set_pixels and edit_pixels on a layered document: the active layer's picture.
    void set_layer_pixels(int size, std::span<const PixelPos> pixels, Rgba color);
    int edit_layer_pixels(int size, const std::function<int(QImage& frame)>& edit);
    // The layers' pictures made by regeneration or the renderer, in `areas`, reported as no edit.
    void report_made_pictures(const std::vector<ChangedArea>& areas);
    // The active layer is one of the stack (its top when it is gone).
    void fix_active_layer(DocumentChange::Flags& flags);

    // The frames of a new document for `master`: master_size, the blank frames, the active
    // frame; nothing else changes.
    void _init_frames(int master);
    // New and Open alike: the history and the saved state start again from the frames.
    void reset(std::set<int> locked, const QString& path, FileKind kind);
    // settle_stroke without the report: adds what changed to `flags`.
    void settle(DocumentChange::Flags& flags);
    // The step that the edit under way records into, before the edit changes anything (the
    // first call also keeps the frames made from the master as they are); nullptr outside a
    // stroke.
    HistoryStep* open_step();
    // A new step after the last kept one: the redo stack is emptied and the oldest step falls
    // off beyond MAX_UNDO.
    void keep_step();
    void step_history(std::deque<HistoryStep>& from, std::deque<HistoryStep>& to);
    // Recomputes is_modified() and adds Modified to `flags` when it changed.
    void update_modified(DocumentChange::Flags& flags);
    // After a pixel of the frame of `size` changed: an unmodified document becomes modified,
    // a frame other than the master is locked, the master is marked drawn, and a change of
    // a frame that others are made from asks for them to be made again (when the stroke ends).
    void pixels_changed(int size, DocumentChange::Flags& flags);
    // The frames the others are made from: the master, and the largest frame an icon file
    // holds when the master is larger than that.
    bool is_regeneration_source(int size) const;
    void change_locks(int size, bool locked, DocumentChange::Flags& flags);
    bool same_as_saved() const;
    // An undo step that changes only storage or hotspots: `change` edits them and returns
    // whether it changed anything; `flag` is what it reports.
    bool record_step(DocumentChange::Flag flag, const std::function<bool()>& change);
    void notify(const DocumentChange& change) const;
    // The animation frame `index` becomes current; what that changed for the views.
    DocumentChange::Flags switch_animation(int index);
    // An undo step that changes the sequence of animation frames as `edit` says.
    void record_sequence(SequenceEdit edit);
    bool set_durations(std::vector<int> durations);
    // A change of the document's sizes reaches every waiting animation frame: `change` edits
    // a copy of their slots, and the step keeps them as they were.
    void change_waiting_frames(HistoryStep& step, const std::function<void(AnimationFrame&)>& change);

    DocumentState now_;
    int active_frame_ = 256;
    LayerId active_layer_ = 1;
    Appearance shown_ = Appearance::Default;
    mutable FrameMap shown_frames_;  // the frames in shown_, unless that is Default
    QString file_path_;
    FileKind file_kind_ = FileKind::None;
    QByteArray vector_;
    QByteArray animation_source_;
    std::deque<HistoryStep> undo_stack_;
    std::deque<HistoryStep> redo_stack_;
    bool stroke_open_ = false;
    bool modified_before_stroke_ = false;
    // The open stroke changed a frame that others are made from, or made frames arrived during
    // it: its settling reports Regenerate.
    bool regenerate_at_settle_ = false;
    DocumentState saved_;  // shares the pixels of the saved state
    bool modified_ = false;
    std::vector<PixelPos> changed_;  // set_pixels' report, kept to spare an allocation per call
};

}  // namespace glimmer
