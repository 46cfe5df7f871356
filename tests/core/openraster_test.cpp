// OpenRaster: a frame's layers written as the OpenRaster standard gives them and read back; stacks
// as other programs write them (nested, offset, hidden, blended) read into layers; hostile
// files refused.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "codecs/png_encoder.h"
#include "codecs/sniff.h"
#include "document/composite.h"
#include "layerfile/openraster.h"
#include "layerfile/vector_layers.h"
#include "resample/resample.h"
#include "support/image_compare.h"
#include "support/patterns.h"
#include "support/zip_patch.h"
#include "svg/svg_render.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

using Kind = LayerFileProblem::Kind;

// Fills a picture with one colour. A QImage built from a size alone has undefined contents, so the
// loops must set each pixel, even for a transparent colour.
QImage solid(int w, int h, Rgba c) {
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) set_pixel(image, x, y, c);
    return image;
}

// A frame of three layers and a Dark-only one: a plate of one colour (another in Dark), the art
// (every alpha, transparent pixels of every colour), a locked half-opaque layer, a hidden one.
LayerStack three_layers(int side) {
    // The stack counts from the bottom. Art starts at index 0, and inserting the plate there moves
    // Art up to 1, so the final order is plate 0, Art 1, Glaze 2, Hidden 3, Night 4. The tests
    // rely on these indexes, for instance when they look for the plate in data/layer0.png.
    LayerStack stack = LayerStack::single({{side, gradient_pattern(side, side, 3)}}, "Art");
    // The name holds an ampersand and angle brackets so that the XML writer has to escape it.
    Layer plate = colour_layer("Plate & <co>", Rgba{250, 240, 230, 255});
    plate.appearance_colours[size_t(Appearance::Dark)] = Rgba{0x1f, 0x1f, 0x1f, 255};
    stack.insert(0, plate);
    Layer glaze = raster_layer("Glaze", {{side, gradient_pattern(side, side, 8)}});
    // Opacity counts to 255 here, while the file holds a fraction: 77 / 255 = 0.301961.
    glaze.opacity = 77;
    glaze.locked = true;
    stack.append(glaze);
    Layer hidden = raster_layer("Hidden", {{side, solid(side, side, Rgba{255, 0, 0, 255})}});
    // Opaque red above the art: if its hidden state were lost on the way, the whole composite
    // would turn red.
    hidden.visible = false;
    stack.append(hidden);
    Layer night = raster_layer("Night", {{side, solid(side, side, Rgba{0, 0, 255, 40})}});
    // Night stays visible as a layer and is held back by its appearance alone, which is a
    // different reason for not showing than Hidden has.
    night.appearances = {Appearance::Dark};
    stack.append(night);
    return stack;
}

// Encodes one size and appearance of the stack. It uses EXPECT because gtest's ASSERT macros can't
// stand in a function that returns a value; after a failure the test goes on with empty bytes.
QByteArray ora_of(const LayerStack& stack, int side, Appearance a = Appearance::Default) {
    QString error;
    const QByteArray bytes = encode_openraster(stack, side, a, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

// Unpacks one named file from an archive held in memory. The read is capped at 1 << 26 bytes (64
// MiB), and is not tried when the archive does not open.
QByteArray zip_file(const QByteArray& archive, const QString& name) {
    ZipReader zip;
    LayerFileProblem problem;
    QByteArray out;
    EXPECT_TRUE(zip.open(archive, {}, &problem) && zip.read(name, 1 << 26, &out, &problem))
        << describe(problem).toStdString();
    return out;
}

// The format is named so that other picture data is not accepted in place of a PNG. The conversion
// gives the decoded picture the pixel format that the expected pictures have; a failed load ends
// as a null image.
QImage png_picture(const QByteArray& png) {
    QImage image;
    image.loadFromData(png, "PNG");
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// An OpenRaster file as other programs write it: `stack_xml` and the files it names.
QByteArray ora(const QByteArray& stack_xml, const std::vector<std::pair<QString, QByteArray>>& files) {
    // Files are added in a set order, with the mimetype first and stored uncompressed, as
    // OpenRaster requires.
    ZipWriter zip;
    zip.add("mimetype", "image/openraster", ZipWriter::Compression::Store);
    zip.add("stack.xml", stack_xml, ZipWriter::Compression::Deflate);
    for (const auto& [name, data] : files) zip.add(name, data, ZipWriter::Compression::Store);
    QString error;
    // The error text is dropped here, so a caller can judge the archive by its bytes alone.
    return zip.finish(&error);
}

}  // namespace

TEST(OpenRaster, AFramesLayersAreWrittenAsTheSpecificationGivesThem) {
    const LayerStack stack = three_layers(32);
    const QByteArray bytes = ora_of(stack, 32);
    EXPECT_EQ(sniff_format(bytes), ImageFormat::OpenRaster);
    // A ZIP local header is 30 bytes long, followed by the file name. The 8 letters of the name
    // put the content at 38, provided that there is no extra field; the 16 bytes found there also
    // prove that it is stored and not deflated.
    EXPECT_EQ(bytes.mid(30, 8), "mimetype");
    EXPECT_EQ(bytes.mid(38, 16), "image/openraster");

    ZipReader zip;
    LayerFileProblem problem;
    ASSERT_TRUE(zip.open(bytes, {}, &problem));
    std::vector<QString> names;
    for (const ZipFile& f : zip.files()) names.push_back(f.name);
    // The pictures are written from the uppermost layer down, but numbered from the bottom. All
    // five are there: Hidden and Night get their files although neither shows in Default.
    EXPECT_EQ(names, (std::vector<QString>{"mimetype", "stack.xml", "data/layer4.png", "data/layer3.png",
                                           "data/layer2.png", "data/layer1.png", "data/layer0.png",
                                           "Thumbnails/thumbnail.png", "mergedimage.png"}));
    const QString xml = QString::fromUtf8(zip_file(bytes, "stack.xml"));
    EXPECT_TRUE(xml.contains("<image version=\"0.0.5\" w=\"32\" h=\"32\">")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("name=\"Plate &amp; &lt;co&gt;\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("opacity=\"0.301961\"")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("edit-locked=\"true\"")) << xml.toStdString();
    // At 32 the merged picture and the thumbnail are the same pixels: a frame smaller than 256 is
    // not enlarged for its thumbnail.
    EXPECT_TRUE(SameRgba(png_picture(zip_file(bytes, "mergedimage.png")), composite(stack, 32)));
    EXPECT_TRUE(SameRgba(png_picture(zip_file(bytes, "Thumbnails/thumbnail.png")), composite(stack, 32)));
    // The Dark appearance: the plate in its own colour, the Dark layer shown.
    const QByteArray dark = ora_of(stack, 32, Appearance::Dark);
    EXPECT_TRUE(SameRgba(png_picture(zip_file(dark, "mergedimage.png")), composite(stack, 32, {Appearance::Dark})));
    // A colour layer has no picture of its own, so the writer fills one at the frame's size, with
    // the colour of the appearance asked for.
    EXPECT_TRUE(SameRgba(png_picture(zip_file(dark, "data/layer0.png")), solid(32, 32, Rgba{0x1f, 0x1f, 0x1f, 255})));
}

TEST(OpenRaster, TheThumbnailIsWithin256) {
    // A side of 512 is above the thumbnail's limit, so the composite has to be halved to 256.
    LayerStack stack = LayerStack::single({{512, gradient_pattern(512, 512, 1)}});
    const QByteArray bytes = ora_of(stack, 512);
    const QImage thumbnail = png_picture(zip_file(bytes, "Thumbnails/thumbnail.png"));
    EXPECT_EQ(thumbnail.size(), QSize(256, 256));
    // The thumbnail must be made from the finished composite, with the same resampling as the
    // frames, to the exact pixel.
    EXPECT_TRUE(SameRgba(thumbnail, resize_lanczos(composite(stack, 512), 256, 256)));
}

TEST(OpenRaster, WhatWeWriteReadsBackLayerForLayer) {
    const LayerStack stack = three_layers(16);
    OpenRasterImage image;
    LayerFileProblem problem;
    ASSERT_TRUE(read_openraster(ora_of(stack, 16), &image, &problem)) << describe(problem).toStdString();
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 16);
    // The note tells what was changed or left out in reading. A file from our own writer must lose
    // nothing, so it stays empty.
    EXPECT_TRUE(image.note.isEmpty());
    ASSERT_EQ(image.layers.size(), 5u);
    // The file lists the uppermost layer first, but the reader gives the layers bottom first, so
    // index i means the same layer on both sides.
    for (size_t i = 0; i < 5; ++i) {
        const Layer& layer = stack.at(int(i));
        const OpenRasterLayer& read = image.layers[i];
        SCOPED_TRACE(layer.name.toStdString());
        EXPECT_EQ(read.name, layer.name);
        EXPECT_EQ(read.opacity, layer.opacity);
        // The file has one visibility for each layer and no appearances. Night is visible but does
        // not show in Default, so it reads back as plainly hidden.
        EXPECT_EQ(read.visible, layer.visible && layer.shows_in(Appearance::Default));
        EXPECT_EQ(read.locked, layer.locked);
        // The plate is a colour layer with no stored picture to compare; its pixels are checked
        // through the composite at the end.
        if (layer.kind == LayerKind::Raster) {
            EXPECT_TRUE(SameRgba(read.picture, layer.pictures.at(16)));
        }
    }
    // Read at the frame's own size, the document composites as the stack did.
    const LayeredDocument doc = layered_from_openraster(image, {16});
    EXPECT_TRUE(SameRgba(composite(doc.layers, 16), composite(stack, 16)));
}

TEST(OpenRaster, StacksAsOtherProgramsWriteThemBecomeLayers) {
    // The sizes differ from the 4 x 3 image on purpose: blue is a row too tall, and red and green
    // are smaller, so each has to be cut or placed. Green's alpha of 128 shows whether a group's
    // opacity gets into the pixels.
    const QByteArray red = encode_png(solid(2, 2, Rgba{255, 0, 0, 255}));
    const QByteArray blue = encode_png(solid(4, 4, Rgba{0, 0, 255, 255}));
    const QByteArray green = encode_png(solid(3, 1, Rgba{0, 255, 0, 128}));
    // The uppermost first; a group isolated by default, one that is not, offsets inside and
    // outside the image, a blend mode, an SVG layer, a text element.
    const QByteArray xml = R"(<?xml version='1.0' encoding='UTF-8'?>
<image version="0.0.3" w="4" h="3" xres="72" yres="72">
  <stack>
    <layer name="offset" src="data/red.png" x="3" y="-1" composite-op="svg:multiply"/>
    <stack name="group" opacity="0.5">
      <layer name="inner top" src="data/green.png" x="1" y="2"/>
      <layer name="inner bottom" src="data/red.png"/>
    </stack>
    <stack name="pass-through" isolation="auto" opacity="0.5" visibility="hidden">
      <layer name="passed" src="data/green.png" opacity="0.5"/>
    </stack>
    <layer name="logo" src="data/logo.svg"/>
    <layer name="beside" src="data/red.png" x="-7" y="1"/>
    <layer name="below" src="data/red.png" x="1" y="9"/>
    <text>words</text>
    <layer name="background" src="data/blue.png" visibility="visible"/>
  </stack>
</image>)";
    // The SVG is really in the archive, so leaving it out has to come from its not being a PNG and
    // not from a missing file.
    const QByteArray data = ora(xml, {{"data/red.png", red},
                                      {"data/blue.png", blue},
                                      {"data/green.png", green},
                                      {"data/logo.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"}});
    OpenRasterImage image;
    LayerFileProblem problem;
    ASSERT_TRUE(read_openraster(data, &image, &problem)) << describe(problem).toStdString();
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 3);
    // The first count is the multiplied "offset", the second the SVG logo. The text element is
    // passed over without being counted.
    EXPECT_EQ(image.note,
              "1 layer that blends otherwise than normally was read as normal; 1 layer that is no PNG "
              "picture was left out.");
    std::vector<QString> names;
    for (const OpenRasterLayer& l : image.layers) names.push_back(l.name);
    // Bottom first, so the document's order is turned round. The isolated group has become one
    // layer under its own name, while the pass-through group has vanished and left its child
    // "passed" in its place.
    EXPECT_EQ(names, (std::vector<QString>{"background", "below", "beside", "passed", "group", "offset"}));
    // Layers wholly beside or below the image are there, transparent.
    EXPECT_TRUE(SameRgba(image.layers[1].picture, solid(4, 3, Rgba{})));
    // "beside" covers columns -7 and -6, and "below" covers rows 9 and 10; neither touches the 4 x
    // 3 image.
    EXPECT_TRUE(SameRgba(image.layers[2].picture, solid(4, 3, Rgba{})));
    // Removes indexes 1 and 2, the two empty layers. From here on 0 is the background, 1 "passed",
    // 2 the group and 3 "offset".
    image.layers.erase(image.layers.begin() + 1, image.layers.begin() + 3);
    // The background is cut to the image.
    EXPECT_TRUE(SameRgba(image.layers[0].picture, solid(4, 3, Rgba{0, 0, 255, 255})));
    // The pass-through group's layer: its opacity times the group's, hidden with it.
    EXPECT_EQ(image.layers[1].opacity, 64);
    // The layer itself states no visibility; it is hidden because its group is.
    EXPECT_FALSE(image.layers[1].visible);
    // The isolated group: its layers composited first, then the group's opacity.
    EXPECT_EQ(image.layers[2].opacity, 128);
    // The group's 0.5 became the layer's opacity of 128, so the picture must not be dimmed as
    // well: red keeps its alpha of 255.
    EXPECT_EQ(pixel_at(image.layers[2].picture, 0, 0), (Rgba{255, 0, 0, 255}));
    // Green is 3 x 1 at (1, 2), so it fills columns 1 to 3 of the bottom row, with its own alpha
    // of 128 unchanged.
    EXPECT_EQ(pixel_at(image.layers[2].picture, 1, 2), (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(pixel_at(image.layers[2].picture, 3, 2), (Rgba{0, 255, 0, 128}));
    EXPECT_EQ(pixel_at(image.layers[2].picture, 2, 0), (Rgba{0, 0, 0, 0}));
    // The offset layer: its column 0, row 1 lands on the image's (3, 0).
    EXPECT_EQ(pixel_at(image.layers[3].picture, 3, 0), (Rgba{255, 0, 0, 255}));
    // Red is 2 x 2 at (3, -1), so it covers columns 3 and 4 and rows -1 and 0. One pixel of it
    // lies inside the image, and its neighbours below and to the left stay clear.
    EXPECT_EQ(pixel_at(image.layers[3].picture, 3, 1), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(image.layers[3].picture, 2, 0), (Rgba{0, 0, 0, 0}));
}

TEST(OpenRaster, AnImageBecomesADocumentAtAPicturesSizes) {
    OpenRasterImage image;
    image.width = 300;
    image.height = 200;
    image.layers.push_back({"Only", gradient_pattern(300, 200, 4), true, 200, false});
    const LayeredDocument doc = layered_from_openraster(image);
    // Without sizes given, the longer side, 300, becomes a frame, followed by the standard sizes
    // below it.
    EXPECT_EQ(doc.layers.sizes(), (std::vector<int>{300, 256, 128, 64, 32, 16}));
    ASSERT_EQ(doc.frames.size(), 6u);
    // The frame at the picture's own size is locked; those resampled from it are not.
    EXPECT_TRUE(doc.frames[0].locked);
    EXPECT_FALSE(doc.frames[1].locked);
    const Layer& layer = doc.layers.at(0);
    EXPECT_EQ(layer.opacity, 200);
    // Frames are square, so the 300 x 200 picture is first padded to 300 x 300 with transparency.
    // The smaller sizes must be resampled from this square, not from the oblong picture, or they
    // would come out stretched.
    const QImage square = square_on_transparent(image.layers[0].picture);
    EXPECT_TRUE(SameRgba(layer.pictures.at(300), square));
    EXPECT_TRUE(SameRgba(layer.pictures.at(64), resize_lanczos(square, 64, 64)));
}

TEST(OpenRaster, HostileFilesAreRefusedWithASentence) {
    const QByteArray png = encode_png(solid(2, 2, Rgba{1, 2, 3, 255}));
    // Builds a file with one sound 2 x 2 layer, so that the attributes passed in are the one thing
    // that can be wrong with it.
    const auto one_layer = [&](const QByteArray& attributes, const QByteArray& image = "w='2' h='2'") {
        return ora("<image " + image + "><stack><layer src='data/a.png' " + attributes + "/></stack></image>",
                   {{"data/a.png", png}});
    };
    // Each opened stack is closed again, so the XML is well formed and the refusal must come from
    // the depth of nesting.
    QByteArray deep = "<image w='2' h='2'><stack>";
    for (int i = 0; i < 70; ++i) deep += "<stack>";
    for (int i = 0; i < 70; ++i) deep += "</stack>";
    deep += "</stack></image>";
    QByteArray many = "<image w='2' h='2'><stack>";
    // The <= makes one layer more than the limit. They all name the same small picture, so the
    // archive itself stays tiny.
    for (int i = 0; i <= LayerStack::MAX_LAYERS; ++i) many += "<layer src='data/a.png'/>";
    many += "</stack></image>";
    // Each entity from b to k repeats the one before it six times. With ten letters in a, &k;
    // would expand to 10 x 6^10, or about 605 million characters, from a text of a few hundred
    // bytes.
    QByteArray laughs = "<?xml version='1.0'?><!DOCTYPE image [<!ENTITY a 'aaaaaaaaaa'>";
    for (char c = 'b'; c <= 'k'; ++c)
        laughs += QByteArray("<!ENTITY ") + c + " '" + QByteArray("&") + char(c - 1) + ";" + QByteArray("&") +
                  char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) + ";&" + char(c - 1) +
                  ";'>";
    laughs += "]><image w='2' h='2'><stack><layer name='&k;' src='data/a.png'/></stack></image>";
    LayerFileLimits small;
    small.pixels = 20;  // the 2 x 2 picture and its layer take 8; three layers take 24
    // A case that gives no limits runs with the reader's defaults; the pixel budget case passes
    // its own.
    struct Case {
        const char* what;
        QByteArray data;
        Kind kind;
        LayerFileLimits limits = {};
    };
    // Each case expects its own kind of problem, so a file refused for another reason fails the
    // test. "stack.xmk" is as long as the name it replaces, so the offsets and sizes in the
    // archive still hold.
    const Case cases[] = {
        {"a Glimmerdraw document", QByteArray("PK\x03\x04"), Kind::NotThisFormat},
        {"no stack.xml", ora({}, {}).replace("stack.xml", "stack.xmk"), Kind::MissingFile},
        {"a stack.xml that is not XML", ora("<image w='2' h='2'><stack>", {}), Kind::BadDescription},
        {"no image element", ora("<picture/>", {}), Kind::BadDescription},
        {"no size", one_layer("", "w='0' h='2'"), Kind::Invalid},
        {"a size beyond any picture", one_layer("", "w='100000' h='100000'"), Kind::CanvasTooLarge},
        {"no stack", ora("<image w='2' h='2'/>", {}), Kind::Invalid},
        {"stacks nested 70 deep", ora(deep, {}), Kind::Invalid},
        {"more layers than a stack holds", ora(many, {{"data/a.png", png}}), Kind::TooManyLayers},
        {"an opacity that is no number", one_layer("opacity='half'"), Kind::Invalid},
        {"an offset that is no number", one_layer("x='1.5'"), Kind::Invalid},
        {"a layer naming no file", ora("<image w='2' h='2'><stack><layer name='x'/></stack></image>", {}),
         Kind::Invalid},
        {"a layer's file missing", ora("<image w='2' h='2'><stack><layer src='data/b.png'/></stack></image>", {}),
         Kind::MissingFile},
        {"a layer that is no PNG",
         ora("<image w='2' h='2'><stack><layer src='data/a.png'/></stack></image>", {{"data/a.png", "GIF89a"}}),
         Kind::BadPicture},
        {"layers beyond the pixel budget",
         ora("<image w='2' h='2'><stack><layer src='data/a.png'/><layer src='data/a.png'/><layer "
             "src='data/a.png'/></stack></image>",
             {{"data/a.png", png}}),
         Kind::TooManyPixels, small},
        {"entities that multiply", ora(laughs, {{"data/a.png", png}}), Kind::BadDescription},
        {"a stated size larger than the file holds", with_zip_sizes(one_layer(""), "data/a.png", 3),
         Kind::SizeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An archive that could not be built would be refused too, and prove nothing.
        ASSERT_FALSE(c.data.isEmpty());
        OpenRasterImage image;
        // A marker to show that a refused read leaves the caller's image as it was.
        image.note = "untouched";
        LayerFileProblem problem;
        EXPECT_FALSE(read_openraster(c.data, &image, &problem, c.limits));
        EXPECT_EQ(problem.kind, c.kind) << describe(problem).toStdString();
        EXPECT_TRUE(describe(problem).contains("OpenRaster image")) << describe(problem).toStdString();
        EXPECT_EQ(image.note, "untouched");
    }
}

TEST(OpenRaster, RefusesToWriteWhatItCannot) {
    LayerStack stack = LayerStack::single({{16, blank_frame(16)}});
    QString error;
    // The stack has a picture at 16 and none at 32, so there is no such frame to write.
    EXPECT_TRUE(encode_openraster(stack, 32, Appearance::Default, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    stack.append(vector_layer("Logo", "<svg/>"));
    // Cleared so that the message checked below can't be left over from the first refusal.
    error.clear();
    // Size 16 exists now, so what stands in the way is the vector layer, which has not been
    // rendered to pixels. The message has to name it.
    EXPECT_TRUE(encode_openraster(stack, 16, Appearance::Default, &error).isEmpty());
    EXPECT_TRUE(error.contains("Logo"));
}

// The vector layers are drawn by the renderer process, as Open draws an SVG.
TEST(VectorLayers, EachIsRenderedOnceAtTheSizesItLacks) {
    // The bar spans x 1 to 3 of a view box 4 wide, so its edges fall on whole pixels: columns 4 to
    // 11 at 16, and 2 to 5 at 8.
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect x='1' y='0' width='2' "
        "height='4' fill='#ff0000'/></svg>";
    LayerStack stack = LayerStack::single({{16, blank_frame(16)}, {8, blank_frame(8)}});
    const LayerId logo = stack.append(vector_layer("Logo", svg));
    QString error;
    ASSERT_TRUE(render_vector_layers(stack, &error)) << error.toStdString();
    // The same SVG rendered without a stack gives the pictures to compare with.
    const Result<SvgFrames, SvgProblem> direct = render_svg(svg, {16, 8});
    ASSERT_TRUE(direct.ok()) << direct.problem().describe().toStdString();
    EXPECT_TRUE(SameRgba(stack.picture(logo, 16), direct->at(16)));
    EXPECT_TRUE(SameRgba(stack.picture(logo, 8), direct->at(8)));
    EXPECT_TRUE(stack.unrendered(16).empty());
    // A QImage's cache key changes when its pixels are replaced or altered, so an equal key after
    // the second call shows that the picture was kept, where equal pixels alone would not.
    const qint64 key = stack.picture(logo, 16).cacheKey();
    ASSERT_TRUE(render_vector_layers(stack, &error));
    EXPECT_EQ(stack.picture(logo, 16).cacheKey(), key);  // nothing rendered again
    // The layer beneath is blank, so the composite must be the logo alone.
    EXPECT_TRUE(SameRgba(composite(stack, 16), direct->at(16)));

    // The markup breaks off inside the rect element. Logo already has its pictures, so the failure
    // can only come from this layer, and the message must name it.
    stack.append(vector_layer("Broken", "<svg xmlns='http://www.w3.org/2000/svg'><rect"));
    EXPECT_FALSE(render_vector_layers(stack, &error));
    EXPECT_TRUE(error.contains("“Broken”")) << error.toStdString();
}

// Run by tests/e2e/openraster_krita.sh, which gives Krita an X server (it draws no window for
// --export but will not start without one) and sets GLIMMER_KRITA.
TEST(OpenRasterKrita, KritaReadsOurLayersBack) {
    if (qEnvironmentVariableIsEmpty("GLIMMER_KRITA")) GTEST_SKIP() << "run by the e2e script openraster_krita.sh";
    QTemporaryDir dir;
    // Each property shows: the hidden red layer would turn the picture red, opacities that were
    // not read would change every pixel, and the Dark layer must stay hidden in Default.
    const LayerStack stack = three_layers(64);
    QString error;
    ASSERT_TRUE(write_openraster(dir.filePath("ours.ora"), stack, 64, Appearance::Default, &error))
        << error.toStdString();
    QProcess krita;
    krita.start("krita", {"--export", "--export-filename", dir.filePath("krita.png"), dir.filePath("ours.ora")});
    // Waits up to four minutes. The result is also false when the program could not be started.
    ASSERT_TRUE(krita.waitForFinished(240000)) << "krita did not finish";
    ASSERT_EQ(krita.exitCode(), 0) << krita.readAllStandardError().toStdString();
    QImage exported(dir.filePath("krita.png"));
    // An exit code of 0 does not prove that a picture was written; a missing or unreadable file
    // gives a null image.
    ASSERT_FALSE(exported.isNull()) << krita.readAllStandardError().toStdString();
    exported = exported.convertToFormat(QImage::Format_RGBA8888);
    const QImage ours = composite(stack, 64);
    // Must hold before the loops, which read both pictures at the same coordinates.
    ASSERT_EQ(exported.size(), ours.size());
    int worst = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const Rgba a = pixel_at(exported, x, y), b = pixel_at(ours, x, y);
            // Keeps the largest difference of any one channel over the whole picture, with alpha
            // counted like the colours.
            worst =
                std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
    }
    // Krita composites in 8 bits with its own rounding.
    EXPECT_LE(worst, 2);
    // Printed on success too, so that a growing difference can be seen while it is still within
    // the tolerance.
    std::cout << "the largest difference of a channel from Krita's export: " << worst << "\n";
}
