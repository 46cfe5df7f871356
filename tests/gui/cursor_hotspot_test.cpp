// A cursor's hotspot in the editor: the crosshair on the canvas and the hotspot tool (h).
#include <array>

#include "editor_fixture.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

namespace {

class CursorHotspot : public EditorTest {
protected:
    // A 32 x 32 cursor with its hotspot at (5, 7), opened and shown at scale 8 from its corner.
    void open_cursor() {
        const QString path = home.filePath("pointer.cur");
        // A cursor's directory holds the hotspot where an icon's holds planes and depth.
        ASSERT_TRUE(write_file(path, make_ico({{bitmap_entry(gradient_pattern(32, 32, 3), 32), 32, 32, 7, 5}}, 2)));
        open_and_wait(path);
        ASSERT_TRUE(script.errors.empty());
        ASSERT_EQ(editor->document.active_frame(), 32);
        show_at(8);
    }
    // The colours the view shows across each arm of the marker of image pixel (x, y), six
    // device pixels from its centre: black edge, white core, black edge.
    struct Cross {
        QRgb centre;
        std::array<QRgb, 3> horizontal, vertical;
    };
    Cross cross_at(int x, int y) {
        const QImage shown = canvas_pixels();
        const QPoint c = at(x, y);
        auto rgb = [&](QPoint p) { return shown.pixel(p) & 0xffffff; };
        return {rgb(c),
                {rgb(c + QPoint(6, -1)), rgb(c + QPoint(6, 0)), rgb(c + QPoint(6, 1))},
                {rgb(c + QPoint(-1, -6)), rgb(c + QPoint(0, -6)), rgb(c + QPoint(1, -6))}};
    }
};

constexpr QRgb kCrossWhite = 0xffffff, kCrossBlack = 0;

}  // namespace

// The cursor's hotspot shows as a crosshair centred on its pixel, in device pixels, over the
// frame: a white core in a black edge. An icon shows none.
TEST_F(CursorHotspot, TheCanvasMarksTheActiveFramesHotspot) {
    open_cursor();
    ASSERT_EQ(editor->document.hotspot(32), QPoint(5, 7));
    ASSERT_EQ(canvas()->marker(), (PixelPos{5, 7}));
    const Cross cross = cross_at(5, 7);
    const std::array<QRgb, 3> edge_core_edge{kCrossBlack, kCrossWhite, kCrossBlack};
    EXPECT_EQ(cross.centre, kCrossWhite);
    EXPECT_EQ(cross.horizontal, edge_core_edge);  // the arms reach past the pixel's own block
    EXPECT_EQ(cross.vertical, edge_core_edge);
    // Without the marker the view differs only inside the cross's box around that centre.
    const QImage marked = canvas_pixels();
    canvas()->set_marker(std::nullopt);
    const QImage plain = canvas_pixels();
    const QRect box(at(5, 7) - QPoint(12, 12), QSize(25, 25));  // 1.5 blocks each way at scale 8
    int differing = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                EXPECT_TRUE(box.contains(x, y)) << x << ", " << y;
            }
    EXPECT_GT(differing, 4 * 12);
    canvas()->set_marker(PixelPos{5, 7});

    const QString icon = home.filePath("app.ico");
    ASSERT_TRUE(write_file(icon, make_ico({{bitmap_entry(gradient_pattern(32, 32, 3), 32), 32, 32}})));
    open_and_wait(icon);
    EXPECT_EQ(canvas()->marker(), std::nullopt);
}

// With the hotspot tool (key h) a click moves the hotspot to the pixel clicked, one undo step
// that takes the marker along; a click outside the frame does nothing.
TEST_F(CursorHotspot, TheHotspotToolSetsItWithAClickAndUndoTakesItBack) {
    open_cursor();
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_H);
    ASSERT_EQ(editor->tools.current_tool(), "hotspot");
    EXPECT_TRUE(editor->toolbar->tool_buttons.at("hotspot")->isChecked());
    const QImage before = frame(32);
    click(at(20, 12));
    EXPECT_EQ(editor->document.hotspot(32), QPoint(20, 12));
    EXPECT_EQ(canvas()->marker(), (PixelPos{20, 12}));
    EXPECT_EQ(cross_at(20, 12).horizontal[1], kCrossWhite);
    EXPECT_EQ(frame(32), before);  // no pixel drawn
    EXPECT_TRUE(editor->document.is_modified());
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);

    click(at(40, 40));  // beyond the 32 frame
    EXPECT_EQ(editor->document.hotspot(32), QPoint(20, 12));
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);

    editor->undo();
    EXPECT_EQ(editor->document.hotspot(32), QPoint(5, 7));
    EXPECT_EQ(canvas()->marker(), (PixelPos{5, 7}));
    EXPECT_FALSE(editor->document.is_modified());
    editor->redo();
    EXPECT_EQ(editor->document.hotspot(32), QPoint(20, 12));
}
