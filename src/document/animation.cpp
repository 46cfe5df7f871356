// The animation frames of a document: where each is kept, the changes of their sequence, and
// the document's operations on them.
#include <algorithm>

#include "document/history.h"
#include "document/icon_document.h"

namespace glimmer {

// ---- DocumentState -------------------------------------------------------------------------

const FrameMap& DocumentState::frames_of(int index) const {
    // The edited frame's slot is empty but for its duration and source frame, so its pictures must
    // come from the state's own fields. The accessors below follow the same rule; another index
    // outside the sequence makes at() throw.
    return index == current ? frames : animation.at(size_t(index)).frames;
}

FrameMap& DocumentState::frames_of(int index) {
    return index == current ? frames : animation.at(size_t(index)).frames;
}

const std::set<int>& DocumentState::locks_of(int index) const {
    return index == current ? locked_frames : animation.at(size_t(index)).locked_frames;
}

const HotspotMap& DocumentState::hotspots_of(int index) const {
    return index == current ? hotspots : animation.at(size_t(index)).hotspots;
}

const StorageMap& DocumentState::storage_of(int index) const {
    return index == current ? storage : animation.at(size_t(index)).storage;
}

LayerStack& DocumentState::layers_of(int index) {
    return index == current ? layers : animation.at(size_t(index)).layers;
}

const LayerStack& DocumentState::layers_of(int index) const {
    return index == current ? layers : animation.at(size_t(index)).layers;
}

// Puts the edited frame back into its slot, leaving the duration and source frame there untouched.
// Until unpark the state's own fields are empty and every frame is whole in `animation`, so the
// *_of accessors must not be asked for the current frame in between.
void DocumentState::park() {
    AnimationFrame& slot = animation.at(size_t(current));
    slot.frames = std::move(frames);
    slot.locked_frames = std::move(locked_frames);
    slot.storage = std::move(storage);
    slot.hotspots = std::move(hotspots);
    slot.drawn = std::move(drawn);
    slot.layers = std::move(layers);
    // A moved-from container may hold anything, so each is cleared to make the emptiness certain.
    frames.clear();
    locked_frames.clear();
    storage.clear();
    hotspots.clear();
    drawn.clear();
    layers = {};
}

// The reverse of park. It takes the frame that `current` names at the time of the call, so
// `current` must be set first.
void DocumentState::unpark() {
    AnimationFrame& slot = animation.at(size_t(current));
    frames = std::move(slot.frames);
    locked_frames = std::move(slot.locked_frames);
    storage = std::move(slot.storage);
    hotspots = std::move(slot.hotspots);
    drawn = std::move(slot.drawn);
    layers = std::move(slot.layers);
    slot.frames.clear();
    slot.locked_frames.clear();
    slot.storage.clear();
    slot.hotspots.clear();
    slot.drawn.clear();
    slot.layers = {};
}

void DocumentState::make_current(int index) {
    if (index == current || index < 0 || index >= int(animation.size())) return;
    // park needs the old index and unpark the new one, so `current` changes between them.
    park();
    current = index;
    unpark();
}

// Carries out the edit and returns the one that reverses it; applying the returned edit in turn
// gives the redo. The returned edit remembers which frame was current before the change.
SequenceEdit apply_sequence_edit(DocumentState& state, SequenceEdit edit) {
    SequenceEdit back;
    back.kind = edit.kind;
    back.current = state.current;
    // A Slots edit swaps the waiting lists whole. It neither parks the edited frame nor changes
    // `current`, since the state's own fields are not part of it.
    if (edit.kind == SequenceEdit::Kind::Slots) {
        // The current frame's slot keeps its duration alone on both sides.
        back.waiting = std::move(state.animation);
        state.animation = std::move(edit.waiting);
        return back;
    }
    // With the edited frame back in its slot, the cases below can insert, erase and shift slots
    // without regard to which one was being edited.
    state.park();
    auto& frames = state.animation;
    switch (edit.kind) {
        case SequenceEdit::Kind::Insert:
            frames.insert(frames.begin() + edit.index, std::move(edit.frame));
            back.kind = SequenceEdit::Kind::Remove;
            back.index = edit.index;
            break;
        case SequenceEdit::Kind::Remove:
            back.kind = SequenceEdit::Kind::Insert;
            back.index = edit.index;
            // The frame is moved out into the reversing edit before its slot is erased; it is then
            // the only holder of what an undo puts back.
            back.frame = std::move(frames[size_t(edit.index)]);
            frames.erase(frames.begin() + edit.index);
            break;
        case SequenceEdit::Kind::Move: {
            AnimationFrame moved = std::move(frames[size_t(edit.index)]);
            frames.erase(frames.begin() + edit.index);
            // `to` is the frame's final place, counted after it has been taken out. Moving 0 to 2
            // in A B C D gives B C D, then B C A D; the reversing edit moves 2 to 0.
            frames.insert(frames.begin() + edit.to, std::move(moved));
            back.index = edit.to;
            back.to = edit.index;
            break;
        }
        case SequenceEdit::Kind::Durations:
            // The old durations are collected before any is overwritten. A list shorter than the
            // sequence leaves the remaining frames as they are.
            for (const AnimationFrame& f : frames) back.durations.push_back(f.duration_ms);
            for (size_t i = 0; i < frames.size() && i < edit.durations.size(); ++i)
                frames[i].duration_ms = edit.durations[i];
            break;
        case SequenceEdit::Kind::Slots:
            break;
    }
    // The clamp needs at least one frame to be left, which remove_animation_frame ensures by
    // refusing to take the last one.
    state.current = std::clamp(edit.current, 0, int(frames.size()) - 1);
    state.unpark();
    return back;
}

// Compares through the accessors, so a frame counts as the same whether it is being edited on one
// side or waiting on the other. Which frame is current, `drawn` and `source_frame` make no
// difference to the answer.
bool same_animation(const DocumentState& a, const DocumentState& b) {
    if (a.animation.size() != b.animation.size()) return false;
    for (int i = 0; i < int(a.animation.size()); ++i) {
        if (a.animation[size_t(i)].duration_ms != b.animation[size_t(i)].duration_ms) return false;
        if (a.locks_of(i) != b.locks_of(i) || a.hotspots_of(i) != b.hotspots_of(i) ||
            a.storage_of(i) != b.storage_of(i) || !same_frames(a.frames_of(i), b.frames_of(i)) ||
            !(a.layers_of(i) == b.layers_of(i)))
            return false;
    }
    return true;
}

// ---- IconDocument --------------------------------------------------------------------------

namespace {

constexpr DocumentChange::Flags kOtherFrame = DocumentChange::Pixels | DocumentChange::Locks | DocumentChange::Storage |
                                              DocumentChange::Hotspots | DocumentChange::Animation |
                                              DocumentChange::Regenerate;

}  // namespace

const AnimationFrame& IconDocument::animation_slot(int index) const {
    return now_.animation.at(size_t(index));
}

int IconDocument::duration(int index) const {
    // Read from the slot even for the current frame, because park and unpark leave durations in
    // place.
    return now_.animation.at(size_t(index)).duration_ms;
}

const FrameMap& IconDocument::animation_frames(int index) const {
    return now_.frames_of(index);
}

const HotspotMap& IconDocument::animation_hotspots(int index) const {
    return now_.hotspots_of(index);
}

const std::set<int>& IconDocument::animation_locks(int index) const {
    return now_.locks_of(index);
}

const StorageMap& IconDocument::animation_storage(int index) const {
    return now_.storage_of(index);
}

// Switches without an undo step or a notice and returns the flags to announce, none when nothing
// changed. The caller does the notifying.
DocumentChange::Flags IconDocument::switch_animation(int index) {
    if (index == now_.current || index < 0 || index >= animation_count()) return {};
    now_.make_current(index);
    return kOtherFrame;
}

void IconDocument::set_current_animation(int index) {
    if (index < 0 || index >= animation_count()) return;
    // This comes before the switch, while the old frame is still in the document's own fields.
    settle_stroke();
    const DocumentChange::Flags flags = switch_animation(index);
    if (flags) notify({flags});
}

void IconDocument::record_sequence(SequenceEdit edit) {
    settle_stroke();
    HistoryStep step;
    // The step keeps the edit that reverses this one, and `current` is read only after the edit,
    // so the step names the frame edited afterwards.
    step.keep_sequence(apply_sequence_edit(now_, std::move(edit)));
    step.set_animation(now_.current);
    undo_stack_.push_back(std::move(step));
    keep_step();
    DocumentChange::Flags flags = kOtherFrame;
    update_modified(flags);
    notify({flags});
}

Result<void> IconDocument::add_animation_frame(bool duplicate) {
    if (animation_count() >= MAX_ANIMATION_FRAMES)
        return Problem::about_side(Problem::Kind::TooManyAnimationFrames, MAX_ANIMATION_FRAMES);
    SequenceEdit edit;
    edit.kind = SequenceEdit::Kind::Insert;
    // The new frame goes right behind the current one and becomes the edited one: with frame 2
    // current, it is inserted at 3 and edited there.
    edit.index = now_.current + 1;
    edit.current = edit.index;
    AnimationFrame& frame = edit.frame;
    frame.duration_ms = duration(now_.current);
    if (duplicate) frame.source_frame = now_.animation[size_t(now_.current)].source_frame;
    // The new frame has the document's sizes and the current frame's hotspots; a duplicate its
    // pictures, locks and storage as well (the pictures shared until one is drawn on).
    frame.hotspots = now_.hotspots;
    if (duplicate) {
        frame.frames = now_.frames;
        frame.locked_frames = now_.locked_frames;
        frame.storage = now_.storage;
        frame.drawn = now_.drawn;
    } else {
        // Every size of the document gets a blank picture, since all animation frames must have
        // the same sizes. Locks, storage and drawn sizes start empty.
        for (const auto& [size, image] : now_.frames) frame.frames.emplace(size, blank_frame(size));
    }
    record_sequence(std::move(edit));
    return {};
}

Result<void> IconDocument::remove_animation_frame(int index) {
    if (index < 0 || index >= animation_count())
        return Problem::about_side(Problem::Kind::NoSuchAnimationFrame, index + 1);
    if (animation_count() <= 1) return Problem::of(Problem::Kind::LastAnimationFrame);
    SequenceEdit edit;
    edit.kind = SequenceEdit::Kind::Remove;
    edit.index = index;
    // The frame after the removed one is edited, or the one before when it was the last.
    int current = now_.current;
    // With four frames and frame 3 current, removing 1 shifts the edited frame to 2, and removing
    // 3 also leaves 2. With frame 1 current, removing 1 keeps the index, which now holds the
    // following frame.
    if (current > index || (current == index && index == animation_count() - 1)) --current;
    edit.current = current;
    record_sequence(std::move(edit));
    return {};
}

bool IconDocument::move_animation_frame(int from, int to) {
    const int count = animation_count();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return false;
    SequenceEdit edit;
    edit.kind = SequenceEdit::Kind::Move;
    edit.index = from;
    edit.to = to;
    // The edited frame stays the same frame wherever it goes.
    int current = now_.current;
    // With frame 2 current, moving 0 to 3 closes a gap before it and makes it 1, while moving 4 to
    // 1 pushes it up to 3. Moves wholly on one side of it change nothing.
    if (current == from)
        current = to;
    else if (from < current && to >= current)
        --current;
    else if (from > current && to <= current)
        ++current;
    edit.current = current;
    record_sequence(std::move(edit));
    return true;
}

bool IconDocument::set_durations(std::vector<int> durations) {
    // Values are clamped before the comparison, so asking for 0 ms where a frame already has 1 ms
    // makes no undo step. The list must hold a duration for every frame.
    for (int& ms : durations) ms = std::clamp(ms, 1, kMaxFrameMs);
    bool same = true;
    for (int i = 0; i < animation_count(); ++i) same = same && duration(i) == durations[size_t(i)];
    if (same) return false;
    SequenceEdit edit;
    edit.kind = SequenceEdit::Kind::Durations;
    edit.durations = std::move(durations);
    edit.current = now_.current;
    record_sequence(std::move(edit));
    return true;
}

bool IconDocument::set_duration(int index, int ms) {
    if (index < 0 || index >= animation_count()) return false;
    std::vector<int> durations;
    // Passing the whole list with one value changed gives this the same clamping and the same
    // single undo step as set_all_durations.
    for (int i = 0; i < animation_count(); ++i) durations.push_back(i == index ? ms : duration(i));
    return set_durations(std::move(durations));
}

bool IconDocument::set_all_durations(int ms) {
    return set_durations(std::vector<int>(size_t(animation_count()), ms));
}

void IconDocument::replace_from_open_animation(std::vector<AnimationFrame> frames, const QString& path, FileKind kind,
                                               QByteArray source) {
    // The list must not be empty, and its first frame must have a picture, since the master size
    // is taken from it below.
    AnimationFrame& first = frames.front();
    now_.frames = std::move(first.frames);
    now_.storage = std::move(first.storage);
    now_.hotspots = std::move(first.hotspots);
    std::set<int> locked = std::move(first.locked_frames);
    // Leaves the first slot with only its duration and source frame, as a current frame's slot
    // must be. `first` refers into `frames`, so this has to happen before the list is moved into
    // the document.
    first = AnimationFrame{{}, {}, {}, {}, {}, first.duration_ms, first.source_frame};
    now_.animation = std::move(frames);
    now_.current = 0;
    now_.layers = {};
    vector_.clear();
    now_.master_size = now_.frames.begin()->first;
    active_frame_ = now_.master_size;
    reset(std::move(locked), path, kind);
    animation_source_ = std::move(source);
}

void IconDocument::mark_saved_animation(const QString& path, std::vector<FrameMap> written, FileKind kind,
                                        QByteArray source) {
    animation_source_ = std::move(source);
    DocumentChange::Flags flags = DocumentChange::Pixels | DocumentChange::Animation;
    // The document takes over the pictures as they were written, for the edited frame and the
    // waiting ones alike. This precedes the copy to saved_, which would otherwise keep the
    // pictures from before the save.
    for (int i = 0; i < animation_count() && i < int(written.size()); ++i)
        now_.frames_of(i) = std::move(written[size_t(i)]);
    saved_ = now_;
    // The Modified flag is raised only if the document was modified until now, so listeners hear
    // of a real change only.
    if (modified_) flags |= DocumentChange::Modified;
    modified_ = false;
    if (path != file_path_ || file_kind_ != kind) flags |= DocumentChange::File;
    file_path_ = path;
    file_kind_ = kind;
    notify({flags});
}

// Applies `change` to every frame but the edited one, which the caller must change itself, and
// adds the way back to the caller's step. It neither pushes that step nor notifies. With a single
// frame nothing waits, and the step stays as it was.
void IconDocument::change_waiting_frames(HistoryStep& step, const std::function<void(AnimationFrame&)>& change) {
    if (animation_count() <= 1) return;
    SequenceEdit back;
    back.kind = SequenceEdit::Kind::Slots;
    // The copy must be taken before the loop changes the slots, or the undo would restore the
    // changed frames.
    back.waiting = now_.animation;  // shares every picture
    for (int i = 0; i < animation_count(); ++i)
        if (i != now_.current) change(now_.animation[size_t(i)]);
    step.keep_sequence(std::move(back));
}

}  // namespace glimmer
