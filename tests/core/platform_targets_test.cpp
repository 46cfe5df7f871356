// Every platform's targets from a document of layers and from a plain picture: what each file
// takes of the plate, the art and the appearances, what is derived and said when the document
// lacks it, the text files' layouts, the symbolic icon's trace, and the converter's documents
// of layers (.glimmer and OpenRaster in and out, --appearance, --list).
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

#include "codecs/sniff.h"
#include "core/cli_fixtures.h"
#include "document/composite.h"
#include "document/derive.h"
#include "export/export.h"
#include "export/export_texts.h"
#include "icofile/ico.h"
#include "layerfile/glimmer_file.h"
#include "layerfile/openraster.h"
#include "open_save/layered_open.h"
#include "platform_check/application_id.h"
#include "resample/resample.h"
#include "support/image_compare.h"
#include "support/layered_fixtures.h"
#include "svg/svg_render.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace platform_targets {

QImage read_png(const QString& path) {
    QImage image;
    EXPECT_TRUE(image.load(path, "PNG")) << path.toStdString();
    return image.convertToFormat(QImage::Format_RGBA8888);
}

QJsonObject read_json(const QString& path) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read_all(path), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << path.toStdString() << ": " << error.errorString().toStdString();
    return document.object();
}

// The farthest distance from the centre of a pixel of `image` whose alpha is above `alpha`,
// as a fraction of the side.
double reach(const QImage& image, int alpha = 0) {
    double farthest = 0;
    const double c = image.width() / 2.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (pixel_at(image, x, y).a > alpha) farthest = std::max(farthest, std::hypot(x + 0.5 - c, y + 0.5 - c));
    return farthest / image.width();
}

// Every channel within `tolerance` (colour only where either is visible).
::testing::AssertionResult CloseRgba(const QImage& actual, const QImage& expected, int tolerance) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const Rgba a = pixel_at(actual, x, y), e = pixel_at(expected, x, y);
            const int colour =
                (a.a || e.a) ? std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b)}) : 0;
            if (std::max(colour, std::abs(a.a - e.a)) > tolerance)
                return ::testing::AssertionFailure() << "at (" << x << ", " << y << ")";
        }
    return ::testing::AssertionSuccess();
}

bool every_pixel(const QImage& image, const std::function<bool(Rgba)>& holds) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!holds(pixel_at(image, x, y))) return false;
    return true;
}

class Targets : public ::testing::Test {
protected:
    QString write_logo(const LayerStack& stack, const QString& name = "logo.glimmer") {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(write_glimmer_document(path, layered_document(stack), &error)) << error.toStdString();
        return path;
    }
    static QStringList lines(const CliRun& run) {
        QStringList said = run.err.split('\n');
        said.removeAll(QString());
        return said;
    }
    QString out(const QString& path) const { return dir.filePath("out/" + path); }
    QTemporaryDir dir;
};

}  // namespace platform_targets

using namespace platform_targets;

// ---- From a document of layers ---------------------------------------------------------------

// The logo of a plate (white; #1f1f1f in Dark), its art, a highlight of Dark alone and a drawn
// Mono, exported to every target: each file takes the layers and appearances its platform asks
// for, and nothing is said to be derived but iOS's tint (always the art's grey).
TEST_F(Targets, EachTargetTakesThePlateTheArtAndTheAppearancesItsPlatformAsksFor) {
    const LayerStack stack = layered_logo_stack();
    const QString logo = write_logo(stack);
    const CliRun run = cli_run({logo, "--target", "all", "-o", dir.filePath("out"), "--name", "org.example.Logo"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    const QStringList said = lines(run);
    EXPECT_FALSE(run.err.contains("no plate")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("no Dark")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Mono is derived")) << run.err.toStdString();
    EXPECT_TRUE(said.contains("glimmerdraw-ico: ios's tinted icon is derived from the art: its grey."))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("web: icon.svg is left out: the document's art is raster")) << run.err.toStdString();

    const auto view = [&](int side, Appearance a, RoleChoice roles) { return composite(stack, side, {a, roles}); };
    // Windows and the PNGs: the flat icon, plate and art, in Default.
    std::map<int, QImage> ico;
    for (const QImage& image : decode_ico(read_all(out("windows/org.example.Logo.ico"))).images)
        ico[image.width()] = image;
    for (int side : {256, 64, 16})
        EXPECT_TRUE(SameRgba(ico.at(side), view(side, Appearance::Default, RoleChoice::PlateAndArt)));
    EXPECT_TRUE(
        SameRgba(read_png(out("png/org.example.Logo-32.png")), view(32, Appearance::Default, RoleChoice::PlateAndArt)));

    // MSIX: plated = plate and art; unplated = the Dark art (for the dark taskbar); light-unplated
    // = the Default art.
    for (int side : {256, 64, 32, 16}) {
        SCOPED_TRACE(side);
        const QString base = QString("msix/Assets/AppList.targetsize-%1").arg(side);
        EXPECT_TRUE(SameRgba(read_png(out(base + ".png")), view(side, Appearance::Default, RoleChoice::PlateAndArt)));
        EXPECT_TRUE(
            SameRgba(read_png(out(base + "_altform-unplated.png")), view(side, Appearance::Dark, RoleChoice::ArtOnly)));
        EXPECT_TRUE(SameRgba(read_png(out(base + "_altform-lightunplated.png")),
                             view(side, Appearance::Default, RoleChoice::ArtOnly)));
    }
    const QImage wide = read_png(out("msix/Assets/Wide310x150Logo.scale-200.png"));
    EXPECT_EQ(wide.size(), QSize(620, 300));
    EXPECT_EQ(pixel_at(wide, 0, 0), kPlateLight);  // the plate full-bleed, the art in the middle
    EXPECT_EQ(pixel_at(wide, 310, 150), kArtColour);

    // Android: background = the plate, foreground = the art inside the 66 dp circle, monochrome
    // = the drawn Mono, placed as the foreground.
    const std::pair<const char*, int> densities[] = {
        {"mdpi", 108}, {"hdpi", 162}, {"xhdpi", 216}, {"xxhdpi", 324}, {"xxxhdpi", 432}};
    for (const auto& [density, side] : densities) {
        SCOPED_TRACE(density);
        const QString folder = QString("android/res/mipmap-%1/").arg(density);
        const QImage background = read_png(out(folder + "ic_launcher_background.png"));
        const QImage foreground = read_png(out(folder + "ic_launcher_foreground.png"));
        const QImage monochrome = read_png(out(folder + "ic_launcher_monochrome.png"));
        EXPECT_EQ(background.size(), QSize(side, side));
        EXPECT_TRUE(every_pixel(background, [](Rgba c) { return c == kPlateLight; }));
        EXPECT_EQ(foreground.size(), QSize(side, side));
        EXPECT_LE(reach(foreground, 16), 33.0 / 108 + 1.0 / side);  // the faint fringe of Lanczos aside
        EXPECT_GT(reach(foreground), 31.0 / 108);                   // as large as the safe zone allows
        EXPECT_EQ(pixel_at(foreground, side / 2, side / 2), kArtColour);
        EXPECT_TRUE(every_pixel(monochrome, [](Rgba c) { return c.a == 0 || (c.r == 0 && c.g == 0 && c.b == 0); }));
        EXPECT_LE(reach(monochrome, 128), 33.0 / 108 + 1.0 / side);
        const QImage round = read_png(out(folder + "ic_launcher_round.png"));
        EXPECT_EQ(pixel_at(round, 0, 0).a, 0);  // masked by the circle
        EXPECT_EQ(pixel_at(round, round.width() / 2, 1), kPlateLight);
    }
    const QImage play = read_png(out("android/play-store-512.png"));
    EXPECT_EQ(play.size(), QSize(512, 512));
    EXPECT_FALSE(QImage(out("android/play-store-512.png")).hasAlphaChannel());

    // iOS: the 1024 opaque on the plate; dark = the Dark art on transparency; tinted = the
    // art's grey.
    const QImage light = read_png(out("ios/AppIcon.appiconset/AppIcon.png"));
    const QImage dark = read_png(out("ios/AppIcon.appiconset/AppIcon-dark.png"));
    const QImage tinted = read_png(out("ios/AppIcon.appiconset/AppIcon-tinted.png"));
    EXPECT_TRUE(every_pixel(light, [](Rgba c) { return c.a == 255; }));
    EXPECT_EQ(pixel_at(light, 512, 512), kArtColour);
    EXPECT_EQ(pixel_at(dark, 0, 0).a, 0);
    EXPECT_EQ(pixel_at(dark, 512, 512), kHighlight);
    EXPECT_EQ(pixel_at(tinted, 0, 0).a, 0);
    EXPECT_TRUE(every_pixel(tinted, [](Rgba c) { return c.a == 0 || (c.r == c.g && c.g == c.b); }));

    // macOS's Icon Composer bundle: the plate's two colours as the fill, the art and the
    // highlight as layers (the front first), the highlight hidden but in Dark.
    const QJsonObject icon = read_json(out("macos/org.example.Logo.icon/icon.json"));
    const QJsonArray fills = icon["fill-specializations"].toArray();
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[0]["value"]["solid"].toString(), "extended-srgb:1.00000,1.00000,1.00000,1.00000");
    EXPECT_EQ(fills[1]["appearance"].toString(), "dark");
    EXPECT_EQ(fills[1]["value"]["solid"].toString(), "extended-srgb:0.12157,0.12157,0.12157,1.00000");
    const QJsonArray layers = icon["groups"][0]["layers"].toArray();
    ASSERT_EQ(layers.size(), 2);
    EXPECT_EQ(layers[0]["name"].toString(), "Highlight");
    EXPECT_EQ(layers[0]["hidden-specializations"].toArray(),
              (QJsonArray{QJsonObject{{"value", true}}, QJsonObject{{"appearance", "dark"}, {"value", false}}}));
    EXPECT_EQ(layers[1]["name"].toString(), "Art");
    EXPECT_FALSE(layers[1].toObject().contains("hidden-specializations"));
    const QImage art_asset = read_png(out("macos/org.example.Logo.icon/Assets/" + layers[1]["image-name"].toString()));
    EXPECT_EQ(art_asset.size(), QSize(1024, 1024));
    EXPECT_EQ(pixel_at(art_asset, 0, 0).a, 0);  // the layer alone, without the plate
    EXPECT_EQ(pixel_at(art_asset, 512, 512), kArtColour);

    // The web's monochrome icon and the symbolic icons: the drawn Mono; the menu-bar templates
    // black with Mono's alpha.
    // (at 512, the drawn 256 made larger, as every layer is at a size the document lacks)
    const QImage mono512 = read_png(out("web/icon-monochrome-512.png"));
    EXPECT_TRUE(SameRgba(mono512, resize_lanczos(square_picture(256, kMonoInk), 512, 512)));
    EXPECT_EQ(read_all(out("linux/hicolor/symbolic/apps/org.example.Logo-symbolic.svg")),
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\"><path "
              "fill=\"#000000\" fill-rule=\"evenodd\" d=\"M4 4H12V12H4Z\"/></svg>\n");
    EXPECT_EQ(read_all(out("tray/hicolor/symbolic/apps/org.example.Logo-symbolic.svg")),
              read_all(out("linux/hicolor/symbolic/apps/org.example.Logo-symbolic.svg")));
    const QImage menu = read_png(out("tray/menu-bar-16pt/org.example.LogoTemplate.png"));
    EXPECT_TRUE(SameRgba(menu, square_picture(16, kMonoInk)));
    EXPECT_EQ(read_png(out("tray/menu-bar-22pt/org.example.LogoTemplate@2x.png")).size(), QSize(44, 44));
}

// The same from a plain picture: the targets derive what it lacks and say so, once each: a
// plate of --background, Dark as Default, Mono of the art's silhouette; the name is no
// application id.
TEST_F(Targets, APlainPictureGetsWhatItLacksDerivedAndSaid) {
    const QString logo = dir.filePath("logo.png");
    ASSERT_TRUE(disc_picture(256, 0.45, kArtColour).save(logo));
    const CliRun run = cli_run({logo, "--target", "all", "-o", dir.filePath("out"), "--background", "#336699"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    const QStringList said = lines(run);
    const QStringList wanted = {
        "glimmerdraw-ico: The document has no plate: msix's plated icons and tiles, android's background layer and "
        "Play Store icon, ios's 1024 and macos's Icon Composer fill lie on the background colour #336699.",
        "glimmerdraw-ico: The document has no Dark appearance: msix's unplated icons, ios's dark icon and macos's Icon "
        "Composer bundle show its Default.",
        "glimmerdraw-ico: Mono is derived from the art (every pixel of alpha 128 or more, specks and pinholes "
        "cleaned): android's monochrome layer, web's monochrome icon, linux's symbolic icon and tray's templates and "
        "symbolic icon.",
        "glimmerdraw-ico: ios's tinted icon is derived from the art: its grey.",
        "glimmerdraw-ico: “logo” is not an application id (reverse DNS, such as org.example.App): AppStream and "
        "Flathub "
        "look an application's icons up by its id.",
    };
    for (const QString& line : wanted)
        EXPECT_EQ(said.count(line), 1) << line.toStdString() << "\n" << run.err.toStdString();

    const QImage art = disc_picture(256, 0.45, kArtColour);
    // Dark is Default: the two unplated forms are one picture; the plated one lies on the colour.
    EXPECT_EQ(read_all(out("msix/Assets/AppList.targetsize-256_altform-unplated.png")),
              read_all(out("msix/Assets/AppList.targetsize-256_altform-lightunplated.png")));
    EXPECT_TRUE(SameRgba(read_png(out("msix/Assets/AppList.targetsize-256_altform-unplated.png")), art));
    EXPECT_EQ(pixel_at(read_png(out("msix/Assets/AppList.targetsize-256.png")), 0, 0), (Rgba{0x33, 0x66, 0x99, 255}));
    EXPECT_TRUE(every_pixel(read_png(out("android/res/mipmap-hdpi/ic_launcher_background.png")), [](Rgba c) {
        return c == Rgba{0x33, 0x66, 0x99, 255};
    }));
    // Mono: the art's silhouette, per size.
    EXPECT_TRUE(SameRgba(read_png(out("web/icon-monochrome-512.png")),
                         derive_mono(resize_lanczos(art, 512, 512), 128, kMonoInk)));
    // The Icon Composer fill is the background colour; its one layer the art.
    const QJsonObject icon = read_json(out("macos/logo.icon/icon.json"));
    EXPECT_EQ(icon["fill"]["solid"].toString(), "extended-srgb:0.20000,0.40000,0.60000,1.00000");
    EXPECT_EQ(icon["groups"][0]["layers"].toArray().size(), 1);
}

// A vector document: icon.svg carries the Dark appearance in a media query (the dark layers
// shown, the Default's hidden, the plate's other colour), the scalable icon the Default alone,
// the Icon Composer assets are the layers' SVGs.
TEST_F(Targets, AVectorDocumentsSvgIconCarriesItsDarkAppearance) {
    const QString logo = write_logo(vector_logo_stack());
    const CliRun run = cli_run({logo, "--target", "web,linux,macos", "-o", dir.filePath("out")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("left out")) << run.err.toStdString();
    const QByteArray svg = read_all(out("web/icon.svg"));
    EXPECT_TRUE(svg.contains("@media (prefers-color-scheme: dark)")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("fill=\"#1f1f1f\"")) << svg.toStdString();
    EXPECT_TRUE(svg.contains("fill='#f0f040'")) << svg.toStdString();
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    const QByteArray scalable = read_all(out("linux/hicolor/scalable/apps/logo.svg"));
    EXPECT_FALSE(scalable.contains("@media")) << scalable.toStdString();
    EXPECT_FALSE(scalable.contains("#f0f040")) << scalable.toStdString();
    // Rendered (by our renderer), the scalable icon is the Default composite.
    const Result<SvgFrames, SvgProblem> rendered = render_svg(scalable, {64});
    ASSERT_TRUE(rendered.ok()) << rendered.problem().describe().toStdString();
    LayeredOpen opened = open_layered(logo);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_TRUE(CloseRgba(rendered->at(64), composite(opened.document.layers, 64), 2));

    const QJsonObject icon = read_json(out("macos/logo.icon/icon.json"));
    for (const QJsonValue& layer : icon["groups"][0]["layers"].toArray()) {
        EXPECT_TRUE(layer["image-name"].toString().endsWith(".svg"));
        EXPECT_TRUE(QFile::exists(out("macos/logo.icon/Assets/" + layer["image-name"].toString())));
    }
}

// --appearance: a document's flat icon in Default, Dark or Mono; every size kept as it is.
TEST_F(Targets, TheFlatIconOfADocumentIsOneAppearance) {
    const LayerStack stack = layered_logo_stack();
    const QString logo = write_logo(stack);
    for (const auto& [word, appearance] :
         {std::pair{"default", Appearance::Default}, {"dark", Appearance::Dark}, {"mono", Appearance::Mono}}) {
        SCOPED_TRACE(word);
        const QString ico = dir.filePath(QString("%1.ico").arg(word));
        const QStringList args = QString(word) == "default" ? QStringList{logo, "-o", ico}
                                                            : QStringList{logo, "-o", ico, "--appearance", word};
        const CliRun run = cli_run(args);
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        const DecodedImages decoded = decode_ico(read_all(ico));
        ASSERT_EQ(decoded.images.size(), 5u);
        for (const QImage& image : decoded.images)
            EXPECT_TRUE(SameRgba(image, composite(stack, image.width(), {appearance})));
    }
    const CliRun wrong = cli_run({logo, "-o", dir.filePath("x.ico"), "--appearance", "tinted"});
    EXPECT_EQ(wrong.status, kCliUsage);
    EXPECT_TRUE(wrong.err.contains("--appearance: 'tinted' is not default, dark or mono")) << wrong.err.toStdString();
}

// ---- Documents of layers through the converter ----------------------------------------------

// --list of a document: its frames, its layers (kind, role, appearances) and its appearances.
TEST_F(Targets, TheListOfADocumentNamesItsFramesLayersAndAppearances) {
    const QString logo = write_logo(layered_logo_stack());
    const CliRun run = cli_run({"--list", logo});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "document\tGlimmerdraw document\tentries -\n"
              "frame\t256x256\t-\t-\t-\n"
              "frame\t128x128\t-\t-\t-\n"
              "frame\t64x64\t-\t-\t-\n"
              "frame\t32x32\t-\t-\t-\n"
              "frame\t16x16\t-\t-\t-\n"
              "layer\t1\tcolour\tplate\tdefault,dark\tvisible\topacity 255\t#ffffffff dark #1f1f1fff\tPlate\n"
              "layer\t2\traster\tart\tdefault,dark\tvisible\topacity 255\tArt\n"
              "layer\t3\traster\tart\tdark\tvisible\topacity 255\tHighlight\n"
              "layer\t4\traster\tart\tmono\tvisible\topacity 255\tMono\n"
              "appearance\tdefault\tdrawn\n"
              "appearance\tdark\tdrawn\n"
              "appearance\tmono\tdrawn\n");
    // A plain picture's document: one layer, Dark as Default, Mono derived.
    const QString png = dir.filePath("plain.png");
    ASSERT_TRUE(gradient_pattern(48, 48, 4).save(png));
    ASSERT_EQ(cli_run({png, "-o", dir.filePath("plain.glimmer")}).status, kCliOk);
    const CliRun plain = cli_run({"--list", dir.filePath("plain.glimmer")});
    EXPECT_TRUE(plain.out.contains("frame\t48x48\tlocked\t-\t-\n")) << plain.out.toStdString();
    EXPECT_TRUE(
        plain.out.contains("appearance\tdark\tas default\nappearance\tmono\tderived (alpha >= 128, #000000ff)\n"))
        << plain.out.toStdString();
}

// An OpenRaster image becomes a .glimmer document of its layers; an icon one whose entries come
// back: a CUR through a document is the CUR written straight from it, byte for byte.
TEST_F(Targets, OpenRasterAndIconsBecomeDocumentsAndComeBack) {
    LayerStack two;
    two.add_size(64);
    two.append(raster_layer("Under", {{64, gradient_pattern(64, 64, 1)}}));
    Layer over = raster_layer("Over", {{64, disc_picture(64, 0.3, kArtColour)}});
    over.opacity = 128;
    two.append(over);
    QString error;
    const QString ora = dir.filePath("two.ora");
    ASSERT_TRUE(write_openraster(ora, two, 64, Appearance::Default, &error)) << error.toStdString();
    const CliRun converted = cli_run({ora, "-o", dir.filePath("two.glimmer")});
    ASSERT_EQ(converted.status, kCliOk) << converted.err.toStdString();
    LayeredOpen opened = open_layered(dir.filePath("two.glimmer"));
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    ASSERT_EQ(opened.document.layers.count(), 2);
    EXPECT_EQ(opened.document.layers.at(1).name, "Over");
    EXPECT_EQ(opened.document.layers.at(1).opacity, 128);
    EXPECT_TRUE(opened.document.layers.has_size(64));

    std::vector<Entry> entries;
    for (int side : {48, 32, 16})  // hotspots (3, 5) in the directory's planes and bit count
        entries.push_back({bitmap_entry(gradient_pattern(side, side, side), 32), side, side, 5, 3});
    entries.push_back({bitmap_entry(gradient_pattern(32, 32, 9), 8), 32, 32, 5, 3});  // a variant of another depth
    const QString cur = dir.filePath("pointer.cur");
    ASSERT_TRUE(write_file(cur, make_ico(entries, 2)));
    ASSERT_EQ(cli_run({cur, "-o", dir.filePath("direct.cur")}).status, kCliOk);
    ASSERT_EQ(cli_run({cur, "-o", dir.filePath("pointer.glimmer")}).status, kCliOk);
    const CliRun back = cli_run({dir.filePath("pointer.glimmer"), "-o", dir.filePath("back.cur")});
    ASSERT_EQ(back.status, kCliOk) << back.err.toStdString();
    EXPECT_EQ(read_all(dir.filePath("back.cur")), read_all(dir.filePath("direct.cur")));
    const CliRun refused = cli_run({cur, "-o", dir.filePath("x.glimmer"), "--sizes", "16"});
    EXPECT_EQ(refused.status, kCliUsage);

    // A hotspot outside its picture (y = 32 on 16 and 32) is put at the edge, and said: the
    // document can be read back.
    for (Entry& e : entries) e.dir_bpp = 32;
    ASSERT_TRUE(write_file(cur, make_ico(entries, 2)));
    const CliRun outside = cli_run({cur, "-o", dir.filePath("outside.glimmer")});
    ASSERT_EQ(outside.status, kCliOk) << outside.err.toStdString();
    EXPECT_TRUE(
        outside.err.contains("The hotspot of image 3 of 4 (3,32) lies outside its 16 × 16 picture: it is moved "
                             "to 3,15."))
        << outside.err.toStdString();
    LayeredOpen moved = open_layered(dir.filePath("outside.glimmer"));
    ASSERT_TRUE(moved.ok()) << moved.error.toStdString();
    EXPECT_EQ(moved.document.frame(16)->hotspot, QPoint(3, 15));
}

// Every icon of the shared corpora, through a .glimmer document and back with the converter,
// is the icon the converter writes straight from it, byte for byte.
TEST_F(Targets, EveryIconOfTheCorporaComesBackThroughADocumentByteForByte) {
    QStringList icons;
    for (const char* corpus : {"ico-corpus", "image-corpus"})
        for (const QString& root :
             {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/"), QStringLiteral("/work/shared/")}) {
            QDirIterator it(root + corpus, QDir::Files, QDirIterator::Subdirectories);
            if (!it.hasNext()) continue;
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (file.open(QIODevice::ReadOnly) && starts_like_ico(file.read(16))) icons << path;
            }
            break;
        }
    if (icons.isEmpty()) GTEST_SKIP() << "the shared corpora are not present";
    int converted = 0;
    for (const QString& icon : icons) {
        SCOPED_TRACE(icon.toStdString());
        const QString direct = dir.filePath("direct.ico"), document = dir.filePath("doc.glimmer"),
                      back = dir.filePath("back.ico");
        QFile::remove(direct);
        QFile::remove(back);
        if (cli_run({icon, "-o", direct}).status != kCliOk) {
            // What the converter refuses straight, it refuses through a document too.
            EXPECT_NE(cli_run({icon, "-o", document}).status, kCliOk);
            continue;
        }
        const CliRun kept = cli_run({icon, "-o", document});
        ASSERT_EQ(kept.status, kCliOk) << kept.err.toStdString();
        const CliRun again = cli_run({document, "-o", back});
        ASSERT_EQ(again.status, kCliOk) << again.err.toStdString();
        EXPECT_EQ(read_all(back), read_all(direct));
        ++converted;
    }
    std::printf("%d of %d icons through a document and back\n", converted, int(icons.size()));
    EXPECT_GT(converted, 0);
}

// ---- The files' texts ---------------------------------------------------------------------------

// The symbolic icon follows the pixels' edges exactly: its path, filled even-odd without
// anti-aliasing, is the silhouette, holes and pixels touching at corners included.
TEST(SymbolicTrace, ThePathIsTheSilhouettePixelForPixel) {
    const auto silhouette = [](std::initializer_list<const char*> rows) {
        QImage image(int(std::strlen(*rows.begin())), int(rows.size()), QImage::Format_RGBA8888);
        int y = 0;
        for (const char* row : rows) {
            for (int x = 0; row[x]; ++x) set_pixel(image, x, y, row[x] == '#' ? kMonoInk : Rgba{});
            ++y;
        }
        return image;
    };
    const std::vector<QImage> cases = {
        silhouette({"....", ".##.", ".##.", "...."}),
        silhouette({"####", "#..#", "#..#", "####"}),  // a hole
        silhouette({"#...", ".#..", "..#.", "...#"}),  // pixels touching at corners
        silhouette({"##.#", "#.##", "##.#", ".###"}),
        silhouette({"....", "....", "....", "...."}),  // nothing
        derive_mono(disc_picture(16, 0.4, kArtColour), 128, kMonoInk),
        derive_mono(random_rgba(16, 16, 5), 128, kMonoInk),
    };
    for (const QImage& mono : cases) {
        const QByteArray svg = traced_symbolic_svg(mono, Qt::black);
        static const QRegularExpression d_attribute(" d=\"([^\"]*)\"");
        const QString d = d_attribute.match(QString::fromLatin1(svg)).captured(1);
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        static const QRegularExpression command("([MHVZ])(-?\\d*)(?: (-?\\d+))?");
        QPointF at;
        for (auto it = command.globalMatch(d); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QChar c = m.captured(1).front();
            if (c == 'M') {
                at = QPointF(m.captured(2).toInt(), m.captured(3).toInt());
                path.moveTo(at);
            } else if (c == 'H') {
                at.setX(m.captured(2).toInt());
                path.lineTo(at);
            } else if (c == 'V') {
                at.setY(m.captured(2).toInt());
                path.lineTo(at);
            } else {
                path.closeSubpath();
            }
        }
        QImage drawn(mono.size(), QImage::Format_RGBA8888);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, Qt::black);
        painter.end();
        EXPECT_TRUE(SameRgba(drawn, mono)) << svg.toStdString();
    }
}

// The asset catalogs' Contents.json as Xcode writes it: keys in order, "key" : value, two
// spaces a level.
TEST(CatalogJson, IsWrittenAsXcodeWritesIt) {
    EXPECT_EQ(ios_contents_json({{"AppIcon.png", 1024, 0, {}}, {"AppIcon-dark.png", 1024, 0, "dark"}}),
              "{\n"
              "  \"images\" : [\n"
              "    {\n"
              "      \"filename\" : \"AppIcon.png\",\n"
              "      \"idiom\" : \"universal\",\n"
              "      \"platform\" : \"ios\",\n"
              "      \"size\" : \"1024x1024\"\n"
              "    },\n"
              "    {\n"
              "      \"appearances\" : [\n"
              "        {\n"
              "          \"appearance\" : \"luminosity\",\n"
              "          \"value\" : \"dark\"\n"
              "        }\n"
              "      ],\n"
              "      \"filename\" : \"AppIcon-dark.png\",\n"
              "      \"idiom\" : \"universal\",\n"
              "      \"platform\" : \"ios\",\n"
              "      \"size\" : \"1024x1024\"\n"
              "    }\n"
              "  ],\n"
              "  \"info\" : {\n"
              "    \"author\" : \"xcode\",\n"
              "    \"version\" : 1\n"
              "  }\n"
              "}\n");
    const QJsonObject mac = QJsonDocument::fromJson(mac_contents_json({{"icon_16x16@2x.png", 16, 2, {}}})).object();
    EXPECT_EQ(mac["images"][0].toObject(),
              (QJsonObject{{"filename", "icon_16x16@2x.png"}, {"idiom", "mac"}, {"scale", "2x"}, {"size", "16x16"}}));
}

// What an application id is, as Flatpak and AppStream take it.
TEST(ApplicationId, ReverseDnsOfThreePartsOrMore) {
    for (const char* id : {"org.example.App", "io.github.some_one.Tool", "org.example.my-app", "a.b.c"})
        EXPECT_TRUE(is_application_id(id)) << id;
    for (const char* id : {"logo", "org.example", "org.my-example.App", "org.example.9app", "org..App", ".org.a.b",
                           "org.example.App.", "org.exämple.App", "org.example.App tool"})
        EXPECT_FALSE(is_application_id(id)) << id;
    EXPECT_FALSE(is_application_id(QString("a.b.") + QString(260, 'c')));
}
