#include "document/icon_document.h"

#include <cstring>

namespace glimmer {

namespace {

bool same_sizes(const FrameMap& a, const FrameMap& b) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
        if (ia->first != ib->first) return false;
    return true;
}

}  // namespace

IconDocument::IconDocument() {
    _init_frames(256);
    saved_ = now_;
}

void IconDocument::_init_frames(int master) {
    now_.master_size = master;
    now_.frames = blank_frames(master);
    active_frame_ = now_.frames.begin()->first;  // the map iterates largest first
}

void IconDocument::new_document(int master) {
    _init_frames(master);
    now_.animation.assign(1, {});
    now_.current = 0;
    animation_source_.clear();
    now_.storage.clear();
    now_.hotspots.clear();
    now_.layers = {};
    vector_.clear();
    reset({}, file_path_, FileKind::None);
}

void IconDocument::replace_from_open(FrameMap frames, std::set<int> locked, const QString& path, FileKind kind,
                                     StorageMap storage, HotspotMap hotspots, QByteArray vector) {
    now_.frames = std::move(frames);
    now_.storage = std::move(storage);
    now_.hotspots = std::move(hotspots);
    now_.animation.assign(1, {});
    now_.current = 0;
    animation_source_.clear();
    vector_ = std::move(vector);
    now_.layers = {};
    now_.master_size = now_.frames.begin()->first;
    active_frame_ = now_.master_size;
    reset(std::move(locked), path, kind);
}

// The history belongs to the document it was recorded in: a step of another document has
// nothing to take back here.
void IconDocument::reset(std::set<int> locked, const QString& path, FileKind kind) {
    now_.locked_frames = std::move(locked);
    now_.drawn.clear();
    if (!now_.layered()) active_layer_ = 1;
    file_path_ = path;
    file_kind_ = kind;
    undo_stack_.clear();
    redo_stack_.clear();
    stroke_open_ = false;
    regenerate_at_settle_ = false;
    saved_ = now_;
    modified_ = false;
    notify({DocumentChange::everything()});
}

qsizetype IconDocument::history_bytes() const {
    qsizetype total = 0;
    for (const HistoryStep& step : undo_stack_) total += step.bytes();
    for (const HistoryStep& step : redo_stack_) total += step.bytes();
    // The made frames that the newest steps keep, where the frames no longer share them.
    for (const auto* stack : {&undo_stack_, &redo_stack_}) {
        if (stack->empty()) continue;
        for (const auto& [size, made] : stack->back().derived()) {
            const auto live = now_.frames.find(size);
            if (live == now_.frames.end() || live->second.constBits() != made.constBits()) total += made.sizeInBytes();
        }
    }
    return total;
}

void IconDocument::begin_stroke() {
    settle_stroke();
    undo_stack_.emplace_back().set_animation(now_.current);
    stroke_open_ = true;
    modified_before_stroke_ = modified_;
}

HistoryStep* IconDocument::open_step() {
    if (!stroke_open_) return nullptr;
    HistoryStep& step = undo_stack_.back();
    if (!step.keeps_derived()) step.keep_derived(now_);
    return &step;
}

void IconDocument::settle_stroke() {
    DocumentChange::Flags flags;
    settle(flags);
    if (flags) notify({flags});
}

// An edit that changed nothing (a dropper press, a press off the frame, a fill with the colour
// already there, a stroke painted back) leaves no step behind and keeps the redo stack.
void IconDocument::settle(DocumentChange::Flags& flags) {
    if (!stroke_open_) return;
    stroke_open_ = false;
    if (regenerate_at_settle_) flags |= DocumentChange::Regenerate;
    regenerate_at_settle_ = false;
    if (!undo_stack_.back().settle(now_)) {
        undo_stack_.pop_back();
        // The frames are those the stroke began with, and so is the modified state.
        if (modified_ != modified_before_stroke_) flags |= DocumentChange::Modified;
        modified_ = modified_before_stroke_;
        return;
    }
    keep_step();
    update_modified(flags);
}

void IconDocument::keep_step() {
    redo_stack_.clear();
    if (undo_stack_.size() >= 2) undo_stack_[undo_stack_.size() - 2].drop_derived();
    while (undo_stack_.size() > static_cast<size_t>(MAX_UNDO)) undo_stack_.pop_front();
}

void IconDocument::set_pixels(int size, std::span<const PixelPos> pixels, Rgba color) {
    if (now_.layered()) return set_layer_pixels(size, pixels, color);
    auto found = now_.frames.find(size);
    if (found == now_.frames.end()) return;
    QImage& frame = found->second;
    const int w = frame.width();
    const int h = frame.height();
    TileSet* tiles = nullptr;
    if (HistoryStep* step = open_step()) tiles = &step->tiles({size, now_.current}, frame.size());
    quint32 wanted;
    const uchar bytes[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(&wanted, bytes, 4);
    changed_.clear();
    for (const PixelPos& p : pixels) {
        if (p.x < 0 || p.x >= w || p.y < 0 || p.y >= h) continue;
        // A pixel that has the colour already is not written: the frame stays shared with
        // whatever shares it.
        if (reinterpret_cast<const quint32*>(frame.constScanLine(p.y))[p.x] == wanted) continue;
        if (tiles) tiles->keep(frame, tiles->tile_of(p.x, p.y));
        reinterpret_cast<quint32*>(frame.scanLine(p.y))[p.x] = wanted;
        changed_.push_back(p);
    }
    if (changed_.empty()) return;
    DocumentChange::Flags flags = DocumentChange::Pixels;
    pixels_changed(size, flags);
    notify({flags, size, changed_});
}

int IconDocument::edit_pixels(int size, const std::function<int(QImage& frame)>& edit) {
    if (now_.layered()) return edit_layer_pixels(size, edit);
    auto found = now_.frames.find(size);
    if (found == now_.frames.end()) return 0;
    QImage& frame = found->second;
    HistoryStep* step = open_step();
    // During a stroke the step keeps the tiles the edit changed: every tile is kept first (a
    // colour alone where it is one), the edit writes the frame in place, and the tiles it left
    // as they were are dropped again.
    TileSet before(frame.size());
    if (step) before.keep_all(frame);
    const int changed = edit(frame);
    if (changed == 0) return 0;
    ChangedArea area{size, {}};
    if (step) {
        area.rect = before.drop_unchanged_and_bound(frame);
        step->tiles({size, now_.current}, frame.size()).merge(std::move(before));
    }
    DocumentChange::Flags flags = DocumentChange::Pixels;
    pixels_changed(size, flags);
    notify({flags, size, {}, area.rect.isEmpty() ? std::span<const ChangedArea>() : std::span(&area, 1)});
    return changed;
}

Result<void> IconDocument::add_frame(int size, QImage image, bool locked) {
    if (size < 1 || size > MAX_FRAME_SIDE) return Problem::about_side(Problem::Kind::FrameSideOutOfRange, size);
    if (now_.frames.count(size)) return Problem::about_side(Problem::Kind::FrameExists, size);
    if (image.size() != QSize(size, size)) return Problem::about_side(Problem::Kind::FramePictureMismatch, size);
    begin_stroke();
    HistoryStep& step = *open_step();
    const int old_master = now_.frames.begin()->first;
    DocumentChange::Flags flags = DocumentChange::FrameSet | DocumentChange::Pixels | DocumentChange::Regenerate;
    // A cursor's new frame points where its largest frame does.
    if (!now_.hotspots.empty()) {
        step.keep_hotspots(now_.hotspots);
        now_.hotspots = completed_hotspots(std::move(now_.hotspots), {size});
        flags |= DocumentChange::Hotspots;
    }
    step.note_added(size);
    now_.frames[size] = to_rgba(image);
    if (now_.layered()) {
        // Each layer has its picture of the new size from its master (the regeneration), or,
        // for a frame kept as given, the active layer holds the picture.
        step.keep_layers(now_.layers);
        std::map<LayerId, QImage> given;
        if (locked) given[active_layer_] = now_.frames[size];
        now_.layers.add_size(size, given);
        now_.frames[size] = composite(now_.layers, size);
    }
    change_locks(size, locked, flags);
    // Every other animation frame gets the size too: its master resized (the size is made
    // again from the master, unless it is the master or locked).
    change_waiting_frames(step, [&](AnimationFrame& f) {
        const QImage& master = f.frames.begin()->second;
        f.frames[size] = to_rgba(master.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        if (f.layers.count() > 0) {
            // A layered frame: each raster layer's master resized, and the frame their composite.
            std::map<LayerId, QImage> given;
            for (const Layer& layer : f.layers.layers())
                if (layer.kind == LayerKind::Raster && !layer.pictures.empty())
                    given[layer.id] = to_rgba(layer.pictures.begin()->second.scaled(
                        size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            f.layers.add_size(size, given);
            f.frames[size] = composite(f.layers, size);
        }
        if (locked) f.locked_frames.insert(size);
        if (!f.hotspots.empty()) f.hotspots = completed_hotspots(std::move(f.hotspots), {size});
        if (size > old_master && f.drawn.count(old_master)) f.locked_frames.insert(old_master);
    });
    if (size > old_master) {
        // The new frame is the master, from which the others are made; the old master keeps
        // what was drawn on it.
        step.keep_master_size(now_.master_size);
        now_.master_size = size;
        if (now_.drawn.count(old_master)) change_locks(old_master, true, flags);
    }
    settle(flags);
    notify({flags});
    return {};
}

Result<void> IconDocument::remove_frame(int size) {
    if (!now_.frames.count(size)) return Problem::about_side(Problem::Kind::NoSuchFrame, size);
    if (now_.frames.size() <= 1) return Problem::of(Problem::Kind::LastFrame);
    begin_stroke();
    HistoryStep& step = *open_step();
    const bool master = size == now_.frames.begin()->first;
    step.note_removed(size, now_.frames.at(size));
    now_.frames.erase(size);
    if (now_.layered()) {
        step.keep_layers(now_.layers);
        now_.layers.remove_size(size);
    }
    DocumentChange::Flags flags = DocumentChange::FrameSet | DocumentChange::Pixels | DocumentChange::Regenerate;
    // A frame added again later is a new one: stored as new frames are.
    if (now_.storage.count(size)) {
        step.keep_storage(now_.storage);
        now_.storage.erase(size);
        flags |= DocumentChange::Storage;
    }
    if (now_.hotspots.count(size)) {
        step.keep_hotspots(now_.hotspots);
        now_.hotspots.erase(size);
        flags |= DocumentChange::Hotspots;
    }
    if (now_.drawn.count(size)) {
        step.keep_drawn(now_.drawn);
        now_.drawn.erase(size);
    }
    if (master) {
        step.keep_master_size(now_.master_size);
        now_.master_size = now_.frames.begin()->first;
    }
    change_waiting_frames(step, [&](AnimationFrame& f) {
        f.frames.erase(size);
        f.storage.erase(size);
        f.hotspots.erase(size);
        f.drawn.erase(size);
        if (f.layers.count() > 0) f.layers.remove_size(size);
    });
    settle(flags);
    if (active_frame_ == size) {
        active_frame_ = now_.frames.begin()->first;
        flags |= DocumentChange::ActiveFrame;
    }
    notify({flags});
    return {};
}

// Within the open step.
void IconDocument::change_locks(int size, bool locked, DocumentChange::Flags& flags) {
    if (now_.locked_frames.count(size) == (locked ? 1u : 0u)) return;
    if (HistoryStep* step = open_step()) step->keep_locks(now_.locked_frames);
    if (locked)
        now_.locked_frames.insert(size);
    else
        now_.locked_frames.erase(size);
    flags |= DocumentChange::Locks;
}

void IconDocument::set_locked(int size, bool locked) {
    if (now_.locked_frames.count(size) == (locked ? 1u : 0u)) return;
    begin_stroke();
    DocumentChange::Flags flags;
    change_locks(size, locked, flags);
    // An unlocked frame is the master's to make again; undoing that brings back what it held.
    if (!locked) {
        flags |= DocumentChange::Regenerate;
        if (const QImage* frame = now_.picture({size, now_.current})) open_step()->keep_picture(size, *frame);
        if (now_.layered()) open_step()->keep_layers(now_.layers);
    }
    settle(flags);
    notify({flags});
}

void IconDocument::set_active_frame(int size) {
    if (!now_.frames.count(size)) return;
    active_frame_ = size;
    notify({DocumentChange::ActiveFrame});
}

void IconDocument::undo() {
    settle_stroke();
    step_history(undo_stack_, redo_stack_);
}

void IconDocument::redo() {
    settle_stroke();
    step_history(redo_stack_, undo_stack_);
}

// Undo and redo alike. The total held by both stacks stays the same, so no trimming is needed.
void IconDocument::step_history(std::deque<HistoryStep>& from, std::deque<HistoryStep>& to) {
    if (from.empty()) return;
    if (!to.empty()) to.back().drop_derived();
    to.push_back(std::move(from.back()));
    from.pop_back();
    // A step of one animation frame's pixels, locks, storage or hotspots is taken back (done
    // again) on that frame, which the user then sees.
    DocumentChange::Flags switched;
    if (!to.back().changes_order()) switched = switch_animation(to.back().animation());
    StepReport report = to.back().apply(now_);
    if (switched) report.areas.clear();  // every view starts again
    // The frames made from the master follow from it and the locks again.
    DocumentChange::Flags flags = report.flags | switched | DocumentChange::Regenerate;
    if (!now_.frames.count(active_frame_)) {
        active_frame_ = now_.frames.begin()->first;
        flags |= DocumentChange::ActiveFrame;
    }
    fix_active_layer(flags);
    update_modified(flags);
    const int size = report.areas.size() == 1 ? report.areas.front().size : 0;
    notify({flags, size, {}, report.areas});
}

void IconDocument::mark_saved(const QString& path, FrameMap written, FileKind kind) {
    DocumentChange::Flags flags = DocumentChange::Pixels;
    if (!same_sizes(written, now_.frames)) flags |= DocumentChange::FrameSet;
    now_.frames = std::move(written);
    if (!now_.frames.count(active_frame_)) {
        active_frame_ = now_.frames.begin()->first;
        flags |= DocumentChange::ActiveFrame;
    }
    saved_ = now_;  // shares the pixels; the next edit detaches the live frame
    if (modified_) flags |= DocumentChange::Modified;
    modified_ = false;
    if (path != file_path_ || file_kind_ != kind) flags |= DocumentChange::File;
    file_path_ = path;
    file_kind_ = kind;
    notify({flags});
}

bool IconDocument::take_regenerated(const QImage& master, const FrameMap& made) {
    return take_regenerated(master.cacheKey(), made);
}

bool IconDocument::take_regenerated(qint64 master_key, const FrameMap& made) {
    if (stroke_open_) {
        regenerate_at_settle_ = true;
        return false;
    }
    if (now_.layered()) return false;  // each layer is made from its own master
    const auto& [master_side, current] = *now_.frames.begin();
    if (master_key != current.cacheKey()) return false;
    std::vector<ChangedArea> areas;
    for (const auto& [size, image] : made) {
        auto found = now_.frames.find(size);
        if (size == master_side || found == now_.frames.end() || now_.locked_frames.count(size)) continue;
        // A frame that is already what the master gives keeps its image (and the views their
        // pictures of it).
        if (image.size() != found->second.size()) continue;
        const QRect changed = changed_rect(found->second, image);
        if (changed.isEmpty()) continue;
        found->second = image;
        areas.push_back({size, changed});
    }
    if (areas.empty()) return true;
    DocumentChange::Flags flags = DocumentChange::Pixels;
    if (modified_)
        update_modified(flags);  // a master painted back as it was saved brings the saved frames back
    else if (saved_.animation.size() == now_.animation.size())
        saved_.frames_of(now_.current) =
            now_.frames;  // what Save would have written from the saved state is that state still
    notify({flags, areas.size() == 1 ? areas.front().size : 0, {}, areas});
    return true;
}

bool IconDocument::same_as_saved() const {
    if (saved_.animation.size() > 1 || now_.animation.size() > 1) return same_animation(saved_, now_);
    return saved_.locked_frames == now_.locked_frames && saved_.hotspots == now_.hotspots &&
           saved_.storage == now_.storage && same_frames(saved_.frames, now_.frames) && saved_.layers == now_.layers;
}

std::optional<EntryStorage> IconDocument::storage(int size) const {
    const auto found = now_.storage.find(size);
    if (found == now_.storage.end()) return std::nullopt;
    return found->second.frame.storage;
}

std::vector<EntryStorage> IconDocument::variants(int size) const {
    std::vector<EntryStorage> out;
    if (const auto found = now_.storage.find(size); found != now_.storage.end())
        for (const StoredEntry& v : found->second.variants) out.push_back(v.storage);
    return out;
}

bool IconDocument::size_unchanged(int size) const {
    const auto record = now_.storage.find(size);
    const auto frame = now_.frames.find(size);
    return record != now_.storage.end() && frame != now_.frames.end() && record->second.unchanged(frame->second);
}

bool IconDocument::record_step(DocumentChange::Flag flag, const std::function<bool()>& change) {
    settle_stroke();
    HistoryStep step;
    step.set_animation(now_.current);
    step.keep_derived(now_);
    step.keep_storage(now_.storage);
    step.keep_hotspots(now_.hotspots);
    if (!change()) return false;
    step.settle(now_);
    undo_stack_.push_back(std::move(step));
    keep_step();
    DocumentChange::Flags flags = flag;
    update_modified(flags);
    notify({flags});
    return true;
}

bool IconDocument::set_storage(int size, EntryStorage frame, std::vector<EntryStorage> variants) {
    return set_storages({{size, {std::move(frame), std::move(variants)}}});
}

bool IconDocument::set_storages(const StorageChoices& choices) {
    for (const auto& [size, choice] : choices)
        if (!now_.frames.count(size)) return false;
    return record_step(DocumentChange::Storage, [&] {
        bool changed = false;
        for (const auto& [size, choice] : choices) {
            const auto old = now_.storage.find(size);
            SizeStorage made =
                restored(old == now_.storage.end() ? SizeStorage{} : old->second, choice.frame, choice.variants);
            if (old != now_.storage.end() && made == old->second) continue;
            now_.storage[size] = std::move(made);
            changed = true;
        }
        return changed;
    });
}

QPoint IconDocument::hotspot(int size) const {
    const auto found = now_.hotspots.find(size);
    return found == now_.hotspots.end() ? QPoint() : found->second;
}

bool IconDocument::set_hotspot(int size, QPoint at) {
    const auto frame = now_.frames.find(size);
    if (frame == now_.frames.end() || !frame->second.rect().contains(at)) return false;
    return record_step(DocumentChange::Hotspots, [&] {
        HotspotMap& hotspots = now_.hotspots;
        if (hotspots.count(size) && hotspots.at(size) == at) return false;
        const bool first = hotspots.empty();
        hotspots[size] = at;
        if (first) {
            std::vector<int> sizes;
            for (const auto& [other, image] : now_.frames) sizes.push_back(other);
            hotspots = completed_hotspots({{size, at}}, sizes);
        }
        return true;
    });
}

void IconDocument::update_modified(DocumentChange::Flags& flags) {
    const bool modified = !same_as_saved();
    if (modified != modified_) flags |= DocumentChange::Modified;
    modified_ = modified;
}

bool IconDocument::is_regeneration_source(int size) const {
    const int master = now_.frames.begin()->first;
    if (size == master) return true;
    if (master <= ICO_MAX_SIDE) return false;
    const auto icon_master = now_.frames.lower_bound(ICO_MAX_SIDE);  // largest first: the first side <= 256
    return icon_master != now_.frames.end() && icon_master->first == size;
}

// A frame that matched the saved state no longer does once one of its pixels changes.
void IconDocument::pixels_changed(int size, DocumentChange::Flags& flags) {
    if (!modified_) {
        modified_ = true;
        flags |= DocumentChange::Modified;
    }
    if (size != now_.frames.begin()->first) {
        change_locks(size, true, flags);
    } else if (!now_.drawn.count(size)) {
        if (HistoryStep* step = open_step()) step->keep_drawn(now_.drawn);
        now_.drawn.insert(size);
    }
    if (!is_regeneration_source(size)) return;
    if (stroke_open_)
        regenerate_at_settle_ = true;
    else
        flags |= DocumentChange::Regenerate;
}

void IconDocument::notify(const DocumentChange& change) const {
    update_shown(change);
    if (on_change) on_change(change);
}

}  // namespace glimmer
