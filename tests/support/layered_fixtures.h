#pragma once
// Documents of layers for the targets' tests: a logo with a plate (white, #1f1f1f in Dark), its
// art, a highlight that shows in Dark alone and a Mono drawn of its own; as raster layers at the
// five standard sizes, or as vector layers.

#include <QByteArray>
#include <QImage>
#include <cmath>

#include "document/layer_stack.h"
#include "document/rgba.h"
#include "layerfile/layered_document.h"

namespace glimmer::fixtures {

inline constexpr Rgba kPlateLight{255, 255, 255, 255};
inline constexpr Rgba kPlateDark{0x1f, 0x1f, 0x1f, 255};
inline constexpr Rgba kArtColour{0xe0, 0x60, 0x20, 255};
inline constexpr Rgba kHighlight{0xf0, 0xf0, 0x40, 255};
inline constexpr Rgba kMonoInk{0, 0, 0, 255};

// A disc of `colour` of radius `radius` (a fraction of the side), centred, anti-aliased by
// sixteen samples a pixel, on transparency.
inline QImage disc_picture(int side, double radius, Rgba colour) {
    QImage image(side, side, QImage::Format_RGBA8888);
    const double c = side / 2.0, r = radius * side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                const double px = x + (s % 4 + 0.5) / 4, py = y + (s / 4 + 0.5) / 4;
                inside += std::hypot(px - c, py - c) <= r;
            }
            set_pixel(image, x, y, inside ? Rgba{colour.r, colour.g, colour.b, uint8_t(inside * 255 / 16)} : Rgba{});
        }
    return image;
}

// The square from a quarter to three quarters of the side, in `colour`, on transparency.
inline QImage square_picture(int side, Rgba colour) {
    QImage image(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool in = x >= side / 4 && x < side - side / 4 && y >= side / 4 && y < side - side / 4;
            set_pixel(image, x, y, in ? colour : Rgba{});
        }
    return image;
}

inline LayerStack layered_logo_stack() {
    LayerStack stack;
    for (int side : {256, 128, 64, 32, 16}) stack.add_size(side);
    Layer plate = colour_layer(QStringLiteral("Plate"), kPlateLight, LayerRole::Plate);
    plate.appearance_colours[size_t(Appearance::Dark)] = kPlateDark;
    stack.append(plate);
    PictureMap art, highlight, mono;
    for (int side : stack.sizes()) {
        art[side] = disc_picture(side, 0.3, kArtColour);
        highlight[side] = disc_picture(side, 0.1, kHighlight);
        mono[side] = square_picture(side, kMonoInk);
    }
    stack.append(raster_layer(QStringLiteral("Art"), art));
    Layer dark = raster_layer(QStringLiteral("Highlight"), highlight);
    dark.appearances = {Appearance::Dark};
    stack.append(dark);
    Layer drawn = raster_layer(QStringLiteral("Mono"), mono);
    drawn.appearances = {Appearance::Mono};
    stack.append(drawn);
    return stack;
}

// The same logo drawn as SVG: the art and the highlight vector layers, the plate a colour.
inline const QByteArray kLogoArtSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><circle id='art' cx='50' cy='50' r='30' "
    "fill='#e06020'/></svg>";
inline const QByteArray kLogoHighlightSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100'><circle id='highlight' cx='50' cy='50' r='10' "
    "fill='#f0f040'/></svg>";

// The vector logo; its vector layers are not rendered yet (render_vector_layers).
inline LayerStack vector_logo_stack() {
    LayerStack stack;
    for (int side : {256, 128, 64, 32, 16}) stack.add_size(side);
    Layer plate = colour_layer(QStringLiteral("Plate"), kPlateLight, LayerRole::Plate);
    plate.appearance_colours[size_t(Appearance::Dark)] = kPlateDark;
    stack.append(plate);
    stack.append(vector_layer(QStringLiteral("Art"), kLogoArtSvg));
    Layer dark = vector_layer(QStringLiteral("Highlight"), kLogoHighlightSvg);
    dark.appearances = {Appearance::Dark};
    stack.append(dark);
    return stack;
}

}  // namespace glimmer::fixtures
