// Whole-document undo and redo.
#include "editor_fixture.h"
#include "icofile/icon_io.h"

using namespace glimmer;
using namespace glimmer::testing;

using UndoHistory = EditorTest;

TEST_F(UndoHistory, KeepsFiftyStrokesAndUndoesThemInOrder) {
    for (int i = 0; i < 51; ++i) click(at(i, 0));
    EXPECT_EQ(editor->undo_stack.size(), 50u);
    for (int i = 0; i < 50; ++i) editor->undo();
    EXPECT_EQ(pixel_at(frame(256), 0, 0), rgba(0, 0, 0, 255));  // the first stroke stays
    EXPECT_EQ(pixel_at(frame(256), 1, 0), rgba(0, 0, 0, 0));
    const QImage before = frame(256);
    editor->undo();  // nothing left
    EXPECT_EQ(frame(256), before);
    EXPECT_EQ(editor->redo_stack.size(), 50u);
}

TEST_F(UndoHistory, UndoThenRedoGivesBackEveryFrameExactly) {
    click(at(3, 3));
    editor->_select_frame(32);
    click(at(1, 2));
    const FrameMap after = editor->frames;
    editor->undo();
    EXPECT_EQ(pixel_at(frame(32), 1, 2), rgba(0, 0, 0, 0));
    editor->redo();
    for (const auto& [size, image] : after) EXPECT_EQ(frame(size), image) << size;
    editor->redo();  // empty redo stack: nothing
    for (const auto& [size, image] : after) EXPECT_EQ(frame(size), image) << size;
}

TEST_F(UndoHistory, NewPressClearsRedo) {
    click(at(1, 1));
    editor->undo();
    ASSERT_EQ(editor->redo_stack.size(), 1u);
    click(at(2, 2));
    EXPECT_TRUE(editor->redo_stack.empty());
}

TEST_F(UndoHistory, SnapshotsNeverChangeWhenTheLiveFramesDo) {
    click(at(1, 1));
    const QImage snap = editor->undo_stack.back().at(256);
    const QImage copy = snap.copy();
    editor->_set_tool("fill");
    editor->_set_color(rgba(1, 2, 3, 4));
    editor->_apply_tool(at(5, 5).x(), at(5, 5).y());  // writes without a new snapshot
    editor->_set_tool("pencil");
    editor->_apply_tool(at(1, 1).x(), at(1, 1).y());
    EXPECT_EQ(editor->undo_stack.back().at(256), copy);
}

TEST_F(UndoHistory, UndoRestoresTheStrokesFrameWhileTheCanvasKeepsTheActiveOne) {
    editor->_select_frame(16);
    editor->_set_color(rgba(0, 0, 255, 255));
    click(at(0, 0));
    editor->_select_frame(256);
    editor->undo();
    EXPECT_EQ(editor->active_frame, 256);
    EXPECT_EQ(pixel_at(frame(16), 0, 0), rgba(0, 0, 0, 0));
    const QImage thumb = editor->thumb_labels.at(16)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 0, 0), rgba(0, 0, 0, 0));
}

TEST_F(UndoHistory, HistoryMemoryGrowsWithTheStrokedFrameOnly) {
    for (int i = 0; i < 50; ++i) click(at(i % 256, i / 256));
    std::vector<const FrameMap*> maps;
    for (const FrameMap& snap : editor->undo_stack) maps.push_back(&snap);
    const qsizetype history = distinct_pixel_bytes(maps);
    // Each stroke on the 256 frame detaches that frame alone: about 256 KiB per snapshot, far
    // below the 341 KiB a whole-document copy would take.
    EXPECT_LE(history, 60 * 256 * 1024);
    EXPECT_GE(history, 49 * 256 * 1024);
}

TEST_F(UndoHistory, SnapshotOfOtherSizesBringsTheRowsAndActiveFrameInLine) {
    // New and Open empty the history; a snapshot of other sizes can still be pushed by code.
    editor->undo_stack.push_back(blank_frames(32));
    editor->undo();
    EXPECT_EQ(editor->active_frame, 32);
    EXPECT_EQ(editor->thumb_labels.size(), 2u);
    EXPECT_TRUE(editor->frame_radios.at(32)->isChecked());
    editor->redo();
    EXPECT_EQ(editor->thumb_labels.size(), 5u);
    EXPECT_EQ(editor->active_frame, 32);
}

TEST_F(UndoHistory, AnEditThatChangesNoPixelLeavesNoStepAndKeepsRedo) {
    set_pixel(frame(256), 6, 6, rgba(0, 0, 0, 255));
    editor->update_canvas();
    struct Case {
        const char* name;
        const char* tool;
        Rgba color;
        QPoint press, release;
    };
    const Case cases[] = {
        {"dropper", "dropper", rgba(0, 0, 0, 255), at(6, 6), at(6, 6)},
        {"press off the frame", "pencil", rgba(0, 0, 0, 255), {3000, 10}, {3000, 10}},
        {"fill with the colour already there", "fill", rgba(0, 0, 0, 0), at(0, 0), at(0, 0)},
        {"pencil over the same colour", "pencil", rgba(0, 0, 0, 255), at(6, 6), at(6, 6)},
    };
    click(at(1, 1));
    click(at(2, 2));
    editor->undo();
    ASSERT_EQ(editor->undo_stack.size(), 1u);
    ASSERT_EQ(editor->redo_stack.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->_set_tool(c.tool);
        editor->_set_color(c.color);
        press(c.press);
        EXPECT_EQ(editor->undo_stack.size(), 2u);  // taken at the press all the same
        release(c.release);
        EXPECT_EQ(editor->undo_stack.size(), 1u);
        EXPECT_EQ(editor->redo_stack.size(), 1u);
    }
    // The next undo takes back the stroke before them, and the redo still works.
    editor->undo();
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 0));
    editor->redo();
    editor->redo();
    EXPECT_EQ(pixel_at(frame(256), 2, 2), rgba(0, 0, 0, 255));
    // A stroke that changes a pixel is kept and empties the redo stack.
    editor->undo();
    editor->_set_tool("pencil");
    click(at(9, 9));
    EXPECT_EQ(editor->undo_stack.size(), 2u);
    EXPECT_TRUE(editor->redo_stack.empty());
}

TEST_F(UndoHistory, FiftyStepsStayFiftyWhileAStrokeIsUnderWay) {
    for (int i = 0; i < 50; ++i) click(at(i, 0));
    ASSERT_EQ(editor->undo_stack.size(), 50u);
    editor->_set_tool("dropper");
    click(at(0, 0));  // nothing changed: the oldest step does not fall off
    EXPECT_EQ(editor->undo_stack.size(), 50u);
    for (int i = 0; i < 49; ++i) editor->undo();
    EXPECT_EQ(pixel_at(frame(256), 0, 0), rgba(0, 0, 0, 255));
    EXPECT_EQ(pixel_at(frame(256), 1, 0), rgba(0, 0, 0, 0));
}

TEST_F(UndoHistory, AddingAndRemovingAFrameAreStepsThatKeepTheLocks) {
    editor->_select_frame(16);
    click(at(1, 1));
    QTest::mouseClick(editor->frame_lock_boxes.at(16), Qt::LeftButton);
    const QImage drawn16 = frame(16);

    editor->remove_frame(16);
    EXPECT_FALSE(editor->frames.count(16));
    EXPECT_EQ(editor->active_frame, 256);
    EXPECT_TRUE(editor->frame_radios.at(256)->isChecked());
    EXPECT_EQ(editor->undo_stack.size(), 2u);
    editor->undo();  // the frame comes back, drawn and locked
    ASSERT_TRUE(editor->frames.count(16));
    EXPECT_EQ(frame(16), drawn16);
    EXPECT_TRUE(editor->frame_lock_boxes.at(16)->isChecked());
    EXPECT_TRUE(editor->locked_frames.count(16));

    editor->add_frame(48);
    ASSERT_TRUE(editor->frames.count(48));
    EXPECT_EQ(frame(48), resize_lanczos(frame(256), 48, 48));
    EXPECT_FALSE(editor->frame_lock_boxes.at(48)->isChecked());
    EXPECT_TRUE(editor->redo_stack.empty());
    editor->undo();
    EXPECT_FALSE(editor->frames.count(48));
    EXPECT_FALSE(editor->frame_radios.count(48));
    editor->redo();
    EXPECT_TRUE(editor->frame_radios.count(48));
}
