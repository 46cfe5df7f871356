// Exporting to every platform: the plan of each target, the files it writes, the web set's
// rules, hand-made frames, sizes from the vector, failures that leave nothing behind, and the
// command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>

#include "cli/cli_export.h"
#include "core/cli_fixtures.h"
#include "document/rgba.h"
#include "export/export.h"
#include "export/export_art.h"
#include "export/export_files.h"
#include "icnsfile/icns.h"
#include "icofile/ico.h"
#include "resample/resample.h"
#include "support/file_size_limit.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace export_test {

// The QImage constructor leaves its pixels uninitialised, so each one is written here. An empty
// colour gives a clear square, which the inset test compares its margins with.
QImage filled(int side, Rgba colour) {
    QImage image(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) set_pixel(image, x, y, colour);
    return image;
}

// An opaque disc that touches the square's edges, on transparency.
QImage disc(int side, Rgba colour) {
    QImage image = filled(side, {});
    const double r = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::hypot(x + 0.5 - r, y + 0.5 - r) <= r) set_pixel(image, x, y, colour);
    return image;
}

// A document as Open makes it from a 256 picture, with a hand-drawn 16 and an extra 100 frame.
ExportSource drawn_document() {
    ExportSource source;
    const QImage master = gradient_pattern(256, 256, 3);
    // The 256 frame is the gradient itself and the smaller ones are Lanczos reductions of it, so a
    // test can recompute an expected size from the 256 frame and compare pixel by pixel. The 100
    // is no standard size and shows what each target does with an odd frame.
    for (int side : {256, 128, 100, 64, 32})
        source.frames[side] = side == 256 ? master : resize_lanczos(master, side, side);
    // Noise cannot come out of reducing the gradient. A test that finds these pixels at 16
    // therefore knows that the frame was kept and not made again from the 256. The seed is fixed,
    // so two calls give the same picture.
    source.frames[16] = random_rgba(16, 16, 77);
    return source;
}

// Sets just what each test needs. The options, such as iconset, macos_inset, single_file and
// svg_favicon, keep their defaults until a test changes them on the returned request.
ExportRequest request(std::set<ExportTarget> targets, const QString& destination, const QString& name = "app") {
    ExportRequest request;
    request.targets = std::move(targets);
    request.destination = destination;
    request.name = name;
    return request;
}

// Every file under `folder`, relative and sorted, hidden ones included.
QStringList files_under(const QString& folder) {
    QStringList files;
    // Hidden files are listed so that a leftover of an interrupted export cannot go unseen.
    // Folders are not reported, so an empty one left in place does not show in the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator promises no order, and callers compare the list with a sorted one.
    files.sort();
    return files;
}

QImage read_png(const QString& path) {
    QImage image;
    // The format is forced, so a file with a .png name but other contents fails to load. An EXPECT
    // is used because a function that returns a value cannot hold an ASSERT; after a failure the
    // caller gets a null image.
    EXPECT_TRUE(image.load(path, "PNG")) << path.toStdString();
    return image.convertToFormat(QImage::Format_RGBA8888);
}

// The images of an ICO or ICNS file by side, as our readers decode them.
std::map<int, QImage> icon_images(const QString& path) {
    const QByteArray bytes = read_all(path);
    // The extension picks the decoder: .icns goes to the ICNS reader and any other name to the ICO
    // reader.
    const DecodedImages decoded = path.endsWith(".icns") ? decode_icns(bytes) : decode_ico(bytes);
    EXPECT_TRUE(decoded.ok()) << path.toStdString();
    std::map<int, QImage> by_side;
    // The width is the key, so of two images with the same side the later one replaces the
    // earlier. Callers see which sides are present, not how many entries the file holds.
    for (const QImage& image : decoded.images) by_side[image.width()] = image;
    return by_side;
}

// A square drawing with a viewBox but no width or height. Its strokes are 0.2 of 3 units wide,
// which is about one pixel at 16 (16 × 0.2 / 3 = 1.07).
const QByteArray kLinesSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 3 3'><path d='M0 0.5H3M0 2.5H3M1.5 0V3' "
    "stroke='#102030' stroke-width='0.2' fill='none'/><circle cx='1.5' cy='1.5' r='0.7' fill='#c03020'/></svg>";

}  // namespace export_test

using namespace export_test;

// ---- The plan ----------------------------------------------------------------------------------

TEST(ExportPlan, EachTargetsFilesAndSizes) {
    const ExportSource source = drawn_document();
    struct Case {
        ExportTarget target;
        std::vector<std::pair<const char*, std::vector<int>>> files;  // path, image sides
    };
    const std::vector<int> none;
    const std::vector<Case> cases = {
        {ExportTarget::Windows, {{"app.ico", {256, 128, 100, 96, 80, 72, 64, 60, 48, 40, 36, 32, 30, 24, 20, 16}}}},
        {ExportTarget::MacOS,
         {{"app.icns", {1024, 512, 256, 128, 64, 32, 16}},
          {"app.iconset/icon_16x16.png", {16}},
          {"app.iconset/icon_16x16@2x.png", {32}},
          {"app.iconset/icon_32x32.png", {32}},
          {"app.iconset/icon_32x32@2x.png", {64}},
          {"app.iconset/icon_128x128.png", {128}},
          {"app.iconset/icon_128x128@2x.png", {256}},
          {"app.iconset/icon_256x256.png", {256}},
          {"app.iconset/icon_256x256@2x.png", {512}},
          {"app.iconset/icon_512x512.png", {512}},
          {"app.iconset/icon_512x512@2x.png", {1024}},
          {"AppIcon.appiconset/icon_16x16.png", {16}},
          {"AppIcon.appiconset/icon_16x16@2x.png", {32}},
          {"AppIcon.appiconset/icon_32x32.png", {32}},
          {"AppIcon.appiconset/icon_32x32@2x.png", {64}},
          {"AppIcon.appiconset/icon_128x128.png", {128}},
          {"AppIcon.appiconset/icon_128x128@2x.png", {256}},
          {"AppIcon.appiconset/icon_256x256.png", {256}},
          {"AppIcon.appiconset/icon_256x256@2x.png", {512}},
          {"AppIcon.appiconset/icon_512x512.png", {512}},
          {"AppIcon.appiconset/icon_512x512@2x.png", {1024}},
          {"AppIcon.appiconset/Contents.json", none},
          {"app.icon/Assets/layer-1.png", {1024}},
          {"app.icon/icon.json", none}}},
        {ExportTarget::Web,
         {{"favicon.ico", {48, 32, 16}},
          {"apple-touch-icon.png", {180}},
          {"icon-192.png", {192}},
          {"icon-512.png", {512}},
          {"icon-maskable-512.png", {512}},
          {"icon-monochrome-512.png", {512}},
          {"site.webmanifest", none},
          {"favicon.html", none}}},
        {ExportTarget::Linux,
         {{"hicolor/512x512/apps/app.png", {512}},
          {"hicolor/256x256/apps/app.png", {256}},
          {"hicolor/128x128/apps/app.png", {128}},
          {"hicolor/64x64/apps/app.png", {64}},
          {"hicolor/48x48/apps/app.png", {48}},
          {"hicolor/32x32/apps/app.png", {32}},
          {"hicolor/24x24/apps/app.png", {24}},
          {"hicolor/22x22/apps/app.png", {22}},
          {"hicolor/16x16/apps/app.png", {16}},
          {"hicolor/symbolic/apps/app-symbolic.svg", {16}}}},
        {ExportTarget::Png,
         {{"app-256.png", {256}},
          {"app-128.png", {128}},
          {"app-100.png", {100}},
          {"app-64.png", {64}},
          {"app-32.png", {32}},
          {"app-16.png", {16}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(export_target_name(c.target).toStdString());
        // One target at a time, so the paths start directly in the destination. With several
        // targets each set gets a folder of its own, as in windows/app.ico and web/favicon.ico
        // further down.
        ExportRequest asked = request({c.target}, "out");
        asked.iconset = true;
        const ExportPlan plan = plan_export(source, asked);
        ASSERT_TRUE(plan.ok()) << plan.error.toStdString();
        std::vector<std::pair<QString, std::vector<int>>> got, want;
        for (const ExportFile& file : plan.files) {
            EXPECT_EQ(file.target, c.target);
            std::vector<int> sides;
            for (const ExportImage& image : file.images) {
                // Without a background or a plate, and with the macOS inset off, the art must fill
                // the whole image. The apple-touch and maskable icons are among the exceptions,
                // since they lie on a background.
                if (!image.on_background && !image.on_plate) {
                    EXPECT_EQ(image.art, image.side) << file.path.toStdString();
                }
                sides.push_back(image.side);
            }
            got.emplace_back(file.path, sides);
        }
        // The expected list is brought to the same type as the planned one, so a single comparison
        // covers paths, sides, order and any file too many or too few.
        for (const auto& [path, sides] : c.files) want.emplace_back(QString::fromLatin1(path), sides);
        EXPECT_EQ(got, want);
    }

    // Where each size comes from: the frames as they are, the rest made smaller or larger from
    // the largest; from an SVG, rendered.
    ExportRequest all = request(
        {ExportTarget::Windows, ExportTarget::MacOS, ExportTarget::Web, ExportTarget::Linux, ExportTarget::Png}, "out");
    // All five targets share one plan here, and its art map tells for each side where the pixels
    // come from. 16 and 100 are frames of the document; 22 and 192 are not, so they are resampled
    // from the 256.
    const ExportPlan plan = plan_export(source, all);
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan.art.at(16), SizeOrigin::Frame);
    EXPECT_EQ(plan.art.at(100), SizeOrigin::Frame);
    EXPECT_EQ(plan.art.at(22), SizeOrigin::Resampled);
    EXPECT_EQ(plan.art.at(192), SizeOrigin::Resampled);
    // The side of the maskable art depends on the picture, so it is computed and not written as a
    // number. It has to exceed 256 for the next check, which expects it among the enlarged sides.
    const int maskable = maskable_art_side(source.frames.at(256), 512);
    ASSERT_GT(maskable, 256);
    // The sides come in ascending order, and just those above the largest frame of 256 count. 180
    // and 192 are reductions and stay out of the list.
    EXPECT_EQ(plan.enlarged(), (std::vector<int>{maskable, 512, 1024}));
    ExportSource vector = source;
    // With a vector added, the frames still come first: the hand-drawn 16 stays a Frame, while 22
    // and 180, which were resampled before, are now rendered from the SVG.
    vector.vector = kLinesSvg;
    const ExportPlan from_vector = plan_export(vector, all);
    EXPECT_EQ(from_vector.art.at(16), SizeOrigin::Frame);
    EXPECT_EQ(from_vector.art.at(22), SizeOrigin::Vector);
    EXPECT_EQ(from_vector.art.at(180), SizeOrigin::Vector);
}

TEST(ExportPlan, InsetAndBackgroundImages) {
    ExportRequest asked = request({ExportTarget::MacOS, ExportTarget::Web}, "out");
    asked.macos_inset = true;
    const ExportPlan plan = plan_export(drawn_document(), asked);
    ASSERT_TRUE(plan.ok());
    // The ICNS is expected to be the first file of the plan and its images to run from large to
    // small, so front() is the 1024 and back() the 16.
    const std::vector<ExportImage> icns = plan.files.front().images;
    EXPECT_EQ(icns.front(), (ExportImage{1024, 824, false}));
    // The art keeps the ratio 824 to 1024: 16 × 824 / 1024 is 12.875, which rounds to 13. The
    // hand-drawn 16 does not fit that side, so the inset icon cannot use it.
    EXPECT_EQ(icns.back(), (ExportImage{16, 13, false}));
    for (const ExportFile& file : plan.files) {
        if (file.path == "web/apple-touch-icon.png") {
            EXPECT_EQ(file.images.front(), (ExportImage{180, 180, true}));
        }
        if (file.path == "web/icon-maskable-512.png") {
            EXPECT_TRUE(file.images.front().on_background);
            // In whole numbers 512 * 8 / 10 is 409, so the art may be at most 408 pixels wide and
            // leaves a band of background around it.
            EXPECT_LT(file.images.front().art, 512 * 8 / 10);
        }
    }
}

TEST(ExportPlan, NamesThatLeadElsewhereAndImpossibleRequestsAreRefused) {
    QTemporaryDir dir;
    const QString destination = dir.filePath("out");
    // Separators of both kinds, the two dot names, an absolute path, a line break and the empty
    // name: each could lead out of the destination or name no proper file in it.
    for (const char* name : {"a/b", "..", "../x", ".", "x\\y", "", "a\nb", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        const ExportRequest asked = request({ExportTarget::Linux, ExportTarget::Png}, destination, name);
        const ExportPlan plan = plan_export(drawn_document(), asked);
        EXPECT_FALSE(plan.ok());
        EXPECT_TRUE(plan.files.empty());
        // The refused plan is handed to write_export all the same. It has to fail too, and without
        // creating the destination, so a caller that forgets to check the plan writes nothing.
        EXPECT_FALSE(write_export(drawn_document(), asked, plan).ok());
        EXPECT_FALSE(QFileInfo::exists(destination));
    }
    // Two dots inside a longer name are harmless, and so is a space. The rule is about a name that
    // is a dot entry or holds a separator, not about any text with two dots in it.
    EXPECT_TRUE(plan_export(drawn_document(), request({ExportTarget::Png}, destination, "my app..v2")).ok());

    ExportRequest single = request({ExportTarget::Web}, dir.filePath("x.ico"));
    // This flag stays set while the targets change below. A single file is refused for the web
    // set, which has many files, for two targets at once, and for macOS with an iconset, which
    // adds files beside the ICNS.
    single.single_file = true;
    EXPECT_FALSE(plan_export(drawn_document(), single).ok());
    single.targets = {ExportTarget::Windows, ExportTarget::Png};
    EXPECT_FALSE(plan_export(drawn_document(), single).ok());
    single.targets = {ExportTarget::MacOS};
    single.iconset = true;
    EXPECT_FALSE(plan_export(drawn_document(), single).ok());
    // A fresh request without single_file: an empty set of targets is refused as well, and does
    // not count as a successful export of nothing.
    EXPECT_FALSE(plan_export(drawn_document(), request({}, destination)).ok());
}

// ---- The files ---------------------------------------------------------------------------------

TEST(ExportSet, WritesEveryFileOfThePlanAndNothingElse) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    const ExportSource source = drawn_document();
    ExportRequest asked = request({ALL_EXPORT_TARGETS.begin(), ALL_EXPORT_TARGETS.end()}, out);
    // The iconset is an option of the macOS target. Setting it puts the iconset folder into the
    // plan, so its files are written and checked here too.
    asked.iconset = true;
    const ExportPlan plan = plan_export(source, asked);
    std::vector<int> progress;
    // The callback has to run once for each planned file, with the same total each time, and reach
    // the total with its last call.
    const ExportResult result = write_export(source, asked, plan, [&](int done, int total, const QString&) {
        EXPECT_EQ(total, int(plan.files.size()));
        progress.push_back(done);
    });
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(int(progress.size()), int(plan.files.size()));
    EXPECT_EQ(progress.back(), int(plan.files.size()));

    // With the folder's list of the sets exported into it.
    QStringList planned{kExportSetsFile};
    // The list of sets is no part of the plan, so it is added by hand to the names that the folder
    // must hold. The comparison is exact and fails on an extra file as well as on a missing one.
    for (const ExportFile& file : plan.files) planned << file.path;
    planned.sort();
    EXPECT_EQ(files_under(out), planned);
    // The search starts one level above the destination, so staged files left beside the folder
    // are found as well as those inside it.
    EXPECT_EQ(files_under(dir.path()).filter(kStagingPrefix).size(), 0);
    // A new folder gets the usual permissions, not a temporary folder's private ones.
    EXPECT_TRUE(QFileInfo(out).permissions() & QFileDevice::ExeOther);

    for (const ExportFile& file : plan.files) {
        SCOPED_TRACE(file.path.toStdString());
        const QString path = out + "/" + file.path;
        if (file.content == ExportContent::Png) {
            const QByteArray bytes = read_all(path);
            // A PNG begins with 8 bytes of signature, 4 of chunk length and 4 of chunk type. Width
            // and height fill bytes 16 to 23, so the depth is at 24 and the colour type at 25. The
            // size check keeps both reads within the data.
            ASSERT_GT(bytes.size(), 26);
            EXPECT_EQ(int(uchar(bytes[24])), 8);                        // IHDR bit depth
            EXPECT_EQ(int(uchar(bytes[25])), file.opaque_rgb ? 2 : 6);  // IHDR colour type: RGB or RGBA
            // The width is asked for separately, because a picture need not be as wide as its side
            // is high; the height is the side.
            EXPECT_EQ(read_png(path).size(), QSize(file.images.front().picture_width(), file.images.front().side));
        } else if (file.content == ExportContent::Ico || file.content == ExportContent::Icns) {
            // Sets are compared, so the order of the entries in the file does not matter here. The
            // plan test above checks the order.
            std::set<int> sides;
            for (const auto& [side, image] : icon_images(path)) sides.insert(side);
            std::set<int> want;
            for (const ExportImage& image : file.images) want.insert(image.side);
            EXPECT_EQ(sides, want);
        }
    }
    // The 100 frame and the 128 frame go into the icon as they are.
    const std::map<int, QImage> ico = icon_images(out + "/windows/app.ico");
    EXPECT_TRUE(SameRgba(ico.at(100), source.frames.at(100)));
    // The 20 must come straight from the 256 frame. Reducing the nearer 32 frame would give other
    // pixels and blur the picture a second time.
    EXPECT_TRUE(SameRgba(ico.at(20), resize_lanczos(source.frames.at(256), 20, 20)));
}

TEST(ExportSet, HandMadeSmallFramesAreKeptInEveryTarget) {
    QTemporaryDir dir;
    const ExportSource source = drawn_document();
    const QImage& hand = source.frames.at(16);
    // The macOS inset stays off. With it on, the 16 would hold art of 13 pixels made from the
    // largest frame, and the hand-drawn picture would not appear in the ICNS.
    ExportRequest asked = request({ALL_EXPORT_TARGETS.begin(), ALL_EXPORT_TARGETS.end()}, dir.filePath("out"));
    asked.iconset = true;
    ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());
    const QString out = dir.filePath("out/");
    // Each check reads a different container or folder, so one target that resampled its 16 would
    // be named by its own failing line.
    EXPECT_TRUE(SameRgba(icon_images(out + "macos/app.icns").at(16), hand));
    EXPECT_TRUE(SameRgba(read_png(out + "macos/app.iconset/icon_16x16.png"), hand));
    EXPECT_TRUE(SameRgba(icon_images(out + "windows/app.ico").at(16), hand));
    EXPECT_TRUE(SameRgba(icon_images(out + "web/favicon.ico").at(16), hand));
    EXPECT_TRUE(SameRgba(read_png(out + "linux/hicolor/16x16/apps/app.png"), hand));
    EXPECT_TRUE(SameRgba(read_png(out + "png/app-16.png"), hand));
}

TEST(ExportSet, TheMacOSInsetPutsTheArtOnApplesGrid) {
    QTemporaryDir dir;
    const ExportSource source = drawn_document();
    ExportRequest asked = request({ExportTarget::MacOS}, dir.filePath("out"));
    asked.macos_inset = true;
    asked.iconset = true;
    ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());
    // The largest image of the iconset is 512@2x, which is 1024 pixels. With a single target there
    // is no macos folder in the path.
    const QImage big = read_png(dir.filePath("out/app.iconset/icon_512x512@2x.png"));
    const QImage art = resize_lanczos(source.frames.at(256), 824, 824);
    // The art starts at (1024 - 824) / 2 = 100 on both axes. The comparison is exact, so it must
    // be the 256 frame resized once to 824, neither shifted nor scaled again.
    EXPECT_TRUE(SameRgba(big.copy(100, 100, 824, 824), art));
    const QImage clear = filled(1024, {});
    // Four strips make up the border, overlapping at the corners. The art ends at 100 + 824 = 924,
    // where the lower and right strips begin, so no pixel of the 1024 is left unchecked.
    for (const QRect margin :
         {QRect(0, 0, 1024, 100), QRect(0, 924, 1024, 100), QRect(0, 0, 100, 1024), QRect(924, 0, 100, 1024)})
        EXPECT_TRUE(SameRgba(big.copy(margin), clear.copy(margin)));
    EXPECT_TRUE(SameRgba(icon_images(dir.filePath("out/app.icns")).at(1024), big));
    // The 16 on the grid is the 13 made from the largest frame, at (1, 1).
    const QImage small = icon_images(dir.filePath("out/app.icns")).at(16);
    // (16 - 13) / 2 gives 1 in whole numbers, so one clear pixel lies to the left and above and
    // two lie to the right and below.
    EXPECT_TRUE(SameRgba(small.copy(1, 1, 13, 13), resize_lanczos(source.frames.at(256), 13, 13)));
}

TEST(ExportWeb, ManifestAndLinksNameFilesThatExistAtTheirSizes) {
    QTemporaryDir dir;
    const QString out = dir.filePath("web");
    ExportSource source = drawn_document();
    source.vector = kLinesSvg;
    // Quotation marks and letters beyond ASCII show that the name is escaped and encoded for JSON.
    // Pasted in raw, the quotes would end the string and the parse below would fail.
    ExportRequest asked = request({ExportTarget::Web}, out, "Ünïcode \"app\"");
    asked.svg_favicon = true;  // the 16 is drawn by hand: linked all the same
    ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());

    QJsonParseError parse_error;
    const QJsonDocument manifest = QJsonDocument::fromJson(read_all(out + "/site.webmanifest"), &parse_error);
    ASSERT_EQ(parse_error.error, QJsonParseError::NoError) << parse_error.errorString().toStdString();
    EXPECT_EQ(manifest["name"].toString(), "Ünïcode \"app\"");
    EXPECT_EQ(manifest["short_name"].toString(), "Ünïcode \"app\"");
    EXPECT_EQ(manifest["background_color"].toString(), "#ffffff");
    EXPECT_EQ(manifest["theme_color"].toString(), "#ffffff");
    // What a browser needs to install the site: where it starts, its identity, how it shows.
    EXPECT_EQ(manifest["start_url"].toString(), "/");
    EXPECT_EQ(manifest["id"].toString(), "/");
    EXPECT_EQ(manifest["display"].toString(), "standalone");
    const QJsonArray icons = manifest["icons"].toArray();
    ASSERT_EQ(icons.size(), 4);
    QStringList purposes;
    for (const QJsonValue& icon : icons) {
        const QString src = icon["src"].toString();
        SCOPED_TRACE(src.toStdString());
        const QStringList sides = icon["sizes"].toString().split('x');
        // Needed before the two indexes below: a size such as 192x192 splits into two parts, and
        // any other form stops the test here.
        ASSERT_EQ(sides.size(), 2);
        EXPECT_EQ(icon["type"].toString(), "image/png");
        // The declared size is compared with the decoded picture, so an entry that names a missing
        // file or the wrong size fails.
        EXPECT_EQ(read_png(out + src).size(), QSize(sides[0].toInt(), sides[1].toInt()));
        purposes << icon["purpose"].toString();
    }
    // The order is part of the check: the two plain icons first, then the maskable one, then the
    // monochrome one.
    EXPECT_EQ(purposes, (QStringList{"any", "any", "maskable", "monochrome"}));

    // Every link names a file of the set; the SVG is the document's own.
    const QString html = QString::fromUtf8(read_all(out + "/favicon.html"));
    // The group starts after the leading slash. The links are written from the root of the site,
    // and without the slash they can be looked up in the exported folder.
    static const QRegularExpression href("href=\"/([^\"]+)\"");
    int links = 0;
    for (auto it = href.globalMatch(html); it.hasNext(); ++links)
        EXPECT_TRUE(QFileInfo::exists(out + "/" + it.next().captured(1)));
    // Counting keeps the loop above from passing on a page with no links at all, and shows that
    // the SVG is linked although the 16 is drawn by hand.
    EXPECT_EQ(links, 4);
    EXPECT_TRUE(html.contains("<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">"));
    EXPECT_TRUE(html.contains("type=\"image/svg+xml\""));
    // The file is not a byte copy of the input. It holds what square_svg makes of it for a side of
    // 256, even though this drawing is square already.
    EXPECT_EQ(read_all(out + "/icon.svg"), square_svg(kLinesSvg, 256));
}

// favicon.html links the SVG only where the small sizes are the vector's own: beside a 16 or
// 32 drawn by hand, a browser that reads SVG icons would never show them, so the .ico comes
// first, the SVG is left out and a comment says why; the web option links it all the same.
TEST(ExportWeb, FaviconHtmlLeavesTheSvgOutBesideHandDrawnSmallSizes) {
    QTemporaryDir dir;
    const QString svg_path = dir.filePath("logo.svg");
    ASSERT_TRUE(write_file(svg_path, kLinesSvg));
    // The frames come from opening the SVG itself, so in each case the sides that are not replaced
    // are real renderings of the vector.
    const OpenResult opened = open_frames(svg_path);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    struct Case {
        const char* what;
        std::vector<int> drawn;  // sides replaced by a hand-drawn picture
        bool vector;
        bool anyway;
        bool svg_linked;
        const char* comment;  // empty: none
    };
    // Just 16 and 32 decide. A hand-drawn 64 changes nothing, because favicon.ico holds 48, 32 and
    // 16 alone. Without a vector there is no SVG to explain, so no comment is expected either.
    const std::vector<Case> cases = {
        {"every frame from the vector", {}, true, false, true, ""},
        {"a hand-drawn 16", {16}, true, false, false, "the 16 × 16 of favicon.ico was drawn by hand"},
        {"a hand-drawn 16 and 32", {16, 32}, true, false, false, "the 16 × 16 and 32 × 32 of favicon.ico were drawn"},
        {"a hand-drawn 32, linked anyway", {32}, true, true, true, ""},
        {"a hand-drawn 64 only", {64}, true, false, true, ""},
        {"no vector", {16}, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportSource source{opened.frames, c.vector ? kLinesSvg : QByteArray(), {}, {}};
        // Nothing but the pixels sets these frames apart from the renderings: the source carries
        // no mark for them. The side is also the seed, so a case gives the same picture on each
        // run.
        for (int side : c.drawn) source.frames[side] = random_rgba(side, side, side);
        // The index of the case, taken from its address in the vector, gives each one a folder of
        // its own, web-0 to web-5. Looping over copies would break this subtraction.
        ExportRequest asked = request({ExportTarget::Web}, dir.filePath(QString("web-%1").arg(&c - cases.data())));
        asked.svg_favicon = c.anyway;
        ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());
        const QString html = QString::fromUtf8(read_all(asked.destination + "/favicon.html"));
        EXPECT_TRUE(html.startsWith("<link rel=\"icon\" href=\"/favicon.ico\" sizes=\"32x32\">\n"))
            << html.toStdString();
        EXPECT_EQ(html.contains("href=\"/icon.svg\""), c.svg_linked) << html.toStdString();
        // Whether the SVG is written depends on the vector alone. It is in the folder even when
        // the page does not link it, so the owner of the site can add the link.
        EXPECT_EQ(QFileInfo::exists(asked.destination + "/icon.svg"), c.vector);
        if (*c.comment) {
            EXPECT_TRUE(html.contains("<!-- icon.svg is not linked: " + QString::fromUtf8(c.comment)))
                << html.toStdString();
            // The two calls cut out the text between the comment marks. XML forbids a double
            // hyphen inside a comment, so the explanation must not contain one.
            EXPECT_FALSE(html.section("<!--", 1).section("-->", 0, 0).contains("--"));
        } else {
            EXPECT_FALSE(html.contains("<!--")) << html.toStdString();
        }
    }

    // An SVG converted on the command line: its small sizes are its own renderings.
    const CliRun run = cli_run({svg_path, "--target", "web", "-o", dir.filePath("cli")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(read_all(dir.filePath("cli/favicon.html")).contains("href=\"/icon.svg\""));
}

// icon.svg and the theme's scalable icon are square, the input centred in them as in the
// PNGs: librsvg draws them at a square size, with the PNGs' pixels, and our own open reads
// them as it reads the input.
TEST(ExportWeb, TheSvgIconsAreSquareWithTheInputCentred) {
    // The external renderer is optional: where it is not installed this is empty, and the checks
    // that use it are left out further down.
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    struct Case {
        const char* what;
        QByteArray svg;
    };
    // The inputs vary how the size is given: width and height, a viewBox alone, millimetres, or a
    // stretched viewBox with an offset of its own. They also vary how the root is written. The
    // entity hides the namespace, the prefix changes the tag name, and the closing tag in the last
    // comment would mislead a plain text search for the end of the root.
    const std::vector<Case> cases = {
        {"taller than wide, by width and height",
         "<svg xmlns='http://www.w3.org/2000/svg' width='256' height='265'><rect width='256' height='265' "
         "fill='#c03020'/><circle cx='128' cy='132' r='90' fill='#2040c0'/></svg>"},
        {"wider than tall, by its viewBox",
         "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 512 89'><rect width='512' height='89' "
         "fill='#20a040'/><rect x='200' width='40' height='89' fill='#101010'/></svg>"},
        {"square", kLinesSvg},
        {"a prolog with an entity, a comment after the root",
         "<?xml version='1.0'?>\n<!DOCTYPE svg [<!ENTITY ns 'http://www.w3.org/2000/svg'>]>\n<svg xmlns='&ns;' "
         "width='100' height='50'><rect width='100' height='50' fill='#3050d0'/><circle cx='50' cy='25' r='20' "
         "fill='#f0f0f0'/></svg>\n<!-- </svg> -->\n"},
        {"a prefixed root in millimetres",
         "<svg:svg xmlns:svg='http://www.w3.org/2000/svg' width='40mm' height='20mm'><svg:rect width='100%' "
         "height='100%' fill='#123456'/></svg:svg>"},
        {"a place of its own and a stretched viewBox",
         "<svg xmlns='http://www.w3.org/2000/svg' x='50' y='50' width='120' height='60' viewBox='0 0 10 10' "
         "preserveAspectRatio='none'><rect width='10' height='10' fill='#654321'/><rect width='5' height='5' "
         "fill='#e0e020'/></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString input = dir.filePath("logo.svg");
        ASSERT_TRUE(write_file(input, c.svg));
        const CliRun run = cli_run({input, "--target", "web,linux", "-o", dir.filePath("out")});
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        // The reference is the PNG of the same export, so the test asks whether the two outputs
        // agree and not whether either matches a stored picture.
        const QImage png = read_png(dir.filePath("out/linux/hicolor/256x256/apps/logo.png"));
        // The same picture as the PNG but where an edge falls between pixels: the renderer
        // puts a picture's edges on whole pixels, the square document keeps them where they are.
        const auto like_the_png = [&](const QImage& image) -> ::testing::AssertionResult {
            if (image.size() != png.size()) return ::testing::AssertionFailure() << "not 256 x 256";
            int apart = 0;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const Rgba a = pixel_at(image, x, y), b = pixel_at(png, x, y);
                    // A colour difference counts only where the first picture is not fully clear,
                    // since the colour under zero alpha is never seen. Alpha counts everywhere. A
                    // pixel is apart when its largest difference is above 8 of 255.
                    apart += std::max({std::abs(a.r - b.r) * (a.a > 0), std::abs(a.g - b.g) * (a.a > 0),
                                       std::abs(a.b - b.b) * (a.a > 0), std::abs(a.a - b.a)}) > 8;
                }
            // 256 * 256 / 50 is 1310 pixels, about five full rows, which leaves room for soft
            // edges. For example, the 256 × 265 input centred in a square of 265 starts at 4.5
            // units, or 4.35 pixels at a side of 256, between two pixels.
            if (apart > 256 * 256 / 50) return ::testing::AssertionFailure() << apart << " pixels apart";
            return ::testing::AssertionSuccess();
        };
        static const QRegularExpression square(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 ([0-9.]+) "
            "([0-9.]+)\">");
        for (const char* svg : {"out/web/icon.svg", "out/linux/hicolor/scalable/apps/logo.svg"}) {
            SCOPED_TRACE(svg);
            const QByteArray text = read_all(dir.filePath(svg));
            const QRegularExpressionMatch match = square.match(QString::fromUtf8(text));
            ASSERT_TRUE(match.hasMatch()) << text.left(120).toStdString();
            // Equal width and height of the viewBox make the document square. The pattern allows
            // decimals, as the sides need not be whole numbers.
            EXPECT_EQ(match.captured(1), match.captured(2));
            const OpenResult reopened = open_frames(dir.filePath(svg));
            ASSERT_TRUE(reopened.ok()) << reopened.error.toStdString();
            EXPECT_TRUE(like_the_png(reopened.frames.at(256)));
            // Leaves out just the librsvg half for this file. The checks before it have already
            // run, so the test still says something on a machine without the tool.
            if (rsvg.isEmpty()) continue;
            const QString drawn = dir.filePath("drawn.png");
            // The result is the tool's exit code, or a negative number if it could not be started
            // or crashed, so zero covers all three.
            ASSERT_EQ(QProcess::execute(rsvg, {"-o", drawn, dir.filePath(svg)}), 0);
            EXPECT_TRUE(like_the_png(read_png(drawn)));
        }
    }
}

// ---- Failures ----------------------------------------------------------------------------------

TEST(ExportSet, AFailureLeavesNothingBehindAndNamesTheFile) {
    const ExportSource source = drawn_document();
    const std::set<ExportTarget> targets{ExportTarget::Windows, ExportTarget::Web, ExportTarget::Linux};

    {
        SCOPED_TRACE("the destination is a file");
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        // An ordinary file takes the place of the destination folder. It must keep its contents,
        // and the message must name the destination itself, not a file within it.
        ASSERT_TRUE(write_file(out, "keep"));
        const ExportResult result =
            write_export(source, request(targets, out), plan_export(source, request(targets, out)));
        EXPECT_EQ(result.error, QString("Cannot write “%1”: Not a directory.").arg(out));
        EXPECT_EQ(read_all(out), "keep");
        EXPECT_EQ(files_under(dir.path()), QStringList{"out"});
    }
    {
        SCOPED_TRACE("a file of the set cannot be moved into place: the set is taken back");
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        ASSERT_TRUE(QDir().mkpath(out + "/windows"));
        // An older icon is in place, so taking the set back means more than deleting new files: a
        // file that was replaced has to return with its old contents.
        ASSERT_TRUE(write_file(out + "/windows/app.ico", "old icon"));
        // This file blocks the hicolor folder of the Linux set, so that set cannot be put in place
        // and the error names its first file.
        ASSERT_TRUE(write_file(out + "/linux", "a file where a folder goes"));
        const ExportRequest asked = request(targets, out);
        const ExportResult result = write_export(source, asked, plan_export(source, asked));
        EXPECT_EQ(result.error,
                  QString("Cannot write “%1/linux/hicolor/512x512/apps/app.png”: Not a directory.").arg(out));
        // Neither a web file nor the list of sets may remain, since a list would claim sets that
        // are not there.
        EXPECT_EQ(files_under(out), (QStringList{"linux", "windows/app.ico"}));
        EXPECT_EQ(read_all(out + "/windows/app.ico"), "old icon");
    }
    {
        SCOPED_TRACE("the disk fills up while the set is written");
        QTemporaryDir dir;
        const QString out = dir.filePath("out");
        ExportSource big = source;
        // The raw picture is 256 × 256 × 4 = 262144 bytes and noise hardly compresses, so the
        // Windows icon is sure to pass the limit of 102400 bytes.
        big.frames[256] = random_rgba(256, 256, 5);  // a PNG entry that cannot be compressed
        const ExportRequest asked = request(targets, out);
        const ExportPlan plan = plan_export(big, asked);
        ExportResult result;
        {
            // The limit lives in a block of its own around the write alone. The plan is made
            // before it, and the checks and later tests run without it.
            ScopedFileSizeLimit limit(100 * 1024);
            result = write_export(big, asked, plan);
        }
        EXPECT_TRUE(result.error.startsWith(QString("Cannot write “%1/").arg(out))) << result.error.toStdString();
        EXPECT_TRUE(result.error.endsWith("File too large.")) << result.error.toStdString();
        EXPECT_TRUE(files_under(dir.path()).isEmpty());
    }
    // Root may write in spite of the permission bits, so the failure would not happen there and
    // the case is left out.
    if (geteuid() != 0) {
        SCOPED_TRACE("a folder that cannot be written");
        QTemporaryDir dir;
        // 0555 lets the folder be listed and entered but not changed, so nothing can be created in
        // it. The bits are put back right after the export, so that the temporary folder can be
        // dealt with as usual.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        const QString out = dir.filePath("out");
        const ExportResult result =
            write_export(source, request(targets, out), plan_export(source, request(targets, out)));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        // Just the start is fixed: the system words the reason itself.
        EXPECT_TRUE(result.error.startsWith(QString("Cannot write “%1”: ").arg(out))) << result.error.toStdString();
        EXPECT_TRUE(files_under(dir.path()).isEmpty());
    }
    {
        SCOPED_TRACE("cancelled");
        QTemporaryDir dir;
        std::stop_source stop;
        // The stop is requested before the export begins, so the outcome does not depend on
        // timing. The empty braces in the call stand for no progress callback.
        stop.request_stop();
        const QString out = dir.filePath("out");
        const ExportResult result = write_export(source, request(targets, out),
                                                 plan_export(source, request(targets, out)), {}, stop.get_token());
        EXPECT_EQ(result.error, kExportCancelled);
        EXPECT_TRUE(files_under(dir.path()).isEmpty());
    }
}

TEST(ExportSet, AnExistingFolderKeepsItsOtherFilesAndGetsTheNewSet) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out + "/hicolor/16x16/apps"));
    ASSERT_TRUE(write_file(out + "/README", "mine"));
    // This file has the same path as one of the set and must be replaced, while the README, which
    // the set does not know, must survive.
    ASSERT_TRUE(write_file(out + "/hicolor/16x16/apps/app.png", "old"));
    // This document has no vector, so the set lacks the scalable icon that an SVG input gets, and
    // the count at the end depends on that.
    const ExportSource source = drawn_document();
    const ExportRequest asked = request({ExportTarget::Linux}, out);
    ASSERT_TRUE(write_export(source, asked, plan_export(source, asked)).ok());
    EXPECT_EQ(read_all(out + "/README"), "mine");
    EXPECT_TRUE(SameRgba(read_png(out + "/hicolor/16x16/apps/app.png"), source.frames.at(16)));
    EXPECT_EQ(files_under(out).size(), 12);  // the README, nine PNGs, the symbolic icon and the list of sets
}

// ---- The command line --------------------------------------------------------------------------

class CliTargets : public ::testing::Test {
protected:
    // Saves the picture in the test's own folder and returns the full path, ready to be used as an
    // argument. A failed save is reported, but the path is returned all the same.
    QString input(const QString& name, const QImage& image) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // What the converter said, without the progress it shows on a terminal.
    static QString messages(const CliRun& run) {
        QStringList lines = run.err.split('\n');
        // Progress rewrites its line with a carriage return, which marks the lines to drop. Empty
        // ones go too, such as the last one after the final line break, so callers can count
        // messages.
        lines.removeIf([](const QString& line) { return line.contains('\r') || line.isEmpty(); });
        return lines.join('\n');
    }
    // GoogleTest makes a new fixture object for each test, so the tests do not share files.
    QTemporaryDir dir;
};

TEST_F(CliTargets, ExportsEveryTargetIntoAFolderOrOneFile) {
    const QString logo = input("logo.png", gradient_pattern(256, 256, 2));
    const CliRun run =
        cli_run({logo, "--target", "windows,web,linux,png", "-o", dir.filePath("icons"), "--background", "#102030"});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    // 512 is larger than the largest frame: said on standard error, after what the targets
    // derive (Mono, for the web's monochrome icon and the symbolic icon) and the name that is
    // no application id.
    const QStringList said = messages(run).split('\n');
    // Stops the test before the three indexes below would read past the end. The exact count also
    // shows that nothing else was said.
    ASSERT_EQ(said.size(), 3) << run.err.toStdString();
    EXPECT_TRUE(said[0].startsWith("glimmerdraw-ico: Mono is derived from the art")) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith("glimmerdraw-ico: “logo” is not an application id")) << said[1].toStdString();
    // The expected side of the maskable art comes from the same function the plan test uses, with
    // the same picture as the input. It is below 512, so it is named first.
    EXPECT_EQ(said[2], QString("glimmerdraw-ico: %1: %2 and 512 are larger than its largest image (256 × 256): "
                               "made by enlarging it")
                           .arg(logo)
                           .arg(maskable_art_side(gradient_pattern(256, 256, 2), 512)));
    const QStringList files = files_under(dir.filePath("icons"));
    for (const char* file : {"windows/logo.ico", "web/favicon.ico", "linux/hicolor/22x22/apps/logo.png",
                             "png/logo-256.png", "web/site.webmanifest"})
        EXPECT_TRUE(files.contains(file)) << file;
    // The corner lies outside the inset art, so it shows the bare background, #102030, fully
    // opaque.
    EXPECT_EQ(pixel_at(read_png(dir.filePath("icons/web/icon-maskable-512.png")), 0, 0), (Rgba{0x10, 0x20, 0x30, 255}));

    // The option is also accepted with an equals sign. The name contains dots, and the file must
    // keep all of it, with nothing after a dot taken for an extension.
    const CliRun named = cli_run({logo, "--target=linux", "-o", dir.filePath("named"), "--name", "org.example.App"});
    ASSERT_EQ(named.status, kCliOk);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("named/hicolor/48x48/apps/org.example.App.png")));

    // One target with a destination that ends in its own extension gives a single file in place of
    // a folder.
    const CliRun ico = cli_run({logo, "--target", "windows", "-o", dir.filePath("one.ico")});
    ASSERT_EQ(ico.status, kCliOk) << ico.err.toStdString();
    EXPECT_EQ(icon_images(dir.filePath("one.ico")).size(), 15u);  // the fourteen sizes and the 128 frame
    const CliRun png = cli_run({logo, "--target", "png", "-o", dir.filePath("one.png")});
    ASSERT_EQ(png.status, kCliOk);
    // A single PNG holds the largest frame, which here is the input unchanged.
    EXPECT_TRUE(SameRgba(read_png(dir.filePath("one.png")), gradient_pattern(256, 256, 2)));
}

// A picture smaller than the largest standard size is enlarged by the open; what is made
// larger than it is said once, naming the picture's own size, for conversions and exports.
TEST_F(CliTargets, ASmallPictureSaysOnceThatItWasEnlargedNamingItsOwnSize) {
    const QString small = input("small.png", gradient_pattern(48, 48, 3));
    const QString big = input("big.png", gradient_pattern(300, 300, 3));
    const QString full = input("full.png", gradient_pattern(256, 256, 3));
    // Both places are the same marker, so one arg() call fills in the width and the height.
    const QString larger = " larger than its largest image (%1 × %1): made by enlarging it";
    struct Case {
        QStringList args;
        QString said;  // empty: nothing
    };
    // The limit is the picture's own side, not the 256 that the open makes of it. For the 48
    // picture the list starts above 48, and a single side takes "is" in place of "are". For the
    // 300 picture just 512 and 1024 are named. The maskable side is computed from the 48 enlarged
    // to 256, the picture the export works with.
    const std::vector<Case> cases = {
        {{small, "-o", dir.filePath("a.ico")}, "64, 128 and 256 are" + larger.arg(48)},
        {{small, "-o", dir.filePath("a.icns")}, "64, 128 and 256 are" + larger.arg(48)},
        {{small, "-o", dir.filePath("b.ico"), "--sizes", "16,32"}, ""},
        {{small, "-o", dir.filePath("c.ico"), "--sizes", "16,64"}, "64 is" + larger.arg(48)},
        {{small, "--target", "windows", "-o", dir.filePath("d.ico")},
         "60, 64, 72, 80, 96, 128 and 256 are" + larger.arg(48)},
        {{small, "--target", "windows,macos,web,linux,png", "-o", dir.filePath("e")},
         QString("60, 64, 72, 80, 96, 128, 180, 192, 256, %1, 512 and 1024 are")
                 .arg(maskable_art_side(resize_lanczos(gradient_pattern(48, 48, 3), 256, 256), 512)) +
             larger.arg(48)},
        {{big, "--target", "windows,macos,web,linux,png", "-o", dir.filePath("f")},
         "512 and 1024 are" + larger.arg(300)},
        {{full, "-o", dir.filePath("g.ico")}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = cli_run(c.args);
        ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
        // What the targets derive is said on lines of its own, before.
        QStringList enlarged = messages(run).split('\n');
        // Keeps just the messages about enlarging. They are joined again below, so a second such
        // line would make the comparison fail, and none at all gives an empty text.
        enlarged.removeIf([](const QString& line) { return !line.contains("larger than its largest image"); });
        EXPECT_EQ(enlarged.join('\n'),
                  c.said.isEmpty() ? QString() : QString("glimmerdraw-ico: %1: %2").arg(c.args.front(), c.said));
    }
    // Every target: still one line, naming the picture's own size.
    const CliRun all = cli_run({small, "--target", "all", "-o", dir.filePath("h")});
    ASSERT_EQ(all.status, kCliOk) << all.err.toStdString();
    const QStringList lines = messages(all).split('\n').filter("larger than its largest image");
    ASSERT_EQ(lines.size(), 1) << all.err.toStdString();
    EXPECT_TRUE(lines[0].endsWith("1024 are" + larger.arg(48))) << lines[0].toStdString();
}

TEST_F(CliTargets, WrongCommandLinesAndRefusedNames) {
    const QString logo = input("logo.png", gradient_pattern(64, 64, 2));
    const QString out = dir.filePath("out");
    struct Case {
        QStringList args;
        int status;
        const char* message;
    };
    // The status separates two kinds of error: usage, when the options are wrong in themselves,
    // and failure, when a well-formed command cannot be carried out because of the name, the
    // destination or the input.
    const std::vector<Case> cases = {
        {{logo, "--target", "windows,beos", "-o", out}, kCliUsage, "--target: 'beos' is none of"},
        {{logo, "--target", "all", "-o", out, "--background", "red"}, kCliUsage, "--background: 'red' is no colour"},
        {{logo, "-o", out, "--name", "x"}, kCliUsage, "need --target"},
        {{logo, "-o", out, "--iconset"}, kCliUsage, "need --target"},
        {{logo, "-o", out, "--svg-favicon"}, kCliUsage, "need --target"},
        {{logo, "--target", "png", "--sizes", "16", "-o", out}, kCliUsage, "cannot be combined with --sizes"},
        {{"--list", logo, "--target", "png"}, kCliUsage, "--list cannot be combined with any other option"},
        {{logo, "--target", "png", "-o", out, "--name", "../escape"}, kCliFailure, "must not lead into another folder"},
        {{logo, "--target", "macos", "-o", dir.filePath("x.icns"), "--iconset"},
         kCliFailure,
         "needs a destination folder"},
        {{dir.filePath("missing.png"), "--target", "png", "-o", out}, kCliFailure, "Cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliRun run = cli_run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // The cases share one destination and none may create it. A case that did would make the
        // later ones fail here too, so look at the first failure.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
    // This is where out/../escape-64.png would end up if the refused name were followed; the side
    // is that of the 64 input.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("escape-64.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.icns")));
}
