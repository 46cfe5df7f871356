#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

namespace glimmer {

// What shows through transparent and partly transparent pixels wherever a picture is shown:
// the canvas, the thumbnails, the preview strip and the colour preview. The checkerboard has
// squares of kCheckerSquare pixels of the surface painted on, in two light greys, and its
// squares start at the picture's top-left corner, so they move with the picture.
struct Backdrop {
    enum class Kind { Checkerboard, Solid };
    Kind kind = Kind::Checkerboard;
    QColor color;  // with Solid: an opaque colour

    static Backdrop checkerboard() { return {}; }
    static Backdrop solid(const QColor& color) { return {Kind::Solid, QColor(color.rgb())}; }

    // "checkerboard", or the colour as "#rrggbb"; from_text gives the checkerboard for anything
    // it does not know.
    QString to_text() const;
    static Backdrop from_text(const QString& text);

    bool operator==(const Backdrop& other) const {
        return kind == other.kind && (kind == Kind::Checkerboard || color.rgb() == other.color.rgb());
    }
};

inline constexpr int kCheckerSquare = 8;
inline constexpr QRgb kCheckerLight = 0xfff0f0f0;
inline constexpr QRgb kCheckerDark = 0xffc8c8c8;

// The backdrop's colour at (x, y), a position relative to the picture's top-left corner.
QRgb backdrop_at(const Backdrop& backdrop, int x, int y);

// A premultiplied colour laid over an opaque one.
inline QRgb over(QRgb premultiplied, QRgb under) {
    const int inv = 255 - qAlpha(premultiplied);
    auto mix = [&](int top, int bottom) { return top + (bottom * inv + 127) / 255; };
    return qRgb(mix(qRed(premultiplied), qRed(under)), mix(qGreen(premultiplied), qGreen(under)),
                mix(qBlue(premultiplied), qBlue(under)));
}

// Fills `area` of `target` (Format_RGB32) with the premultiplied colour laid over the
// backdrop, whose squares start at `origin` of `target`. The one painting step of every view
// of pixels: a transparent colour leaves the backdrop itself.
void fill_over_backdrop(QImage& target, const QRect& area, QPoint origin, QRgb premultiplied, const Backdrop& backdrop);

// `frame` enlarged `zoom` times (one block of zoom x zoom pixels per frame pixel) over the
// backdrop, painted into the part of `area` that it covers in `target` (Format_RGB32), with its
// top-left corner at `at`, where the backdrop's squares start too. What fill_over_backdrop gives
// block by block, made row by row: each row of `target` once per row of squares, copied to the
// rows below it. `frame` is Format_ARGB32_Premultiplied or Format_RGBA8888 (any other format
// is converted first). `finish_row`, when given, runs on each row it makes before that row is
// copied to others (a view draws its own lines into it there): its arguments are the row of
// `target`, its y and the area's columns.
using FinishRow = std::function<void(QRgb* row, int y, int left, int right)>;
void paint_over_backdrop(QImage& target, const QRect& area, QPoint at, const QImage& frame, int zoom,
                         const Backdrop& backdrop, const FinishRow& finish_row = {});

// `frame` (any format) enlarged `zoom` times, one block of zoom x zoom pixels per frame pixel,
// laid over the backdrop (its squares from the top-left corner): Format_RGB32.
QImage enlarged_over_backdrop(const QImage& frame, int zoom, const Backdrop& backdrop);

// How far apart two opaque colours stand for the eye: the ratio of their relative luminances
// (each + 0.05), from 1 (the same) to 21 (black and white). Marks and outlines want 3 or more.
double contrast_ratio(const QColor& a, const QColor& b);
inline constexpr double kVisibleContrast = 3.0;
// `wanted` where it shows on `ground` (kVisibleContrast), else whichever of black and white
// shows better: the editor's own marks on the desktop's colours (dark and high-contrast themes).
QColor visible_on(const QColor& wanted, const QColor& ground);

}  // namespace glimmer
