// The selection tool on the real widgets: selecting, moving as one undo step, the keys.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "editing/selection_overlay.h"
#include "editor_fixture.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};
const Rgba kClear = {0, 0, 0, 0};

class Selecting : public AtScaleEight {
protected:
    void SetUp() override {
        AtScaleEight::SetUp();
        view()->setFocus();
        editor->_set_tool("select");
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(QApplication::focusWidget(), k, mods); }
    void drag_pixels(PixelPos from, PixelPos to) {
        press(at(from.x, from.y));
        drag(at(to.x, to.y));
        release(at(to.x, to.y));
    }
    // Rows of the active frame's top-left w x h pixels: 'r' red, 'b' blue, '.' transparent.
    std::vector<std::string> rows(int w, int h) {
        std::vector<std::string> out(h, std::string(w, '?'));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = pixel_at(editor->document.active_image(), x, y);
                out[y][x] = c == kRed ? 'r' : c == kBlue ? 'b' : c == kClear ? '.' : '?';
            }
        return out;
    }
    std::optional<QRect> selected() const { return editor->tools.context().selection.rect; }
};

TEST_F(Selecting, ADragSelectsAClickOrTheKeysSelectNothing) {
    drag_pixels({5, 4}, {2, 1});
    EXPECT_EQ(selected(), QRect(QPoint(2, 1), QPoint(5, 4)));
    EXPECT_TRUE(editor->canvas->selection_overlay->isVisible());
    click(at(20, 20));  // outside, no drag
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_FALSE(editor->canvas->selection_overlay->isVisible());
    drag_pixels({250, 250}, {300, 300});  // cut to the frame
    EXPECT_EQ(selected(), QRect(QPoint(250, 250), QPoint(255, 255)));

    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), QRect(0, 0, 256, 256));
    key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(selected(), std::nullopt);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Escape);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_TRUE(editor->document.undo_stack().empty());
}

// The outline is drawn over the canvas on the selected pixels' outer edge, in black and white.
TEST_F(Selecting, TheOutlineShowsOnTheCanvas) {
    const QImage before = canvas_pixels();
    drag_pixels({2, 2}, {5, 5});
    const QImage shot = canvas_pixels();
    const int s = editor->canvas->scale_factor;
    const auto is_ant = [](QRgb c) { return c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255); };
    for (int i = 0; i < 4 * s; ++i) {
        EXPECT_TRUE(is_ant(shot.pixel(2 * s + i, 2 * s))) << i;      // top edge
        EXPECT_TRUE(is_ant(shot.pixel(2 * s, 2 * s + i))) << i;      // left edge
        EXPECT_TRUE(is_ant(shot.pixel(6 * s - 1, 2 * s + i))) << i;  // right edge
    }
    EXPECT_NE(shot.pixel(2 * s + 1, 2 * s), shot.pixel(2 * s + 5, 2 * s));            // dashes of both colours
    EXPECT_EQ(shot.pixel(4 * s + 3, 4 * s + 3), before.pixel(4 * s + 3, 4 * s + 3));  // the inside as it was
}

// A drag inside moves the pixels; they float (the frame is unchanged) until dropped, the hole is
// transparent, and the whole move is one undo step.
TEST_F(Selecting, MovingFloatsUntilDroppedAndIsOneUndoStep) {
    const QRgb clear_shown = canvas_pixels().pixel(at(1, 1));
    paint(256, 1, 1, kRed);
    paint(256, 2, 1, kBlue);
    paint(256, 3, 3, kBlue);
    drag_pixels({1, 1}, {2, 2});
    drag_pixels({1, 1}, {2, 1});  // one pixel right
    press(at(3, 2));
    drag(at(3, 3));  // and one down, in a second drag
    release(at(3, 3));
    ASSERT_TRUE(editor->tools.context().selection.floating);
    EXPECT_EQ(rows(5, 5), (std::vector<std::string>{".....", ".rb..", ".....", "...b.", "....."}));
    EXPECT_EQ(canvas_pixels().pixel(at(2, 2)), qRgb(255, 0, 0));  // shown where it floats
    EXPECT_EQ(canvas_pixels().pixel(at(1, 1)), clear_shown);
    EXPECT_EQ(selected(), QRect(2, 2, 2, 2));
    key(Qt::Key_Return);
    EXPECT_FALSE(editor->tools.context().selection.floating);
    // The transparent pixels that moved with them leave (3, 3) as it was.
    EXPECT_EQ(rows(5, 5), (std::vector<std::string>{".....", ".....", "..rb.", "...b.", "....."}));
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    editor->undo();
    EXPECT_EQ(rows(5, 5), (std::vector<std::string>{".....", ".rb..", ".....", "...b.", "....."}));
}

// However the moved pixels were dropped, an undo of the drop brings the outline back around
// them where they were lifted from, and a redo takes it along to where they were dropped;
// undoing a later edit elsewhere leaves the outline alone.
TEST_F(Selecting, AfterUndoOfADroppedMoveTheOutlineReturnsWithThePixels) {
    struct Case {
        const char* name;
        std::function<void()> drop;
        std::optional<QRect> after_drop;  // the outline right after the drop
    };
    const Case cases[] = {
        {"Enter", [&] { key(Qt::Key_Return); }, QRect(12, 11, 3, 2)},
        {"another tool", [&] { editor->_set_tool("pencil"); }, QRect(12, 11, 3, 2)},
        {"a click outside", [&] { click(at(40, 40)); }, std::nullopt},
        {"Select All", [&] { key(Qt::Key_A, Qt::ControlModifier); }, QRect(0, 0, 256, 256)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->document.new_document(256);
        show_at(8);
        editor->_set_tool("select");
        paint(256, 10, 10, kRed);
        paint(256, 12, 11, kBlue);
        drag_pixels({10, 10}, {12, 11});
        ASSERT_EQ(selected(), QRect(10, 10, 3, 2));
        drag_pixels({11, 10}, {13, 11});  // two right, one down
        c.drop();
        ASSERT_FALSE(editor->tools.context().selection.floating);
        EXPECT_EQ(pixel_at(frame(256), 12, 11), kRed);
        EXPECT_EQ(selected(), c.after_drop);

        editor->undo();
        EXPECT_EQ(pixel_at(frame(256), 10, 10), kRed);
        EXPECT_EQ(pixel_at(frame(256), 12, 11), kBlue);
        EXPECT_EQ(selected(), QRect(10, 10, 3, 2));
        EXPECT_TRUE(editor->canvas->selection_overlay->isVisible());
        editor->redo();
        EXPECT_EQ(pixel_at(frame(256), 12, 11), kRed);
        EXPECT_EQ(selected(), QRect(12, 11, 3, 2));
        // The restored outline can be moved again, as one more step.
        editor->_set_tool("select");
        drag_pixels({13, 12}, {13, 13});
        key(Qt::Key_Return);
        EXPECT_EQ(pixel_at(frame(256), 12, 12), kRed);
        EXPECT_EQ(editor->document.undo_stack().size(), 2u);
    }
    // A stroke elsewhere after the drop: undoing it keeps the outline as the user left it.
    key(Qt::Key_Escape);
    editor->_set_tool("pencil");
    click(at(100, 100));
    editor->undo();
    EXPECT_EQ(selected(), std::nullopt);
    editor->undo();  // the drop: the outline comes back with the pixels
    EXPECT_EQ(selected(), QRect(12, 11, 3, 2));
}

TEST_F(Selecting, ArrowsMoveByOneShiftArrowsByEightAndUndoWhileFloatingPutsThemBack) {
    paint(256, 8, 8, kRed);
    drag_pixels({8, 8}, {9, 9});
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_TRUE(editor->tools.context().selection.floating);
    EXPECT_EQ(editor->tools.context().selection.floating->at, QPoint(9, 16));
    editor->undo();  // the move was no step yet: the pixels go back, nothing else is undone
    EXPECT_FALSE(editor->tools.context().selection.floating);
    EXPECT_EQ(pixel_at(frame(256), 8, 8), kRed);
    EXPECT_EQ(selected(), QRect(8, 8, 2, 2));
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Up);
    editor->_set_tool("pencil");  // another tool drops them
    EXPECT_FALSE(editor->tools.context().selection.floating);
    EXPECT_EQ(pixel_at(frame(256), 0, 7), kRed);
    EXPECT_EQ(pixel_at(frame(256), 8, 8), kClear);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    // With nothing selected, the arrows are the canvas's again.
    key(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(editor->tools.key(glimmer::ToolKey::Left));
}

TEST_F(Selecting, DeleteClearsTheSelectionOrTheFloatingPixels) {
    for (int x = 0; x < 4; ++x) paint(256, x, 0, kRed);
    drag_pixels({1, 0}, {2, 0});
    key(Qt::Key_Delete);
    EXPECT_EQ(rows(4, 1), std::vector<std::string>{"r..r"});
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    drag_pixels({0, 0}, {0, 0});
    drag_pixels({3, 0}, {3, 0});
    drag_pixels({3, 0}, {3, 2});
    drag_pixels({3, 2}, {3, 3});  // moving
    key(Qt::Key_Delete);          // the floating pixel goes, its hole stays
    EXPECT_EQ(rows(4, 4), (std::vector<std::string>{"r...", "....", "....", "...."}));
    EXPECT_EQ(editor->document.undo_stack().size(), 2u);
    editor->undo();
    EXPECT_EQ(rows(4, 1), std::vector<std::string>{"r..r"});
}

// Keys typed into a text field of the main window stay there.
TEST_F(Selecting, KeysInATextFieldAreTheFieldsOwn) {
    drag_pixels({0, 0}, {3, 3});
    auto* field = new QLineEdit(editor->sidebar);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(selected(), QRect(0, 0, 4, 4));
    EXPECT_FALSE(editor->tools.context().selection.floating);
    delete field;
}

// Another frame, a New or an Open: nothing is selected and nothing floats.
TEST_F(Selecting, AnotherFrameStartsWithoutASelection) {
    paint(256, 0, 0, kRed);
    drag_pixels({0, 0}, {1, 1});
    key(Qt::Key_Right);
    editor->_select_frame(32);
    EXPECT_EQ(selected(), std::nullopt);
    EXPECT_FALSE(editor->tools.context().selection.floating);
    EXPECT_FALSE(editor->canvas->selection_overlay->isVisible());
    EXPECT_EQ(pixel_at(frame(256), 0, 0), kRed);  // the move was never made
}

}  // namespace

namespace {

using ToolsMenu = EditorTest;

// Every tool with its key; choosing one makes it the current tool, and the menu marks it.
TEST_F(ToolsMenu, ListsEveryToolWithItsKey) {
    QStringList seen;
    for (QAction* action : editor->tools_menu->actions()) seen << action->text() + " " + action->shortcut().toString();
    EXPECT_EQ(seen, (QStringList{"Pencil P", "Eraser E", "Fill F", "Dropper D", "Line L", "Rectangle R", "Ellipse O",
                                 "Select M", "Hotspot H"}));
    editor->tools_menu->actions()[5]->trigger();
    EXPECT_EQ(editor->tools.current_tool(), "rectangle");
    EXPECT_TRUE(editor->toolbar->tool_buttons.at("rectangle")->isChecked());
    emit editor->tools_menu->aboutToShow();
    EXPECT_TRUE(editor->tools_menu->actions()[5]->isChecked());
    EXPECT_FALSE(editor->tools_menu->actions()[0]->isChecked());
}

}  // namespace
