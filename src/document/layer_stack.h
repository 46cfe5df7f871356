#pragma once

// The stack of layers that every frame of a document shares: the same layers, in the same
// order, at every frame size. A raster layer has one picture per size; a colour layer is one
// colour at every size; a vector layer keeps its SVG and, as a cache, its rendering at each
// size (made by render_vector_layers, layerfile/vector_layers.h).
//
// A stack is a value with Qt's implicit sharing: copying one costs a reference count, and the
// first change to a copy copies its list of layers (their pictures stay shared until each is
// written). The history keeps whole stacks, or only the tiles a step touched of the pictures
// it wrote, at that price.
//
// Invariants, kept by every operation:
// - sizes() are distinct, from 1 to MAX_FRAME_SIDE, largest first;
// - every layer has a distinct id other than 0, and there are at most MAX_LAYERS of them;
// - a raster layer has a picture of exactly each of sizes(); a vector layer has pictures of
//   some of them (its cache); a colour layer has none; every picture is a square
//   Format_RGBA8888 image as wide as its key;
// - opacity is 0 to 255.
//
// Nothing here composites or renders: see composite.h, and render_vector_layers.

#include <QCoreApplication>
#include <QSharedDataPointer>
#include <vector>

#include "document/frame_set.h"
#include "document/layer.h"

namespace glimmer {

// What the appearances derived from the art need: the Mono silhouette's threshold on the art's
// alpha (a pixel of at least this alpha is inside) and its one colour. A document setting.
struct AppearanceSettings {
    static constexpr int DEFAULT_MONO_THRESHOLD = 128;
    int mono_threshold = DEFAULT_MONO_THRESHOLD;  // 1 to 255
    Rgba mono_colour{0, 0, 0, 255};
    friend bool operator==(const AppearanceSettings&, const AppearanceSettings&) = default;
};

class LayerStack {
public:
    static constexpr int MAX_LAYERS = 256;

    // No sizes and no layers.
    LayerStack();
    LayerStack(const LayerStack&);
    LayerStack(LayerStack&&) noexcept;
    LayerStack& operator=(const LayerStack&);
    LayerStack& operator=(LayerStack&&) noexcept;
    ~LayerStack();
    // One raster layer named `name` whose pictures are `frames`: a document of one layer.
    // Frames of other formats are converted; a frame that is not a square of its key's side, or
    // a key outside 1 to MAX_FRAME_SIDE, is left out.
    static LayerStack single(const FrameMap& frames,
                             const QString& name = QCoreApplication::translate("glimmer::Layer", "Layer 1"));

    // ---- Frame sizes ----
    const std::vector<int>& sizes() const;
    bool has_size(int size) const;
    // A new frame size. Every raster layer gets its picture from `pictures` (by layer id) when
    // that holds a square of `size`, otherwise a transparent one; vector layers lack a
    // rendering of it until one is set. False (nothing changes) when the size is present or
    // outside 1 to MAX_FRAME_SIDE.
    bool add_size(int size, const std::map<LayerId, QImage>& pictures = {});
    // Removes `size` and every picture of it. False when the stack lacks it.
    bool remove_size(int size);

    // ---- Layers, bottom first ----
    int count() const;
    const std::vector<Layer>& layers() const;
    const Layer& at(int index) const;
    const Layer* find(LayerId id) const;
    int index_of(LayerId id) const;  // -1 when no layer has `id`

    // Inserts `layer` at `index` (0: the bottom; count(): the top). It keeps its id when that
    // is not 0 and unused, and gets a new one otherwise. A raster layer's missing sizes are
    // transparent and its pictures of sizes the stack lacks are dropped; a vector layer's
    // renderings of other sizes are dropped; a colour layer's pictures are dropped; pictures of
    // other formats are converted. Returns the layer's id; 0 (nothing changes) when the stack
    // holds MAX_LAYERS already, `index` is outside 0 to count(), or a picture is not a square
    // as wide as its key.
    LayerId insert(int index, Layer layer);
    // The same at the top.
    LayerId append(Layer layer) { return insert(count(), std::move(layer)); }
    bool remove(LayerId id);
    // Moves the layer to `index` of the stack as it is afterwards (0 to count() - 1).
    bool move(LayerId id, int index);

    // Each setter returns false (and changes nothing) when no layer has `id` or the value is
    // the one it has.
    bool set_name(LayerId id, const QString& name);
    bool set_visible(LayerId id, bool visible);
    bool set_locked(LayerId id, bool locked);
    bool set_opacity(LayerId id, int opacity);  // clamped to 0 to 255
    bool set_role(LayerId id, LayerRole role);
    bool set_appearances(LayerId id, AppearanceSet appearances);
    // A colour layer's colour: of every appearance that has none of its own (`in` empty), or
    // of the appearance `in`. False for a layer of another kind.
    bool set_colour(LayerId id, Rgba colour, std::optional<Appearance> in = std::nullopt);
    // The appearance `in` takes the layer's colour again.
    bool clear_colour(LayerId id, Appearance in);
    // A vector layer's SVG; its renderings are dropped. False for a layer of another kind.
    bool set_svg(LayerId id, const QByteArray& svg);

    // ---- Pictures ----
    // A raster layer's picture of `size`, or a vector layer's rendering of it; a null image
    // when the layer has none (a colour layer, a size not rendered yet or not in the stack).
    QImage picture(LayerId id, int size) const;
    // Replaces a raster layer's picture of `size` (converted to Format_RGBA8888), or sets a
    // vector layer's rendering of it. False when the layer is a colour layer, `size` is not a
    // size of the stack or `image` is not a square of that side.
    bool set_picture(LayerId id, int size, const QImage& image);
    // A raster layer's picture of `size`, to paint in place: writing to it detaches it from
    // every copy of the stack. Null for any other layer or size. Valid until the next change
    // to the stack.
    QImage* picture_for_edit(LayerId id, int size);
    // The vector layers that lack a rendering of `size`.
    std::vector<LayerId> unrendered(int size) const;

    // ---- Appearances ----
    const AppearanceSettings& settings() const;
    // Clamps the threshold to 1 to 255. False when nothing changes.
    bool set_settings(const AppearanceSettings& settings);
    // Some layer shows in Mono alone: Mono is drawn, not derived from the art.
    bool draws_mono() const;

    // Same sizes, settings and layers (ids, properties, pixels, bytes).
    friend bool operator==(const LayerStack& a, const LayerStack& b);
    // Both are the one shared copy (no change made to either since one was copied).
    bool shares_data_with(const LayerStack& other) const { return d_ == other.d_; }

private:
    struct Data;
    Layer* find_mutable(LayerId id);
    // Sets one property of a layer: false when there is no such layer or it has that value.
    template <typename T>
    bool set_field(LayerId id, T Layer::*field, const T& value);
    QSharedDataPointer<Data> d_;
};

}  // namespace glimmer
