// The layer stack: its invariants, its sharing, its composites and their cache.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "document/composite.h"
#include "document/layer_stack.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using glimmer::testing::SameRgba;

namespace {

QImage filled(int side, Rgba c) {
    QImage image(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) set_pixel(image, x, y, c);
    return image;
}

// The side is added to the seed, so the sizes get patterns of their own: seed 1 gives 65 for the
// 64 picture and 33 for the 32 one. A picture filed under the wrong size would then show up in the
// comparisons.
FrameMap pattern_frames(const std::vector<int>& sizes, int seed) {
    FrameMap frames;
    for (int s : sizes) frames[s] = fixtures::gradient_pattern(s, s, seed + s);
    return frames;
}

// The images are copied as QImage values, which share their pixels until one of them is written
// to.
PictureMap pictures_of(const FrameMap& frames) {
    return PictureMap(frames.begin(), frames.end());
}

constexpr CompositeView kDark{Appearance::Dark, RoleChoice::PlateAndArt};
constexpr CompositeView kMono{Appearance::Mono, RoleChoice::PlateAndArt};

}  // namespace

TEST(LayerStack, OneLayerHoldsTheFramesAndSharesTheirPixels) {
    const FrameMap frames = pattern_frames({64, 32, 16}, 1);
    const LayerStack stack = LayerStack::single(frames);
    // Sizes are reported from the largest to the smallest. Other checks in these tests compare
    // whole vectors and depend on this order.
    EXPECT_EQ(stack.sizes(), (std::vector<int>{64, 32, 16}));
    ASSERT_EQ(stack.count(), 1);
    const Layer& layer = stack.at(0);
    // The id 0 is kept for "no layer": append() returns it when it refuses a layer.
    EXPECT_NE(layer.id, 0u);
    EXPECT_EQ(layer.kind, LayerKind::Raster);
    EXPECT_EQ(layer.role, LayerRole::Art);
    EXPECT_EQ(layer.appearances, AppearanceSet::standard());
    // Equal constBits() pointers mean the same buffer, not just equal pixels. constBits() does not
    // detach a shared QImage, as bits() would, so asking does not spoil the answer.
    for (const auto& [size, frame] : frames) EXPECT_EQ(stack.picture(layer.id, size).constBits(), frame.constBits());
}

TEST(LayerStack, CopiesShareUntilAChangeAndAPaintedPictureDetachesAlone) {
    LayerStack stack = LayerStack::single(pattern_frames({32, 16}, 2));
    const LayerId top = stack.append(raster_layer("Top", pictures_of(pattern_frames({32, 16}, 3))));
    const LayerStack before = stack;
    EXPECT_TRUE(stack.shares_data_with(before));

    // Asking for a picture to edit already separates this stack from its copies, before a pixel is
    // written. The image itself detaches from the copy's image when set_pixel() writes to it.
    QImage* picture = stack.picture_for_edit(top, 16);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(stack.shares_data_with(before));
    set_pixel(*picture, 3, 4, Rgba{1, 2, 3, 4});

    EXPECT_NE(pixel_at(before.picture(top, 16), 3, 4), (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(pixel_at(stack.picture(top, 16), 3, 4), (Rgba{1, 2, 3, 4}));
    // Every picture but the one painted still shares its pixels with the copy.
    const LayerId bottom = stack.at(0).id;
    // Copying the layer list must not copy the images. An undo history that keeps many stacks
    // stays cheap only while untouched pictures share their buffers.
    EXPECT_EQ(stack.picture(top, 32).constBits(), before.picture(top, 32).constBits());
    EXPECT_EQ(stack.picture(bottom, 16).constBits(), before.picture(bottom, 16).constBits());
    EXPECT_NE(stack.picture(top, 16).constBits(), before.picture(top, 16).constBits());
}

TEST(LayerStack, InsertKeepsEveryLayerConsistentWithTheSizes) {
    LayerStack stack = LayerStack::single(pattern_frames({32, 16}, 1));
    // The last field lists the sizes the stored layer should hold, largest first. It stays empty
    // both for a refused layer and for a colour layer, and the accepted flag tells the two apart.
    struct Case {
        const char* what;
        Layer layer;
        bool accepted;
        std::vector<int> picture_sizes;
    };
    PictureMap only32{{32, fixtures::gradient_pattern(32, 32, 9)}};
    PictureMap with_foreign{{32, fixtures::gradient_pattern(32, 32, 9)}, {48, fixtures::gradient_pattern(48, 48, 9)}};
    // The key says 32 but the image is 31 pixels wide and high. A picture has to match its key
    // exactly; it is not scaled to fit.
    PictureMap wrong_side{{32, fixtures::gradient_pattern(31, 31, 9)}};
    PictureMap not_square{{32, fixtures::gradient_pattern(32, 16, 9)}};
    Layer colour_with_pictures = colour_layer("Plate", Rgba{255, 255, 255, 255});
    // The field is set by hand to give a colour layer pictures it has no use for. append() accepts
    // the layer and drops them.
    colour_with_pictures.pictures = only32;
    Layer vector_with_foreign = vector_layer("Logo", "<svg/>");
    // The stack has sizes 32 and 16. The 48 rendering is dropped, and the lacking 16 is left out
    // and not filled with a blank as for a raster layer, since a vector layer can be rendered
    // later.
    vector_with_foreign.pictures = with_foreign;
    const Case cases[] = {
        {"a raster layer lacking a size gets a transparent picture", raster_layer("A", only32), true, {32, 16}},
        {"a raster layer's picture of a foreign size is dropped", raster_layer("B", with_foreign), true, {32, 16}},
        {"a picture of the wrong side is refused", raster_layer("C", wrong_side), false, {}},
        {"a picture that is not square is refused", raster_layer("D", not_square), false, {}},
        {"a colour layer keeps no pictures", colour_with_pictures, true, {}},
        {"a vector layer keeps the renderings of its sizes only", vector_with_foreign, true, {32}},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the layers of one case out of the next, and leaves the
        // original to compare with after a refusal.
        LayerStack s = stack;
        const LayerId id = s.append(c.layer);
        EXPECT_EQ(id != 0, c.accepted) << c.what;
        if (!id) {
            EXPECT_EQ(s, stack) << c.what;
            continue;
        }
        std::vector<int> sizes;
        for (const auto& [size, picture] : s.find(id)->pictures) {
            sizes.push_back(size);
            // Stored pictures are in this one format, which code that reads bytes as red, green,
            // blue and alpha depends on.
            EXPECT_EQ(picture.format(), QImage::Format_RGBA8888) << c.what;
        }
        EXPECT_EQ(sizes, c.picture_sizes) << c.what;
    }
    const QImage added = stack.picture(stack.append(raster_layer("A", only32)), 16);
    EXPECT_TRUE(SameRgba(added, blank_frame(16)));
}

TEST(LayerStack, IdsAreKeptWhenFreeAndNeverGivenTwice) {
    LayerStack stack;
    Layer named = colour_layer("Plate", Rgba{});
    named.id = 7;
    EXPECT_EQ(stack.append(named), 7u);
    // The layer still asks for 7, which is now in use, so the stack gives it the next new id. The
    // caller's own layer object keeps the 7; the id to use is the one returned.
    EXPECT_EQ(stack.append(named), 8u);  // 7 is taken
    const LayerId nine = stack.append(colour_layer("X", Rgba{}));
    EXPECT_EQ(nine, 9u);
    stack.remove(nine);
    // Numbers go on from the highest id given out, not from the highest in use. An id held from
    // before the removal can therefore not come to mean another layer.
    EXPECT_EQ(stack.append(colour_layer("Y", Rgba{})), 10u);  // not 9 again
    EXPECT_EQ(stack.index_of(8), 1);
    EXPECT_EQ(stack.index_of(9), -1);

    LayerStack full;
    for (int i = 0; i < LayerStack::MAX_LAYERS; ++i) ASSERT_NE(full.append(colour_layer("L", Rgba{})), 0u);
    // The limit itself is allowed and one more is refused, with 0 as the answer and the count
    // unchanged.
    EXPECT_EQ(full.append(colour_layer("One too many", Rgba{})), 0u);
    EXPECT_EQ(full.count(), LayerStack::MAX_LAYERS);
}

TEST(LayerStack, SizesComeAndGoForEveryLayer) {
    LayerStack stack = LayerStack::single(pattern_frames({32}, 1));
    const LayerId bottom = stack.at(0).id;
    // No pictures are given, so the raster layer starts with a transparent one for the size 32
    // that the stack has.
    const LayerId top = stack.append(raster_layer("Top", {}));
    const LayerId logo = stack.append(vector_layer("Logo", "<svg/>"));
    const QImage given = fixtures::gradient_pattern(16, 16, 5);
    // The map gives pictures for the new size by layer id. The layers left out of it get what
    // their kind calls for: the bottom raster layer a transparent picture, the vector layer none
    // until it is rendered.
    EXPECT_TRUE(stack.add_size(16, {{top, given}}));
    EXPECT_FALSE(stack.add_size(16));
    EXPECT_FALSE(stack.add_size(0));
    // A side must lie between 1 and MAX_FRAME_SIDE. A size that is already there is refused too,
    // as the second call with 16 shows.
    EXPECT_FALSE(stack.add_size(MAX_FRAME_SIDE + 1));
    EXPECT_EQ(stack.sizes(), (std::vector<int>{32, 16}));
    EXPECT_TRUE(SameRgba(stack.picture(top, 16), given));
    EXPECT_TRUE(SameRgba(stack.picture(bottom, 16), blank_frame(16)));
    // Just the vector layer is listed, because the raster layers got their pictures when the size
    // was added. Setting its picture takes it off the list.
    EXPECT_EQ(stack.unrendered(16), (std::vector<LayerId>{logo}));
    EXPECT_TRUE(stack.set_picture(logo, 16, given));
    EXPECT_TRUE(stack.unrendered(16).empty());
    EXPECT_FALSE(stack.set_picture(logo, 64, fixtures::gradient_pattern(64, 64, 1)));  // no such size

    // The new size goes to its place in the descending order and not to the end: 64 comes before
    // 32.
    EXPECT_TRUE(stack.add_size(64));
    EXPECT_EQ(stack.sizes(), (std::vector<int>{64, 32, 16}));
    EXPECT_TRUE(stack.remove_size(32));
    EXPECT_FALSE(stack.remove_size(32));
    EXPECT_EQ(stack.sizes(), (std::vector<int>{64, 16}));
    for (const Layer& layer : stack.layers()) EXPECT_EQ(layer.pictures.count(32), 0u);
}

TEST(LayerStack, SettersReportOnlyChanges) {
    LayerStack stack = LayerStack::single(pattern_frames({16}, 1));
    const LayerId raster = stack.at(0).id;
    const LayerId plate = stack.insert(0, colour_layer("Plate", Rgba{255, 255, 255, 255}));
    EXPECT_EQ(stack.index_of(plate), 0);
    EXPECT_TRUE(stack.set_name(raster, "Art"));
    EXPECT_FALSE(stack.set_name(raster, "Art"));
    EXPECT_TRUE(stack.set_opacity(raster, 100));
    // 300 is brought down to FULL_OPACITY. The stored value goes from 100 to 255, so this counts
    // as a change, while setting 255 afterwards does not.
    EXPECT_TRUE(stack.set_opacity(raster, 300));
    EXPECT_EQ(stack.find(raster)->opacity, FULL_OPACITY);
    EXPECT_FALSE(stack.set_opacity(raster, 255));
    // Values below 0 are raised to 0 in the same way, and the result is again compared with the
    // stored 255.
    EXPECT_TRUE(stack.set_opacity(raster, -4));
    EXPECT_EQ(stack.find(raster)->opacity, 0);
    EXPECT_FALSE(stack.set_colour(raster, Rgba{1, 1, 1, 1}));  // not a colour layer
    // The colour is set for Dark alone. The Default colour stays white, and clearing the Dark one
    // reports a change just once, since the second call finds nothing to clear.
    EXPECT_TRUE(stack.set_colour(plate, Rgba{0x1f, 0x1f, 0x1f, 255}, Appearance::Dark));
    EXPECT_FALSE(stack.set_colour(plate, Rgba{0x1f, 0x1f, 0x1f, 255}, Appearance::Dark));
    EXPECT_EQ(stack.find(plate)->colour_in(Appearance::Dark), (Rgba{0x1f, 0x1f, 0x1f, 255}));
    EXPECT_EQ(stack.find(plate)->colour_in(Appearance::Default), (Rgba{255, 255, 255, 255}));
    EXPECT_TRUE(stack.clear_colour(plate, Appearance::Dark));
    EXPECT_FALSE(stack.clear_colour(plate, Appearance::Dark));
    EXPECT_TRUE(stack.move(plate, 1));
    EXPECT_EQ(stack.index_of(plate), 1);
    // With two layers the indexes are 0 and 1. The target is the layer's index after the move, so
    // 2 lies outside and is refused, not brought back to 1.
    EXPECT_FALSE(stack.move(plate, 2));
    EXPECT_FALSE(stack.set_visible(999, false));
    EXPECT_FALSE(stack.draws_mono());
    EXPECT_TRUE(stack.set_appearances(raster, {Appearance::Mono}));
    EXPECT_TRUE(stack.draws_mono());
    // A new stack already has the default settings, so setting them again is no change.
    EXPECT_FALSE(stack.set_settings(AppearanceSettings{}));
    // A Mono threshold of 0 is stored as 1. With 0 even a fully clear pixel would reach the
    // threshold and be drawn.
    EXPECT_TRUE(stack.set_settings(AppearanceSettings{0, Rgba{255, 255, 255, 255}}));
    EXPECT_EQ(stack.settings().mono_threshold, 1);
}

// ---- Compositing ----------------------------------------------------------------------------------

TEST(Composite, OneRasterLayerAtFullOpacityIsItsPixelsBitForBit) {
    // The pattern has transparent pixels of every colour: they must come through too.
    const FrameMap frames = pattern_frames({256, 16}, 4);
    LayerStack stack = LayerStack::single(frames);
    // Layers that show nothing in Default change nothing either.
    const LayerId hidden = stack.append(raster_layer("Hidden", pictures_of(pattern_frames({256, 16}, 5))));
    stack.set_visible(hidden, false);
    Layer dark_only = colour_layer("Dark plate", Rgba{0x1f, 0x1f, 0x1f, 255});
    // A layer that does not show in Default must not affect the Default composite at all, even
    // though it lies at the bottom and is opaque.
    dark_only.appearances = {Appearance::Dark};
    stack.insert(0, dark_only);
    Layer unrendered = vector_layer("Logo", "<svg/>");
    stack.append(unrendered);
    for (const auto& [size, frame] : frames) {
        EXPECT_TRUE(SameRgba(composite(stack, size), frame)) << size;
        // QImage's == also asks for the same size and format, so a composite in another pixel
        // format would fail here.
        EXPECT_TRUE(composite(stack, size) == frame) << size;
    }
    // The stack has no size 64, and the answer is a null image, not a blank one.
    EXPECT_TRUE(composite(stack, 64).isNull());
}

TEST(Composite, OverIsExactWithOpacityOnKnownPixels) {
    // Colours are stored unmultiplied, so the result is divided by its alpha. For two halves,
    // alpha 128 / 255 is 0.502, and the union is 0.502 + 0.502 * 0.498 = 0.752, which gives 192.
    // Red is 255 * 0.502 * 0.498 / 0.752, about 85, and blue is 255 * 0.502 / 0.752, about 170.
    struct Case {
        const char* what;
        Rgba below;
        Rgba above;
        int opacity;
        Rgba want;
    };
    // With an opacity of 128, the opaque red weighs 128 / 255 and the blue below keeps the
    // remaining 127 / 255, which gives 128 and 127. An alpha of 1 at opacity 100 comes to 0.39,
    // rounds to 0, and must leave even the colour of the clear pixel below unchanged.
    const Case cases[] = {
        {"opaque red at half opacity over opaque blue", {0, 0, 255, 255}, {255, 0, 0, 255}, 128, {128, 0, 127, 255}},
        {"half-transparent white over opaque black", {0, 0, 0, 255}, {255, 255, 255, 128}, 255, {128, 128, 128, 255}},
        {"opaque over anything is the colour above", {9, 8, 7, 200}, {10, 20, 30, 255}, 255, {10, 20, 30, 255}},
        {"transparent above leaves below as it was", {9, 8, 7, 200}, {255, 255, 255, 0}, 255, {9, 8, 7, 200}},
        {"zero opacity leaves below as it was", {9, 8, 7, 200}, {255, 0, 0, 255}, 0, {9, 8, 7, 200}},
        {"over transparency keeps the colour, alpha scaled",
         {0, 0, 0, 0},
         {200, 100, 50, 200},
         128,
         {200, 100, 50, 100}},
        {"an alpha that rounds to 0 leaves below", {5, 6, 7, 0}, {200, 100, 50, 1}, 100, {5, 6, 7, 0}},
        {"two halves make three quarters", {255, 0, 0, 128}, {0, 0, 255, 128}, 255, {85, 0, 170, 192}},
    };
    for (const Case& c : cases) {
        QImage dst = filled(2, c.below);
        composite_over(dst, filled(2, c.above), c.opacity, dst.rect());
        EXPECT_EQ(pixel_at(dst, 1, 1), c.want) << c.what;
        // The colour version has to give the same pixel as a picture filled with that colour.
        // Merging a colour layer into pixels relies on the two agreeing.
        QImage by_colour = filled(2, c.below);
        composite_colour_over(by_colour, c.above, c.opacity, by_colour.rect());
        EXPECT_EQ(pixel_at(by_colour, 0, 0), c.want) << c.what;
    }
}

TEST(Composite, OverRoundsTheExactResultOnEveryPixel) {
    // Against the formula in floating point: every channel is the exact value rounded to the
    // nearest (within half a step, ties either way), for random pixels and opacities. The pixels
    // above come in runs of clear, opaque and partly clear ones, of lengths that differ by row.
    const QImage below = fixtures::random_rgba(64, 64, 11);
    QImage above = fixtures::random_rgba(64, 64, 12);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The run length is 1 + y % 7, from 1 to 7 pixels, and the kinds take turns. In row 0,
            // x = 0 is clear, x = 1 opaque and x = 2 keeps its random alpha; in row 6 each kind
            // lasts 7 pixels. Code that treats clear or opaque runs apart meets them at many
            // offsets.
            const int run = x / (1 + y % 7) % 3;
            if (run < 2) above.scanLine(y)[4 * x + 3] = run == 0 ? 0 : 255;
        }
    }
    for (int opacity : {255, 200, 128, 37, 1}) {
        QImage dst = below.copy();
        composite_over(dst, above, opacity, dst.rect());
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Rgba d = pixel_at(below, x, y), s = pixel_at(above, x, y), got = pixel_at(dst, x, y);
                // The alpha above is scaled by the opacity, and both are out of 255, hence the
                // division by 255 twice: alpha 255 at opacity 128 gives 0.502.
                const double sa = s.a * opacity / (255.0 * 255.0), da = d.a / 255.0;
                const double a = sa + da * (1 - sa);
                // Where nothing is added, or the result's alpha rounds to 0, the pixel below must
                // come back byte for byte. Skipping the rest also avoids a division by an alpha of
                // 0.
                if (std::lround(a * 255) == 0 || sa == 0) {
                    EXPECT_EQ(got, d) << x << "," << y;
                    continue;
                }
                ASSERT_LE(std::abs(got.a - a * 255), 0.5 + 1e-9) << x << "," << y << " opacity " << opacity;
                const double sc[3] = {double(s.r), double(s.g), double(s.b)},
                             dc[3] = {double(d.r), double(d.g), double(d.b)};
                const int gc[3] = {got.r, got.g, got.b};
                for (int i = 0; i < 3; ++i) {
                    // Both colours are weighted by their share of the coverage, then divided by
                    // the total alpha to return to unmultiplied values.
                    const double want = (sc[i] * sa + dc[i] * da * (1 - sa)) / a;
                    ASSERT_LE(std::abs(gc[i] - want), 0.5 + 1e-9) << x << "," << y << " channel " << i;
                }
            }
        }
    }
}

TEST(Composite, AgreesWithQtsSourceOverOnOpaqueResults) {
    // An independent check of the formula: QPainter's premultiplied source-over, on a backdrop
    // that is opaque (where Qt's 8-bit premultiplied arithmetic loses nothing of note).
    const QImage above = fixtures::random_rgba(32, 32, 21);
    // The backdrop is random in colour, and its alpha is then set to 255 in the loop below.
    QImage below = fixtures::random_rgba(32, 32, 22);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) below.scanLine(y)[4 * x + 3] = 255;
    QImage ours = below.copy();
    composite_over(ours, above, 160, ours.rect());
    QImage qt = below.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    {
        // The inner block ends the painter before the image is converted, since a QPainter must be
        // finished with an image before its result is used.
        QPainter painter(&qt);
        // Qt takes the opacity as a fraction, so 160 / 255 is the same strength that
        // composite_over() was given.
        painter.setOpacity(160 / 255.0);
        painter.drawImage(0, 0, above);
    }
    qt = qt.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const Rgba a = pixel_at(ours, x, y), b = pixel_at(qt, x, y);
            // A difference of 2 is allowed because Qt rounds to 8 bits more than once, when
            // premultiplying, when blending and when converting back. Alpha is compared exactly,
            // as the backdrop is opaque.
            ASSERT_LE(std::abs(a.r - b.r), 2) << x << "," << y;
            ASSERT_LE(std::abs(a.g - b.g), 2) << x << "," << y;
            ASSERT_LE(std::abs(a.b - b.b), 2) << x << "," << y;
            ASSERT_EQ(a.a, 255);
        }
    }
}

TEST(Composite, AppearancesRolesAndColoursPerAppearance) {
    const QImage art = filled(8, Rgba{200, 0, 0, 255});
    // The art is a 4 by 4 square from 2 to 5 in an 8 by 8 picture. (0, 0) therefore shows the
    // plate, and (3, 3) the art.
    QImage art_picture = blank_frame(8);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) set_pixel(art_picture, x, y, Rgba{200, 0, 0, 255});
    LayerStack stack = LayerStack::single({{8, art_picture}}, "Art");
    Layer plate = colour_layer("Plate", Rgba{255, 255, 255, 255});
    // Colours for single appearances are indexed by the Appearance value; an appearance without
    // one uses the layer's base colour, as Default does here.
    plate.appearance_colours[size_t(Appearance::Dark)] = Rgba{0x1f, 0x1f, 0x1f, 255};
    stack.insert(0, plate);
    Layer dark_glow = colour_layer("Glow", Rgba{0, 0, 255, 255}, LayerRole::Art);
    dark_glow.appearances = {Appearance::Dark};
    dark_glow.opacity = 0;  // shows nothing even in Dark
    stack.append(dark_glow);

    const QImage def = composite(stack, 8);
    EXPECT_EQ(pixel_at(def, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel_at(def, 3, 3), (Rgba{200, 0, 0, 255}));
    const QImage dark = composite(stack, 8, kDark);
    EXPECT_EQ(pixel_at(dark, 0, 0), (Rgba{0x1f, 0x1f, 0x1f, 255}));
    EXPECT_EQ(pixel_at(dark, 3, 3), (Rgba{200, 0, 0, 255}));
    // The view picks layers by role. The plate is left out by its role and the glow by its
    // appearance, so the art must come through with its clear pixels as they were.
    const QImage art_only = composite(stack, 8, {Appearance::Default, RoleChoice::ArtOnly});
    EXPECT_TRUE(SameRgba(art_only, art_picture));
    const QImage plate_only = composite(stack, 8, {Appearance::Dark, RoleChoice::PlateOnly});
    EXPECT_TRUE(SameRgba(plate_only, filled(8, Rgba{0x1f, 0x1f, 0x1f, 255})));
    (void)art;
}

TEST(Composite, MonoIsDerivedFromTheArtUntilALayerShowsInMonoAlone) {
    QImage art_picture = blank_frame(16);
    // The square spans 4 to 11, with alpha 255 for x from 4 to 7 and 100 for x from 8 to 11. The
    // two halves fall on different sides of a threshold of 128.
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) set_pixel(art_picture, x, y, Rgba{10, 200, 30, uchar(x < 8 ? 255 : 100)});
    LayerStack stack = LayerStack::single({{16, art_picture}});
    stack.insert(0, colour_layer("Plate", Rgba{255, 255, 255, 255}));
    ASSERT_TRUE(mono_is_derived(stack));
    // The art's alpha at the default threshold of 128: the left half of the square, in black;
    // the plate plays no part.
    const QImage mono = composite(stack, 16, kMono);
    EXPECT_EQ(pixel_at(mono, 5, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(pixel_at(mono, 9, 5), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(mono, 0, 0), (Rgba{0, 0, 0, 0}));
    // An alpha equal to the threshold counts as covered: 100 now passes at (9, 5), where it was
    // clear at 128. The second value is the colour the derived Mono is drawn in.
    stack.set_settings({100, Rgba{255, 255, 255, 255}});
    EXPECT_EQ(pixel_at(composite(stack, 16, kMono), 9, 5), (Rgba{255, 255, 255, 255}));
    // The derived Mono is made from the art, so asking for the plate alone gives a blank picture.
    EXPECT_TRUE(SameRgba(composite(stack, 16, {Appearance::Mono, RoleChoice::PlateOnly}), blank_frame(16)));

    // A drawn Mono replaces the derived one.
    Layer drawn = raster_layer("Mono", {{16, filled(16, Rgba{1, 2, 3, 255})}});
    // Showing in Mono and nowhere else is what makes this a drawn Mono. The first layer's
    // appearances are the standard set, and it does not stop the derivation.
    drawn.appearances = {Appearance::Mono};
    stack.append(drawn);
    EXPECT_FALSE(mono_is_derived(stack));
    EXPECT_TRUE(SameRgba(composite(stack, 16, kMono), filled(16, Rgba{1, 2, 3, 255})));
    // ... and shows in no other appearance.
    EXPECT_EQ(pixel_at(composite(stack, 16), 0, 0), (Rgba{255, 255, 255, 255}));
}

TEST(Composite, TintedIsTheGreyOfTheArtOverTransparency) {
    LayerStack stack = LayerStack::single({{4, filled(4, Rgba{255, 0, 0, 200})}});
    stack.insert(0, colour_layer("Plate", Rgba{0, 0, 255, 255}));
    const QImage tinted = tinted_composite(stack, 4);
    // Pure red becomes the grey 54 in the three channels, a weight of about 0.21 for red, and the
    // alpha of 200 is kept. The blue plate leaves no trace, neither in the grey nor as an opaque
    // ground.
    EXPECT_EQ(pixel_at(tinted, 2, 2), (Rgba{54, 54, 54, 200}));
}

TEST(Composite, AVectorLayerShowsOnceRendered) {
    LayerStack stack = LayerStack::single({{8, blank_frame(8)}});
    const LayerId logo = stack.append(vector_layer("Logo", "<svg/>"));
    // Until it has a picture of the size, a vector layer adds nothing, and the composite is made
    // without it instead of failing.
    EXPECT_TRUE(SameRgba(composite(stack, 8), blank_frame(8)));
    stack.set_picture(logo, 8, filled(8, Rgba{1, 2, 3, 255}));
    EXPECT_TRUE(SameRgba(composite(stack, 8), filled(8, Rgba{1, 2, 3, 255})));
    // New SVG data drops the renderings made from the old data. If they stayed, the composite
    // would go on showing the former drawing until the next rendering.
    stack.set_svg(logo, "<svg width='1'/>");
    EXPECT_TRUE(SameRgba(composite(stack, 8), blank_frame(8)));
}

TEST(CompositeCache, MakesACompositeAgainOnlyWhenWhatItShowsChanged) {
    LayerStack stack = LayerStack::single(pattern_frames({64, 32}, 1));
    const LayerId top = stack.append(raster_layer("Top", pictures_of(pattern_frames({64, 32}, 2))));
    Layer dark_only = colour_layer("Dark", Rgba{0, 0, 0, 255});
    dark_only.appearances = {Appearance::Dark};
    const LayerId dark = stack.insert(0, dark_only);
    CompositeCache cache;
    const QImage first = cache.get(stack, 64);
    // made() counts the composites built, not the calls to get(). The second get() leaves it at 1
    // and hands back the same image, as the equal cacheKey() shows.
    EXPECT_EQ(cache.made(), 1);
    EXPECT_EQ(cache.get(stack, 64).cacheKey(), first.cacheKey());
    EXPECT_EQ(cache.made(), 1);

    struct Step {
        const char* what;
        std::function<void(LayerStack&)> change;
        bool remakes_64;
    };
    // The steps work on one stack, one after the other, so their changes add up. The removal
    // stands last because the steps before it still need the top layer.
    const Step steps[] = {
        {"a layer that shows only in Dark hidden", [&](LayerStack& s) { s.set_visible(dark, false); }, false},
        {"a picture of another size painted",
         [&](LayerStack& s) {
             set_pixel(*s.picture_for_edit(top, 32), 0, 0, Rgba{1, 1, 1, 1});
         },
         false},
        {"the Mono threshold",
         [&](LayerStack& s) {
             s.set_settings({3, Rgba{}});
         },
         false},
        {"a picture of the size painted",
         [&](LayerStack& s) {
             set_pixel(*s.picture_for_edit(top, 64), 0, 0, Rgba{1, 1, 1, 1});
         },
         true},
        {"an opacity", [&](LayerStack& s) { s.set_opacity(top, 100); }, true},
        {"the order", [&](LayerStack& s) { s.move(top, 0); }, true},
        {"a layer removed", [&](LayerStack& s) { s.remove(top); }, true},
    };
    for (const Step& step : steps) {
        const int before = cache.made();
        step.change(stack);
        const QImage& got = cache.get(stack, 64);
        // Only the increase is compared, since the count goes on from step to step. Making the
        // composite too often fails as surely as not making it.
        EXPECT_EQ(cache.made() - before, step.remakes_64 ? 1 : 0) << step.what;
        // A count alone would not notice a stale picture, so the cached one is also compared with
        // a composite made afresh.
        EXPECT_TRUE(SameRgba(got, composite(stack, 64))) << step.what;
    }
}

TEST(CompositeCache, APaintedRectangleIsRecompositedInPlace) {
    LayerStack stack = LayerStack::single(pattern_frames({64}, 1));
    const LayerId top = stack.append(raster_layer("Top", pictures_of(pattern_frames({64}, 2))));
    // A partly clear top layer over an opaque plate makes the result depend on what lies below.
    // Recompositing the rectangle over the old result, and not from the bottom up, would give
    // other pixels.
    stack.set_opacity(top, 180);
    stack.insert(0, colour_layer("Plate", Rgba{40, 50, 60, 255}));
    CompositeCache cache;
    cache.get(stack, 64);
    // The cache keeps composites by view as well as by size. Both views are filled in beforehand,
    // so that painted() has two to bring up to date.
    cache.get(stack, 64, kMono);
    const int made = cache.made();

    QImage* picture = stack.picture_for_edit(top, 64);
    for (int y = 10; y < 20; ++y)
        for (int x = 30; x < 34; ++x) set_pixel(*picture, x, y, Rgba{255, 0, 255, uchar(x * 7)});
    // The rectangle is x, y, width and height, so it covers x from 30 to 33 and y from 10 to 19,
    // exactly the pixels written. It is reported after the painting, because the new pixels are
    // read from the stack at that point.
    cache.painted(stack, 64, QRect(30, 10, 4, 10));
    EXPECT_EQ(cache.made() - made, 1);  // the derived Mono, whole; the Default composite in place
    EXPECT_TRUE(SameRgba(cache.get(stack, 64), composite(stack, 64)));
    EXPECT_TRUE(SameRgba(cache.get(stack, 64, kMono), composite(stack, 64, kMono)));
    // The two get() calls above added nothing to the count: painted() had already brought both
    // composites up to date.
    EXPECT_EQ(cache.made() - made, 1);
}

TEST(Merge, MergingDownKeepsWhatTheStackShows) {
    LayerStack stack = LayerStack::single(pattern_frames({32, 16}, 1), "Bottom");
    const LayerId bottom = stack.at(0).id;
    QImage half = filled(32, Rgba{0, 0, 255, 255});
    const LayerId top = stack.append(raster_layer("Top", {{32, half}, {16, filled(16, Rgba{0, 255, 0, 255})}}));
    stack.set_opacity(top, 255);
    // The plate is given the role Art because layers of different roles are refused for merging,
    // and a later step merges the pixels down into it.
    stack.insert(0, colour_layer("Plate", Rgba{255, 255, 255, 255}, LayerRole::Art));
    LayerStack merged;
    ASSERT_EQ(merge_down(stack, top, &merged), MergeRefusal::None);
    EXPECT_EQ(merged.count(), 2);
    // The merged layer keeps the id and name of the lower one. Its index is 1, as the plate was
    // inserted below it.
    EXPECT_EQ(merged.at(1).id, bottom);
    EXPECT_EQ(merged.at(1).name, "Bottom");
    for (int size : stack.sizes()) EXPECT_TRUE(SameRgba(composite(merged, size), composite(stack, size))) << size;

    // The plate (now art) merged with the merged layer: a colour becomes pixels.
    LayerStack all;
    // The id of the bottom layer still finds the merged layer, which now goes down into the plate.
    // The result has to be a raster layer, since a single colour cannot hold the pixels.
    ASSERT_EQ(merge_down(merged, bottom, &all), MergeRefusal::None);
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(all.at(0).kind, LayerKind::Raster);
    for (int size : stack.sizes()) EXPECT_TRUE(SameRgba(composite(all, size), composite(stack, size))) << size;
}

TEST(Merge, RefusesWhatWouldChangeSomeAppearance) {
    const auto base = [] {
        LayerStack s = LayerStack::single(pattern_frames({16}, 1));
        s.append(raster_layer("Top", {}));
        return s;
    };
    struct Case {
        const char* what;
        std::function<void(LayerStack&)> setup;
        // Indexes are taken after setup has run. Inserting a layer at 0 moves the first layer to
        // 1, and an appended vector layer gets index 2.
        int which;  // index of the layer to merge down
        MergeRefusal want;
    };
    const Case cases[] = {
        {"the bottom layer", [](LayerStack&) {}, 0, MergeRefusal::NothingBelow},
        {"another role", [](LayerStack& s) { s.set_role(s.at(0).id, LayerRole::Plate); }, 1, MergeRefusal::OtherRole},
        {"other appearances", [](LayerStack& s) { s.set_appearances(s.at(1).id, {Appearance::Dark}); }, 1,
         MergeRefusal::OtherAppearances},
        {"one hidden", [](LayerStack& s) { s.set_visible(s.at(1).id, false); }, 1, MergeRefusal::OneHidden},
        {"a colour per appearance",
         [](LayerStack& s) {
             Layer plate = colour_layer("P", Rgba{255, 255, 255, 255}, LayerRole::Art);
             plate.appearance_colours[size_t(Appearance::Dark)] = Rgba{0, 0, 0, 255};
             s.insert(0, plate);
         },
         1, MergeRefusal::ColourPerAppearance},
        {"a vector layer not rendered", [](LayerStack& s) { s.append(vector_layer("V", "<svg/>")); }, 2,
         MergeRefusal::NotRendered},
    };
    for (const Case& c : cases) {
        LayerStack s = base();
        c.setup(s);
        LayerStack out;
        EXPECT_EQ(merge_down(s, s.at(c.which).id, &out), c.want) << c.what;
        // A refusal leaves the output stack as it was, here empty, so a caller can go on with its
        // own stack.
        EXPECT_EQ(out.count(), 0) << c.what;
        EXPECT_FALSE(describe(c.want).isEmpty()) << c.what;
    }
    LayerStack out;
    EXPECT_EQ(merge_down(base(), 12345, &out), MergeRefusal::NoSuchLayer);
}

TEST(Merge, FlattenedIsTheDefaultCompositeAsOneLayer) {
    LayerStack stack = LayerStack::single(pattern_frames({32, 16}, 1));
    stack.insert(0, colour_layer("Plate", Rgba{9, 9, 9, 255}));
    const LayerStack flat = flattened(stack);
    ASSERT_EQ(flat.count(), 1);
    EXPECT_EQ(flat.sizes(), stack.sizes());
    for (int size : stack.sizes()) {
        EXPECT_TRUE(SameRgba(flat.picture(flat.at(0).id, size), composite(stack, size)));
        // The flattened layer also shows in Dark, and there it gives the Default picture. What the
        // stack had for other appearances is not carried over.
        EXPECT_TRUE(SameRgba(composite(flat, size, kDark), composite(stack, size)));
    }
}
