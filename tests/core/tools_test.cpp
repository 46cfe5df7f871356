// The tools without any widget: the registry, and the ToolBox driving the document through
// the context, with a view that records what it is asked to show.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "document/icon_document.h"
#include "tools/tool_box.h"
#include "tools/tool_registry.h"

using namespace glimmer;

namespace {

// What the canvas would show, as the tools tell it.
struct RecordingView : ToolView {
    std::map<std::pair<int, int>, Rgba> shown;
    int redraws = 0;
    int overlay_changes = 0;

    void show_pixel(PixelPos p, Rgba color) override { shown[{p.x, p.y}] = color; }
    void repaint_shown(std::vector<PixelPos>&) override {}
    void redraw() override { ++redraws; }
    void overlay_changed() override { ++overlay_changes; }
    QPoint visible_top_left() const override { return {0, 0}; }
};

struct Tools {
    IconDocument doc;
    ToolBox box{doc};
    RecordingView view;
    std::vector<Rgba> used;

    Tools() {
        box.context().view = &view;
        box.context().color_used = [this](Rgba c) { used.push_back(c); };
        box.context().set_color = [this](Rgba c) { box.context().current_color = c; };
    }
    Rgba at(int x, int y) const { return pixel_at(doc.active_image(), x, y); }
    int painted() const {
        int n = 0;
        const QImage& frame = doc.active_image();
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) n += pixel_at(frame, x, y) != Rgba{};
        return n;
    }
};

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kClear{0, 0, 0, 0};

}  // namespace

TEST(ToolRegistry, EveryToolHasItsOwnIdKeyAndPicture) {
    std::set<QString> ids;
    std::set<int> keys;
    for (const ToolInfo& tool : tool_registry()) {
        EXPECT_TRUE(ids.insert(tool.tool_id()).second) << tool.id;
        EXPECT_TRUE(keys.insert(tool.key).second) << tool.id;
        EXPECT_EQ(find_tool(tool.tool_id()), &tool);
        EXPECT_EQ(tool_for_key(tool.key), &tool);
        const QString named = QStringLiteral("%1 (%2)").arg(tool.tool_name(), tool.letter());
        EXPECT_EQ(tool.tooltip(), tool.hint ? named + ": " + tool.tool_hint() : named);
        ASSERT_NE(tool.make(), nullptr) << tool.id;
        // A tool brings a picture file or draws its own picture.
        EXPECT_NE(tool.picture_file == nullptr, drawn_tool_picture(tool.tool_id(), 32).isNull()) << tool.id;
    }
    EXPECT_EQ(ids, (std::set<QString>{"pencil", "eraser", "fill", "dropper", "line", "rectangle", "ellipse", "select",
                                      "hotspot"}));
    EXPECT_EQ(find_tool("brush"), nullptr);
    EXPECT_EQ(tool_for_key(Qt::Key_Z), nullptr);
}

TEST(ToolBox, StrokeIsOneStepAndGoesOnWithTheToolChosenMidStroke) {
    Tools t;
    t.box.context().current_color = kRed;
    EXPECT_EQ(t.box.current_tool(), "pencil");
    t.box.press({0, 0});
    EXPECT_TRUE(t.box.is_drawing());
    t.box.drag({4, 0});  // the line from the press: no gaps
    for (int x = 0; x <= 4; ++x) EXPECT_EQ(t.at(x, 0), kRed) << x;
    t.box.set_tool("eraser");  // the rest of the stroke erases, from the pixel the pencil left
    t.box.drag({1, 0});
    t.box.release();
    EXPECT_FALSE(t.box.is_drawing());
    EXPECT_EQ(t.at(0, 0), kRed);
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(t.at(x, 0), kClear) << x;
    EXPECT_EQ(t.at(4, 0), kRed);
    EXPECT_EQ(t.doc.undo_stack().size(), 1u);
    EXPECT_EQ(t.used, std::vector<Rgba>{kRed});  // a colour is used when it is drawn with
    t.doc.undo();
    EXPECT_EQ(t.painted(), 0);
}

TEST(ToolBox, DropperAndFillEndTheStrokeWhereTheyAreApplied) {
    Tools t;
    t.box.set_tool("fill");
    t.box.context().current_color = kRed;
    t.box.press({-1, 3});  // outside: nothing, but the stroke has begun
    EXPECT_TRUE(t.box.is_drawing());
    t.box.release();
    t.box.press({3, 3});
    EXPECT_FALSE(t.box.is_drawing());
    EXPECT_EQ(t.painted(), 256 * 256);
    t.box.release();

    t.box.set_tool("dropper");
    t.box.context().current_color = kClear;
    t.box.press({10, 10});
    EXPECT_FALSE(t.box.is_drawing());
    EXPECT_EQ(t.box.context().current_color, kRed);
}

TEST(ToolBox, ShapeIsShownOnTheViewAloneUntilTheRelease) {
    Tools t;
    t.box.set_tool("rectangle");
    t.box.context().current_color = kRed;
    t.box.press({2, 2});
    t.box.drag({5, 4}, {.shift = true});  // a square, towards the pointer
    EXPECT_EQ(t.painted(), 0);
    EXPECT_EQ(t.view.shown.at({5, 5}), kRed);
    EXPECT_EQ(t.view.shown.size(), 12u);

    // An undo takes the live shape off the view, and nothing of it reaches the frame.
    t.box.cancel();
    EXPECT_EQ(t.view.shown.at({5, 5}), kClear);
    t.box.release();
    EXPECT_EQ(t.painted(), 0);

    t.box.press({2, 2});
    t.box.drag({5, 4}, {.ctrl = true});  // filled
    t.box.release();
    EXPECT_EQ(t.painted(), 4 * 3);
    EXPECT_EQ(t.at(3, 3), kRed);
}

TEST(ToolBox, SelectionMovesAsFloatingPixelsUntilDroppedOrCancelled) {
    Tools t;
    t.doc.edit_pixels(256, [](QImage& frame) {
        set_pixel(frame, 1, 1, kRed);
        return 1;
    });
    t.box.set_tool("select");
    t.box.press({0, 0});
    t.box.drag({2, 2});
    t.box.release();
    ASSERT_EQ(t.box.context().selection.rect, QRect(0, 0, 3, 3));
    EXPECT_TRUE(t.box.overlay().ants);

    // The arrows move it, whichever tool is chosen; an undo puts the pixels back.
    t.box.set_tool("pencil");
    EXPECT_TRUE(t.box.key(ToolKey::Right8));
    ASSERT_TRUE(t.box.context().selection.floating);
    EXPECT_EQ(pixel_at(t.box.shown_frame(), 9, 1), kRed);
    EXPECT_EQ(t.at(1, 1), kRed);  // the document sees nothing yet
    EXPECT_TRUE(t.box.cancel());
    EXPECT_FALSE(t.box.context().selection.floating);
    EXPECT_EQ(t.box.context().selection.rect, QRect(0, 0, 3, 3));

    // Moved and dropped: one step.
    const size_t steps = t.doc.undo_stack().size();
    EXPECT_TRUE(t.box.key(ToolKey::Down));
    EXPECT_TRUE(t.box.key(ToolKey::Drop));
    EXPECT_EQ(t.at(1, 1), kClear);
    EXPECT_EQ(t.at(1, 2), kRed);
    EXPECT_EQ(t.doc.undo_stack().size(), steps + 1);

    // Without a selection the arrows are no tool's.
    EXPECT_TRUE(t.box.key(ToolKey::SelectNone));
    EXPECT_FALSE(t.box.key(ToolKey::Left));
    EXPECT_FALSE(t.box.key(ToolKey::SelectNone));
}

TEST(ToolBox, HotspotToolMovesTheHotspotAndTheCrosshairFollows) {
    Tools t;
    EXPECT_FALSE(t.box.overlay().crosshair);  // no cursor, no crosshair
    t.box.set_tool("hotspot");
    t.box.press({300, 3});  // outside the frame: nothing
    EXPECT_FALSE(t.doc.has_hotspots());
    t.box.press({7, 3});
    t.box.release();
    EXPECT_EQ(t.doc.hotspot(256), QPoint(7, 3));
    EXPECT_EQ(t.box.overlay().crosshair, (PixelPos{7, 3}));
    EXPECT_FALSE(t.box.is_drawing());
}
