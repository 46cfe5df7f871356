// How each frame is stored in an icon file, as the frame panel shows it and sets it, and the
// storage presets.
#include <QMenu>

#include "codecs/png_encoder.h"
#include "editor_fixture.h"
#include "icnsfile/icns.h"
#include "icofile/ico_presets.h"
#include "panels/storage_menu.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

namespace {

using FrameStorage = EditorTest;

QString label(const Glimmerdraw& editor, int size) {
    return editor.frame_manager->frame_storage_labels.at(size)->text();
}

// The menu a right click on the frame's row opens, filled as it would be; `text`'s action.
QAction* storage_action(Glimmerdraw& editor, QMenu& menu, int size, const QString& text) {
    glimmer::fill_storage_menu(&menu, editor.document, size);
    for (QAction* action : menu.actions())
        if (action->text() == text) return action;
    ADD_FAILURE() << "no " << text.toStdString();
    return nullptr;
}

}  // namespace

// Each row names its frame's storage and then its variants; a frame no file gave is stored as
// a new frame is (PNG at 256, a 32-bit bitmap below).
TEST_F(FrameStorage, EachRowShowsItsStorageAndVariants) {
    const QImage art48 = patterned(48, 48, 12, true);
    const QString path = home.filePath("classic.ico");
    ASSERT_TRUE(write_file(path, make_ico({{png_bytes(patterned(256, 256, 40, true)), 0, 0},
                                           {bitmap_entry(art48, 32), 48, 48, 32},
                                           {bitmap_entry(art48, 8), 48, 48, 8},
                                           {bitmap_entry(art48, 4), 48, 48, 4},
                                           {bitmap_entry(patterned(16, 16, 2, true), 1), 16, 16, 1}})));
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(label(*editor, 256), "PNG");
    EXPECT_EQ(label(*editor, 48), "32-bit, 8-bit, 4-bit");
    EXPECT_EQ(label(*editor, 16), "1-bit");

    script.sides = {20, 512};
    editor->_add_size_dialog();
    EXPECT_EQ(label(*editor, 20), "32-bit");
    editor->_add_size_dialog();  // larger than an icon file holds
    EXPECT_EQ(label(*editor, 512), "Not in .ico files");
}

// A file may hold a size's variants in any order: the row lists them richest first.
TEST_F(FrameStorage, VariantsAreListedRichestFirstWhateverTheFilesOrder) {
    const QImage art = patterned(48, 48, 12, true);
    const QString path = home.filePath("poorest_first.ico");
    ASSERT_TRUE(write_file(path, make_ico({{bitmap_entry(art, 4), 48, 48, 4},
                                           {bitmap_entry(art, 32), 48, 48, 32},
                                           {bitmap_entry(art, 8), 48, 48, 8}})));
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(label(*editor, 48), "32-bit, 8-bit, 4-bit");
}

// An ICNS document's rows say how Save writes each size into the ICNS file, in its own terms,
// and the storage menu says it before the choices for an .ico saved from it.
TEST_F(FrameStorage, AnIcnsDocumentsRowsSpeakOfIcnsElements) {
    const QString path = home.filePath("app.icns");
    std::vector<QImage> images;
    for (int side : {512, 256, 32, 16}) images.push_back(patterned(side, side, 8, true));
    ASSERT_TRUE(write_file(path, encode_icns(images)));
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(label(*editor, 512), "PNG");
    EXPECT_EQ(label(*editor, 256), "PNG");
    EXPECT_EQ(label(*editor, 32), "RGB + mask, PNG");
    EXPECT_EQ(label(*editor, 16), "RGB + mask");
    script.sides = {48};
    editor->_add_size_dialog();
    EXPECT_EQ(label(*editor, 48), "Not in .icns files");
    EXPECT_TRUE(editor->frame_manager->frame_storage_labels.at(32)->toolTip().contains("an .icns file"));
    QMenu menu;
    glimmer::fill_storage_menu(&menu, editor->document, 32);
    ASSERT_FALSE(menu.actions().isEmpty());
    EXPECT_EQ(menu.actions().front()->text(), "In .icns files: RGB + mask, PNG");
    EXPECT_FALSE(menu.actions().front()->isEnabled());
    EXPECT_NE(storage_action(*editor, menu, 32, "Store as PNG"), nullptr);

    // Saved as an icon, the document is an icon file's: its rows speak of ICO storages again.
    script.save_paths = {home.filePath("app.ico")};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(label(*editor, 32), "32-bit");
    EXPECT_EQ(label(*editor, 512), "Not in .ico files");
}

// The row's menu sets the frame's storage and its variants, each one undo step that the row
// shows at once.
TEST_F(FrameStorage, TheRowsMenuSetsTheStorageOneUndoStepEach) {
    EXPECT_EQ(label(*editor, 32), "32-bit");
    QMenu menu;
    QAction* png = storage_action(*editor, menu, 32, "Store as PNG");
    ASSERT_NE(png, nullptr);
    EXPECT_FALSE(png->isChecked());
    png->trigger();
    EXPECT_EQ(label(*editor, 32), "PNG");
    EXPECT_TRUE(editor->document.is_modified());

    storage_action(*editor, menu, 32, "4-bit Variant")->trigger();
    storage_action(*editor, menu, 32, "8-bit Variant")->trigger();
    EXPECT_EQ(label(*editor, 32), "PNG, 8-bit, 4-bit");  // richest first, whatever the order of choice
    QAction* eight = storage_action(*editor, menu, 32, "8-bit Variant");
    EXPECT_TRUE(eight->isChecked());
    eight->trigger();
    EXPECT_EQ(label(*editor, 32), "PNG, 4-bit");
    storage_action(*editor, menu, 32, "Store as BMP")->trigger();
    EXPECT_EQ(label(*editor, 32), "32-bit, 4-bit");
    EXPECT_EQ(editor->document.undo_stack().size(), 5u);

    editor->undo();
    EXPECT_EQ(label(*editor, 32), "PNG, 4-bit");
    for (int i = 0; i < 4; ++i) editor->undo();
    EXPECT_EQ(label(*editor, 32), "32-bit");
    EXPECT_FALSE(editor->document.is_modified());
}

// A preset changes what Save writes for every size, in one undo step.
TEST_F(FrameStorage, APresetChangesWhatSaveWrites) {
    const QString path = home.filePath("preset.ico");
    auto saved_entries = [&] {
        script.save_paths = {path};
        EXPECT_TRUE(editor->save_as_icon());
        QStringList entries;
        for (const DirectoryEntry& e : read_ico_directory(read_all(path)))
            entries << QStringLiteral("%1:%2").arg(e.width).arg(e.png ? QStringLiteral("png") : QString::number(e.bpp));
        return entries.join(' ');
    };
    EXPECT_EQ(saved_entries(), "256:png 128:32 64:32 32:32 16:32");

    editor->apply_storage_preset(IcoPreset::Classic);
    EXPECT_EQ(label(*editor, 32), "32-bit, 8-bit, 4-bit");
    EXPECT_EQ(label(*editor, 64), "32-bit");
    EXPECT_EQ(saved_entries(), "256:png 128:32 64:32 32:32 32:8 32:4 16:32 16:8 16:4");

    editor->apply_storage_preset(IcoPreset::Smallest);
    EXPECT_EQ(label(*editor, 16), "PNG");
    EXPECT_EQ(saved_entries(), "256:png 128:png 64:png 32:png 16:png");
    // Compressed as hard as zopfli can: the smallest stream of the same pixels.
    const QByteArray file = read_all(path);
    const DirectoryEntry first = read_ico_directory(file).front();
    EXPECT_EQ(file.mid(first.offset, first.bytes), encode_png_smallest(frame(256)));

    editor->undo();
    EXPECT_EQ(label(*editor, 16), "32-bit, 8-bit, 4-bit");
    // The File menu offers the presets by name.
    QStringList presets;
    for (QAction* a : editor->storage_menu->actions())
        if (a->menu() && a->text() == "Presets")
            for (QAction* p : a->menu()->actions()) presets << p->text();
    EXPECT_EQ(presets, (QStringList{"Modern", "Classic", "Smallest"}));
}
