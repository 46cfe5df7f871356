// A document's animation frames: the timeline's verbs and their undo steps, tools and undo on
// the current frame, locks and the modified state per frame, sizes shared by every frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/icon_document.h"

using namespace glimmer;

namespace {

Rgba shade(int n) {
    return {quint8(n * 40), quint8(255 - n * 40), 7, 255};
}

// A document of `count` animation frames; frame n has pixel (0, 0) of its 32 frame painted
// shade(n) and lasts 100 + n ms. Its history is empty and it is unmodified.
IconDocument animation(int count) {
    std::vector<AnimationFrame> frames;
    for (int n = 0; n < count; ++n) {
        AnimationFrame f;
        f.frames = blank_frames(32);
        set_pixel(f.frames.at(32), 0, 0, shade(n));
        f.duration_ms = 100 + n;
        frames.push_back(std::move(f));
    }
    IconDocument doc;
    doc.replace_from_open_animation(std::move(frames), "/tmp/a.ani", FileKind::AnimatedCursor);
    return doc;
}

// Each frame named by its mark (the shade it was painted with; -1 for none) with its duration,
// e.g. "0:100 1:101".
std::string sequence(const IconDocument& doc) {
    std::string out;
    for (int i = 0; i < doc.animation_count(); ++i) {
        const Rgba p = pixel_at(doc.animation_frames(i).at(32), 0, 0);
        int mark = -1;
        for (int n = 0; n < 8; ++n)
            if (p == shade(n)) mark = n;
        if (!out.empty()) out += ' ';
        out += std::to_string(mark) + ':' + std::to_string(doc.duration(i));
    }
    return out;
}

void paint(IconDocument& doc, int size, PixelPos at, Rgba color) {
    doc.begin_stroke();
    const PixelPos pixels[] = {at};
    doc.set_pixels(size, pixels, color);
    doc.settle_stroke();
}

}  // namespace

TEST(Animation, EachVerbIsOneUndoStepThatUndoAndRedoTrade) {
    struct Case {
        const char* name;
        int current;  // before the verb
        std::function<bool(IconDocument&)> verb;
        std::string after;
        int current_after;
    };
    const Case cases[] = {
        {"add blank", 1, [](IconDocument& d) { return d.add_animation_frame(false).ok(); }, "0:100 1:101 -1:101 2:102",
         2},
        {"duplicate", 0, [](IconDocument& d) { return d.add_animation_frame(true).ok(); }, "0:100 0:100 1:101 2:102",
         1},
        {"remove current", 1, [](IconDocument& d) { return d.remove_animation_frame(1).ok(); }, "0:100 2:102", 1},
        {"remove last", 2, [](IconDocument& d) { return d.remove_animation_frame(2).ok(); }, "0:100 1:101", 1},
        {"remove before", 2, [](IconDocument& d) { return d.remove_animation_frame(0).ok(); }, "1:101 2:102", 1},
        {"move forward", 0, [](IconDocument& d) { return d.move_animation_frame(0, 2); }, "1:101 2:102 0:100", 2},
        {"move back", 1, [](IconDocument& d) { return d.move_animation_frame(2, 0); }, "2:102 0:100 1:101", 2},
        {"duration", 0, [](IconDocument& d) { return d.set_duration(1, 250); }, "0:100 1:250 2:102", 0},
        {"duration clamped", 0, [](IconDocument& d) { return d.set_duration(2, 0); }, "0:100 1:101 2:1", 0},
        {"all durations", 2, [](IconDocument& d) { return d.set_all_durations(40); }, "0:40 1:40 2:40", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconDocument doc = animation(3);
        doc.set_current_animation(c.current);
        const std::string before = sequence(doc);
        std::vector<DocumentChange::Flags> reports;
        doc.on_change = [&](const DocumentChange& change) { reports.push_back(change.flags); };

        ASSERT_TRUE(c.verb(doc));
        EXPECT_EQ(sequence(doc), c.after);
        EXPECT_EQ(doc.current_animation(), c.current_after);
        EXPECT_EQ(doc.undo_stack().size(), 1u);
        EXPECT_TRUE(doc.is_modified());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0] & DocumentChange::Animation);

        doc.undo();
        EXPECT_EQ(sequence(doc), before);
        EXPECT_EQ(doc.current_animation(), c.current);
        EXPECT_FALSE(doc.is_modified());
        doc.redo();
        EXPECT_EQ(sequence(doc), c.after);
        EXPECT_EQ(doc.current_animation(), c.current_after);
        // The frames as the user sees them are the frames as kept: the one edited is the
        // document's own frames.
        EXPECT_EQ(&doc.animation_frames(doc.current_animation()), &doc.frames());
    }
}

TEST(Animation, RefusalsChangeNothing) {
    IconDocument one = animation(1);
    EXPECT_EQ(one.remove_animation_frame(0).problem().kind, Problem::Kind::LastAnimationFrame);
    IconDocument doc = animation(3);
    EXPECT_EQ(doc.remove_animation_frame(3).problem().kind, Problem::Kind::NoSuchAnimationFrame);
    EXPECT_FALSE(doc.move_animation_frame(1, 1));
    EXPECT_FALSE(doc.move_animation_frame(0, 3));
    EXPECT_FALSE(doc.set_duration(1, 101));
    EXPECT_FALSE(doc.set_duration(5, 10));
    EXPECT_EQ(sequence(doc), "0:100 1:101 2:102");
    EXPECT_TRUE(doc.undo_stack().empty());
    EXPECT_FALSE(doc.is_modified());
}

TEST(Animation, ToolsDrawOnTheCurrentFrameAndUndoShowsTheFrameItTakesBack) {
    IconDocument doc = animation(3);
    doc.set_current_animation(1);
    paint(doc, 32, {5, 5}, shade(6));
    EXPECT_EQ(pixel_at(doc.animation_frames(1).at(32), 5, 5), shade(6));
    for (int other : {0, 2}) EXPECT_EQ(pixel_at(doc.animation_frames(other).at(32), 5, 5), Rgba{});

    // Elsewhere now: the undo comes back to frame 1 and takes the pixel back there alone.
    doc.set_current_animation(2);
    std::vector<DocumentChange::Flags> reports;
    doc.on_change = [&](const DocumentChange& change) { reports.push_back(change.flags); };
    doc.undo();
    EXPECT_EQ(doc.current_animation(), 1);
    EXPECT_EQ(pixel_at(doc.frames().at(32), 5, 5), Rgba{});
    EXPECT_EQ(sequence(doc), "0:100 1:101 2:102");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0] & DocumentChange::Animation);
    EXPECT_FALSE(doc.is_modified());

    doc.set_current_animation(0);
    doc.redo();
    EXPECT_EQ(doc.current_animation(), 1);
    EXPECT_EQ(pixel_at(doc.frames().at(32), 5, 5), shade(6));
    EXPECT_TRUE(doc.is_modified());
}

TEST(Animation, LocksAndHotspotsBelongToEachFrame) {
    IconDocument doc = animation(2);
    // Drawing on a size that is not the master locks it in this animation frame only.
    paint(doc, 16, {1, 1}, shade(5));
    EXPECT_TRUE(doc.locked_frames().count(16));
    EXPECT_FALSE(doc.animation_locks(1).count(16));
    ASSERT_TRUE(doc.set_hotspot(32, {3, 4}));
    doc.set_current_animation(1);
    EXPECT_TRUE(doc.locked_frames().empty());
    EXPECT_TRUE(doc.hotspots().empty());
    EXPECT_EQ(doc.animation_hotspots(0).at(32), QPoint(3, 4));
    // The hotspot's undo goes back to frame 0 and takes it back there.
    doc.undo();
    EXPECT_EQ(doc.current_animation(), 0);
    EXPECT_TRUE(doc.hotspots().empty());
    EXPECT_TRUE(doc.locked_frames().count(16));
}

TEST(Animation, MadeFramesAreTakenForTheCurrentFrameAlone) {
    IconDocument doc = animation(2);
    doc.set_current_animation(1);
    const QImage master = doc.frames().at(32);
    FrameMap made;
    made[16] = blank_frame(16);
    set_pixel(made[16], 2, 2, shade(3));
    // The master of another frame is not this one's: refused.
    EXPECT_FALSE(doc.take_regenerated(doc.animation_frames(0).at(32), made));
    EXPECT_TRUE(doc.take_regenerated(master, made));
    EXPECT_EQ(pixel_at(doc.frames().at(16), 2, 2), shade(3));
    EXPECT_EQ(pixel_at(doc.animation_frames(0).at(16), 2, 2), Rgba{});
    // The saved state takes them too: made frames never make a document modified.
    EXPECT_FALSE(doc.is_modified());
}

TEST(Animation, SizesAreTheDocumentsInEveryFrame) {
    IconDocument doc = animation(3);
    doc.set_current_animation(1);
    ASSERT_TRUE(doc.add_frame(64, blank_frame(64)).ok());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(doc.animation_frames(i).count(64));
        EXPECT_EQ(doc.animation_frames(i).at(64).size(), QSize(64, 64));
        // The waiting frames' new master is their own master enlarged: its mark is still there.
        if (i != 1) EXPECT_NE(pixel_at(doc.animation_frames(i).at(64), 0, 0), Rgba{});
    }
    ASSERT_TRUE(doc.remove_frame(16).ok());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(doc.animation_frames(i).count(16));

    doc.set_current_animation(2);
    doc.undo();  // the removal of 16, on frame 1
    EXPECT_EQ(doc.current_animation(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(doc.animation_frames(i).count(16));
    doc.undo();  // the addition of 64
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(doc.animation_frames(i).count(64));
    EXPECT_EQ(sequence(doc), "0:100 1:101 2:102");
    EXPECT_FALSE(doc.is_modified());
}

TEST(Animation, TheHistoryKeepsTilesOfEachFrameNotWholeFrames) {
    // Thirty one-pixel strokes on the 128 frames, one on each animation frame, keep what thirty
    // on a single frame keep: a tile each, never a frame, and nothing of the frames not drawn on.
    IconDocument single = animation(1);
    ASSERT_TRUE(single.add_frame(128, blank_frame(128)).ok());
    IconDocument doc = animation(30);
    ASSERT_TRUE(doc.add_frame(128, blank_frame(128)).ok());
    const qsizetype single_before = single.history_bytes();
    const qsizetype before = doc.history_bytes();
    for (int i = 0; i < 30; ++i) {
        doc.set_current_animation(i);
        paint(doc, 128, {i * 4, i * 4}, shade(7));
        paint(single, 128, {i * 4, i * 4}, shade(7));
    }
    const qsizetype kept = doc.history_bytes() - before;
    EXPECT_LE(kept, single.history_bytes() - single_before);
    EXPECT_LT(kept, 30 * 128 * 128 * 4 / 2);
    // Removing a frame keeps that frame's pictures, and undo brings them back the same.
    const QImage picture = doc.animation_frames(4).at(128);
    ASSERT_TRUE(doc.remove_animation_frame(4).ok());
    EXPECT_EQ(sequence(doc).find("4:104"), std::string::npos);
    doc.undo();
    EXPECT_EQ(doc.animation_frames(4).at(128), picture);
}

TEST(Animation, NewAndOpenStartWithOneFrame) {
    IconDocument doc = animation(3);
    doc.new_document(64);
    EXPECT_EQ(doc.animation_count(), 1);
    EXPECT_EQ(doc.current_animation(), 0);
    EXPECT_EQ(doc.duration(0), kDefaultFrameMs);
    IconDocument opened = animation(3);
    opened.replace_from_open(blank_frames(256), {}, "/tmp/b.ico", FileKind::Icon);
    EXPECT_EQ(opened.animation_count(), 1);
    EXPECT_TRUE(opened.animation_source().isEmpty());
}
