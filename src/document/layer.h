#pragma once

// One layer of a document's stack and the lists its properties come from: kinds, roles and
// appearances, each a table that the file formats and the views read their names from.

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string_view>

#include "document/rgba.h"

namespace glimmer {

// ---- Appearances ------------------------------------------------------------------------------

// The looks a document has. Each layer says in which of them it shows; Mono is derived from
// the art when no layer shows in Mono alone (composite.h).
enum class Appearance : std::uint8_t { Default, Dark, Mono };

struct AppearanceInfo {
    Appearance appearance;
    std::string_view key;  // in files: "default", "dark", "mono"
    const char* label;     // what the user reads (layer_label)
};
inline constexpr std::array<AppearanceInfo, 3> APPEARANCES{{
    {Appearance::Default, "default", QT_TRANSLATE_NOOP("glimmer::Layer", "Default")},
    {Appearance::Dark, "dark", QT_TRANSLATE_NOOP("glimmer::Layer", "Dark")},
    {Appearance::Mono, "mono", QT_TRANSLATE_NOOP("glimmer::Layer", "Mono")},
}};
inline constexpr int APPEARANCE_COUNT = int(APPEARANCES.size());

// A label of the tables here (an appearance's, a role's, a kind's) in the user's language.
inline QString layer_label(const char* label) {
    return QCoreApplication::translate("glimmer::Layer", label);
}

inline const AppearanceInfo& appearance_info(Appearance a) {
    return APPEARANCES[size_t(a)];
}
std::optional<Appearance> appearance_from_key(std::string_view key);

// A set of appearances.
class AppearanceSet {
public:
    constexpr AppearanceSet() = default;
    constexpr AppearanceSet(std::initializer_list<Appearance> appearances) {
        for (Appearance a : appearances) bits_ |= bit(a);
    }
    // Where a new layer shows: Default and Dark.
    static constexpr AppearanceSet standard() { return {Appearance::Default, Appearance::Dark}; }

    constexpr bool contains(Appearance a) const { return bits_ & bit(a); }
    constexpr bool empty() const { return bits_ == 0; }
    // Exactly the one appearance `a`.
    constexpr bool only(Appearance a) const { return bits_ == bit(a); }
    void insert(Appearance a) { bits_ |= bit(a); }
    void erase(Appearance a) { bits_ &= std::uint8_t(~bit(a)); }
    friend constexpr bool operator==(AppearanceSet, AppearanceSet) = default;

private:
    static constexpr std::uint8_t bit(Appearance a) { return std::uint8_t(1u << unsigned(a)); }
    std::uint8_t bits_ = 0;
};

// ---- Roles and kinds --------------------------------------------------------------------------

// Plate: the background a platform may replace or drop (Android's background layer, the MSIX
// plate, the web's maskable background). Art: everything else.
enum class LayerRole : std::uint8_t { Plate, Art };
struct LayerRoleInfo {
    LayerRole role;
    std::string_view key;  // "plate", "art"
    const char* label;
};
inline constexpr std::array<LayerRoleInfo, 2> LAYER_ROLES{{
    {LayerRole::Plate, "plate", QT_TRANSLATE_NOOP("glimmer::Layer", "Plate")},
    {LayerRole::Art, "art", QT_TRANSLATE_NOOP("glimmer::Layer", "Art")},
}};
inline const LayerRoleInfo& layer_role_info(LayerRole r) {
    return LAYER_ROLES[size_t(r)];
}
std::optional<LayerRole> layer_role_from_key(std::string_view key);

// Raster: a picture per frame size. Colour: one colour over the whole square at every size
// (resolution-free), with an optional colour per appearance. Vector: SVG bytes, rendered per
// size by the renderer process; the renderings are kept as the layer's pictures, a cache.
enum class LayerKind : std::uint8_t { Raster, Colour, Vector };
struct LayerKindInfo {
    LayerKind kind;
    std::string_view key;  // "raster", "colour", "vector"
    const char* label;
};
inline constexpr std::array<LayerKindInfo, 3> LAYER_KINDS{{
    {LayerKind::Raster, "raster", QT_TRANSLATE_NOOP("glimmer::Layer", "Raster")},
    {LayerKind::Colour, "colour", QT_TRANSLATE_NOOP("glimmer::Layer", "Colour")},
    {LayerKind::Vector, "vector", QT_TRANSLATE_NOOP("glimmer::Layer", "Vector")},
}};
inline const LayerKindInfo& layer_kind_info(LayerKind k) {
    return LAYER_KINDS[size_t(k)];
}
std::optional<LayerKind> layer_kind_from_key(std::string_view key);

// ---- The layer --------------------------------------------------------------------------------

// Stable within its stack: the history and the views name layers by id, never by position.
using LayerId = std::uint32_t;

// Side -> picture, largest first. Every picture is a square Format_RGBA8888 image (straight
// alpha) as wide as its key.
using PictureMap = std::map<int, QImage, std::greater<int>>;

inline constexpr int FULL_OPACITY = 255;

// A plain value: copying one shares its pictures and bytes (Qt's implicit sharing). A stack
// (layer_stack.h) keeps its layers consistent with its frame sizes.
struct Layer {
    LayerId id = 0;
    QString name;
    LayerKind kind = LayerKind::Raster;
    LayerRole role = LayerRole::Art;
    AppearanceSet appearances = AppearanceSet::standard();
    bool visible = true;
    bool locked = false;         // against painting
    int opacity = FULL_OPACITY;  // 0 (transparent) to 255, applied to the layer's alpha

    // Raster: the picture of every frame size. Vector: the renderings made so far (a cache;
    // a size may lack one until it is rendered). Colour: none.
    PictureMap pictures;
    // Colour: the colour of every appearance that has none of its own.
    Rgba colour{255, 255, 255, 255};
    std::array<std::optional<Rgba>, APPEARANCE_COUNT> appearance_colours{};
    // Vector: the SVG or SVGZ bytes.
    QByteArray svg;

    bool shows_in(Appearance a) const { return appearances.contains(a); }
    // A colour layer's colour in `a`.
    Rgba colour_in(Appearance a) const { return appearance_colours[size_t(a)].value_or(colour); }

    friend bool operator==(const Layer&, const Layer&) = default;
};

// A raster layer holding `pictures`.
Layer raster_layer(const QString& name, PictureMap pictures);
// A colour layer of `colour`.
Layer colour_layer(const QString& name, Rgba colour, LayerRole role = LayerRole::Plate);
// A vector layer of `svg`, not rendered yet.
Layer vector_layer(const QString& name, QByteArray svg);

// "#rrggbbaa" (hex_rgba) back to a colour; nullopt for any other text.
std::optional<Rgba> rgba_from_hex(QStringView text);

}  // namespace glimmer
