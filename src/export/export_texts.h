#pragma once

// The text files of an export: what a platform's build tools read beside the pictures (MSIX's
// manifest snippet, Android's adaptive icon, the asset catalogs' Contents.json, the Icon
// Composer bundle's icon.json) and the symbolic icon traced from a silhouette.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <vector>

#include "document/layer_stack.h"

namespace glimmer {

// JSON as Xcode writes an asset catalog's files: two spaces a level, `"key" : value`, the
// members of each object in the order of their keys, a newline at the end.
QByteArray xcode_json(const QJsonValue& value);

// msix-assets.xml: the parts of Package.appxmanifest that name the Assets/ files (the
// application's VisualElements with its default tile, the package's logo), in a Package
// element with the manifest's namespaces, for the developer to merge into theirs.
QByteArray msix_assets_xml(const QString& name);

// mipmap-anydpi-v26/ic_launcher.xml (and ic_launcher_round.xml): the adaptive icon of the
// mipmaps' background, foreground and monochrome layers.
QByteArray adaptive_icon_xml();

// One image of an asset catalog: its file, the point size, the scale (0: none, a single
// size) and its appearance (none, "dark", "tinted").
struct CatalogImage {
    QString filename;
    int points = 0;
    int scale = 0;
    QString appearance;
};
// AppIcon.appiconset/Contents.json for iOS ("universal", "ios", a single size) or macOS ("mac",
// each size at 1x and 2x).
QByteArray ios_contents_json(const std::vector<CatalogImage>& images);
QByteArray mac_contents_json(const std::vector<CatalogImage>& images);

// One layer of an Icon Composer bundle, front first as icon.json lists them.
struct ComposerLayer {
    QString name;
    QString image;  // its file in Assets/
    int opacity = 255;
    bool in_default = true;
    bool in_dark = true;
};
// NAME.icon/icon.json: the fill (one colour, and another in Dark where `dark_fill` is set and
// differs; none without `fill`), one group of `layers` (front first), each hidden in the
// appearance it does not show in, for the square icons of every platform and watchOS's
// circles.
QByteArray icon_composer_json(const std::optional<QColor>& fill, const std::optional<QColor>& dark_fill,
                              const std::vector<ComposerLayer>& layers);

// The silhouette of `mono` (pixels of alpha above 0 inside) as a symbolic icon: an SVG as wide
// as the picture whose one path, filled even-odd in `colour`, follows the edges of its pixels
// exactly (every closed outline of the inside, holes included).
QByteArray traced_symbolic_svg(const QImage& mono, const QColor& colour);

}  // namespace glimmer
