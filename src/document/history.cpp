/*
 * Takes edits back and does them again by trading kept data with the live document, so that one
 * operation serves both directions. While an edit goes on, a HistoryStep records old tiles, maps
 * and values; settle then drops records that the edit left equal to the state. apply swaps what
 * remains with the state and reports the kinds of data and the areas that changed. TileSet keeps
 * the pixels, and DocumentState finds the picture a key names and makes composites follow their
 * layers. A tile must be kept before its pixels are written, since capture reads the picture as it
 * stands.
 */
#include "document/history.h"

#include <algorithm>
#include <cstring>

#include "document/composite.h"

namespace glimmer {

// A key with a layer goes to the stack of its animation frame. Layer 0, or a frame that has no
// stack, falls through to the frame map. An animation index outside the sequence, or a size the
// map lacks, gives nullptr.
QImage* DocumentState::picture(PictureKey key) {
    if (key.animation < 0 || key.animation >= int(animation.size())) return nullptr;
    if (key.layer != 0) {
        LayerStack& stack = layers_of(key.animation);
        if (stack.count() > 0) return stack.picture_for_edit(key.layer, key.size);
    }
    FrameMap& in = frames_of(key.animation);
    const auto found = in.find(key.size);
    return found == in.end() ? nullptr : &found->second;
}

const QImage* DocumentState::picture(PictureKey key) const {
    if (key.animation < 0 || key.animation >= int(animation.size())) return nullptr;
    if (key.layer != 0) {
        const LayerStack& stack = layers_of(key.animation);
        if (stack.count() > 0) {
            const Layer* layer = stack.find(key.layer);
            // A layer that is gone gives nullptr at once. Falling through would hand out the
            // composite, which mixes several layers, as if it were this layer's picture.
            if (!layer) return nullptr;
            const auto found = layer->pictures.find(key.size);
            return found == layer->pictures.end() ? nullptr : &found->second;
        }
    }
    const FrameMap& in = frames_of(key.animation);
    const auto found = in.find(key.size);
    return found == in.end() ? nullptr : &found->second;
}

// Works on the current animation frame, whose layers and frames are the fields of the state. The
// rectangle is cut to the frame, so it may reach beyond the picture.
void DocumentState::composite_changed(int size, const QRect& rect) {
    const auto found = frames.find(size);
    if (!layered() || found == frames.end() || rect.isEmpty()) return;
    composite_rect(layers, size, {}, rect & found->second.rect(), found->second);
}

void DocumentState::composite_all() {
    if (!layered()) return;
    FrameMap made;
    for (int size : layers.sizes()) {
        QImage image = composite(layers, size);
        // A frame that shows what it showed keeps its image (and the views their pictures).
        const auto old = frames.find(size);
        if (old != frames.end() && old->second == image) image = old->second;
        made.emplace(size, std::move(image));
    }
    // Replacing the whole map also drops frames of sizes that the layers do not have.
    frames = std::move(made);
}

// ---- TileSet -------------------------------------------------------------------------------

TileSet::TileSet(QSize picture) : size_(picture), columns_((picture.width() + kTileSide - 1) / kTileSide) {}

// Tiles are numbered row by row. For a picture of 100 x 70, columns_ is (100 + 63) / 64 = 2, so
// tile 3 starts at (64, 64) and is cut to 36 x 6.
QRect TileSet::rect_of(int index) const {
    const int x = index % columns_ * kTileSide;
    const int y = index / columns_ * kTileSide;
    return QRect(x, y, std::min(kTileSide, size_.width() - x), std::min(kTileSide, size_.height() - y));
}

// Tests the tile against its top left pixel first, giving up after the first row that differs; a
// tile of one colour then needs no pixel buffer. Otherwise the rows are packed without gaps,
// r.width() pixels each, which is the layout that write and holds walk through.
TileSet::Tile TileSet::capture(const QImage& picture, int index) const {
    const QRect r = rect_of(index);
    Tile tile;
    tile.index = index;
    const quint32 first = reinterpret_cast<const quint32*>(picture.constScanLine(r.y()))[r.x()];
    bool uniform = true;
    for (int y = r.top(); y <= r.bottom() && uniform; ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(picture.constScanLine(y)) + r.x();
        uniform = std::all_of(row, row + r.width(), [first](quint32 p) { return p == first; });
    }
    if (uniform) {
        tile.uniform = true;
        tile.color = first;
        return tile;
    }
    tile.pixels.resize(size_t(r.width()) * r.height());
    quint32* out = tile.pixels.data();
    for (int y = r.top(); y <= r.bottom(); ++y, out += r.width())
        std::memcpy(out, reinterpret_cast<const quint32*>(picture.constScanLine(y)) + r.x(), size_t(r.width()) * 4);
    return tile;
}

void TileSet::write(QImage& picture, const Tile& tile) const {
    const QRect r = rect_of(tile.index);
    const quint32* in = tile.pixels.data();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        // The non-const scanLine detaches an image whose pixels are shared, so snapshots that
        // share the buffer keep their own pixels.
        quint32* row = reinterpret_cast<quint32*>(picture.scanLine(y)) + r.x();
        if (tile.uniform) {
            std::fill(row, row + r.width(), tile.color);
        } else {
            std::memcpy(row, in, size_t(r.width()) * 4);
            in += r.width();
        }
    }
}

bool TileSet::holds(const QImage& picture, const Tile& tile) const {
    const QRect r = rect_of(tile.index);
    const quint32* in = tile.pixels.data();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(picture.constScanLine(y)) + r.x();
        if (tile.uniform) {
            if (!std::all_of(row, row + r.width(), [&](quint32 p) { return p == tile.color; })) return false;
        } else {
            if (std::memcmp(row, in, size_t(r.width()) * 4) != 0) return false;
            in += r.width();
        }
    }
    return true;
}

void TileSet::keep(const QImage& picture, int index) {
    // A shortcut for repeated calls on one tile. It holds only while that tile stays in the set,
    // so the methods that drop tiles set last_kept_ back to -1; without that, a dropped tile would
    // count as kept and its old pixels would be lost.
    if (index == last_kept_) return;
    const auto at =
        std::lower_bound(tiles_.begin(), tiles_.end(), index, [](const Tile& t, int i) { return t.index < i; });
    // Inserting at the lower bound keeps tiles_ sorted by index, which this binary search and the
    // one in merge depend on.
    if (at == tiles_.end() || at->index != index) tiles_.insert(at, capture(picture, index));
    last_kept_ = index;
}

QRect TileSet::keep_changes(const QImage& before, const QImage& after) {
    QRect changed;
    // Rounded up, so a partly filled last row of tiles is visited too: a height of 70 gives 2
    // rows.
    const int rows = (size_.height() + kTileSide - 1) / kTileSide;
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < columns_; ++tx) {
            const int index = ty * columns_ + tx;
            const QRect r = rect_of(index);
            // The rows and columns of the tile that differ.
            int top = -1, bottom = -1, left = r.right() + 1, right = r.left() - 1;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const quint32* a = reinterpret_cast<const quint32*>(before.constScanLine(y));
                const quint32* b = reinterpret_cast<const quint32*>(after.constScanLine(y));
                // Past this test the row differs somewhere within the tile, so the scans below end
                // before they leave it.
                if (std::memcmp(a + r.x(), b + r.x(), size_t(r.width()) * 4) == 0) continue;
                if (top < 0) top = y;
                bottom = y;
                int x0 = r.left();
                while (a[x0] == b[x0]) ++x0;
                int x1 = r.right();
                while (a[x1] == b[x1]) --x1;
                left = std::min(left, x0);
                right = std::max(right, x1);
            }
            // No row set top, so the tile is equal in both pictures and is not kept.
            if (top < 0) continue;
            // The pixels come from `before`, so this works after the edit was made. A tile kept
            // earlier stays as it was, yet its changes still count in the returned rectangle.
            keep(before, index);
            changed |= QRect(QPoint(left, top), QPoint(right, bottom));
        }
    }
    return changed;
}

void TileSet::keep_all(const QImage& picture) {
    const int count = columns_ * ((size_.height() + kTileSide - 1) / kTileSide);
    for (int index = 0; index < count; ++index) keep(picture, index);
}

// Does the dropping and the measuring in one pass: the predicate decides whether a tile goes and
// widens `changed` for those that stay.
QRect TileSet::drop_unchanged_and_bound(const QImage& picture) {
    QRect changed;
    std::erase_if(tiles_, [&](const Tile& t) {
        const QRect r = rect_of(t.index);
        const quint32* in = t.pixels.data();
        int top = -1, bottom = -1, left = r.right() + 1, right = r.left() - 1;
        // `in` moves on in the loop header so that it stays in step when an equal row is skipped
        // by continue. A uniform tile has no stored rows; there `in` stays put and differs
        // compares with the colour.
        for (int y = r.top(); y <= r.bottom(); ++y, in += t.uniform ? 0 : r.width()) {
            const quint32* row = reinterpret_cast<const quint32*>(picture.constScanLine(y)) + r.x();
            auto differs = [&](int i) { return row[i] != (t.uniform ? t.color : in[i]); };
            int x0 = 0;
            while (x0 < r.width() && !differs(x0)) ++x0;
            // The whole row is equal. Past this line a differing pixel exists, so the scan from
            // the right needs no bound.
            if (x0 == r.width()) continue;
            int x1 = r.width() - 1;
            while (!differs(x1)) --x1;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, r.x() + x0);
            right = std::max(right, r.x() + x1);
        }
        if (top < 0) return true;
        changed |= QRect(QPoint(left, top), QPoint(right, bottom));
        return false;
    });
    last_kept_ = -1;
    return changed;
}

// Where both sets keep a tile, the one already here wins. Merging the tiles of a later edit into
// an earlier set thus leaves the pixels from before the first edit.
void TileSet::merge(TileSet&& other) {
    for (Tile& t : other.tiles_) {
        const auto at =
            std::lower_bound(tiles_.begin(), tiles_.end(), t.index, [](const Tile& a, int i) { return a.index < i; });
        if (at == tiles_.end() || at->index != t.index) tiles_.insert(at, std::move(t));
    }
    other.tiles_.clear();
    last_kept_ = -1;
}

void TileSet::drop_unchanged(const QImage& picture) {
    std::erase_if(tiles_, [&](const Tile& t) { return holds(picture, t); });
    last_kept_ = -1;
}

void TileSet::swap_with(QImage& picture) {
    for (Tile& tile : tiles_) {
        // The present pixels must be captured before write covers them. The capture decides anew
        // whether the tile is uniform, so a tile may change its form with each trade; a second
        // call puts both sides back.
        Tile now = capture(picture, tile.index);
        write(picture, tile);
        tile = std::move(now);
    }
}

// Covers whole tiles, not just the changed pixels: a single kept tile 0 of a 256 x 256 picture
// gives 64 x 64, even if one pixel in it differs.
QRect TileSet::bounds() const {
    QRect out;
    for (const Tile& t : tiles_) out |= rect_of(t.index);
    return out;
}

// Counts capacity rather than size, since reserved memory is held as well.
qsizetype TileSet::bytes() const {
    qsizetype total = qsizetype(sizeof(TileSet) + tiles_.capacity() * sizeof(Tile));
    for (const Tile& t : tiles_) total += qsizetype(t.pixels.capacity() * sizeof(quint32));
    return total;
}

// ---- HistoryStep ---------------------------------------------------------------------------

TileSet& HistoryStep::tiles(PictureKey key, QSize size) {
    // The picture's size is part of the match. A picture that changes size during the step gets a
    // second set, because tile numbers depend on the width.
    for (auto& [k, set] : pixels_)
        if (k == key && set.picture_size() == size) return set;
    // The reference points into a vector, so a later call that adds a set may invalidate it. Fetch
    // it again rather than holding it across calls.
    return pixels_.emplace_back(key, TileSet(size)).second;
}

// The optional tells "not kept" from "kept, and nothing was locked"; an empty set alone could not.
// The same holds for the other records below.
void HistoryStep::keep_locks(const std::set<int>& locked) {
    if (!locked_) locked_ = locked;
}

void HistoryStep::keep_drawn(const std::set<int>& drawn) {
    if (!drawn_) drawn_ = drawn;
}

void HistoryStep::keep_storage(const StorageMap& storage) {
    if (!storage_) storage_ = storage;
}

void HistoryStep::keep_hotspots(const HotspotMap& hotspots) {
    if (!hotspots_) hotspots_ = hotspots;
}

void HistoryStep::keep_master_size(int master_size) {
    if (!master_size_) master_size_ = master_size;
}

void HistoryStep::keep_layers(const LayerStack& layers) {
    if (!layers_) layers_ = layers;
}

void HistoryStep::keep_frames(const FrameMap& frames) {
    if (!frames_) frames_ = frames;
}

// emplace leaves an existing entry alone, so the first picture kept for a size stays.
void HistoryStep::keep_picture(int size, QImage picture) {
    pictures_.emplace(size, std::move(picture));
}

// A size removed and then added again in one step stands in both frames_in_ and frames_out_: the
// old picture waits in the one while the other marks the new frame to be taken out.
void HistoryStep::note_added(int size) {
    frames_out_.insert(size);
}

void HistoryStep::note_removed(int size, QImage picture) {
    if (frames_out_.erase(size)) return;  // added by this step: the state before lacks it too
    frames_in_.emplace(size, std::move(picture));
}

bool HistoryStep::settle(DocumentState& state) {
    std::erase_if(pixels_, [&](auto& entry) {
        const QImage* picture = state.picture(entry.first);
        // A set whose picture is gone or has another size cannot be compared, so its tiles stay as
        // they were kept.
        if (picture && picture->size() == entry.second.picture_size()) entry.second.drop_unchanged(*picture);
        return entry.second.empty();
    });
    if (locked_ && *locked_ == state.locked_frames) locked_.reset();
    if (storage_ && *storage_ == state.storage) storage_.reset();
    if (hotspots_ && *hotspots_ == state.hotspots) hotspots_.reset();
    if (master_size_ && *master_size_ == state.master_size) master_size_.reset();
    if (layers_ && *layers_ == state.layers) layers_.reset();
    if (frames_ && same_frames(*frames_, state.frames)) frames_.reset();
    if (!locked_) pictures_.clear();  // kept for an unlock alone
    const bool changes = !pixels_.empty() || locked_ || storage_ || hotspots_ || master_size_ || !frames_in_.empty() ||
                         !frames_out_.empty() || sequence_ || layers_ || frames_;
    // The old drawn sizes must go back to the state before the next line drops the record. Drawn
    // sizes alone do not make a step worth keeping.
    if (!changes && drawn_) state.drawn = *drawn_;
    if (!changes || (drawn_ && *drawn_ == state.drawn)) drawn_.reset();
    return changes;
}

namespace {

FrameMap derived_frames(const DocumentState& state) {
    FrameMap out;
    if (state.frames.empty()) return out;
    // The map runs largest first, so its first entry is the master. With frames 256, 64 and 32 and
    // 64 locked, the result holds 32 alone.
    const int master = state.frames.begin()->first;
    for (const auto& [size, frame] : state.frames)
        if (size != master && !state.locked_frames.count(size)) out.emplace(size, frame);
    return out;
}

}  // namespace

// A layered document's frames follow from its layers, whose made pictures the regeneration
// that undo and redo ask for makes again.
void HistoryStep::keep_derived(const DocumentState& state) {
    if (state.layered()) {
        derived_.clear();
    } else {
        derived_ = derived_frames(state);
    }
    // Set even when the map is empty, because apply takes it as the order to record the frames of
    // the side it leaves.
    has_derived_ = true;
}

void HistoryStep::drop_derived() {
    derived_.clear();
    has_derived_ = false;
}

// Trades every kept part with the state, after which the step holds the opposite side and the same
// call leads back. The order counts: the sequence and the frame set come before the pixels that
// are looked up in them, and the made frames come last.
StepReport HistoryStep::apply(DocumentState& state) {
    StepReport report;
    if (sequence_) {
        // Read before the next line moves the edit out and puts its inverse in its place.
        const bool sizes = sequence_->kind == SequenceEdit::Kind::Slots;
        sequence_ = apply_sequence_edit(state, std::move(*sequence_));
        report.flags |= DocumentChange::Animation | DocumentChange::Pixels;
        if (!sizes) report.flags |= DocumentChange::Locks | DocumentChange::Storage | DocumentChange::Hotspots;
    }
    std::optional<FrameMap> derived;
    if (has_derived_) {
        derived = std::move(derived_);
        // The made frames of the present side are recorded here, before the trades below change
        // the frames, the master or the locks that decide which frames count as made.
        derived_ = state.layered() ? FrameMap{} : derived_frames(state);
    }
    if (layers_) {
        std::swap(*layers_, state.layers);
        // What another appearance shows may change with the layers while the frames do not.
        report.flags |= DocumentChange::Layers | DocumentChange::Pixels;
    }
    if (frames_) {
        if (!same_frames(*frames_, state.frames)) report.flags |= DocumentChange::Pixels;
        if (frames_->size() != state.frames.size()) report.flags |= DocumentChange::FrameSet;
        std::swap(*frames_, state.frames);
    }
    if (!frames_in_.empty() || !frames_out_.empty()) {
        FrameMap taken;
        // Added frames leave before removed ones return. A size in both sets thus has its present
        // picture moved to `taken` before the older one takes its key.
        for (int size : frames_out_) {
            const auto found = state.frames.find(size);
            if (found == state.frames.end()) continue;
            taken.emplace(size, std::move(found->second));
            state.frames.erase(found);
        }
        std::set<int> put;
        for (auto& [size, picture] : frames_in_) {
            state.frames[size] = std::move(picture);
            put.insert(size);
        }
        // The two parts now describe the way back: the frames taken out go in next time, and the
        // sizes put in come out.
        frames_in_ = std::move(taken);
        frames_out_ = std::move(put);
        report.flags |= DocumentChange::FrameSet | DocumentChange::Pixels;
    }
    for (auto& [key, set] : pixels_) {
        // Looked up after the layers and the frames have traded, so the key finds the picture of
        // the side being restored. When that picture is missing or has another size, the set is
        // left as it is.
        QImage* picture = state.picture(key);
        if (!picture || picture->size() != set.picture_size()) continue;
        set.swap_with(*picture);
        report.flags |= DocumentChange::Pixels;
        report.areas.push_back({key.size, set.bounds()});
        // A layer's pixels are seen through the composite, so the frame has to be made again under
        // the traded tiles.
        if (key.layer != 0) state.composite_changed(key.size, set.bounds());
    }
    for (auto& [size, picture] : pictures_) {
        QImage* now = state.picture({size, state.current});
        if (!now) continue;
        // Measured before the swap. Pictures with equal pixels still trade, but report no area.
        const QRect changed = changed_rect(*now, picture);
        std::swap(*now, picture);
        if (changed.isEmpty()) continue;
        report.flags |= DocumentChange::Pixels;
        report.areas.push_back({size, changed});
    }
    // every view starts again
    if (report.flags & (DocumentChange::FrameSet | DocumentChange::Animation)) report.areas.clear();
    // Compares before swapping, so a flag is raised only when the two sides differ. The drawn
    // sizes and the master value trade below without a flag.
    auto trade = [&](auto& kept, auto& now, DocumentChange::Flag flag) {
        if (!kept) return;
        if (*kept != now) report.flags |= flag;
        std::swap(*kept, now);
    };
    trade(locked_, state.locked_frames, DocumentChange::Locks);
    trade(storage_, state.storage, DocumentChange::Storage);
    trade(hotspots_, state.hotspots, DocumentChange::Hotspots);
    if (drawn_) std::swap(*drawn_, state.drawn);
    if (master_size_) std::swap(*master_size_, state.master_size);
    if (derived && !state.frames.empty()) {
        const int master = state.frames.begin()->first;
        for (auto& [size, made] : *derived) {
            const auto found = state.frames.find(size);
            // Checked against the frames and locks as they are now, after the trades: a made frame
            // must not replace the master or a locked frame, nor one whose side has changed.
            if (found == state.frames.end() || size == master || state.locked_frames.count(size) ||
                found->second.size() != made.size())
                continue;
            const QRect changed = changed_rect(found->second, made);
            if (changed.isEmpty()) continue;
            found->second = std::move(made);
            report.flags |= DocumentChange::Pixels;
            // For a changed frame set the areas were cleared above, and a partial list must not
            // build up again.
            if (!(report.flags & DocumentChange::FrameSet)) report.areas.push_back({size, changed});
        }
    }
    return report;
}

// A layer stack or frame map kept whole adds nothing to this sum; pictures are counted at full
// size even where their pixels are shared.
qsizetype HistoryStep::bytes() const {
    qsizetype total = sizeof(HistoryStep);
    for (const auto& [key, set] : pixels_) total += set.bytes();
    for (const auto& [size, picture] : frames_in_) total += picture.sizeInBytes();
    for (const auto& [size, picture] : pictures_) total += picture.sizeInBytes();
    if (locked_) total += qsizetype(locked_->size() * sizeof(int));
    if (drawn_) total += qsizetype(drawn_->size() * sizeof(int));
    if (storage_)
        for (const auto& [size, record] : *storage_) {
            total += qsizetype(sizeof(record));
            total += record.frame.bytes.size();
            for (const StoredEntry& v : record.variants) total += v.bytes.size();
        }
    if (hotspots_) total += qsizetype(hotspots_->size() * sizeof(QPoint));
    if (sequence_) {
        // A removed frame's pictures are the step's alone; the waiting frames of a change of sizes share
        // theirs with the document but for the size they add or remove.
        for (const auto& [size, picture] : sequence_->frame.frames) total += picture.sizeInBytes();
        total += qsizetype(sequence_->durations.size() * sizeof(int));
        total += qsizetype(sequence_->waiting.size() * sizeof(AnimationFrame));
    }
    return total;
}

}  // namespace glimmer
