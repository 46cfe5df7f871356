// Compositing a frame's layers, exactly, and the cache of composites.
#include "document/composite.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "document/derive.h"

namespace glimmer {

namespace {

constexpr std::uint32_t kFull = 255u * 255u;  // a_s · opacity of an opaque pixel at full opacity

// One pixel of `src` (alpha already multiplied by the opacity: sa = a_s·o, 0 to 255²) over
// `dst`, in place. See the header for the formula; every product fits 32 bits: the numerator
// of a colour is at most 255 · 255 · 255² + the rounding term.
inline void over_pixel(uchar* dst, const uchar* src_rgb, std::uint32_t sa) {
    // A source pixel that adds nothing leaves the backdrop byte for byte, without a round of
    // rounding.
    if (sa == 0) return;
    if (sa == kFull) {
        std::memcpy(dst, src_rgb, 3);
        dst[3] = 255;
        return;
    }
    const std::uint32_t da = dst[3];
    // Alpha times 255² (numerator over 255²·255 for the fraction).
    const std::uint32_t below = da * (kFull - sa);  // c_d's weight
    // The two weights share one scale, so their sum is both the alpha's numerator and the divisor
    // of the colours. White at alpha 128 over opaque black gives above 8323200 and below 8258175;
    // the alpha comes out at 255 and each colour at 128.
    const std::uint32_t above = sa * 255u;          // c_s's weight
    const std::uint32_t total = above + below;
    const std::uint32_t alpha = (total + kFull / 2) / kFull;
    // Over a clear pixel a very faint source can round to nothing: sa 127 gives alpha 0 and the
    // pixel stays as it was, while sa 128 gives alpha 1.
    if (alpha == 0) return;
    for (int c = 0; c < 3; ++c) dst[c] = uchar((src_rgb[c] * above + dst[c] * below + total / 2) / total);
    dst[3] = uchar(alpha);
}

QRect clipped(const QRect& rect, const QImage& a) {
    return rect.intersected(a.rect());
}

// The layer's picture of `size` when it has one.
const QImage* picture_of(const Layer& layer, int size) {
    const auto it = layer.pictures.find(size);
    // A null picture counts as no picture, so callers need only test the pointer.
    return it == layer.pictures.end() || it->second.isNull() ? nullptr : &it->second;
}

bool takes_role(RoleChoice roles, LayerRole role) {
    switch (roles) {
        case RoleChoice::PlateAndArt:
            return true;
        case RoleChoice::ArtOnly:
            return role == LayerRole::Art;
        case RoleChoice::PlateOnly:
            return role == LayerRole::Plate;
    }
    return true;
}

// The view whose composite a derived Mono is made from.
constexpr CompositeView kMonoSource{Appearance::Default, RoleChoice::ArtOnly};

bool is_derived_mono(const LayerStack& stack, const CompositeView& view) {
    // A Mono view is derived only while the stack draws no Mono of its own; otherwise it is
    // composited from its layers like any other view.
    return view.appearance == Appearance::Mono && mono_is_derived(stack);
}

// The drawn composite (no derivation) of `rect` into `into`.
void composite_layers(const LayerStack& stack, int size, const CompositeView& view, const QRect& area, QImage& into) {
    const QRect rect = clipped(area, into);
    if (rect.isEmpty()) return;
    // The first layer that shows overwrites the area and later ones are blended onto it, so the
    // old content of `into` does not matter and need not be cleared beforehand.
    bool first = true;
    for (const Layer& layer : stack.layers()) {
        if (!shows_in_composite(layer, view, size)) continue;
        if (layer.kind == LayerKind::Colour) {
            const Rgba c = layer.colour_in(view.appearance);
            if (first) {
                for (int y = rect.top(); y <= rect.bottom(); ++y) {
                    uchar* p = into.scanLine(y) + 4 * rect.left();
                    // Adding 127 rounds to the nearest value: alpha 128 at opacity 128 is 16384,
                    // plus 127 over 255 gives 64. At opacity 255 the alpha comes out unchanged.
                    const uchar a = uchar((c.a * layer.opacity + 127) / 255);
                    for (int x = 0; x < rect.width(); ++x, p += 4) {
                        p[0] = c.r;
                        p[1] = c.g;
                        p[2] = c.b;
                        p[3] = a;
                    }
                }
            } else {
                composite_colour_over(into, c, layer.opacity, rect);
            }
        } else {
            // The pointer is not null here, because shows_in_composite lets a layer of pixels
            // through only when it has a picture of this size.
            const QImage& picture = *picture_of(layer, size);
            if (first)
                copy_with_opacity(into, picture, layer.opacity, rect);
            else
                composite_over(into, picture, layer.opacity, rect);
        }
        first = false;
    }
    // When no layer shows, nothing has written to the area yet, so it is cleared rather than left
    // with old or uninitialised pixels.
    if (first) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::memset(into.scanLine(y) + 4 * rect.left(), 0, size_t(rect.width()) * 4);
    }
}

}  // namespace

// ---- The arithmetic -------------------------------------------------------------------------------

void composite_over(QImage& dst, const QImage& src, int opacity, const QRect& area) {
    // The rectangle is cut to both images, since the loops below step through raw lines of each
    // without further checks.
    const QRect rect = clipped(clipped(area, dst), src);
    opacity = std::clamp(opacity, 0, FULL_OPACITY);
    if (rect.isEmpty() || opacity == 0) return;
    const int width = rect.width();
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* s = src.constScanLine(y) + 4 * rect.left();
        uchar* d = dst.scanLine(y) + 4 * rect.left();
        if (opacity != FULL_OPACITY) {
            // Below full opacity no pixel can replace the backdrop outright, so there are no runs
            // to copy and each pixel is blended.
            for (int x = 0; x < width; ++x, s += 4, d += 4)
                over_pixel(d, s, std::uint32_t(s[3]) * std::uint32_t(opacity));
            continue;
        }
        // At full opacity a clear pixel leaves the backdrop and an opaque one replaces it whole:
        // runs of either are skipped or copied at once, the rest blended one by one.
        int x = 0;
        // Each turn skips a clear run, copies an opaque one and blends a partly clear one; any of
        // them may be empty. Alphas 0 0 255 255 90 0 skip two pixels, copy two and blend one, then
        // a second turn skips the last.
        while (x < width) {
            while (x < width && s[4 * x + 3] == 0) ++x;
            const int opaque = x;
            while (x < width && s[4 * x + 3] == 255) ++x;
            if (x > opaque) std::memcpy(d + 4 * opaque, s + 4 * opaque, size_t(x - opaque) * 4);
            while (x < width && s[4 * x + 3] != 0 && s[4 * x + 3] != 255) {
                over_pixel(d + 4 * x, s + 4 * x, std::uint32_t(s[4 * x + 3]) * std::uint32_t(FULL_OPACITY));
                ++x;
            }
        }
    }
}

void composite_colour_over(QImage& dst, Rgba colour, int opacity, const QRect& area) {
    const QRect rect = clipped(area, dst);
    opacity = std::clamp(opacity, 0, FULL_OPACITY);
    // The colour is the same for every pixel, so its alpha times opacity is worked out once; zero
    // means there is nothing to draw.
    const std::uint32_t sa = std::uint32_t(colour.a) * std::uint32_t(opacity);
    if (rect.isEmpty() || sa == 0) return;
    const uchar rgb[3] = {colour.r, colour.g, colour.b};
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        uchar* d = dst.scanLine(y) + 4 * rect.left();
        for (int x = 0; x < rect.width(); ++x, d += 4) over_pixel(d, rgb, sa);
    }
}

// Replaces the area instead of blending, clear pixels included. Opacity 0 therefore still writes,
// leaving alpha 0 everywhere, whereas composite_over would leave the target alone.
void copy_with_opacity(QImage& dst, const QImage& src, int opacity, const QRect& area) {
    const QRect rect = clipped(clipped(area, dst), src);
    opacity = std::clamp(opacity, 0, FULL_OPACITY);
    if (rect.isEmpty()) return;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar* s = src.constScanLine(y) + 4 * rect.left();
        uchar* d = dst.scanLine(y) + 4 * rect.left();
        if (opacity == FULL_OPACITY) {
            std::memcpy(d, s, size_t(rect.width()) * 4);
            continue;
        }
        for (int x = 0; x < rect.width(); ++x, s += 4, d += 4) {
            // The alpha is straight, so the colour bytes are copied as they are and only the alpha
            // is scaled.
            std::memcpy(d, s, 3);
            d[3] = uchar((s[3] * opacity + 127) / 255);
        }
    }
}

// ---- Composites -----------------------------------------------------------------------------------

bool shows_in_composite(const Layer& layer, const CompositeView& view, int size) {
    // A layer of pixels without a picture of this size is left out without an error, which is the
    // state of a vector layer not yet rendered there. Both drawing and the cache's inputs go
    // through this test, so they agree on which layers count.
    if (!layer.visible || layer.opacity == 0 || !layer.shows_in(view.appearance) || !takes_role(view.roles, layer.role))
        return false;
    return layer.kind == LayerKind::Colour || picture_of(layer, size);
}

bool mono_is_derived(const LayerStack& stack) {
    return !stack.draws_mono();
}

bool flat_file_keeps_all(const LayerStack& stack) {
    // One picture has no place for a second layer, a drawn Mono, hidden pixels, a separate
    // opacity, a plate role or a special set of appearances, so any of these makes the answer
    // false.
    if (stack.count() != 1 || stack.draws_mono()) return false;
    const Layer& only = stack.at(0);
    return only.kind == LayerKind::Raster && only.visible && only.opacity == FULL_OPACITY &&
           only.role == LayerRole::Art && only.appearances == AppearanceSet::standard();
}

// Gives a null image for a size the stack lacks. A derived Mono calls this again with kMonoSource,
// whose appearance is Default, so the recursion goes one level deep.
QImage composite(const LayerStack& stack, int size, const CompositeView& view) {
    if (!stack.has_size(size)) return {};
    if (is_derived_mono(stack, view)) {
        // The derived Mono is made from the art alone, so a view of only the plate has nothing to
        // show.
        if (view.roles == RoleChoice::PlateOnly) return blank_frame(size);
        const AppearanceSettings& s = stack.settings();
        return derive_mono(composite(stack, size, kMonoSource), s.mono_threshold, s.mono_colour);
    }
    // A new QImage of this kind has uninitialised pixels; composite_layers is given its whole area
    // and writes every one of them.
    QImage out(size, size, QImage::Format_RGBA8888);
    composite_layers(stack, size, view, out.rect(), out);
    return out;
}

void composite_rect(const LayerStack& stack, int size, const CompositeView& view, const QRect& rect, QImage& into) {
    if (!stack.has_size(size) || into.size() != QSize(size, size)) return;
    if (is_derived_mono(stack, view)) {
        // A derived Mono is made anew for the whole image, so here more than `rect` may change.
        into = composite(stack, size, view);
        return;
    }
    // The drawing code writes four bytes a pixel in the order red, green, blue, alpha, so `into`
    // has to be in that layout first.
    into = to_rgba(into);
    composite_layers(stack, size, view, rect, into);
}

QImage tinted_composite(const LayerStack& stack, int size) {
    if (!stack.has_size(size)) return {};
    return derive_tinted(composite(stack, size, kMonoSource));
}

// ---- The cache ------------------------------------------------------------------------------------

std::vector<quint64> composite_inputs(const LayerStack& stack, int size, const CompositeView& view) {
    std::vector<quint64> inputs;
    const bool derived = is_derived_mono(stack, view);
    const CompositeView drawn = derived ? kMonoSource : view;
    inputs.push_back(derived ? 1 : 0);
    if (derived) {
        const AppearanceSettings& s = stack.settings();
        inputs.push_back(quint64(s.mono_threshold));
        // Eight bits a channel, red highest: opaque red packs to 0xFF0000FF.
        inputs.push_back(quint64(s.mono_colour.r) << 24 | quint64(s.mono_colour.g) << 16 |
                         quint64(s.mono_colour.b) << 8 | s.mono_colour.a);
        // This view is blank whatever the layers hold, so they are not listed and cannot outdate
        // it.
        if (view.roles == RoleChoice::PlateOnly) return inputs;
    }
    for (const Layer& layer : stack.layers()) {
        if (!shows_in_composite(layer, drawn, size)) continue;
        inputs.push_back(layer.id);
        // The opacity, at most 255, fills the low eight bits and the kind sits above them, which
        // is where same_but_pictures reads it back.
        inputs.push_back(quint64(layer.kind) << 8 | quint64(layer.opacity));
        if (layer.kind == LayerKind::Colour) {
            const Rgba c = layer.colour_in(drawn.appearance);
            inputs.push_back(quint64(c.r) << 24 | quint64(c.g) << 16 | quint64(c.b) << 8 | c.a);
        } else {
            // Qt gives a QImage another cacheKey when its pixels are changed, so the key stands
            // for the contents without comparing them.
            inputs.push_back(quint64(picture_of(layer, size)->cacheKey()));
        }
    }
    return inputs;
}

namespace {

// Composite inputs are a head (1, or 3 for a derived Mono) and then three numbers per layer:
// its id, its kind and opacity, and its colour or its picture's identity. True when `a` and
// `b` differ at most in the identity of pictures.
bool same_but_pictures(const std::vector<quint64>& a, const std::vector<quint64>& b) {
    if (a.size() != b.size() || a.empty() || a[0] != b[0]) return false;
    // A non-zero first number marks a derived Mono, whose threshold and colour belong to the head
    // and must match too.
    const size_t head = a[0] ? 3 : 1;
    if (a.size() < head || (a.size() - head) % 3 != 0) return false;
    for (size_t i = 0; i < head; ++i)
        if (a[i] != b[i]) return false;
    for (size_t i = head; i < a.size(); i += 3) {
        // Ids are compared in stack order, so a reordered, added or removed layer counts as more
        // than a picture change.
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        const bool colour = (a[i + 1] >> 8) == quint64(LayerKind::Colour);
        if (colour && a[i + 2] != b[i + 2]) return false;
    }
    return true;
}

}  // namespace

bool CompositeCache::Key::operator<(const Key& o) const {
    // The order covers all three parts of the key, so each size, appearance and choice of roles
    // has an entry of its own.
    return std::tuple(size, int(view.appearance), int(view.roles)) <
           std::tuple(o.size, int(o.view.appearance), int(o.view.roles));
}

// Returns a reference into the cache, so it must not be kept across prune or clear, and painted
// may change the image behind it. The static null image gives a missing size something that
// outlives the call.
const QImage& CompositeCache::get(const LayerStack& stack, int size, const CompositeView& view) {
    static const QImage kNone;
    if (!stack.has_size(size)) return kNone;
    std::vector<quint64> inputs = composite_inputs(stack, size, view);
    Entry& entry = entries_[Key{size, view}];
    // An entry just created by the lookup has a null image, so a first request and an outdated one
    // take the same path.
    if (entry.image.isNull() || entry.inputs != inputs) {
        entry.image = composite(stack, size, view);
        entry.inputs = std::move(inputs);
        // Counts whole composites made; updates of a rectangle in painted are not included.
        ++made_;
    }
    return entry.image;
}

// To be called after pixels of `size` changed inside `rect`. The change must lie wholly within it:
// only that part is redrawn, yet the entry is then marked as up to date as a whole.
void CompositeCache::painted(const LayerStack& stack, int size, const QRect& rect) {
    for (auto& [key, entry] : entries_) {
        if (key.size != size || entry.image.isNull()) continue;
        std::vector<quint64> inputs = composite_inputs(stack, size, key.view);
        // If more than pictures changed, the entry keeps its old inputs, and the next get sees the
        // difference and makes it anew.
        if (!same_but_pictures(inputs, entry.inputs)) continue;
        if (inputs[0]) {
            entry.image = composite(stack, size, key.view);
            ++made_;
        } else {
            composite_rect(stack, size, key.view, rect, entry.image);
        }
        // Without the new inputs the next get would find a mismatch and composite the whole image
        // again, losing the gain of the partial update.
        entry.inputs = std::move(inputs);
    }
}

void CompositeCache::prune(const LayerStack& stack) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!stack.has_size(it->first.size))
            it = entries_.erase(it);
        else
            ++it;
    }
}

void CompositeCache::clear() {
    entries_.clear();
}

// ---- Merging --------------------------------------------------------------------------------------

QString describe(MergeRefusal refusal) {
    switch (refusal) {
        case MergeRefusal::None:
            return {};
        case MergeRefusal::NoSuchLayer:
            return QCoreApplication::translate("glimmer::Layer", "There is no such layer.");
        case MergeRefusal::NothingBelow:
            return QCoreApplication::translate("glimmer::Layer",
                                               "The bottom layer has no layer below it to merge onto.");
        case MergeRefusal::OtherRole:
            return QCoreApplication::translate(
                "glimmer::Layer",
                "The layer below has another role (plate or art); merging would change what targets take.");
        case MergeRefusal::OtherAppearances:
            return QCoreApplication::translate(
                "glimmer::Layer", "The layer below shows in other appearances; merging would change what they show.");
        case MergeRefusal::ColourPerAppearance:
            return QCoreApplication::translate(
                "glimmer::Layer",
                "A colour layer with a colour of its own in some appearance cannot become pixels of one picture.");
        case MergeRefusal::NotRendered:
            return QCoreApplication::translate("glimmer::Layer",
                                               "A vector layer has not been rendered at every size yet.");
        case MergeRefusal::OneHidden:
            return QCoreApplication::translate(
                "glimmer::Layer", "One of the two layers is hidden; merging would lose its pixels or show them.");
    }
    return {};
}

namespace {

bool one_colour_everywhere(const Layer& layer) {
    if (layer.kind != LayerKind::Colour) return true;
    // Only appearances the layer shows in are checked; a differing colour in one where it is not
    // seen does not stand in the way of merging.
    for (const AppearanceInfo& info : APPEARANCES)
        if (layer.shows_in(info.appearance) && layer.colour_in(info.appearance) != layer.colour) return false;
    return true;
}

bool rendered_everywhere(const LayerStack& stack, const Layer& layer) {
    // Only vector layers are checked for pictures. A raster layer is taken to have one at every
    // size of the stack, which draw_alone relies on.
    if (layer.kind != LayerKind::Vector) return true;
    return std::all_of(stack.sizes().begin(), stack.sizes().end(), [&](int s) { return picture_of(layer, s); });
}

// The layer at `size` at its own opacity, drawn as the bottom layer (`first`) or over `into`.
void draw_alone(const Layer& layer, int size, QImage& into, bool first) {
    const QRect all = into.rect();
    if (layer.kind == LayerKind::Colour) {
        // Blending over clear pixels yields the colour itself with its alpha scaled by the
        // opacity, so clearing first makes the bottom layer replace the area.
        if (first) into.fill(Qt::transparent);
        composite_colour_over(into, layer.colour, layer.opacity, all);
        return;
    }
    const QImage& picture = *picture_of(layer, size);
    if (first)
        copy_with_opacity(into, picture, layer.opacity, all);
    else
        composite_over(into, picture, layer.opacity, all);
}

}  // namespace

MergeRefusal merge_down(const LayerStack& stack, LayerId upper, LayerStack* out) {
    // Index 0 is the bottom of the stack, so the layer merged onto is the one at index - 1. On any
    // refusal `out` is left untouched.
    const int index = stack.index_of(upper);
    if (index < 0) return MergeRefusal::NoSuchLayer;
    if (index == 0) return MergeRefusal::NothingBelow;
    const Layer& top = stack.at(index);
    const Layer& below = stack.at(index - 1);
    if (top.role != below.role) return MergeRefusal::OtherRole;
    if (top.appearances != below.appearances) return MergeRefusal::OtherAppearances;
    if (!one_colour_everywhere(top) || !one_colour_everywhere(below)) return MergeRefusal::ColourPerAppearance;
    if (!rendered_everywhere(stack, top) || !rendered_everywhere(stack, below)) return MergeRefusal::NotRendered;
    if (top.visible != below.visible) return MergeRefusal::OneHidden;

    // Starting from the lower layer keeps whatever is not reset here, such as its id, role,
    // appearances and visibility.
    Layer merged = below;
    merged.kind = LayerKind::Raster;
    // Both opacities are worked into the pixels below, so keeping the lower layer's own would
    // apply it twice.
    merged.opacity = FULL_OPACITY;
    merged.svg.clear();
    merged.appearance_colours = {};
    merged.pictures.clear();
    for (int size : stack.sizes()) {
        QImage picture = blank_frame(size);
        // The lower layer must be drawn first, as the upper one is blended onto what it leaves.
        draw_alone(below, size, picture, true);
        draw_alone(top, size, picture, false);
        merged.pictures[size] = std::move(picture);
    }
    // The changes are made to a copy, so `top` and `below`, which refer into `stack`, stay valid
    // throughout.
    LayerStack result = stack;
    result.remove(upper);
    result.remove(below.id);
    // With both layers gone, index - 1 is the place the lower one had: merging C in A B C leaves
    // A, and the result goes in at 1.
    result.insert(index - 1, std::move(merged));
    *out = std::move(result);
    return MergeRefusal::None;
}

LayerStack flattened(const LayerStack& stack, const QString& name) {
    FrameMap frames;
    // Only the composite of a default view is kept for each size, so hidden layers and what
    // differs in other views are lost.
    for (int size : stack.sizes()) frames[size] = composite(stack, size, {});
    LayerStack flat = LayerStack::single(frames, name);
    // The settings are carried over so that a Mono derived later uses the same threshold and
    // colour as before.
    flat.set_settings(stack.settings());
    return flat;
}

}  // namespace glimmer
