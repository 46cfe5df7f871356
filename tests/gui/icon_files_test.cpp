// The editor's side of icon files: the checker's findings after an open, and the active frame
// exported as a PNG picture (File › Export Frame as PNG..., and Save under a PNG name).
#include <QPlainTextEdit>
#include <QToolButton>

#include "cli/cli.h"
#include "codecs/png_format.h"
#include "editor_fixture.h"
#include "icofile/ico_check.h"
#include "open_save/open_save.h"
#include "panels/findings_bar.h"
#include "support/files.h"
#include "support/hostile_files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

namespace {

using IconFiles = EditorTest;

QByteArray bitmap_icon(std::initializer_list<int> sides) {
    std::vector<Entry> entries;
    for (int side : sides) entries.push_back({bitmap_entry(gradient_pattern(side, side, side), 32), side, side});
    return make_ico(entries);
}

// The stream is a PNG of 8-bit RGBA pixels (colour type 6) holding exactly `expected`.
void expect_rgba_png(const QByteArray& png, const QImage& expected) {
    ASSERT_GT(png.size(), png::ihdr::kFieldsEnd);
    EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(png.mid(png::ihdr::kType, 4), "IHDR");
    EXPECT_EQ(quint8(png[png::ihdr::kBitDepth]), 8);
    EXPECT_EQ(quint8(png[png::ihdr::kColorType]), 6);
    const DecodedImages decoded = decode_image_data(png);
    ASSERT_EQ(decoded.images.size(), 1u);
    EXPECT_TRUE(SameRgba(decoded.images[0], expected));
}

// The five-image icon that loses its last 602 bytes: 256 (PNG), 48, 32 and 24 are whole, the 16
// is cut off inside its pixels.
QByteArray truncated_five_image_icon(QImage* big) {
    *big = gradient_pattern(256, 256, 7);
    std::vector<Entry> entries{{png_bytes(*big), 0, 0}};
    for (int side : {48, 32, 24, 16})
        entries.push_back({bitmap_entry(gradient_pattern(side, side, side), 32), side, side});
    QByteArray whole = make_ico(entries);
    whole.chop(602);
    return whole;
}

}  // namespace

// A truncated icon opens with every image that can be read; the findings box says which could
// not and why, and no "Open Error" stops the user. Only an icon of which nothing is left is
// refused.
TEST_F(IconFiles, ATruncatedIconOpensWithWhatIsLeftAndSaysWhatIsNot) {
    QImage big;
    const QString path = home.filePath("cut.ico");
    ASSERT_TRUE(write_file(path, truncated_five_image_icon(&big)));
    open_and_wait(path);
    EXPECT_TRUE(script.errors.empty()) << script.errors.front().second.toStdString();
    EXPECT_EQ(editor->document.file_path(), path);
    std::vector<int> sizes;
    for (const auto& [size, image] : editor->document.frames()) sizes.push_back(size);
    EXPECT_EQ(sizes, (std::vector<int>{256, 48, 32, 24}));
    EXPECT_TRUE(SameRgba(frame(256), big));
    FindingsBar* bar = editor->findings_bar;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(
        bar->list->toPlainText().contains("Error: the file is truncated: image 5 of 5 ends past the end of the file"))
        << bar->list->toPlainText().toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Nothing left: refused in the open's words, and the document stays.
    QByteArray one = make_ico({{bitmap_entry(gradient_pattern(16, 16, 1), 32), 16, 16}});
    one.chop(300);
    ASSERT_TRUE(write_file(home.filePath("nothing.ico"), one));
    open_and_wait(home.filePath("nothing.ico"));
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Open Error");
    EXPECT_TRUE(script.errors[0].second.endsWith("the file is truncated: image 1 of 1 ends past the end of the file."))
        << script.errors[0].second.toStdString();
    EXPECT_EQ(editor->document.file_path(), path);
}

// However many findings a file has, the box lists the first of each kind and a line that
// counts the rest, and its heading counts them all; it is made at once.
TEST_F(IconFiles, TheFindingsBoxHoldsTheFirstOfEachKindAndCountsTheRest) {
    // 3000 entries that point at one 16 x 16 image: 2999 repeats.
    const QByteArray image = bitmap_entry(gradient_pattern(16, 16, 3), 32);
    const QString path = home.filePath("many.ico");
    ASSERT_TRUE(write_file(path, shared_ico(image, 3000, 16)));
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().second.toStdString();
    FindingsBar* bar = editor->findings_bar;
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->heading->text(), QString::fromUtf8("“many.ico” has 2999 warnings:"));
    const QStringList lines = bar->list->toPlainText().split('\n');
    EXPECT_EQ(lines.size(), MAX_FINDINGS_OF_A_KIND + 1);
    EXPECT_EQ(lines.last(),
              QStringLiteral("Warning: \u2026 and %1 more of the same kind").arg(2999 - MAX_FINDINGS_OF_A_KIND));
}

// The editor and the converter say the same sentence for a file that is no icon or picture.
TEST_F(IconFiles, TheEditorAndTheConverterSayTheSameOfAFileThatIsNoImage) {
    const QString path = home.filePath("notes.ico");
    ASSERT_TRUE(write_file(path, "a shopping list, not an icon\n"));
    open_and_wait(path);
    ASSERT_EQ(script.errors.size(), 1u);
    const QString said = script.errors[0].second;
    EXPECT_EQ(said, name_open_error(path, "The file is not in an image format that can be read."));
    QString out, err;
    QTextStream out_stream(&out), err_stream(&err);
    EXPECT_EQ(run_cli({path, "-o", home.filePath("out.ico")}, out_stream, err_stream), kCliFailure);
    err_stream.flush();
    EXPECT_EQ(err, "glimmerdraw-ico: " + said + "\n");
    out.clear();
    EXPECT_EQ(run_cli({"--check", path}, out_stream, err_stream), kCliFailure);
    out_stream.flush();
    EXPECT_EQ(out, path + ": error: the file is not in an image format that can be read\n");
}

// An icon with findings opens as well as it can, with the findings listed above the canvas,
// errors first, until the box is closed; the next clean open, and New, leave no box behind.
TEST_F(IconFiles, TheCheckersFindingsShowAboveTheCanvasUntilClosed) {
    // Only a 64 image (no 16, 32 or 48), a 33 that Windows never asks for, and stray bytes.
    const QByteArray flawed = bitmap_icon({64, 33}) + QByteArray(5, 'x');
    const QString path = home.filePath("flawed.ico");
    ASSERT_TRUE(write_file(path, flawed));
    ASSERT_TRUE(write_file(home.filePath("clean.ico"), bitmap_icon({48, 32, 16})));
    FindingsBar* bar = editor->findings_bar;
    EXPECT_FALSE(bar->isVisible());

    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(editor->document.file_path(), path);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->heading->text(), QString::fromUtf8("“flawed.ico” has 3 warnings:"));
    QStringList expected;
    for (const IcoFinding& f : check_ico(flawed)) expected << "Warning: " + f.message;
    EXPECT_EQ(bar->list->toPlainText(), expected.join('\n'));
    EXPECT_TRUE(bar->list->toPlainText().contains("Warning: 5 bytes after the last image"));
    // Above the canvas, not over it, and the window takes input meanwhile (no modal box).
    EXPECT_LE(bar->mapTo(root.get(), QPoint(0, bar->height())).y(), canvas()->mapTo(root.get(), QPoint(0, 0)).y());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTest::mouseClick(bar->close_button, Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());

    open_and_wait(path);
    EXPECT_TRUE(bar->isVisible());
    open_and_wait(home.filePath("clean.ico"));
    EXPECT_FALSE(bar->isVisible());

    // An error comes before the warnings, and the heading counts both.
    Entry wrong_depth{bitmap_entry(gradient_pattern(32, 32, 1), 32), 32, 32, 8};
    const QByteArray mixed = make_ico({wrong_depth, {bitmap_entry(gradient_pattern(16, 16, 2), 32), 16, 16}}) + "xy";
    ASSERT_TRUE(write_file(path, mixed));
    open_and_wait(path);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->heading->text(), QString::fromUtf8("“flawed.ico” has 1 error and 1 warning:"));
    const QStringList lines = bar->list->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Error: ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("Warning: ")) << lines[1].toStdString();

    script.integers = {64};
    editor->new_icon();
    EXPECT_FALSE(bar->isVisible());
}

// Export Frame as PNG writes the active frame as the canvas shows it, as an 8-bit RGBA PNG; the
// document keeps its file and its unsaved state. A failure says so in "Export Error".
TEST_F(IconFiles, ExportFrameAsPngWritesTheActiveFrame) {
    const QString icon = home.filePath("app.ico");
    ASSERT_TRUE(write_file(icon, bitmap_icon({48, 32, 16})));
    open_and_wait(icon);
    editor->_select_frame(32);
    paint(32, 3, 4, rgba(10, 200, 30, 128));
    ASSERT_TRUE(editor->document.is_modified());

    const QString out = home.filePath("frame.png");
    script.save_paths = {out};
    ASSERT_TRUE(editor->export_frame_png_dialog());
    ASSERT_EQ(script.asked.back().kind, "save");
    EXPECT_EQ(script.asked.back().title, "Export Frame as PNG");
    EXPECT_EQ(script.asked.back().text, "PNG Image (*.png);;All Files (*) | png");
    expect_rgba_png(read_all(out), frame(32));
    EXPECT_EQ(editor->document.file_path(), icon);
    EXPECT_TRUE(editor->document.is_modified());

    const QString nowhere = home.filePath("missing/frame.png");
    script.save_paths = {nowhere};
    EXPECT_FALSE(editor->export_frame_png_dialog());
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Export Error");
    EXPECT_TRUE(script.errors[0].second.contains("frame.png")) << script.errors[0].second.toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));

    // Cancelled: nothing asked of the file system, nothing said.
    EXPECT_FALSE(editor->export_frame_png_dialog());
    EXPECT_EQ(script.errors.size(), 1u);
}

// Save As under a ".png" name (in any case) writes a real PNG of the active frame, not icon
// data; the document is still the icon it was, unsaved.
TEST_F(IconFiles, SaveUnderAPngNameExportsTheActiveFrame) {
    const QString icon = home.filePath("app.ico");
    const QByteArray original = bitmap_icon({48, 16});
    ASSERT_TRUE(write_file(icon, original));
    open_and_wait(icon);
    editor->_select_frame(48);
    paint(48, 0, 0, rgba(255, 0, 0, 255));

    const QString out = home.filePath("Shot.PNG");
    script.save_paths = {out};
    EXPECT_FALSE(editor->save_as_icon());
    expect_rgba_png(read_all(out), frame(48));
    EXPECT_EQ(read_all(icon), original);
    EXPECT_EQ(editor->document.file_path(), icon);
    EXPECT_EQ(editor->document.file_kind(), FileKind::Icon);
    EXPECT_TRUE(editor->document.is_modified());
}

// A PNG of one frame is no save of the document: an action that waits on "Save" in "Unsaved
// Changes" (here New) does not go on to drop it.
TEST_F(IconFiles, APngNameGivenToUnsavedChangesKeepsTheDocument) {
    paint(256, 1, 1, rgba(0, 0, 255, 255));
    script.unsaved = {UnsavedAnswer::Save};
    script.save_paths = {home.filePath("shot.png")};
    editor->new_icon();
    EXPECT_EQ(script.count("integer"), 0u);  // New went no further
    EXPECT_TRUE(QFile::exists(home.filePath("shot.png")));
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 255, 255));
    EXPECT_TRUE(editor->document.is_modified());
}

// File › Export... answered through the seam: the files of the chosen targets are written, the
// dialog saw where each size comes from, and the next export starts from the choice made.
TEST_F(IconFiles, ExportWritesTheChosenTargetsAndRemembersTheChoice) {
    ExportChoice choice;
    choice.targets = {"windows", "png"};
    choice.folder = home.filePath("out");
    choice.name = "app";
    choice.background = QColor("#336699");
    script.export_choices = {choice};
    ASSERT_TRUE(editor->export_dialog());
    EXPECT_EQ(script.export_initial.name, "icon");  // an untitled document's first export
    EXPECT_TRUE(script.export_preview.ok);
    const QStringList preview = script.export_preview.text.split('\n');
    EXPECT_EQ(preview.value(0), "6 files.");
    EXPECT_TRUE(preview.contains("From frames: 256, 128, 64, 32, 16")) << preview.join('|').toStdString();
    EXPECT_TRUE(preview.contains("Made smaller from the 256 frame: 96, 80, 72, 60, 48, 40, 36, 30, 24, 20"))
        << preview.join('|').toStdString();
    QStringList sides;
    for (const DirectoryEntry& e : read_ico_directory(read_all(home.filePath("out/windows/app.ico"))))
        sides << QString::number(e.width);
    EXPECT_EQ(sides.join(','), "256,128,96,80,72,64,60,48,40,36,32,30,24,20,16");  // Windows' sizes and every frame
    for (int side : {256, 128, 64, 32, 16}) {
        SCOPED_TRACE(side);
        expect_rgba_png(read_all(home.filePath(QStringLiteral("out/png/app-%1.png").arg(side))), frame(side));
    }
    EXPECT_EQ(ExportChoice::remembered(), choice);
    // Where they went, and that a new folder asked nothing.
    EXPECT_EQ(root->statusBar()->currentMessage(), "6 files written to out/");
    EXPECT_EQ(script.count("replace"), 0u);

    // The next export starts from that choice; a 64 master enlarged for macOS is said so. The
    // folder holds the earlier export of "app": asked before, and when the answer is Cancel,
    // nothing changes.
    const ExportChoice first = choice;
    script.integers = {64};
    editor->new_icon();
    choice.targets = {"macos"};
    script.export_choices = {choice};
    script.replace_answers = {false};
    const QByteArray earlier_ico = read_all(home.filePath("out/windows/app.ico"));
    EXPECT_FALSE(editor->export_dialog());
    EXPECT_EQ(script.export_initial, first);
    ASSERT_EQ(script.count("replace"), 1u);
    EXPECT_EQ(script.asked.back().title, "Export");
    EXPECT_EQ(script.asked.back().text,
              "“out/” holds an earlier export of “app”.\n"
              "Removed, as this export no longer makes them: png/app-128.png, png/app-16.png, png/app-256.png, "
              "png/app-32.png and 2 more.\n"
              "No other file in the folder is touched.");
    EXPECT_EQ(read_all(home.filePath("out/windows/app.ico")), earlier_ico);
    EXPECT_FALSE(QFile::exists(home.filePath("out/app.icns")));

    // Replace: the new set goes in, the earlier one's files go, a file of the user's stays.
    ASSERT_TRUE(write_file(home.filePath("out/png/notes.txt"), "mine"));
    script.export_choices = {choice};
    ASSERT_TRUE(editor->export_dialog());
    EXPECT_EQ(script.count("replace"), 2u);
    EXPECT_TRUE(script.export_preview.text.contains("Enlarged from the 64 frame"))
        << script.export_preview.text.toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath("out/app.icns")));
    EXPECT_FALSE(QFile::exists(home.filePath("out/windows")));
    EXPECT_FALSE(QFile::exists(home.filePath("out/png/app-16.png")));
    EXPECT_EQ(read_all(home.filePath("out/png/notes.txt")), "mine");
    // The .icns, the asset catalog (ten sizes and its Contents.json), the Icon Composer bundle.
    EXPECT_TRUE(QFile::exists(home.filePath("out/AppIcon.appiconset/Contents.json")));
    EXPECT_TRUE(QFile::exists(home.filePath("out/app.icon/icon.json")));
    EXPECT_EQ(root->statusBar()->currentMessage(), "14 files written to out/ (6 files of the earlier export removed)");
    EXPECT_TRUE(script.errors.empty());

    // A folder that cannot be made: "Export Error", nothing written.
    choice.folder = home.filePath("missing/deeper");
    script.export_choices = {choice};
    EXPECT_FALSE(editor->export_dialog());
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Export Error");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("missing")));
}

// The platforms' new targets from the editor: the dialog's preview says what they derive from
// a document of one layer (a plate of the background colour, Dark as Default, Mono of the
// art's silhouette) and the export writes every file of each.
TEST_F(IconFiles, ExportWritesTheStoreMobileAndTrayTargetsAndSaysWhatTheyDerive) {
    ExportChoice choice;
    choice.targets = {"msix", "android", "ios", "tray"};
    choice.folder = home.filePath("apps");
    choice.name = "org.example.App";
    choice.background = QColor("#204060");
    script.export_choices = {choice};
    ASSERT_TRUE(editor->export_dialog());
    const QString preview = script.export_preview.text;
    EXPECT_TRUE(
        preview.contains("The document has no plate: msix's plated icons and tiles, android's background "
                         "layer and Play Store icon and ios's 1024 lie on the background colour #204060."))
        << preview.toStdString();
    EXPECT_TRUE(preview.contains("The document has no Dark appearance")) << preview.toStdString();
    EXPECT_TRUE(preview.contains("Mono is derived from the art")) << preview.toStdString();
    EXPECT_FALSE(preview.contains("not an application id")) << preview.toStdString();
    for (const char* file :
         {"msix/Assets/AppList.targetsize-24_altform-unplated.png", "msix/msix-assets.xml",
          "android/res/mipmap-anydpi-v26/ic_launcher.xml", "android/res/mipmap-xxxhdpi/ic_launcher_monochrome.png",
          "android/play-store-512.png", "ios/AppIcon.appiconset/Contents.json",
          "tray/menu-bar-18pt/org.example.AppTemplate@2x.png", "tray/org.example.App-tray.ico"})
        EXPECT_TRUE(QFile::exists(home.filePath("apps/") + file)) << file;
    // The Android background is the background colour, the iOS icon opaque on it.
    const QImage background(home.filePath("apps/android/res/mipmap-mdpi/ic_launcher_background.png"));
    EXPECT_EQ(background.pixelColor(50, 50), QColor("#204060"));
    const QImage ios(home.filePath("apps/ios/AppIcon.appiconset/AppIcon.png"));
    EXPECT_EQ(ios.size(), QSize(1024, 1024));
    EXPECT_FALSE(ios.hasAlphaChannel() && ios.pixelColor(0, 0).alpha() < 255);
}

// A document of layers exports its own plate and art: the plated icons lie on the plate, the
// unplated ones and Android's foreground hold the art alone, and nothing is said to be derived
// of the plate.
TEST_F(IconFiles, ExportOfALayeredDocumentTakesItsPlateAndItsArt) {
    ASSERT_NE(editor->document.insert_layer(0, colour_layer("Plate", Rgba{0xcc, 0x22, 0x22, 0xff})), 0);
    ASSERT_TRUE(editor->document.is_layered());
    ExportChoice choice;
    choice.targets = {"msix", "android"};
    choice.folder = home.filePath("apps");
    choice.name = "org.example.App";
    choice.background = QColor("#204060");
    script.export_choices = {choice};
    ASSERT_TRUE(editor->export_dialog());
    const QString preview = script.export_preview.text;
    EXPECT_FALSE(preview.contains("The document has no plate")) << preview.toStdString();
    const QImage plated(home.filePath("apps/msix/Assets/AppList.targetsize-24.png"));
    const QImage unplated(home.filePath("apps/msix/Assets/AppList.targetsize-24_altform-unplated.png"));
    const QImage background(home.filePath("apps/android/res/mipmap-mdpi/ic_launcher_background.png"));
    const QImage foreground(home.filePath("apps/android/res/mipmap-mdpi/ic_launcher_foreground.png"));
    ASSERT_FALSE(plated.isNull() || unplated.isNull() || background.isNull() || foreground.isNull());
    EXPECT_EQ(plated.pixelColor(0, 0), QColor("#cc2222"));
    EXPECT_EQ(unplated.pixelColor(12, 12).alpha(), 0);
    EXPECT_EQ(background.pixelColor(50, 50), QColor("#cc2222"));
    EXPECT_EQ(foreground.pixelColor(50, 50).alpha(), 0);
}
