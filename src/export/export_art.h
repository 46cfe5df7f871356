#pragma once

// The pictures of an export: every size of art the plan needs, made once, and the images of the
// files composed from them.

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <set>
#include <stop_token>

#include "export/export.h"

namespace glimmer {

// The side of the art on a maskable icon of `side`: as large as it may be, at most 80 % of the
// side, while every pixel of `largest` (the largest frame, whose shape the art has) that is not
// fully transparent stays inside the safe circle, of radius 40 % of the side. A round logo
// keeps 80 %; a square one that fills its frame gets the square inscribed in the circle.
int maskable_art_side(const QImage& largest, int side);

// The same as a fraction of any side: the art inside the circle of `radius` (a fraction of the
// side), at most `most` of the side; Android's foreground keeps its art inside the 66 dp circle
// of its 108 dp this way.
double safe_art_fraction(const QImage& largest, double radius, double most);

struct ExportArt {
    // Every picture of plan.views (as canonical_key makes them), Format_RGBA8888; none for
    // the plate of a document without one.
    std::map<ExportArtKey, QImage> pictures;
    // Of a document with a vector whose export has favicon.html: the sides 16 and 32 whose
    // frames are not the vector's own rendering at that side (drawn by hand).
    std::set<int> drawn;
    QString error;  // the renderer's description when not ok()
    bool ok() const { return error.isEmpty(); }
    // The picture of `key`; a null image when there is none.
    const QImage& at(const ExportArtKey& key) const;
};

// The key whose picture `key` is: a view that shows the same as a simpler one is that one (the
// art alone of a document without a plate is its flat icon; the Dark art of one without a
// Dark appearance its art; the one layer of a plain document its art), so that a picture is
// made and encoded once.
ExportArtKey canonical_key(ExportArtKey key, const LayerStack& stack, Appearance appearance);

// Every picture of `plan.views`. Of a plain document (export_stack, is_plain_stack) every side
// as its origin says: the frame itself; rendered from the vector, all sides in one run of the
// renderer (with the 16 and 32 that `drawn` compares the frames with, unless `source.rendered`
// has them); made from the largest frame with Lanczos, all sides in one pass over its rows; and
// each view of it (Mono and Tinted derived per side). Of any other stack, each layer at each
// side (a raster layer's picture, or Lanczos from its largest; a vector layer rendered, one
// run per layer), then each view composited (composite.h) in the request's appearance; above
// MAX_FRAME_SIDE, the view at that side enlarged with Lanczos.
ExportArt make_art(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                   std::stop_token cancel);

// `image` made of `art`'s pictures: see ExportImage.
QImage compose_image(const ExportImage& image, const ExportArt& art, const LayerStack& stack,
                     const ExportRequest& request);

}  // namespace glimmer
