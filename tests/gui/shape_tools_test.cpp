// The line, rectangle and ellipse tools on the real widgets.
#include <QCheckBox>
#include <set>

#include "editor_fixture.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

class ShapeTools : public AtScaleEight {
protected:
    void send(QEvent::Type type, PixelPos p, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers mods) {
        const QPoint pos = at(p.x, p.y);
        QMouseEvent event(type, QPointF(pos), view()->mapToGlobal(QPointF(pos)), button, buttons, mods);
        QApplication::sendEvent(view(), &event);
    }
    void start(PixelPos p, Qt::KeyboardModifiers mods = {}) {
        send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    }
    void move(PixelPos p, Qt::KeyboardModifiers mods = {}) {
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
    }
    void finish(PixelPos p, Qt::KeyboardModifiers mods = {}) {
        send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
    }
    // The pixels of the active frame that are not transparent, as text rows over the box
    // (0, 0)-(w - 1, h - 1); '#' where the pixel has `color`, '?' where another colour.
    std::vector<std::string> rows(int w, int h, Rgba color) {
        const QImage& image = editor->document.active_image();
        std::vector<std::string> out(h, std::string(w, '.'));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Rgba c = pixel_at(image, x, y);
                if (c.a != 0) out[y][x] = c == color ? '#' : '?';
            }
        return out;
    }
    // The colour the screen shows at the middle of image pixel (x, y).
    QRgb shown(const QImage& shot, int x, int y) { return shot.pixel(at(x, y)); }
};

struct ShapeCase {
    const char* name;
    const char* tool;
    PixelPos from, to;
    Qt::KeyboardModifiers mods;
    bool fill_option;
    std::vector<std::string> expected;
};

class ShapeDrawn : public ShapeTools, public ::testing::WithParamInterface<ShapeCase> {};

// Drawn with a press, a drag through another point and the release: the frame holds the
// shape from the press to the release alone.
TEST_P(ShapeDrawn, HoldsTheHandDrawnPixels) {
    const ShapeCase& c = GetParam();
    editor->_set_tool(c.tool);
    editor->toolbar->shape_fill_box->setChecked(c.fill_option);
    const Rgba red = rgba(255, 0, 0, 255);
    editor->_set_color(red);
    start(c.from, c.mods);
    move({9, 9}, c.mods);
    move(c.to, c.mods);
    finish(c.to, c.mods);
    const int h = static_cast<int>(c.expected.size());
    EXPECT_EQ(rows(static_cast<int>(c.expected[0].size()), h, red), c.expected);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeDrawn,
    ::testing::Values(
        ShapeCase{"line",
                  "line",
                  {1, 1},
                  {6, 3},
                  {},
                  false,
                  {"..........", ".##.......", "...##.....", ".....##...", ".........."}},
        ShapeCase{"line_shift_horizontal",
                  "line",
                  {1, 1},
                  {6, 2},
                  Qt::ShiftModifier,
                  false,
                  {"........", ".######.", "........", "........"}},
        ShapeCase{"line_shift_diagonal",
                  "line",
                  {5, 1},
                  {1, 6},
                  Qt::ShiftModifier,
                  false,
                  {".......", ".....#.", "....#..", "...#...", "..#....", ".#.....", "#......"}},
        ShapeCase{"rectangle",
                  "rectangle",
                  {5, 3},
                  {1, 1},
                  {},
                  false,
                  {".......", ".#####.", ".#...#.", ".#####.", "......."}},
        ShapeCase{"rectangle_ctrl_fills",
                  "rectangle",
                  {1, 1},
                  {3, 2},
                  Qt::ControlModifier,
                  false,
                  {".....", ".###.", ".###.", "....."}},
        // Alt+drag belongs to the window manager on many desktops: it draws the outline.
        ShapeCase{"rectangle_alt_outlines",
                  "rectangle",
                  {1, 1},
                  {3, 3},
                  Qt::AltModifier,
                  false,
                  {".....", ".###.", ".#.#.", ".###.", "....."}},
        ShapeCase{
            "rectangle_option_fills", "rectangle", {1, 1}, {3, 2}, {}, true, {".....", ".###.", ".###.", "....."}},
        ShapeCase{"rectangle_option_and_ctrl_outline",
                  "rectangle",
                  {1, 1},
                  {3, 3},
                  Qt::ControlModifier,
                  true,
                  {".....", ".###.", ".#.#.", ".###.", "....."}},
        ShapeCase{"rectangle_shift_square",
                  "rectangle",
                  {1, 1},
                  {3, 2},
                  Qt::ShiftModifier,
                  false,
                  {".....", ".###.", ".#.#.", ".###.", "....."}},
        ShapeCase{"circle",
                  "ellipse",
                  {0, 0},
                  {7, 7},
                  {},
                  false,
                  {"..####..", ".#....#.", "#......#", "#......#", "#......#", "#......#", ".#....#.", "..####..",
                   "........"}},
        ShapeCase{"ellipse_shift_circle",
                  "ellipse",
                  {0, 0},
                  {4, 2},
                  Qt::ShiftModifier,
                  false,
                  {".###.", "#...#", "#...#", "#...#", ".###.", "....."}},
        ShapeCase{"ellipse_filled",
                  "ellipse",
                  {0, 0},
                  {6, 3},
                  Qt::ControlModifier,
                  false,
                  {".#####.", "#######", "#######", ".#####.", "......."}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShapeTools, TheDragShowsTheShapeLiveAndTheReleaseWritesItAsOneStep) {
    editor->_set_tool("rectangle");
    const Rgba red = rgba(255, 0, 0, 255);
    editor->_set_color(red);
    const QImage blank = canvas_pixels();  // the transparent frame over the backdrop
    const auto before = [&](int x, int y) { return shown(blank, x, y); };
    start({2, 2});
    move({6, 5});
    QImage shot = canvas_pixels();
    EXPECT_EQ(shown(shot, 6, 2), qRgb(255, 0, 0));
    EXPECT_EQ(shown(shot, 2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(shown(shot, 4, 4), before(4, 4));               // the inside stays
    EXPECT_EQ(pixel_at(frame(256), 6, 2), rgba(0, 0, 0, 0));  // only shown, not drawn yet
    move({4, 3});                                             // smaller: the old corner goes
    shot = canvas_pixels();
    EXPECT_EQ(shown(shot, 6, 2), before(6, 2));
    EXPECT_EQ(shown(shot, 6, 5), before(6, 5));
    EXPECT_EQ(shown(shot, 4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);  // the step the press began
    finish({4, 3});
    EXPECT_EQ(rows(8, 6, red),
              (std::vector<std::string>{"........", "........", "..###...", "..###...", "........", "........"}));
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    EXPECT_TRUE(editor->document.is_modified());
    editor->undo();
    EXPECT_EQ(rows(8, 6, red), std::vector<std::string>(6, "........"));
    EXPECT_EQ(shown(canvas_pixels(), 4, 3), before(4, 3));
}

// Every pixel takes the colour's four channels, as the pencil writes them: a half-transparent
// line over red pixels replaces them; a line of the clear colour erases.
TEST_F(ShapeTools, WritesAllFourChannelsOverWhatWasThere) {
    for (int x = 0; x < 6; ++x) paint(256, x, 1, rgba(255, 0, 0, 255));
    editor->_set_tool("line");
    const Rgba glass = rgba(10, 20, 30, 128);
    editor->_set_color(glass);
    start({0, 1});
    move({3, 1});
    finish({3, 1});
    for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel_at(frame(256), x, 1), x <= 3 ? glass : rgba(255, 0, 0, 255)) << x;
    editor->_set_color(rgba(0, 0, 0, 0));
    start({5, 1});
    move({4, 1});
    finish({4, 1});
    EXPECT_EQ(pixel_at(frame(256), 4, 1), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel_at(frame(256), 5, 1), rgba(0, 0, 0, 0));
    EXPECT_EQ(editor->document.undo_stack().size(), 2u);
}

// A shape clipped by the frame's edge draws what lies inside; one on a frame that is not the
// master locks that frame in the same step.
TEST_F(ShapeTools, ClipsAtTheEdgeAndLocksAFrameDrawnByHand) {
    editor->_select_frame(16);
    ASSERT_EQ(editor->document.active_frame(), 16);
    editor->_set_tool("rectangle");
    const Rgba blue = rgba(0, 0, 255, 255);
    editor->_set_color(blue);
    start({12, 12});
    move({40, 40});
    finish({40, 40});
    std::vector<std::string> expected(16, std::string(16, '.'));
    expected[12] = "............####";
    for (int y = 13; y < 16; ++y) expected[y][12] = '#';
    EXPECT_EQ(rows(16, 16, blue), expected);
    EXPECT_TRUE(editor->document.locked_frames().count(16));
    editor->undo();
    EXPECT_FALSE(editor->document.locked_frames().count(16));
    EXPECT_EQ(rows(16, 16, blue), std::vector<std::string>(16, std::string(16, '.')));
}

// Another tool chosen during the drag takes the live shape away unwritten; so does undo.
TEST_F(ShapeTools, AnotherToolOrUndoDuringTheDragDropsTheShape) {
    editor->_set_color(rgba(255, 0, 0, 255));
    const QRgb before = canvas_pixels().pixel(at(3, 3));
    for (int way = 0; way < 2; ++way) {
        editor->_set_tool("rectangle");
        start({1, 1});
        move({3, 3});
        ASSERT_EQ(shown(canvas_pixels(), 3, 3), qRgb(255, 0, 0));
        if (way == 0)
            editor->_set_tool("pencil");
        else
            editor->undo();
        EXPECT_EQ(shown(canvas_pixels(), 3, 3), before) << way;
        finish({3, 3});
        EXPECT_EQ(pixel_at(frame(256), 3, 3), rgba(0, 0, 0, 0)) << way;
        EXPECT_TRUE(editor->document.undo_stack().empty()) << way;
    }
}

// Page Down during the drag shows another frame: the shape goes with the frame it was drawn
// on, and nothing of it is written into either frame.
TEST_F(ShapeTools, AnotherFrameDuringTheDragDropsTheShape) {
    editor->_set_color(rgba(255, 0, 0, 255));
    editor->_set_tool("rectangle");
    start({1, 1});
    move({3, 3});
    canvas()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    ASSERT_EQ(editor->document.active_frame(), 128);
    move({4, 4});
    finish({4, 4});
    for (int size : {256, 128})
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(pixel_at(frame(size), x, y), rgba(0, 0, 0, 0)) << size << " " << x;
    EXPECT_TRUE(editor->document.undo_stack().empty());
}

}  // namespace
