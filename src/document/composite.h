#pragma once

// A frame's composite: what its layers show, bottom to top, for one appearance and one choice
// of roles. The views, Save and every target read it; pictures are straight-alpha
// Format_RGBA8888 in and out.
//
// The arithmetic is exact "source over" with the layer's opacity: with the layer's pixel
// (c_s, a_s), its opacity o and what lies below (c_d, a_d), all 0 to 255, and s = a_s·o / 255²
// and d = a_d / 255 as fractions,
//     alpha  = 255 · (s + d·(1 − s))
//     colour = (c_s·s + c_d·d·(1 − s)) / (s + d·(1 − s))
// each evaluated in whole numbers and rounded once, to the nearest (a half up). Where the
// result's alpha rounds to 0, what lay below stays as it was. The bottom layer that shows is
// taken as it is with its alpha scaled by its opacity (its colour kept, also where it is
// transparent), so a stack of one raster layer at full opacity composites to that layer's
// pixels bit for bit, and so does any stack whose other layers show nothing.
//
// A layer shows in a composite when it is visible, shows in the composite's appearance, has a
// role the composite takes and has a picture of the size (a vector layer not rendered at that
// size yet shows nothing; see LayerStack::unrendered).
//
// Mono is derived when the stack draws no Mono of its own (LayerStack::draws_mono): the
// silhouette of the art as the Default appearance shows it (derive.h, with the stack's
// settings). A drawn Mono is the composite of the layers that show in Mono.

#include <QImage>
#include <QRect>
#include <map>
#include <vector>

#include "document/layer_stack.h"

namespace glimmer {

// Which roles a composite takes: everything, the art alone (on transparency), the plate alone.
enum class RoleChoice : std::uint8_t { PlateAndArt, ArtOnly, PlateOnly };

struct CompositeView {
    Appearance appearance = Appearance::Default;
    RoleChoice roles = RoleChoice::PlateAndArt;
    friend bool operator==(const CompositeView&, const CompositeView&) = default;
};

// ---- The arithmetic -----------------------------------------------------------------------------

// `src` over `dst` in `rect` (inside both; the same positions in each), with `src`'s alpha
// scaled by `opacity` (0 to 255). Both Format_RGBA8888.
void composite_over(QImage& dst, const QImage& src, int opacity, const QRect& rect);
// One colour over `dst` in `rect`.
void composite_colour_over(QImage& dst, Rgba colour, int opacity, const QRect& rect);
// `src` copied into `dst` in `rect` with its alpha scaled by `opacity` (alpha·opacity / 255,
// rounded): the bottom layer of a composite.
void copy_with_opacity(QImage& dst, const QImage& src, int opacity, const QRect& rect);

// ---- Composites ---------------------------------------------------------------------------------

// The layer shows in `view` at `size` (see above).
bool shows_in_composite(const Layer& layer, const CompositeView& view, int size);
// Mono is derived from the art for this stack.
bool mono_is_derived(const LayerStack& stack);

// The composite of the frame of `size` (size × size, Format_RGBA8888); a null image when the
// stack lacks the size.
QImage composite(const LayerStack& stack, int size, const CompositeView& view = {});
// A flat file (one picture per size) keeps all of `stack`: it is one raster art layer, shown,
// at full opacity, in Default and Dark alone, with no Mono of its own.
bool flat_file_keeps_all(const LayerStack& stack);
// The same for `rect` alone, written into `into` (a composite of the same frame, size × size,
// RGBA8888): the pixels outside `rect` stay as they are. Not for a derived Mono, whose
// silhouette is cleaned as a whole (composite_rect then makes all of it).
void composite_rect(const LayerStack& stack, int size, const CompositeView& view, const QRect& rect, QImage& into);
// The composite as iOS tints it: the greyscale of the art, over transparency (derive.h).
QImage tinted_composite(const LayerStack& stack, int size);

// The composites of a stack, cached per frame size and view. A cached composite stays valid
// while what it was made from is the same: the layers that show, their order, opacity and
// colour, the identity of each picture (QImage::cacheKey, which any write to a picture changes)
// and, for a derived Mono, the settings. get() makes a composite anew only when that changed,
// so any change to the stack invalidates exactly the composites it touches; painted() brings
// one size up to date by recompositing only the rectangle that a stroke changed.
class CompositeCache {
public:
    // The composite of `size` in `view`, made now or kept from before; a null image when the
    // stack lacks the size. The reference is valid until the next call.
    const QImage& get(const LayerStack& stack, int size, const CompositeView& view = {});
    // The pixels of `rect` of one layer of `size` changed, and nothing else: every cached
    // composite of that size that was current before the change is recomposited in `rect`
    // alone (a derived Mono whole). Others are left to get().
    void painted(const LayerStack& stack, int size, const QRect& rect);
    // Composites of sizes the stack no longer has, and all when `stack` is empty, are dropped.
    void prune(const LayerStack& stack);
    void clear();
    int cached() const { return int(entries_.size()); }
    // How many composites get() and painted() have made whole (for tests).
    int made() const { return made_; }

private:
    struct Key {
        int size;
        CompositeView view;
        bool operator<(const Key& o) const;
    };
    struct Entry {
        std::vector<quint64> inputs;
        QImage image;
    };
    std::map<Key, Entry> entries_;
    int made_ = 0;
};

// What the cache compares: the inputs of the composite of `size` in `view`.
std::vector<quint64> composite_inputs(const LayerStack& stack, int size, const CompositeView& view);

// ---- Merging ------------------------------------------------------------------------------------

// Why a layer cannot be merged onto the one below it without changing what some appearance
// shows.
enum class MergeRefusal {
    None,
    NoSuchLayer,
    NothingBelow,         // it is the bottom layer
    OtherRole,            // the two have different roles
    OtherAppearances,     // the two show in different appearances
    ColourPerAppearance,  // a colour layer's colour differs between the appearances it shows in
    NotRendered,          // a vector layer lacks the rendering of some size
    OneHidden,            // one of the two is hidden and the other is not
};
QString describe(MergeRefusal refusal);

// The layer `upper` merged onto the layer below it: one raster layer in the lower one's place,
// with its id, name, role, appearances, lock and visibility, at full opacity, whose picture at
// every size is the two composited over transparency, each at its own opacity. What the stack
// shows stays as it was, but for rounding where the two layers are both partly transparent at
// a pixel (the merged pixel is rounded once more). `*out` is left alone unless None.
MergeRefusal merge_down(const LayerStack& stack, LayerId upper, LayerStack* out);

// The stack as one raster art layer (Default and Dark, named `name`) whose picture at every
// size is the Default composite of plate and art. Dark and Mono then show that too.
LayerStack flattened(const LayerStack& stack, const QString& name = QStringLiteral("Layer 1"));

}  // namespace glimmer
