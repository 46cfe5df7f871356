// What Save writes, seen before Save: hand edits of the smaller frames lock them, and every
// unlocked frame is kept made from the master as Save makes it.
#include <QImage>

#include "editor_fixture.h"
#include "open_save/open_save.h"

using namespace glimmer;
using namespace glimmer::testing;

using FramesAsSaved = EditorTest;

namespace {

Rgba thumb_pixel(Glimmerdraw& editor, int size, int x, int y) {
    return pixel_at(
        editor.frame_manager->thumb_labels.at(size)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888), x, y);
}

}  // namespace

TEST_F(FramesAsSaved, StrokesOnTheSixteenAreLockedSavedAndUndoneOneByOne) {
    const Rgba black = rgba(0, 0, 0, 255), red = rgba(255, 0, 0, 255), clear = rgba(0, 0, 0, 0);
    editor->_select_frame(16);
    click(at(2, 2));
    EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(16)->isChecked());  // at once, by the stroke
    editor->_set_color(red);
    click(at(5, 5));

    const QString out = home.filePath("hand.ico");
    script.save_paths = {out};
    canvas()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(script.errors.empty());
    ASSERT_EQ(editor->document.file_path(), out);
    EXPECT_FALSE(editor->document.is_modified());
    const OpenResult reread = open_frames(out);
    ASSERT_TRUE(reread.ok()) << reread.error.toStdString();
    EXPECT_EQ(pixel_at(reread.frames.at(16), 2, 2), black);
    EXPECT_EQ(pixel_at(reread.frames.at(16), 5, 5), red);
    EXPECT_EQ(pixel_at(frame(16), 2, 2), black);
    EXPECT_EQ(pixel_at(frame(16), 5, 5), red);

    struct Step {
        const char* what;
        bool undo;
        Rgba at22, at55;
        bool locked;
    };
    const Step steps[] = {
        {"undo the second stroke", true, black, clear, true},
        {"undo the first, and its lock", true, clear, clear, false},
        {"redo the first", false, black, clear, true},
        {"redo the second", false, black, red, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.undo ? editor->undo() : editor->redo();
        EXPECT_EQ(pixel_at(frame(16), 2, 2), s.at22);
        EXPECT_EQ(pixel_at(frame(16), 5, 5), s.at55);
        EXPECT_EQ(editor->frame_manager->frame_lock_boxes.at(16)->isChecked(), s.locked);
        EXPECT_EQ(editor->document.locked_frames().count(16), s.locked ? 1u : 0u);
    }
    EXPECT_FALSE(editor->document.is_modified());  // the saved state again
}

TEST_F(FramesAsSaved, AfterAMasterStrokeEveryUnlockedFrameIsWhatSaveWrites) {
    editor->_select_frame(32);
    click(at(1, 1));  // a hand edit: locked, and kept
    const QImage hand32 = frame(32);
    editor->_select_frame(256);
    editor->_set_color(rgba(255, 0, 0, 255));
    editor->_set_tool("fill");
    click(at(0, 0));
    editor->_set_color(rgba(0, 0, 255, 128));
    editor->_set_tool("pencil");
    press(at(0, 0));
    drag(at(40, 3));
    release(at(40, 3));
    editor->wait_for_regeneration();

    const FrameMap shown = editor->document.frames();
    EXPECT_TRUE(same_frames(shown, regenerate_frames(shown, editor->document.locked_frames())));
    EXPECT_EQ(frame(32), hand32);
    EXPECT_EQ(thumb_pixel(*editor, 16, 40, 40), rgba(255, 0, 0, 255));  // the thumbnail follows
    EXPECT_EQ(editor->document.undo_stack().size(), 3u);                // the regeneration is no step

    // Save finds nothing to change and writes what the panel shows.
    const QString out = home.filePath("shown.ico");
    script.save_paths = {out};
    ASSERT_TRUE(editor->save_icon());
    EXPECT_TRUE(same_frames(editor->document.frames(), shown));
    const OpenResult reread = open_frames(out);
    ASSERT_TRUE(reread.ok()) << reread.error.toStdString();
    for (const auto& [size, image] : shown) EXPECT_EQ(reread.frames.at(size), image) << size;

    // An undo of the master's stroke brings the frames made from the master before it.
    editor->undo();
    editor->wait_for_regeneration();
    EXPECT_TRUE(same_frames(editor->document.frames(),
                            regenerate_frames(editor->document.frames(), editor->document.locked_frames())));
    EXPECT_EQ(pixel_at(frame(16), 0, 0), rgba(255, 0, 0, 255));
}

TEST_F(FramesAsSaved, FramesMadeAfterAnOpenLeaveTheDocumentUnmodified) {
    // A picture larger than any frame: Open resamples every frame from it, Save from the 256
    // frame.
    QImage picture(1100, 1100, QImage::Format_RGBA8888);
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < 1100; ++x) picture.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x ^ y) % 256));
    const QString png = home.filePath("big.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    open_and_wait(png);
    ASSERT_TRUE(script.errors.empty());
    const FrameMap opened = editor->document.frames();
    ASSERT_TRUE(editor->document.locked_frames().empty());
    editor->wait_for_regeneration();

    const FrameMap shown = editor->document.frames();
    EXPECT_FALSE(same_frames(shown, opened));
    EXPECT_TRUE(same_frames(shown, regenerate_frames(shown, {})));
    EXPECT_FALSE(editor->document.is_modified());
    EXPECT_TRUE(editor->document.undo_stack().empty());
}

// New 32, lines and a rectangle drawn on it, Add Size 48, Save: the 32 in the file is the 32 as
// drawn, locked in the step that added the 48.
TEST_F(FramesAsSaved, ADrawnMasterStaysAsDrawnWhenALargerSizeIsAdded) {
    script.integers = {32};
    editor->new_icon();
    editor->_set_tool("line");
    press(at(2, 2));
    drag(at(29, 29));
    release(at(29, 29));
    press(at(29, 2));
    drag(at(2, 29));
    release(at(2, 29));
    editor->_set_tool("rectangle");
    press(at(8, 10));
    drag(at(23, 21));
    release(at(23, 21));
    editor->wait_for_regeneration();
    const QImage drawn = frame(32).copy();
    ASSERT_EQ(pixel_at(drawn, 2, 2), rgba(0, 0, 0, 255));
    ASSERT_EQ(pixel_at(drawn, 8, 15), rgba(0, 0, 0, 255));
    EXPECT_FALSE(editor->frame_manager->frame_lock_boxes.at(32)->isChecked());  // the master: never locked
    const size_t steps = editor->document.undo_stack().size();

    script.sides = {48};
    editor->_add_size_dialog();
    ASSERT_TRUE(editor->document.frames().count(48));
    EXPECT_EQ(editor->document.undo_stack().size(), steps + 1);  // one step
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{32});
    EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(32)->isChecked());
    EXPECT_FALSE(editor->frame_manager->frame_lock_boxes.at(48)->isChecked());
    editor->wait_for_regeneration();
    EXPECT_EQ(frame(32), drawn);  // not made again from the 48

    const QString out = home.filePath("drawn.ico");
    script.save_paths = {out};
    ASSERT_TRUE(editor->save_icon());
    const OpenResult reread = open_frames(out);
    ASSERT_TRUE(reread.ok()) << reread.error.toStdString();
    EXPECT_EQ(reread.frames.at(32), drawn);
    EXPECT_EQ(reread.frames.at(48).size(), QSize(48, 48));

    // One undo takes back the 48 and the lock; the 32 is the master again, as drawn.
    editor->undo();
    EXPECT_FALSE(editor->document.frames().count(48));
    EXPECT_TRUE(editor->document.locked_frames().empty());
    EXPECT_FALSE(editor->frame_manager->frame_lock_boxes.at(32)->isChecked());
    EXPECT_EQ(frame(32), drawn);

    // A blank master is not locked: nothing was drawn on it.
    script.integers = {32};
    editor->new_icon();
    script.sides = {48};
    editor->_add_size_dialog();
    EXPECT_TRUE(editor->document.locked_frames().empty());
}
