// The folder checker: every set we write passes it; crafted folders (our export with one thing
// made wrong, and sets written by hand) each give the finding their platform's fault asks for;
// its budgets hold for the whole folder; --check DIR reports and exits as for files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <functional>

#include "codecs/png_encoder.h"
#include "core/cli_fixtures.h"
#include "layerfile/glimmer_file.h"
#include "platform_check/folder_check.h"
#include "support/icns_builder.h"
#include "support/layered_fixtures.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace folder_check_test {

using Files = std::map<QString, QByteArray>;
using Severity = IcoFinding::Severity;

Files files_under(const QString& folder) {
    Files files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = read_all(path);
    }
    return files;
}

// Our export of every target of a logo (named as an application id), and of a document of
// layers, once for the whole suite.
const Files& our_export(bool layered) {
    static const std::map<bool, Files> made = [] {
        std::map<bool, Files> out;
        QTemporaryDir dir;
        const QString png = dir.filePath("logo.png");
        EXPECT_TRUE(fixtures::disc_picture(256, 0.45, fixtures::kArtColour).save(png));
        EXPECT_EQ(
            cli_run({png, "--target", "all", "--iconset", "-o", dir.filePath("plain"), "--name", "org.example.Logo"})
                .status,
            kCliOk);
        QString error;
        const QString doc = dir.filePath("logo.glimmer");
        EXPECT_TRUE(write_glimmer_document(doc, layered_document(fixtures::layered_logo_stack()), &error));
        EXPECT_EQ(cli_run({doc, "--target", "all", "-o", dir.filePath("layered"), "--name", "org.example.Logo"}).status,
                  kCliOk);
        out[false] = files_under(dir.filePath("plain"));
        out[true] = files_under(dir.filePath("layered"));
        return out;
    }();
    return made.at(layered);
}

QString findings_text(const FolderCheck& check) {
    QString text;
    for (const FolderFinding& f : check.findings)
        text +=
            f.path + (f.finding.severity == Severity::Error ? ": error: " : ": warning: ") + f.finding.message + "\n";
    return text;
}

QByteArray png_of(const QImage& image) {
    return encode_png(image.convertToFormat(QImage::Format_RGBA8888));
}

QImage uniform(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

quint32 crc32_of(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// `png` with a chunk inserted after IHDR.
QByteArray with_chunk(const QByteArray& png, const QByteArray& type, const QByteArray& body) {
    QByteArray chunk;
    fixtures::be32(chunk, quint32(body.size()));
    chunk += type + body;
    fixtures::be32(chunk, crc32_of(type + body));
    return png.left(33) + chunk + png.mid(33);
}

QByteArray json_of(const QJsonObject& object) {
    return QJsonDocument(object).toJson();
}

}  // namespace folder_check_test

using namespace folder_check_test;

// Everything we write, of a plain picture and of a document of layers, every target: no
// finding at all.
TEST(FolderCheck, EverythingWeWritePassesIt) {
    for (bool layered : {false, true}) {
        SCOPED_TRACE(layered ? "a document of layers" : "a plain picture");
        const FolderCheck check = check_files(our_export(layered), "out");
        EXPECT_TRUE(check.findings.empty()) << findings_text(check).toStdString();
        // Every kind of set was recognised.
        QStringList sets;
        for (const QString& set : check.sets) sets << set.section(": ", 1);
        for (const char* kind :
             {"an asset catalog's app icon set", "an Icon Composer bundle", "an Android resource folder",
              "an MSIX package's Assets folder", "a hicolor icon theme", "a web site's icons and manifest"})
            EXPECT_TRUE(sets.contains(kind)) << kind << ": " << check.sets.size();
        if (!layered) {
            EXPECT_TRUE(sets.contains("a macOS .iconset folder"));
        }
    }
}

// Our export with one thing made wrong, each the platform's fault the checker names.
TEST(FolderCheck, CraftedFoldersGiveTheirPlatformsFindings) {
    struct Case {
        const char* what;
        std::function<void(Files&)> craft;
        Severity severity;
        const char* path;     // the finding's path, after "out/"
        const char* message;  // a part of its message
    };
    const QString appicon = "ios/AppIcon.appiconset/";
    const std::vector<Case> cases = {
        {"an MSIX icon without its unplated form",
         [](Files& f) { f.erase("msix/Assets/AppList.targetsize-48_altform-unplated.png"); }, Severity::Error,
         "msix/Assets/AppList.targetsize-*", "has no _altform-unplated form of 48: the taskbar and Start draw"},
        {"MSIX icons without the light-unplated forms",
         [](Files& f) { std::erase_if(f, [](const auto& e) { return e.first.contains("lightunplated"); }); },
         Severity::Warning, "msix/Assets/AppList.targetsize-*", "has no _altform-lightunplated form of 16, 20, 24"},
        {"an MSIX target size of another size",
         [](Files& f) { f["msix/Assets/AppList.targetsize-32.png"] = png_of(uniform(48, 48, Qt::red)); },
         Severity::Error, "msix/Assets/AppList.targetsize-32.png", "is 48x48 where 32x32 belongs"},
        {"an MSIX tile at a scale of another size",
         [](Files& f) { f["msix/Assets/Square71x71Logo.scale-125.png"] = png_of(uniform(88, 88, Qt::red)); },
         Severity::Error, "msix/Assets/Square71x71Logo.scale-125.png", "is 88x88 where 89x89 belongs"},
        {"MSIX assets without a StoreLogo",
         [](Files& f) { std::erase_if(f, [](const auto& e) { return e.first.contains("StoreLogo"); }); },
         Severity::Error, "msix/Assets", "has no StoreLogo"},
        {"an adaptive icon without its monochrome layer",
         [](Files& f) {
             QByteArray& xml = f["android/res/mipmap-anydpi-v26/ic_launcher.xml"];
             xml.replace("    <monochrome android:drawable=\"@mipmap/ic_launcher_monochrome\"/>\n", "");
         },
         Severity::Error, "android/res/mipmap-anydpi-v26/ic_launcher.xml", "has no <monochrome> layer"},
        {"an adaptive icon naming a layer no folder holds",
         [](Files& f) {
             QByteArray& xml = f["android/res/mipmap-anydpi-v26/ic_launcher.xml"];
             xml.replace("@mipmap/ic_launcher_foreground", "@mipmap/ic_launcher_front");
         },
         Severity::Error, "android/res/mipmap-anydpi-v26/ic_launcher.xml",
         "names @mipmap/ic_launcher_front, which no density folder holds"},
        {"no adaptive icon at all",
         [](Files& f) { std::erase_if(f, [](const auto& e) { return e.first.contains("anydpi"); }); }, Severity::Error,
         "android/res", "has no adaptive icon"},
        {"a foreground whose art reaches outside the safe zone",
         [](Files& f) {
             f["android/res/mipmap-xxxhdpi/ic_launcher_foreground.png"] =
                 png_of(fixtures::disc_picture(432, 0.45, fixtures::kArtColour));
         },
         Severity::Error, "android/res/mipmap-xxxhdpi/ic_launcher_foreground.png",
         "dp from the centre, outside the safe zone's 33 dp"},
        {"a foreground of another size than its density's",
         [](Files& f) {
             f["android/res/mipmap-hdpi/ic_launcher_foreground.png"] = png_of(uniform(108, 108, Qt::transparent));
         },
         Severity::Error, "android/res/mipmap-hdpi/ic_launcher_foreground.png", "is 108x108 where 162x162 belongs"},
        {"a transparent Play Store icon",
         [](Files& f) {
             f["android/play-store-512.png"] = png_of(fixtures::disc_picture(512, 0.5, fixtures::kArtColour));
         },
         Severity::Error, "android/play-store-512.png", "has transparent pixels"},
        {"a Play Store icon in Display P3",
         [](Files& f) {
             QByteArray& png = f["android/play-store-512.png"];
             png = with_chunk(png, "iCCP",
                              QByteArray("Display P3") + '\0' + '\0' + QByteArray("x\x9c\x03\x00\x00\x00\x00\x01"));
         },
         Severity::Error, "android/play-store-512.png", "is not sRGB (an ICC profile “Display P3”)"},
        {"a Play Store icon over 1 MB",
         [](Files& f) {
             QByteArray& png = f["android/play-store-512.png"];
             png = with_chunk(png, "tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(1100 * 1024, 'x'));
         },
         Severity::Error, "android/play-store-512.png", "Google Play takes a store icon of at most 1 MB"},
        {"an iOS catalog without its 1024",
         [&](Files& f) {
             f.erase(appicon + "AppIcon.png");
             QJsonObject json = QJsonDocument::fromJson(f[appicon + "Contents.json"]).object();
             QJsonArray images = json["images"].toArray();
             images.removeAt(0);
             json["images"] = images;
             f[appicon + "Contents.json"] = json_of(json);
         },
         Severity::Error, "ios/AppIcon.appiconset", "has no 1024x1024 icon: the App Store requires one"},
        {"a transparent iOS 1024",
         [&](Files& f) {
             f[appicon + "AppIcon.png"] = png_of(fixtures::disc_picture(1024, 0.5, fixtures::kArtColour));
         },
         Severity::Error, "ios/AppIcon.appiconset/AppIcon.png",
         "has transparent pixels (the first at 0, 0): iOS shows them black"},
        {"a catalog naming a file it lacks", [&](Files& f) { f.erase(appicon + "AppIcon-dark.png"); }, Severity::Error,
         "ios/AppIcon.appiconset/Contents.json", "names AppIcon-dark.png, which the folder lacks"},
        {"a catalog whose Contents.json is no JSON", [&](Files& f) { f[appicon + "Contents.json"] = "{\"images\": ["; },
         Severity::Error, "ios/AppIcon.appiconset/Contents.json", "is no JSON object"},
        {"a macOS catalog of a size in the wrong place",
         [](Files& f) { f["macos/AppIcon.appiconset/icon_32x32@2x.png"] = png_of(uniform(32, 32, Qt::red)); },
         Severity::Error, "macos/AppIcon.appiconset/icon_32x32@2x.png", "is 32x32 where 64x64 belongs"},
        {"an .iconset of a size in the wrong place",
         [](Files& f) { f["macos/org.example.Logo.iconset/icon_128x128.png"] = png_of(uniform(64, 64, Qt::red)); },
         Severity::Error, "macos/org.example.Logo.iconset/icon_128x128.png", "iconutil refuses the set"},
        {"an Icon Composer bundle naming an asset it lacks",
         [](Files& f) { f.erase("macos/org.example.Logo.icon/Assets/layer-1.png"); }, Severity::Error,
         "macos/org.example.Logo.icon/icon.json", "names the asset layer-1.png, which Assets/ lacks"},
        {"a manifest without start_url",
         [](Files& f) { f["web/site.webmanifest"].replace("\"start_url\"", "\"start\""); }, Severity::Error,
         "web/site.webmanifest", "has no start_url: browsers do not offer to install the site"},
        {"a manifest without a 512 for any purpose",
         [](Files& f) {
             QJsonObject json = QJsonDocument::fromJson(f["web/site.webmanifest"]).object();
             QJsonArray icons = json["icons"].toArray();
             icons.removeAt(1);
             json["icons"] = icons;
             f["web/site.webmanifest"] = json_of(json);
         },
         Severity::Error, "web/site.webmanifest", "has no icon of 512x512 for any purpose"},
        {"a manifest icon of another size than it says",
         [](Files& f) { f["web/icon-192.png"] = png_of(uniform(180, 180, Qt::red)); }, Severity::Error,
         "web/icon-192.png", "is 180x180 where 192x192 belongs"},
        {"a maskable icon whose art reaches its edges",
         [](Files& f) {
             QImage maskable = uniform(512, 512, Qt::white);
             QPainter(&maskable).drawImage(0, 0, fixtures::disc_picture(512, 0.48, fixtures::kArtColour));
             f["web/icon-maskable-512.png"] = png_of(maskable);
         },
         Severity::Error, "web/icon-maskable-512.png", "outside the maskable safe zone's 40 %"},
        {"a transparent apple-touch icon",
         [](Files& f) {
             f["web/apple-touch-icon.png"] = png_of(fixtures::disc_picture(180, 0.5, fixtures::kArtColour));
         },
         Severity::Error, "web/apple-touch-icon.png", "iOS shows them black"},
        {"a PNG renamed .ico", [](Files& f) { f["web/favicon.ico"] = png_of(uniform(48, 48, Qt::red)); },
         Severity::Error, "web/favicon.ico",
         "is a PNG picture named .ico, not an icon file: Windows' resource compiler refuses it (RC2175)"},
        {"an ICO whose first image is not its largest",
         [](Files& f) {
             std::vector<Entry> entries;
             for (int side : {16, 48, 32})
                 entries.push_back({bitmap_entry(gradient_pattern(side, side, side), 32), side, side});
             f["windows/org.example.Logo.ico"] = make_ico(entries);
         },
         Severity::Warning, "windows/org.example.Logo.ico", "the first image is 16x16, not the largest (48x48)"},
        {"an ICNS with a PNG in is32",
         [](Files& f) {
             f["macos/org.example.Logo.icns"] =
                 fixtures::make_icns({{"is32", png_of(uniform(16, 16, Qt::red))}, {"s8mk", QByteArray(256, '\xff')}});
         },
         Severity::Error, "macos/org.example.Logo.icns", "holds a PNG image"},
        {"a theme's icon of another size than its folder",
         [](Files& f) { f["linux/hicolor/48x48/apps/org.example.Logo.png"] = png_of(uniform(32, 32, Qt::red)); },
         Severity::Error, "linux/hicolor/48x48/apps/org.example.Logo.png", "is 32x32 where 48x48 belongs"},
        {"a symbolic icon not named -symbolic",
         [](Files& f) {
             f["linux/hicolor/symbolic/apps/org.example.Logo.svg"] =
                 f.at("linux/hicolor/symbolic/apps/org.example.Logo-symbolic.svg");
         },
         Severity::Error, "linux/hicolor/symbolic/apps/org.example.Logo.svg", "not named NAME-symbolic.svg"},
        {"an icon name that is no application id",
         [](Files& f) {
             f["linux/hicolor/64x64/apps/logo.png"] = f.at("linux/hicolor/64x64/apps/org.example.Logo.png");
         },
         Severity::Warning, "linux/hicolor/*/apps/logo", "is named “logo”, which is no application id"},
        {"an icon name that is not the metainfo's id",
         [](Files& f) {
             f["linux/metainfo/org.example.Other.metainfo.xml"] =
                 "<?xml version=\"1.0\"?><component "
                 "type=\"desktop-application\"><id>org.example.Other</id></component>";
         },
         Severity::Error, "linux/hicolor/*/apps/org.example.Logo", "the application's id is “org.example.Other”"},
        {"an SVG that is no XML",
         [](Files& f) { f["linux/hicolor/symbolic/apps/org.example.Logo-symbolic.svg"] = "<svg><path></svg>"; },
         Severity::Error, "linux/hicolor/symbolic/apps/org.example.Logo-symbolic.svg", "is no well-formed SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = our_export(false);
        c.craft(files);
        const FolderCheck check = check_files(files, "out");
        const auto found = std::find_if(check.findings.begin(), check.findings.end(), [&](const FolderFinding& f) {
            return f.path == QString("out/") + c.path && f.finding.severity == c.severity &&
                   f.finding.message.contains(QString::fromUtf8(c.message));
        });
        EXPECT_NE(found, check.findings.end()) << findings_text(check).toStdString();
        EXPECT_EQ(check.has_error(), c.severity == Severity::Error);
    }
}

// Sets written by others, recognised by their layout alone: a catalog of Xcode's older kind,
// with every iPhone size; a web folder whose manifest is manifest.json; an MSIX folder of Visual
// Studio's names.
TEST(FolderCheck, SetsWrittenByOthersAreRecognisedByTheirLayout) {
    Files files;
    QJsonArray images;
    for (const auto& [points, scale] : std::vector<std::pair<double, int>>{{20, 2}, {20, 3}, {29, 2}, {60, 3}}) {
        const QString file = QString("Icon-%1@%2x.png").arg(points).arg(scale);
        images.append(QJsonObject{{"idiom", "iphone"},
                                  {"size", QString("%1x%1").arg(points)},
                                  {"scale", QString("%1x").arg(scale)},
                                  {"filename", file}});
        files["Old.appiconset/" + file] = png_of(uniform(int(points * scale), int(points * scale), Qt::blue));
    }
    images.append(
        QJsonObject{{"idiom", "ios-marketing"}, {"size", "1024x1024"}, {"scale", "1x"}, {"filename", "big.png"}});
    files["Old.appiconset/big.png"] = png_of(uniform(1024, 1024, Qt::blue));
    files["Old.appiconset/Contents.json"] = json_of({{"images", images}, {"info", QJsonObject{{"version", 1}}}});
    files["site/manifest.json"] =
        json_of({{"name", "Site"},
                 {"start_url", "."},
                 {"display", "standalone"},
                 {"icons", QJsonArray{QJsonObject{{"src", "a.png"}, {"sizes", "192x192"}},
                                      QJsonObject{{"src", "b.png"}, {"sizes", "512x512"}, {"purpose", "any"}}}}});
    files["site/a.png"] = png_of(uniform(192, 192, Qt::blue));
    files["site/b.png"] = png_of(uniform(512, 512, Qt::blue));
    for (int side : {16, 24, 32, 48, 256}) {
        for (const char* form : {"", "_altform-unplated", "_altform-lightunplated"})
            files[QString("Package/Assets/Square44x44Logo.targetsize-%1%2.png").arg(side).arg(form)] =
                png_of(uniform(side, side, Qt::blue));
    }
    files["Package/Assets/StoreLogo.png"] = png_of(uniform(50, 50, Qt::blue));
    files["Package/Assets/Square150x150Logo.scale-200.png"] = png_of(uniform(300, 300, Qt::blue));
    const FolderCheck check = check_files(files, "theirs");
    EXPECT_EQ(check.sets.size(), 3u) << check.sets.size();
    // The old catalog's 1024 has no dark or tinted appearance: said, no error.
    EXPECT_FALSE(check.has_error()) << findings_text(check).toStdString();
    EXPECT_TRUE(findings_text(check).contains("theirs/Old.appiconset: warning: has no dark appearance"))
        << findings_text(check).toStdString();
}

// Hostile folders: deep, wide, big, many findings, files that claim much. Each limit is for the
// whole folder, and what lies beyond it is said, not checked.
TEST(FolderCheck, TheBudgetsHoldForTheWholeFolder) {
    struct Case {
        const char* what;
        Files files;
        FolderCheckLimits limits;
        const char* said;  // a part of a finding
        bool error;
    };
    Files wide, deep, many_faults, big, many_pixels;
    for (int i = 0; i < 200; ++i) wide[QString("x/f%1.txt").arg(i, 3, 10, QChar('0'))] = "x";
    QString path = "d";
    for (int i = 0; i < 40; ++i) path += "/d";
    deep[path + "/x.appiconset/Contents.json"] = "{}";
    for (int i = 0; i < 50; ++i) many_faults[QString("a/%1.ico").arg(i)] = png_of(uniform(4, 4, Qt::red));
    big["a/x.ico"] = QByteArray(3 * 1024 * 1024, '\0');
    for (int i = 0; i < 8; ++i)
        many_pixels[QString("android/play-store-%1.png").arg(i)] = png_of(uniform(512, 512, Qt::red));
    FolderCheckLimits few_entries, shallow, few_findings, small_files, few_pixels;
    few_entries.entries = 50;
    shallow.depth = 8;
    few_findings.findings = 10;
    small_files.file_bytes = 1024 * 1024;
    few_pixels.pixels = 3 * 512 * 512;
    const std::vector<Case> cases = {
        {"more entries than the walk takes", wide, few_entries, "holds more than 50 files and folders", false},
        {"deeper than the walk goes", deep, shallow, "lies more than 8 folders deep: it is not checked", false},
        {"more findings than are shown", many_faults, few_findings, "41 more findings are not shown", true},
        {"a file larger than an icon needs", big, small_files, "more than an icon needs (1048576): it is not read",
         true},
        {"more pixels than the budget", many_pixels, few_pixels, "this one and the rest are not decoded", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderCheck check = check_files(c.files, "h", c.limits);
        EXPECT_TRUE(findings_text(check).contains(QString::fromUtf8(c.said))) << findings_text(check).toStdString();
        EXPECT_LE(int(check.findings.size()), c.limits.findings);
        EXPECT_EQ(check.has_error(), c.error) << findings_text(check).toStdString();
    }
}

// --check DIR on a real folder: the findings on standard output as for files, the exit status
// 1 with an error and 0 without; links inside are not followed; a folder without any set is said.
TEST(FolderCheck, TheCommandLineChecksFoldersAsFiles) {
    QTemporaryDir dir;
    const QString out = dir.filePath("out");
    for (const auto& [path, bytes] : our_export(false)) {
        QDir().mkpath(QFileInfo(out + "/" + path).path());
        ASSERT_TRUE(write_file(out + "/" + path, bytes));
    }
    const CliRun clean = cli_run({"--check", out});
    EXPECT_EQ(clean.status, kCliOk) << clean.out.toStdString();
    EXPECT_TRUE(clean.out.isEmpty()) << clean.out.toStdString();

    ASSERT_TRUE(write_file(out + "/web/favicon.ico", png_of(uniform(16, 16, Qt::red))));
    ASSERT_EQ(::symlink("/etc", QFile::encodeName(out + "/linux/elsewhere").constData()), 0);
    const CliRun faulty = cli_run({"--check", out, dir.filePath("missing.ico")});
    EXPECT_EQ(faulty.status, kCliFailure);
    EXPECT_TRUE(faulty.out.startsWith(out + "/web/favicon.ico: error: is a PNG picture named .ico"))
        << faulty.out.toStdString();
    EXPECT_FALSE(faulty.out.contains("elsewhere")) << faulty.out.toStdString();

    QDir().mkpath(dir.filePath("empty"));
    const CliRun empty = cli_run({"--check", dir.filePath("empty")});
    EXPECT_EQ(empty.status, kCliOk);
    EXPECT_TRUE(empty.out.contains("warning: holds no platform's icon set")) << empty.out.toStdString();
    // A set checked by its own name.
    const CliRun catalog = cli_run({"--check", out + "/ios/AppIcon.appiconset"});
    EXPECT_EQ(catalog.status, kCliOk) << catalog.out.toStdString();
    EXPECT_TRUE(catalog.out.isEmpty()) << catalog.out.toStdString();
    EXPECT_EQ(cli_run({"--check", "--fix", out, "-o", dir.filePath("x.ico")}).status, kCliUsage);
}

// Our own reader of Icon Composer bundles reads what we write: the fill and its Dark, each
// layer's image and the appearances it is hidden in.
TEST(IconComposer, OurReaderReadsOurBundleBack) {
    const Files& files = our_export(true);
    ComposerIcon icon;
    QString error;
    ASSERT_TRUE(read_icon_composer(files.at("macos/org.example.Logo.icon/icon.json"), &icon, &error))
        << error.toStdString();
    EXPECT_EQ(icon.fill, "extended-srgb:1.00000,1.00000,1.00000,1.00000");
    EXPECT_EQ(icon.dark_fill, "extended-srgb:0.12157,0.12157,0.12157,1.00000");
    ASSERT_EQ(icon.layers.size(), 2u);
    EXPECT_EQ(icon.layers[0].name, "Highlight");
    EXPECT_TRUE(icon.layers[0].hidden);
    EXPECT_FALSE(icon.layers[0].hidden_dark);
    EXPECT_EQ(icon.layers[1].name, "Art");
    EXPECT_FALSE(icon.layers[1].hidden);
    EXPECT_FALSE(icon.layers[1].hidden_dark);
    for (const ComposerIcon::Layer& layer : icon.layers)
        EXPECT_TRUE(files.count("macos/org.example.Logo.icon/Assets/" + layer.image)) << layer.image.toStdString();
    for (const QByteArray& bad : {QByteArray("[]"), QByteArray("{\"groups\": 3}"), QByteArray(2 * 1024 * 1024, ' ')})
        EXPECT_FALSE(read_icon_composer(bad, &icon, &error));
}
