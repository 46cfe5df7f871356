// The icon document's layers: the stack its frames share, painting on the active layer, each
// layer operation as one undo step, and the frames each layer makes from its master.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/composite.h"
#include "document/icon_document.h"
#include "layerfile/layered_document.h"
#include "open_save/layered_open.h"
#include "open_save/open_save.h"

using namespace glimmer;

namespace {

// Both colours are opaque, so at full opacity the upper layer's pixel replaces the lower one's,
// and the colour read from a frame tells which layer it came from.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};

// One whole stroke, which the document records as a single undo step. Tests that count steps or
// call undo() rely on that. The paint goes to the active layer's picture of the given size; a
// locked layer or a colour layer takes none of it.
void paint(IconDocument& doc, int size, std::vector<PixelPos> pixels, Rgba color) {
    doc.begin_stroke();
    doc.set_pixels(size, pixels, color);
    doc.settle_stroke();
}

// Reads four bytes at offset 4 * x as red, green, blue and alpha, so the image must be in
// Format_RGBA8888: x = 5 gives bytes 20 to 23. The position must lie inside the image, and the
// image must not be null.
Rgba at(const QImage& image, int x, int y) {
    const uchar* p = image.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Every frame is the Default composite of the layers.
void expect_frames_are_composites(const IconDocument& doc) {
    const LayerStack stack = doc.layers();
    // QImage's == compares size, format and pixels, so a rounding difference of one step in one
    // channel is enough to fail. The size is printed to tell which frame differs.
    for (const auto& [size, frame] : doc.frames()) EXPECT_EQ(frame, composite(stack, size)) << size;
}

// A document of two layers: "Layer 1" with a red pixel at (0, 0) of the 256 frame, and a
// layer over it with a blue one at (1, 1); the top layer active.
IconDocument two_layers() {
    // add_layer() makes the new layer the active one, which is why the second paint() lands on it
    // and not on Layer 1. The document ends up with three undo steps: paint, add, paint.
    IconDocument doc;
    paint(doc, 256, {{0, 0}}, kRed);
    doc.add_layer();
    paint(doc, 256, {{1, 1}}, kBlue);
    return doc;
}

TEST(LayerDocument, APlainDocumentIsOneLayerMadeOfItsFrames) {
    IconDocument doc;
    paint(doc, 256, {{3, 4}}, kRed);
    // The two questions differ. Adding a layer makes a document layered, while needs_layers() asks
    // whether a flat file would lose something. A stack brought back to one plain layer is still
    // layered but needs no layers.
    EXPECT_FALSE(doc.is_layered());
    EXPECT_FALSE(doc.needs_layers());
    const LayerStack stack = doc.layers();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.at(0).name, "Layer 1");
    EXPECT_EQ(stack.at(0).id, doc.active_layer());
    for (const auto& [size, frame] : doc.frames()) EXPECT_EQ(stack.picture(stack.at(0).id, size), frame);
    // The tools read and paint the frame itself.
    EXPECT_EQ(doc.active_layer_image().constBits(), doc.active_image().constBits());
}

TEST(LayerDocument, PaintingTheActiveLayerChangesItAloneAndTheFrameShowsEveryLayer) {
    IconDocument doc = two_layers();
    ASSERT_TRUE(doc.is_layered());
    const LayerStack stack = doc.layers();
    ASSERT_EQ(stack.count(), 2);
    const LayerId bottom = stack.at(0).id, top = stack.at(1).id;
    EXPECT_EQ(doc.active_layer(), top);
    EXPECT_EQ(at(stack.picture(bottom, 256), 0, 0), kRed);
    EXPECT_EQ(at(stack.picture(bottom, 256), 1, 1), Rgba{});
    EXPECT_EQ(at(stack.picture(top, 256), 1, 1), kBlue);
    // The top layer's picture stays clear where only the bottom one is painted. Were a stroke
    // applied to the composite and stored in the layer, the red pixel would turn up here.
    EXPECT_EQ(at(stack.picture(top, 256), 0, 0), Rgba{});
    EXPECT_EQ(at(doc.active_image(), 0, 0), kRed);
    EXPECT_EQ(at(doc.active_image(), 1, 1), kBlue);
    EXPECT_EQ(at(doc.active_layer_image(), 0, 0), Rgba{});
    expect_frames_are_composites(doc);

    // Undo takes back the blue pixel from the top layer and from the frame; redo brings it.
    doc.undo();
    // The stack is asked for again because the earlier copy was taken before the undo and still
    // holds the blue pixel.
    EXPECT_EQ(at(doc.layers().picture(top, 256), 1, 1), Rgba{});
    EXPECT_EQ(at(doc.active_image(), 1, 1), Rgba{});
    EXPECT_EQ(at(doc.active_image(), 0, 0), kRed);
    doc.redo();
    EXPECT_EQ(at(doc.active_image(), 1, 1), kBlue);
    expect_frames_are_composites(doc);
}

TEST(LayerDocument, ALockedLayerAndAColourLayerTakeNoPaint) {
    IconDocument doc = two_layers();
    const LayerId top = doc.active_layer();
    ASSERT_TRUE(doc.set_layer_locked(top, true));
    const size_t steps = doc.undo_stack().size();
    paint(doc, 256, {{5, 5}}, kRed);
    EXPECT_EQ(at(doc.active_image(), 5, 5), Rgba{});
    // A refused stroke must leave no empty step behind, or the next undo would seem to do nothing.
    EXPECT_EQ(doc.undo_stack().size(), steps);

    // Index 0 is the bottom of the stack, so the white plate lies under both painted layers.
    // Inserting it also makes it the active layer, and the next stroke is aimed at it.
    const LayerId plate = doc.insert_layer(0, colour_layer("Plate", {255, 255, 255, 255}));
    ASSERT_NE(plate, 0u);
    EXPECT_EQ(doc.active_layer(), plate);
    // A colour layer has a colour in place of pictures, so there is no image to give and the
    // answer is a null QImage.
    EXPECT_TRUE(doc.active_layer_image().isNull());
    paint(doc, 256, {{6, 6}}, kRed);
    EXPECT_EQ(at(doc.active_image(), 6, 6), (Rgba{255, 255, 255, 255}));  // the plate shows, unpainted
    expect_frames_are_composites(doc);
}

// Each verb is one undo step; undo brings back the stack and the frames exactly, redo the
// verb's result.
TEST(LayerDocument, EachLayerOperationIsOneUndoStep) {
    struct Case {
        const char* name;
        // True when the operation took place. The document answers in different ways, with an id
        // where 0 means refused, with a bool or with a MergeRefusal, and the lambdas bring these
        // to one form.
        std::function<bool(IconDocument&, LayerId bottom, LayerId top)> verb;
    };
    const Case cases[] = {
        {"add", [](IconDocument& d, LayerId, LayerId) { return d.add_layer() != 0; }},
        {"duplicate", [](IconDocument& d, LayerId, LayerId top) { return d.duplicate_layer(top) != 0; }},
        {"delete", [](IconDocument& d, LayerId, LayerId top) { return d.remove_layer(top); }},
        {"rename", [](IconDocument& d, LayerId, LayerId top) { return d.rename_layer(top, "Details"); }},
        {"reorder", [](IconDocument& d, LayerId, LayerId top) { return d.move_layer(top, 0); }},
        {"merge down",
         [](IconDocument& d, LayerId, LayerId top) { return d.merge_layer_down(top) == MergeRefusal::None; }},
        {"flatten", [](IconDocument& d, LayerId, LayerId) { return d.flatten_layers(); }},
        {"hide", [](IconDocument& d, LayerId bottom, LayerId) { return d.set_layer_visible(bottom, false); }},
        {"opacity", [](IconDocument& d, LayerId, LayerId top) { return d.set_layer_opacity(top, 128); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconDocument doc = two_layers();
        // The stack and the frames are copied, because the verb changes the document and the undo
        // is then compared with what was there before.
        const LayerStack before = doc.layers();
        const FrameMap frames_before = doc.frames();
        const size_t steps = doc.undo_stack().size();
        ASSERT_TRUE(c.verb(doc, before.at(0).id, before.at(1).id));
        EXPECT_EQ(doc.undo_stack().size(), steps + 1);
        EXPECT_TRUE(doc.redo_stack().empty());
        EXPECT_FALSE(doc.layers() == before);
        expect_frames_are_composites(doc);
        const LayerStack after = doc.layers();
        doc.undo();
        EXPECT_TRUE(doc.layers() == before);
        EXPECT_TRUE(same_frames(doc.frames(), frames_before));
        // The undo may take away the very layer that was active: after "add" that is the new one.
        // The active id must then move to a layer the restored stack holds.
        EXPECT_NE(doc.layers().find(doc.active_layer()), nullptr);
        doc.redo();
        EXPECT_TRUE(doc.layers() == after);
        expect_frames_are_composites(doc);
    }
}

TEST(LayerDocument, RefusedOperationsChangeNothing) {
    IconDocument doc;
    paint(doc, 256, {{0, 0}}, kRed);
    const size_t steps = doc.undo_stack().size();
    EXPECT_FALSE(doc.remove_layer(doc.active_layer()));  // the last layer
    // A name made of spaces alone is refused like any other change that cannot be made, and leaves
    // no undo step.
    EXPECT_FALSE(doc.rename_layer(doc.active_layer(), "  "));
    EXPECT_EQ(doc.merge_layer_down(doc.active_layer()), MergeRefusal::NothingBelow);
    EXPECT_FALSE(doc.flatten_layers());
    EXPECT_FALSE(doc.set_layer_opacity(999, 10));
    EXPECT_EQ(doc.undo_stack().size(), steps);
    // A refusal must not turn the plain document into a layered one on its way to saying no.
    EXPECT_FALSE(doc.is_layered());
}

TEST(LayerDocument, UndoingTheFirstLayerOperationGivesThePlainDocumentBack) {
    IconDocument doc;
    paint(doc, 256, {{2, 2}}, kRed);
    const FrameMap plain = doc.frames();
    doc.add_layer();
    EXPECT_TRUE(doc.is_layered());
    EXPECT_TRUE(doc.is_modified());
    doc.undo();
    EXPECT_FALSE(doc.is_layered());
    EXPECT_TRUE(same_frames(doc.frames(), plain));
    // The added layer was active and is gone, so the active id has to be back on the document's
    // one layer.
    EXPECT_EQ(doc.active_layer(), doc.layers().at(0).id);
    // Its stroke is still undone in its frames.
    doc.undo();
    EXPECT_EQ(at(doc.active_image(), 2, 2), Rgba{});
    EXPECT_FALSE(doc.is_modified());
}

TEST(LayerDocument, OpacityAndVisibilityShowInTheFrames) {
    IconDocument doc = two_layers();
    paint(doc, 256, {{0, 0}}, kBlue);  // the top layer covers the red pixel
    EXPECT_EQ(at(doc.active_image(), 0, 0), kBlue);
    ASSERT_TRUE(doc.set_layer_opacity(doc.active_layer(), 0));
    EXPECT_EQ(at(doc.active_image(), 0, 0), kRed);
    // Full opacity comes back first, so that the red pixel seen next is due to hiding the layer
    // and not to the opacity of 0.
    ASSERT_TRUE(doc.set_layer_opacity(doc.active_layer(), FULL_OPACITY));
    ASSERT_TRUE(doc.set_layer_visible(doc.active_layer(), false));
    EXPECT_EQ(at(doc.active_image(), 0, 0), kRed);
    EXPECT_EQ(at(doc.active_image(), 1, 1), Rgba{});
    EXPECT_TRUE(doc.needs_layers());
}

// The editor's Save and the converter agree on what a flat file keeps: the document asks for its
// layers to be kept exactly where the converter's sentence says what is left out.
TEST(LayerDocument, AFlatFileKeepsOnePlainLayerAlone) {
    struct Case {
        const char* name;
        std::function<void(IconDocument&, LayerId)> change;
        bool needs_layers;
    };
    // Locking does not alter the picture, so it is the one change here that a flat file may drop
    // without a word. FULL_OPACITY / 2 is 127, which shows in the pixels.
    const Case cases[] = {
        {"one plain layer", [](IconDocument& d, LayerId id) { d.set_layer_locked(id, true); }, false},
        {"half opacity", [](IconDocument& d, LayerId id) { d.set_layer_opacity(id, FULL_OPACITY / 2); }, true},
        {"hidden", [](IconDocument& d, LayerId id) { d.set_layer_visible(id, false); }, true},
        {"a plate", [](IconDocument& d, LayerId id) { d.set_layer_role(id, LayerRole::Plate); }, true},
        {"Default alone", [](IconDocument& d, LayerId id) { d.set_layer_appearances(id, {Appearance::Default}); },
         true},
        {"Mono alone", [](IconDocument& d, LayerId id) { d.set_layer_appearances(id, {Appearance::Mono}); }, true},
        {"two layers", [](IconDocument& d, LayerId) { d.add_layer(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconDocument doc;
        paint(doc, 256, {{0, 0}}, kRed);
        c.change(doc, doc.active_layer());
        EXPECT_EQ(doc.needs_layers(), c.needs_layers);
        const QString sentence = flat_save_leaves_out(layered_document(doc.layers()));
        EXPECT_EQ(sentence.isEmpty(), !c.needs_layers) << sentence.toStdString();
        if (c.needs_layers) EXPECT_TRUE(sentence.endsWith("flattened.")) << sentence.toStdString();
    }
}

TEST(LayerDocument, AFrameAddedOrRemovedIsEveryLayers) {
    IconDocument doc = two_layers();
    ASSERT_TRUE(doc.add_frame(48, blank_frame(48)).ok());
    for (const Layer& layer : doc.layers().layers()) EXPECT_TRUE(layer.pictures.count(48)) << layer.name.toStdString();
    EXPECT_TRUE(doc.frames().count(48));
    ASSERT_TRUE(doc.remove_frame(16).ok());
    for (const Layer& layer : doc.layers().layers()) EXPECT_FALSE(layer.pictures.count(16));
    // Steps are undone in reverse: the first undo brings the 16 frame back, the second takes the
    // 48 frame out. Each is one step, however many layers it touches.
    doc.undo();
    doc.undo();
    for (const Layer& layer : doc.layers().layers()) {
        EXPECT_TRUE(layer.pictures.count(16));
        EXPECT_FALSE(layer.pictures.count(48));
    }
    expect_frames_are_composites(doc);
}

// Each raster layer's frames are made from its own master, and the frame is their composite.
TEST(LayerDocument, EachLayerMakesItsFramesFromItsMaster) {
    IconDocument doc = two_layers();
    const LayerId top = doc.active_layer();
    doc.begin_stroke();
    // The block runs from 64 to 191 on both axes. At size 32 the scale is one eighth, so it covers
    // about 8 to 23, and the pixel (16, 16) read further down lies well inside.
    std::vector<PixelPos> block;
    for (int y = 64; y < 192; ++y)
        for (int x = 64; x < 192; ++x) block.push_back({x, y});
    doc.set_pixels(256, block, kBlue);
    doc.settle_stroke();
    const Layer* layer = doc.layers().find(top);
    ASSERT_NE(layer, nullptr);
    const FrameMap made = regenerate_frames(layer->pictures, doc.locked_frames());
    // Pictures are ordered from the largest size down, so begin() is the master. Qt gives an image
    // a new cacheKey() when it is altered, which lets the document tell whether the made pictures
    // still belong to the present master.
    ASSERT_TRUE(doc.take_layer_regenerated(top, layer->pictures.begin()->second.cacheKey(), made));
    const LayerStack stack = doc.layers();
    for (const auto& [size, image] : made) {
        // The 256 picture is the master that the others are made from, so there is nothing to
        // compare.
        if (size == 256) continue;
        EXPECT_EQ(stack.picture(top, size), image) << size;
    }
    EXPECT_NE(at(doc.frames().at(32), 16, 16), Rgba{});
    expect_frames_are_composites(doc);
    // A made picture from a master that has changed since is refused.
    EXPECT_FALSE(doc.take_layer_regenerated(top, 12345, made));
}

// A stack of one layer regenerates bit for bit as the plain document does.
TEST(LayerDocument, AStackOfOneLayerRegeneratesAsThePlainDocument) {
    IconDocument doc;
    std::vector<PixelPos> stripe;
    // One pixel in each column, its row climbing by 7 and wrapping: x = 36 gives 252, x = 37 gives
    // 3. Such thin marks are sensitive to a difference in scaling.
    for (int x = 0; x < 256; ++x) stripe.push_back({x, (x * 7) % 256});
    paint(doc, 256, stripe, kRed);
    const FrameMap plain = regenerate_frames(doc.frames(), doc.locked_frames());
    // Adding a layer and removing it again leaves a layered document with its first layer alone.
    // Without this detour the document would still be plain, and the comparison would say nothing
    // about stacks.
    doc.add_layer();
    doc.remove_layer(doc.active_layer());
    ASSERT_TRUE(doc.is_layered());
    ASSERT_EQ(doc.layers().count(), 1);
    const Layer& only = doc.layers().at(0);
    const FrameMap made = regenerate_frames(only.pictures, doc.locked_frames());
    ASSERT_TRUE(doc.take_layer_regenerated(only.id, only.pictures.begin()->second.cacheKey(), made));
    EXPECT_TRUE(same_frames(doc.frames(), plain));
    EXPECT_FALSE(doc.needs_layers());
}

TEST(LayerDocument, SavedLayeredTheDocumentIsUnmodifiedUntilTheNextChange) {
    IconDocument doc = two_layers();
    EXPECT_TRUE(doc.is_modified());
    doc.mark_saved_layered("/tmp/doc.glimmer");
    EXPECT_FALSE(doc.is_modified());
    EXPECT_EQ(doc.file_kind(), FileKind::Layered);
    doc.rename_layer(doc.active_layer(), "Art");
    EXPECT_TRUE(doc.is_modified());
    // The undo returns to the state that was marked as saved, so the document counts as unmodified
    // again without another save.
    doc.undo();
    EXPECT_FALSE(doc.is_modified());
}

TEST(LayerDocument, OpenedLayersBecomeTheDocument) {
    LayerStack stack = LayerStack::single(blank_frames(256), "Base");
    // append() puts the plate on top of the blank base. Its opaque colour therefore fills the
    // frame, and as the topmost layer it becomes the active one on opening.
    stack.append(colour_layer("Plate", {10, 20, 30, 255}));
    IconDocument doc;
    doc.replace_from_layers(stack, {16}, "/tmp/x.glimmer", FileKind::Layered);
    EXPECT_TRUE(doc.is_layered());
    EXPECT_TRUE(doc.layers() == stack);
    EXPECT_EQ(doc.locked_frames(), std::set<int>{16});
    EXPECT_EQ(doc.active_layer(), stack.layers().back().id);
    EXPECT_FALSE(doc.is_modified());
    // Opening starts a new history, so an undo cannot lead back into the document that was
    // replaced.
    EXPECT_TRUE(doc.undo_stack().empty());
    EXPECT_EQ(at(doc.active_image(), 0, 0), (Rgba{10, 20, 30, 255}));
    // New gives a plain document again.
    doc.new_document(256);
    EXPECT_FALSE(doc.is_layered());
}

}  // namespace
