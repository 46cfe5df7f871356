// The timeline under the canvas on the real widgets: when it shows, its verbs as undo steps,
// drawing and undo on the current frame, play at true size, the onion skin, and animations
// through Open, Save and Save As.
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

#include "anifile/ani.h"
#include "editor_fixture.h"
#include "panels/timeline_strip.h"
#include "support/ani_builder.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

class Timeline : public AtScaleEight {
protected:
    TimelineStrip* strip() { return editor->_timeline(); }
    QAction* view_entry(const char* name) {
        return editor->view_menu->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly)
                   ? editor->view_menu->findChild<QAction*>(QString::fromLatin1(name))
                   : root->findChild<QAction*>(QString::fromLatin1(name));
    }
    void clicked(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // A pencil stroke of one pixel on the canvas, in the current colour.
    void draw(int x, int y, Rgba color) {
        editor->_set_color(color);
        editor->_set_tool("pencil");
        click(at(x, y));
    }
    Rgba pixel(int animation, int x, int y) {
        return pixel_at(editor->document.animation_frames(animation).at(256), x, y);
    }
    int checked_cell() {
        for (size_t i = 0; i < strip()->cells.size(); ++i)
            if (strip()->cells[i]->isChecked()) return int(i);
        return -1;
    }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = home.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QByteArray read(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
};

const Rgba kTimelineRed{255, 0, 0, 255};
const Rgba kTimelineBlue{0, 0, 255, 255};

}  // namespace

TEST_F(Timeline, ShowsForAnAnimationOrWhenAskedFor) {
    EXPECT_FALSE(strip()->isVisible());
    QAction* entry = view_entry("view_timeline");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_TRUE(strip()->isVisible());
    clicked(strip()->duplicate_button);
    ASSERT_EQ(editor->document.animation_count(), 2);
    entry->trigger();  // not asked for, but an animation
    EXPECT_TRUE(strip()->isVisible());
    editor->undo();
    EXPECT_EQ(editor->document.animation_count(), 1);
    EXPECT_FALSE(strip()->isVisible());
}

TEST_F(Timeline, EachVerbOnItsButtonIsOneUndoStep) {
    view_entry("view_timeline")->trigger();
    draw(0, 0, kTimelineRed);
    clicked(strip()->duplicate_button);  // frame 2: red too
    clicked(strip()->add_button);        // frame 3: blank
    ASSERT_EQ(strip()->cells.size(), 3u);
    EXPECT_EQ(checked_cell(), 2);
    EXPECT_EQ(pixel(1, 0, 0), kTimelineRed);
    EXPECT_EQ(pixel(2, 0, 0), Rgba{});

    clicked(strip()->cells[0]);
    EXPECT_EQ(editor->document.current_animation(), 0);
    EXPECT_FALSE(strip()->earlier_button->isEnabled());
    clicked(strip()->later_button);  // the red frame goes second, and stays the one edited
    EXPECT_EQ(editor->document.current_animation(), 1);
    EXPECT_EQ(checked_cell(), 1);

    // The duration typed in milliseconds, said in jiffies too.
    strip()->duration_box->setFocus();
    strip()->duration_box->selectAll();
    QTest::keyClicks(strip()->duration_box, "250");
    QTest::keyClick(strip()->duration_box, Qt::Key_Return);
    EXPECT_EQ(editor->document.duration(1), 250);
    EXPECT_EQ(strip()->jiffies_label->text(), "(15 jiffies)");
    EXPECT_TRUE(strip()->cells[1]->text().contains("250 ms"));
    clicked(strip()->all_button);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(editor->document.duration(i), 250);
    clicked(strip()->delete_button);
    EXPECT_EQ(editor->document.animation_count(), 2);

    // Back through every step: delete, all durations, one duration, the move, add, duplicate.
    const int counts[] = {3, 3, 3, 3, 2, 1};
    for (int count : counts) {
        editor->undo();
        EXPECT_EQ(editor->document.animation_count(), count);
        EXPECT_EQ(int(strip()->cells.size()), count);
    }
    EXPECT_EQ(editor->document.duration(0), kDefaultFrameMs);
    EXPECT_EQ(pixel(0, 0, 0), kTimelineRed);  // the stroke is the step before them
}

TEST_F(Timeline, DrawingIsOnTheCurrentFrameAndUndoGoesBackToIt) {
    clicked(strip()->add_button);
    ASSERT_EQ(editor->document.current_animation(), 1);
    draw(3, 3, kTimelineBlue);
    EXPECT_EQ(pixel(1, 3, 3), kTimelineBlue);
    EXPECT_EQ(pixel(0, 3, 3), Rgba{});
    // The canvas and the strip's cell show frame 2; the canvas shows frame 1 once it is chosen.
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 3, 3), kTimelineBlue);
    clicked(strip()->cells[0]);
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 3, 3), Rgba{});
    editor->undo();
    EXPECT_EQ(editor->document.current_animation(), 1);
    EXPECT_EQ(checked_cell(), 1);
    EXPECT_EQ(pixel(1, 3, 3), Rgba{});
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 3, 3), Rgba{});
}

TEST_F(Timeline, PlayShowsEachFrameAtItsTrueSizeForItsDuration) {
    editor->_select_frame(16);
    draw(0, 0, kTimelineRed);
    clicked(strip()->add_button);
    draw(0, 0, kTimelineBlue);
    ASSERT_TRUE(editor->document.set_duration(1, 40));
    clicked(strip()->cells[0]);
    clicked(strip()->play_button);
    ASSERT_TRUE(strip()->playing());
    EXPECT_EQ(strip()->play_button->text(), "Stop");
    auto preview_pixel = [&] {
        const QPixmap shown = strip()->preview_label->pixmap();
        EXPECT_EQ(shown.deviceIndependentSize().toSize() * shown.devicePixelRatio(), QSize(16, 16));
        return shown.toImage().convertToFormat(QImage::Format_RGB32).pixel(0, 0);
    };
    EXPECT_EQ(strip()->preview_frame(), 0);
    EXPECT_EQ(strip()->preview_wait_ms(), kDefaultFrameMs);
    EXPECT_EQ(preview_pixel(), qRgb(255, 0, 0));
    strip()->show_next_step();  // what the timer does when frame 1's time is over
    EXPECT_EQ(strip()->preview_frame(), 1);
    EXPECT_EQ(strip()->preview_wait_ms(), 40);
    EXPECT_EQ(preview_pixel(), qRgb(0, 0, 255));
    strip()->show_next_step();
    EXPECT_EQ(strip()->preview_frame(), 0);
    clicked(strip()->play_button);
    EXPECT_FALSE(strip()->playing());
    EXPECT_EQ(preview_pixel(), qRgb(255, 0, 0));  // the frame edited
}

TEST_F(Timeline, OnionSkinShowsThePreviousFrameFaintUnderTheCanvas) {
    draw(0, 0, kTimelineRed);
    draw(1, 0, kTimelineRed);
    clicked(strip()->add_button);
    draw(1, 0, kTimelineBlue);
    QAction* onion = view_entry("view_onion_skin");
    ASSERT_NE(onion, nullptr);
    onion->trigger();
    const Rgba faint_red{255, 0, 0, 64};
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 0, 0), faint_red);
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 1, 0), kTimelineBlue);
    EXPECT_EQ(pixel(1, 0, 0), Rgba{});  // the frame itself is as drawn
    // Erasing on the current frame shows the onion skin there again.
    editor->_set_tool("eraser");
    click(at(1, 0));
    EXPECT_EQ(pixel(1, 1, 0), Rgba{});
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 1, 0), faint_red);
    // The first frame has none before it.
    clicked(strip()->cells[0]);
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 2, 0), Rgba{});
    clicked(strip()->cells[1]);
    onion->trigger();
    EXPECT_EQ(pixel_at(editor->canvas->canvas_image, 0, 0), Rgba{});
}

TEST_F(Timeline, AnAniOpensAsFramesAndSavesBackByteForByte) {
    using namespace glimmer::fixtures;
    const QByteArray file =
        typical_ani({cursor_frame({32, 16}, 10, {3, 4}), cursor_frame({32, 16}, 20, {6, 7})}, {0, 1, 0}, {6, 12, 6});
    const QString path = write("busy.ani", file);
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty()) << script.errors.front().second.toStdString();
    EXPECT_TRUE(strip()->isVisible());
    ASSERT_EQ(strip()->cells.size(), 3u);
    EXPECT_TRUE(strip()->cells[1]->text().contains("200 ms"));
    EXPECT_EQ(editor->document.hotspot(32), QPoint(3, 4));

    // Save As proposes an animated cursor; the unchanged animation is the file it was.
    const QString copy = home.filePath("copy.ani");
    script.save_paths.push_back(copy);
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_TRUE(script.asked.back().place.endsWith("busy.ani")) << script.asked.back().place.toStdString();
    EXPECT_EQ(read(copy), file);
    // Save writes there again without asking, now with the change.
    clicked(strip()->cells[1]);
    clicked(strip()->delete_button);
    const size_t asked = script.asked.size();
    ASSERT_TRUE(editor->save_icon());
    EXPECT_EQ(script.asked.size(), asked);
    const Result<AniCursor, ani::Fault> saved = read_ani(read(copy));
    ASSERT_TRUE(saved.ok()) << ani::describe(saved.problem()).toStdString();
    EXPECT_EQ(saved->steps, (std::vector<AniStep>{{0, 6}, {0, 6}}));
    EXPECT_FALSE(editor->document.is_modified());
}

TEST_F(Timeline, AnAnimationIsNotSavedAsASingleFrameFile) {
    clicked(strip()->duplicate_button);
    const QString path = home.filePath("two.ico");
    script.save_paths.push_back(path);
    EXPECT_FALSE(editor->save_as_icon());
    EXPECT_TRUE(script.asked.back().place.endsWith(".ani")) << script.asked.back().place.toStdString();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_TRUE(script.errors.front().second.contains("Windows Animated Cursor (.ani)"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(editor->document.is_modified());
}
