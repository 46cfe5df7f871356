// The layer operations of the icon document: the stack that its frames share, the active
// layer the tools paint on, and the pictures the regeneration makes for each layer.
#include <QCoreApplication>
#include <algorithm>
#include <cstring>

#include "document/icon_document.h"

namespace glimmer {

namespace {

const QImage& null_image() {
    static const QImage none;
    return none;
}

// "Layer N" for the lowest N no layer of the stack is named with.
QString free_layer_name(const LayerStack& stack) {
    for (int n = 1;; ++n) {
        const QString name = QCoreApplication::translate("glimmer::Layer", "Layer %1").arg(n);
        bool taken = false;
        for (const Layer& layer : stack.layers()) taken = taken || layer.name == name;
        if (!taken) return name;
    }
}

}  // namespace

LayerStack IconDocument::layers() const {
    return now_.layered() ? now_.layers : LayerStack::single(now_.frames);
}

void IconDocument::set_active_layer(LayerId id) {
    if (now_.layered() ? !now_.layers.find(id) : id != 1) return;
    active_layer_ = id;
    notify({DocumentChange::Layers});
}

const QImage& IconDocument::active_layer_image() const {
    if (!now_.layered()) return active_image();
    const Layer* layer = now_.layers.find(active_layer_);
    if (!layer) return null_image();
    const auto found = layer->pictures.find(active_frame_);
    return found == layer->pictures.end() || layer->kind != LayerKind::Raster ? null_image() : found->second;
}

bool IconDocument::active_layer_unpaintable() const {
    if (!now_.layered()) return false;
    const Layer* layer = now_.layers.find(active_layer_);
    return !layer || layer->locked || layer->kind != LayerKind::Raster;
}

QImage IconDocument::composite_with_active(const QImage& picture) const {
    if (!now_.layered()) return picture;
    LayerStack shown = now_.layers;
    if (!shown.set_picture(active_layer_, active_frame_, picture)) return active_image();
    return composite(shown, active_frame_, {shown_, RoleChoice::PlateAndArt});
}

void IconDocument::fix_active_layer(DocumentChange::Flags& flags) {
    const LayerId before = active_layer_;
    if (!now_.layered())
        active_layer_ = 1;
    else if (!now_.layers.find(active_layer_))
        active_layer_ = now_.layers.layers().back().id;
    if (active_layer_ != before) flags |= DocumentChange::Layers;
}

bool IconDocument::layer_step(const std::function<bool(LayerStack&)>& change) {
    settle_stroke();
    LayerStack stack = layers();
    if (!change(stack)) return false;
    HistoryStep step;
    step.keep_layers(now_.layers);
    step.keep_frames(now_.frames);
    now_.layers = std::move(stack);
    now_.composite_all();
    step.settle(now_);
    undo_stack_.push_back(std::move(step));
    keep_step();
    DocumentChange::Flags flags = DocumentChange::Layers | DocumentChange::Pixels;
    fix_active_layer(flags);
    update_modified(flags);
    notify({flags});
    return true;
}

LayerId IconDocument::add_layer(const QString& name) {
    Layer layer = raster_layer(QString(), {});
    LayerId made = 0;
    layer_step([&](LayerStack& stack) {
        layer.name = name.isEmpty() ? free_layer_name(stack) : name;
        const int below = stack.index_of(active_layer_);
        made = stack.insert(below < 0 ? stack.count() : below + 1, layer);
        if (made) active_layer_ = made;
        return made != 0;
    });
    return made;
}

LayerId IconDocument::insert_layer(int index, Layer layer) {
    LayerId made = 0;
    layer_step([&](LayerStack& stack) {
        if (layer.name.isEmpty()) layer.name = free_layer_name(stack);
        made = stack.insert(index, layer);
        if (made) active_layer_ = made;
        return made != 0;
    });
    return made;
}

LayerId IconDocument::duplicate_layer(LayerId id) {
    LayerId made = 0;
    layer_step([&](LayerStack& stack) {
        const int index = stack.index_of(id);
        if (index < 0) return false;
        Layer copy = stack.at(index);
        copy.id = 0;
        copy.name = copy.name + QCoreApplication::translate("glimmer::Layer", " copy");
        made = stack.insert(index + 1, copy);
        if (made) active_layer_ = made;
        return made != 0;
    });
    return made;
}

bool IconDocument::remove_layer(LayerId id) {
    return layer_step([&](LayerStack& stack) {
        if (stack.count() <= 1) return false;
        const int index = stack.index_of(id);
        if (!stack.remove(id)) return false;
        // The layer below takes its place as the active one.
        if (id == active_layer_) active_layer_ = stack.at(std::max(0, index - 1)).id;
        return true;
    });
}

bool IconDocument::rename_layer(LayerId id, const QString& name) {
    if (name.trimmed().isEmpty()) return false;
    return layer_step([&](LayerStack& stack) { return stack.set_name(id, name.trimmed()); });
}

bool IconDocument::move_layer(LayerId id, int index) {
    return layer_step([&](LayerStack& stack) { return stack.move(id, index); });
}

MergeRefusal IconDocument::merge_layer_down(LayerId id) {
    MergeRefusal refusal = MergeRefusal::NoSuchLayer;
    LayerId below = 0;
    layer_step([&](LayerStack& stack) {
        const int index = stack.index_of(id);
        if (index > 0) below = stack.at(index - 1).id;
        LayerStack merged;
        refusal = merge_down(stack, id, &merged);
        if (refusal != MergeRefusal::None) return false;
        stack = std::move(merged);
        if (below) active_layer_ = below;
        return true;
    });
    return refusal;
}

bool IconDocument::flatten_layers() {
    if (!now_.layered()) return false;
    return layer_step([&](LayerStack& stack) {
        if (stack.count() == 1 && stack.at(0).kind == LayerKind::Raster && stack.at(0).visible &&
            stack.at(0).opacity == FULL_OPACITY)
            return false;
        stack = flattened(stack);
        active_layer_ = stack.at(0).id;
        return true;
    });
}

bool IconDocument::set_layer_visible(LayerId id, bool visible) {
    return layer_step([&](LayerStack& stack) { return stack.set_visible(id, visible); });
}

bool IconDocument::set_layer_opacity(LayerId id, int opacity) {
    return layer_step([&](LayerStack& stack) { return stack.set_opacity(id, opacity); });
}

bool IconDocument::set_layer_locked(LayerId id, bool locked) {
    return layer_step([&](LayerStack& stack) { return stack.set_locked(id, locked); });
}

bool IconDocument::set_layer_role(LayerId id, LayerRole role) {
    return layer_step([&](LayerStack& stack) { return stack.set_role(id, role); });
}

bool IconDocument::set_layer_appearances(LayerId id, AppearanceSet appearances) {
    return layer_step([&](LayerStack& stack) { return stack.set_appearances(id, appearances); });
}

bool IconDocument::set_layer_colour(LayerId id, Rgba colour, std::optional<Appearance> in) {
    return layer_step([&](LayerStack& stack) { return stack.set_colour(id, colour, in); });
}

bool IconDocument::set_appearance_settings(const AppearanceSettings& settings) {
    return layer_step([&](LayerStack& stack) { return stack.set_settings(settings); });
}

void IconDocument::replace_from_layers(LayerStack layers, std::set<int> locked, const QString& path, FileKind kind,
                                       StorageMap storage, HotspotMap hotspots) {
    now_.layers = std::move(layers);
    now_.frames.clear();
    now_.composite_all();
    now_.storage = std::move(storage);
    now_.hotspots = std::move(hotspots);
    vector_.clear();
    now_.master_size = now_.frames.begin()->first;
    active_frame_ = now_.master_size;
    active_layer_ = now_.layers.layers().back().id;
    reset(std::move(locked), path, kind);
}

bool IconDocument::needs_layers() const {
    return now_.layered() && !flat_file_keeps_all(now_.layers);
}

void IconDocument::mark_saved_layered(const QString& path) {
    saved_ = now_;
    DocumentChange::Flags flags;
    if (modified_) flags |= DocumentChange::Modified;
    modified_ = false;
    if (path != file_path_ || file_kind_ != FileKind::Layered) flags |= DocumentChange::File;
    file_path_ = path;
    file_kind_ = FileKind::Layered;
    notify({flags});
}

void IconDocument::report_made_pictures(const std::vector<ChangedArea>& areas) {
    // Pictures made for the layers are no edit: a saved document takes them into its saved
    // state, a modified one may become the saved state again.
    DocumentChange::Flags flags = DocumentChange::Pixels;
    if (modified_) {
        update_modified(flags);
    } else {
        saved_.layers = now_.layers;
        saved_.frames = now_.frames;
    }
    notify({flags, areas.size() == 1 ? areas.front().size : 0, {}, areas});
}

bool IconDocument::take_layer_regenerated(LayerId id, qint64 master_key, const FrameMap& made) {
    if (stroke_open_) {
        regenerate_at_settle_ = true;
        return false;
    }
    const Layer* layer = now_.layers.find(id);
    if (!layer || layer->kind != LayerKind::Raster || layer->pictures.empty()) return false;
    const int master = now_.frames.begin()->first;
    const auto source = layer->pictures.find(master);
    if (source == layer->pictures.end() || source->second.cacheKey() != master_key) return false;
    std::vector<ChangedArea> areas;
    for (const auto& [size, image] : made) {
        if (size == master || now_.locked_frames.count(size)) continue;
        const QImage now = now_.layers.picture(id, size);
        if (now.isNull() || now.size() != image.size() || now.constBits() == image.constBits()) continue;
        const QRect changed = changed_rect(now, image);
        if (changed.isEmpty()) continue;
        now_.layers.set_picture(id, size, image);
        now_.composite_changed(size, changed);
        areas.push_back({size, changed});
    }
    if (areas.empty()) return true;
    report_made_pictures(areas);
    return true;
}

bool IconDocument::take_layer_rendered(LayerId id, const QByteArray& svg, const FrameMap& made) {
    if (stroke_open_) {
        regenerate_at_settle_ = true;
        return false;
    }
    const Layer* layer = now_.layers.find(id);
    if (!layer || layer->kind != LayerKind::Vector || layer->svg != svg) return false;
    std::vector<ChangedArea> areas;
    for (const auto& [size, image] : made) {
        if (!now_.layers.picture(id, size).isNull() || !now_.layers.set_picture(id, size, image)) continue;
        const QRect all(0, 0, size, size);
        now_.composite_changed(size, all);
        areas.push_back({size, all});
    }
    if (areas.empty()) return false;
    report_made_pictures(areas);
    return true;
}

void IconDocument::set_layer_pixels(int size, std::span<const PixelPos> pixels, Rgba color) {
    if (active_layer_unpaintable()) return;
    QImage* picture = now_.layers.picture_for_edit(active_layer_, size);
    if (!picture) return;
    const int w = picture->width();
    const int h = picture->height();
    TileSet* tiles = nullptr;
    if (HistoryStep* step = open_step()) tiles = &step->tiles({size, now_.current, active_layer_}, picture->size());
    quint32 wanted;
    const uchar bytes[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(&wanted, bytes, 4);
    changed_.clear();
    QRect bounds;
    for (const PixelPos& p : pixels) {
        if (p.x < 0 || p.x >= w || p.y < 0 || p.y >= h) continue;
        if (reinterpret_cast<const quint32*>(picture->constScanLine(p.y))[p.x] == wanted) continue;
        if (tiles) tiles->keep(*picture, tiles->tile_of(p.x, p.y));
        reinterpret_cast<quint32*>(picture->scanLine(p.y))[p.x] = wanted;
        changed_.push_back(p);
        bounds |= QRect(p.x, p.y, 1, 1);
    }
    if (changed_.empty()) return;
    now_.composite_changed(size, bounds);
    DocumentChange::Flags flags = DocumentChange::Pixels;
    pixels_changed(size, flags);
    notify({flags, size, changed_});
}

int IconDocument::edit_layer_pixels(int size, const std::function<int(QImage& frame)>& edit) {
    if (active_layer_unpaintable()) return 0;
    QImage* picture = now_.layers.picture_for_edit(active_layer_, size);
    if (!picture) return 0;
    HistoryStep* step = open_step();
    TileSet before(picture->size());
    before.keep_all(*picture);
    const int changed = edit(*picture);
    if (changed == 0) return 0;
    ChangedArea area{size, before.drop_unchanged_and_bound(*picture)};
    if (step) step->tiles({size, now_.current, active_layer_}, picture->size()).merge(std::move(before));
    now_.composite_changed(size, area.rect);
    DocumentChange::Flags flags = DocumentChange::Pixels;
    pixels_changed(size, flags);
    notify({flags, size, {}, area.rect.isEmpty() ? std::span<const ChangedArea>() : std::span(&area, 1)});
    return changed;
}

void IconDocument::show_appearance(Appearance appearance) {
    if (appearance == shown_) return;
    shown_ = appearance;
    shown_frames_.clear();
    notify({DocumentChange::Pixels | DocumentChange::Layers});
}

bool IconDocument::active_layer_hidden_in_shown() const {
    const LayerStack stack = layers();
    const Layer* layer = stack.find(active_layer_);
    if (!layer) return false;
    if (!layer->visible) return true;
    // A derived Mono shows the art's silhouette, whichever art layer is painted.
    if (shown_ == Appearance::Mono && mono_is_derived(stack)) return layer->role != LayerRole::Art;
    return !layer->shows_in(shown_);
}

void IconDocument::update_shown(const DocumentChange& change) const {
    if (shown_ == Appearance::Default) return;
    const CompositeView view{shown_, RoleChoice::PlateAndArt};
    const LayerStack stack = layers();
    const bool same_sizes = shown_frames_.size() == now_.frames.size() &&
                            std::equal(shown_frames_.begin(), shown_frames_.end(), now_.frames.begin(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; });
    std::vector<ChangedArea> areas(change.areas.begin(), change.areas.end());
    if (change.size != 0 && !change.pixels.empty()) {
        QRect rect;
        for (const PixelPos& p : change.pixels) rect |= QRect(p.x, p.y, 1, 1);
        areas.push_back({change.size, rect});
    }
    const bool in_part = same_sizes && (change.flags & DocumentChange::Pixels) && !areas.empty() &&
                         !(change.flags & (DocumentChange::FrameSet | DocumentChange::Layers));
    if (in_part) {
        for (const ChangedArea& area : areas) {
            const auto found = shown_frames_.find(area.size);
            if (found != shown_frames_.end()) composite_rect(stack, area.size, view, area.rect, found->second);
        }
        return;
    }
    if (!same_sizes || (change.flags & (DocumentChange::Pixels | DocumentChange::FrameSet | DocumentChange::Layers))) {
        shown_frames_.clear();
        for (int size : stack.sizes()) shown_frames_.emplace(size, composite(stack, size, view));
    }
}

}  // namespace glimmer
