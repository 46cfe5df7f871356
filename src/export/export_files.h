#pragma once

// The bytes of each file of an export, from the art made for it.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "export/export.h"
#include "export/export_art.h"

namespace glimmer {

// Makes the files of one export. Each image is composed and each PNG stream encoded once,
// however many files hold it (the 512 image is in the .icns, the .iconset, the web set and the
// icon theme). bytes() may be called from several threads at once.
class ExportFileMaker {
public:
    // `display_p3`: the art in Display P3 of the files that keep it (ExportRequest::keep_display_p3).
    ExportFileMaker(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                    const ExportArt& art, const ExportArt* display_p3 = nullptr);

    // The file's bytes; empty with `error` set when they cannot be made.
    QByteArray bytes(const ExportFile& file, QString* error);

private:
    struct Made {
        std::once_flag composed, encoded, encoded_rgb;
        QImage image;
        QByteArray png, png_rgb;
    };
    // The image as made: its view the canonical one (canonical_key), so that two images of one
    // picture are made once.
    ExportImage canonical(const ExportImage& image) const;
    Made& made(const ExportImage& image);
    const QImage& image(const ExportImage& image);
    const QByteArray& png(const ExportImage& image, bool rgb = false);
    QImage display_p3_image(const ExportImage& image) const;
    // The file keeps Display P3: an Apple file of pictures when the source has it.
    bool keeps_display_p3(const ExportFile& file) const;
    // A symbolic icon of the Mono appearance.
    QByteArray symbolic_svg(const ExportFile& file);

    const ExportSource& source_;
    const ExportRequest& request_;
    const ExportArt& art_;
    const LayerStack stack_;
    const ExportArt* display_p3_;
    // The request as the Display P3 files are composed: its background colour in Display P3.
    ExportRequest display_p3_request_;
    // One entry for every image of the plan, made before any thread asks: only the entries'
    // contents change afterwards, each once.
    std::map<ExportImage, std::unique_ptr<Made>> made_;
    bool has_web_svg_ = false;
};

// The side of an Icon Composer bundle's canvas, in points and in its pictures' pixels.
inline constexpr int ICON_COMPOSER_SIDE = 1024;

// site.webmanifest: what a browser needs to install the site as an app: its name (also the
// short name), where it starts and its identity (the site's root, where the set's files are
// linked from), the standalone display, its icons (192 and 512 for any use, the maskable 512
// listed on its own), and the background colour as the theme's and the splash screen's.
// With `monochrome`, the monochrome 512 too (a silhouette the platform tints).
QByteArray web_manifest(const QString& name, const QColor& background, bool monochrome = true);

// favicon.html: the <link> lines that current browsers read, favicon.ico first. With `has_svg`
// the SVG one too, unless sides of favicon.ico were drawn by hand (`drawn`, smallest first)
// and `link_svg_anyway` is false: a browser that reads SVG icons would show the SVG at those
// sides instead, so the SVG is left out and a comment says why.
QByteArray favicon_links(bool has_svg, const std::set<int>& drawn = {}, bool link_svg_anyway = false);

// `svg` (an SVG document's text) centred in a square document `side` wide, as the PNGs are:
// its root element, unchanged but for its place and size, is nested in a viewport of its own
// size centred in a square viewBox as wide as its longer side. A document without a size to
// keep the proportions of (no width and height in absolute units, no viewBox), or whose root
// cannot be found, is copied as it is.
QByteArray square_svg(const QByteArray& svg, int side);

}  // namespace glimmer
