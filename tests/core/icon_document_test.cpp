// The icon document without any view: the frame set, locks, the undo history, the modified
// state and what each operation reports.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "document/icon_document.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

using namespace glimmer;

namespace {

using Change = DocumentChange;

Rgba black() {
    return {0, 0, 0, 255};
}

// The document with a record of every change it reports.
struct Doc {
    struct Report {
        Change::Flags flags;
        int size;
        std::vector<PixelPos> pixels;
    };
    IconDocument doc;
    std::vector<Report> reports;

    Doc() {
        doc.on_change = [this](const Change& c) {
            reports.push_back({c.flags, c.size, std::vector<PixelPos>(c.pixels.begin(), c.pixels.end())});
        };
    }
    // One press-to-release stroke that paints `pixels` on the frame of `size`.
    void stroke(int size, std::vector<PixelPos> pixels, Rgba color = black()) {
        doc.begin_stroke();
        doc.set_pixels(size, pixels, color);
        doc.settle_stroke();
    }
    Rgba at(int size, int x, int y) const { return pixel_at(doc.frames().at(size), x, y); }
    std::vector<int> sizes() const {
        std::vector<int> out;
        for (const auto& [size, image] : doc.frames()) out.push_back(size);
        return out;
    }
};

}  // namespace

TEST(IconDocument, StartsWithTheFiveBlankStandardSizes) {
    const IconDocument doc;
    ASSERT_EQ(doc.frames().size(), 5u);
    EXPECT_TRUE(same_frames(doc.frames(), blank_frames(256)));
    EXPECT_EQ(doc.active_frame(), 256);
    EXPECT_EQ(doc.master_size(), 256);
    EXPECT_TRUE(doc.locked_frames().empty());
    EXPECT_TRUE(doc.undo_stack().empty());
    EXPECT_TRUE(doc.redo_stack().empty());
    EXPECT_TRUE(doc.file_path().isEmpty());
    EXPECT_EQ(doc.file_kind(), FileKind::None);
    EXPECT_FALSE(doc.is_modified());
}

TEST(IconDocument, NewMakesBlankFramesUpToTheMasterAndStartsAfresh) {
    struct Case {
        int master;
        std::vector<int> sizes;
    };
    const Case cases[] = {{100, {64, 32, 16}}, {32, {32, 16}}, {256, {256, 128, 64, 32, 16}}};
    for (const Case& c : cases) {
        Doc d;
        d.doc.replace_from_open(blank_frames(256), {16, 64}, "/tmp/a.ico", FileKind::Icon);
        d.stroke(64, {{1, 1}});
        d.doc.undo();
        d.reports.clear();

        d.doc.new_document(c.master);
        EXPECT_EQ(d.sizes(), c.sizes) << c.master;
        EXPECT_TRUE(same_frames(d.doc.frames(), blank_frames(c.master)));
        EXPECT_EQ(d.doc.active_frame(), c.sizes.front());
        EXPECT_EQ(d.doc.master_size(), c.master);
        EXPECT_TRUE(d.doc.locked_frames().empty());
        EXPECT_TRUE(d.doc.undo_stack().empty());
        EXPECT_TRUE(d.doc.redo_stack().empty());
        // The path is remembered, but the document is no file's: Save asks for a name.
        EXPECT_EQ(d.doc.file_path(), "/tmp/a.ico");
        EXPECT_EQ(d.doc.file_kind(), FileKind::None);
        EXPECT_FALSE(d.doc.is_modified());
        ASSERT_EQ(d.reports.size(), 1u);
        EXPECT_EQ(d.reports[0].flags, Change::everything());
    }
}

TEST(IconDocument, ReplaceFromOpenTakesTheFilesFramesAndLocksWithAFreshHistory) {
    Doc d;
    d.stroke(256, {{0, 0}});
    FrameMap opened;
    opened.emplace(48, blank_frame(48));
    opened.emplace(20, blank_frame(20));
    d.reports.clear();
    d.doc.replace_from_open(opened, {48}, "/tmp/b.cur", FileKind::Cursor);
    EXPECT_EQ(d.sizes(), (std::vector<int>{48, 20}));
    EXPECT_EQ(d.doc.active_frame(), 48);
    EXPECT_EQ(d.doc.master_size(), 48);
    EXPECT_EQ(d.doc.locked_frames(), std::set<int>{48});
    EXPECT_EQ(d.doc.file_path(), "/tmp/b.cur");
    EXPECT_EQ(d.doc.file_kind(), FileKind::Cursor);
    EXPECT_TRUE(d.doc.undo_stack().empty());
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_EQ(d.reports.size(), 1u);
    d.doc.undo();  // nothing of the old document comes back
    EXPECT_EQ(d.sizes(), (std::vector<int>{48, 20}));
}

TEST(IconDocument, SetPixelsClipsToTheFrameAndReportsExactlyWhatChanged) {
    Doc d;
    d.doc.set_pixels(16, std::vector<PixelPos>{{0, 0}, {-1, 3}, {16, 0}, {3, 16}, {15, 15}}, black());
    ASSERT_EQ(d.reports.size(), 1u);
    // The first change modifies; a hand edit of a frame other than the master locks it.
    EXPECT_EQ(d.reports[0].flags, Change::Pixels | Change::Modified | Change::Locks);
    EXPECT_EQ(d.reports[0].size, 16);
    EXPECT_EQ(d.reports[0].pixels, (std::vector<PixelPos>{{0, 0}, {15, 15}}));
    EXPECT_EQ(d.at(16, 15, 15), black());

    // Pixels that have the colour already are neither written nor reported.
    d.doc.set_pixels(16, std::vector<PixelPos>{{0, 0}, {1, 0}}, black());
    ASSERT_EQ(d.reports.size(), 2u);
    EXPECT_EQ(d.reports[1].flags, Change::Pixels);
    EXPECT_EQ(d.reports[1].pixels, (std::vector<PixelPos>{{1, 0}}));
    d.doc.set_pixels(16, std::vector<PixelPos>{{0, 0}, {1, 0}}, black());
    d.doc.set_pixels(24, std::vector<PixelPos>{{0, 0}}, black());  // no such frame
    EXPECT_EQ(d.reports.size(), 2u);
    EXPECT_TRUE(d.doc.undo_stack().empty());  // outside a stroke: no step

    // A whole-frame edit reports the frame without a pixel list, and nothing when it changed none.
    EXPECT_EQ(d.doc.edit_pixels(32, [](QImage&) { return 0; }), 0);
    EXPECT_EQ(d.reports.size(), 2u);
    EXPECT_EQ(d.doc.edit_pixels(32,
                                [](QImage& frame) {
                                    frame.fill(Qt::red);
                                    return 32 * 32;
                                }),
              32 * 32);
    ASSERT_EQ(d.reports.size(), 3u);
    EXPECT_EQ(d.reports[2].flags, Change::Pixels | Change::Locks);
    EXPECT_EQ(d.reports[2].size, 32);
    EXPECT_TRUE(d.reports[2].pixels.empty());
}

TEST(IconDocument, KeepsFiftyStrokesAndUndoesThemInOrder) {
    Doc d;
    for (int i = 0; i < 51; ++i) d.stroke(256, {{i, 0}});
    EXPECT_EQ(d.doc.undo_stack().size(), 50u);
    for (int i = 0; i < 50; ++i) d.doc.undo();
    EXPECT_EQ(d.at(256, 0, 0), black());  // the first stroke stays
    EXPECT_EQ(d.at(256, 1, 0), Rgba{});
    const FrameMap before = d.doc.frames();
    d.reports.clear();
    d.doc.undo();  // nothing left: nothing changes, nothing is reported
    EXPECT_TRUE(same_frames(d.doc.frames(), before));
    EXPECT_TRUE(d.reports.empty());
    EXPECT_EQ(d.doc.redo_stack().size(), 50u);
}

TEST(IconDocument, UndoThenRedoGivesBackEveryFrameExactly) {
    Doc d;
    d.stroke(256, {{3, 3}});
    d.stroke(32, {{1, 2}});
    const FrameMap after = d.doc.frames();
    d.doc.undo();
    EXPECT_EQ(d.at(32, 1, 2), Rgba{});
    EXPECT_EQ(d.at(256, 3, 3), black());
    d.doc.redo();
    EXPECT_TRUE(same_frames(d.doc.frames(), after));
    d.reports.clear();
    d.doc.redo();  // empty redo stack: nothing
    EXPECT_TRUE(same_frames(d.doc.frames(), after));
    EXPECT_TRUE(d.reports.empty());
}

TEST(IconDocument, OnlyAStrokeThatChangesAPixelIsKeptAndEmptiesTheRedoStack) {
    Doc d;
    d.stroke(256, {{1, 1}});
    d.stroke(256, {{2, 2}});
    d.doc.undo();
    ASSERT_EQ(d.doc.undo_stack().size(), 1u);
    ASSERT_EQ(d.doc.redo_stack().size(), 1u);

    d.doc.begin_stroke();
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);  // recorded at once, so an undo mid-stroke restores it
    d.doc.set_pixels(256, std::vector<PixelPos>{{1, 1}, {900, 0}}, black());  // the colour there; off the frame
    d.doc.settle_stroke();
    EXPECT_EQ(d.doc.undo_stack().size(), 1u);
    EXPECT_EQ(d.doc.redo_stack().size(), 1u);

    d.stroke(256, {{9, 9}});
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);
    EXPECT_TRUE(d.doc.redo_stack().empty());
    d.doc.redo();
    EXPECT_EQ(d.at(256, 2, 2), Rgba{});
}

TEST(IconDocument, FiftyStepsStayFiftyWhileAStrokeIsUnderWay) {
    Doc d;
    for (int i = 0; i < 50; ++i) d.stroke(256, {{i, 0}});
    d.doc.begin_stroke();
    EXPECT_EQ(d.doc.undo_stack().size(), 51u);
    d.doc.settle_stroke();  // nothing changed: the oldest step does not fall off
    EXPECT_EQ(d.doc.undo_stack().size(), 50u);
    for (int i = 0; i < 49; ++i) d.doc.undo();
    EXPECT_EQ(d.at(256, 0, 0), black());
    EXPECT_EQ(d.at(256, 1, 0), Rgba{});
}

TEST(IconDocument, UndoDuringAStrokeRestoresItsStartAndTheStrokeGoesOn) {
    Doc d;
    d.stroke(256, {{1, 1}});
    d.doc.begin_stroke();
    d.doc.set_pixels(256, std::vector<PixelPos>{{2, 2}}, black());
    d.doc.undo();
    EXPECT_EQ(d.at(256, 2, 2), Rgba{});
    EXPECT_EQ(d.at(256, 1, 1), black());
    EXPECT_EQ(d.doc.undo_stack().size(), 1u);
    d.doc.set_pixels(256, std::vector<PixelPos>{{3, 2}}, black());
    d.doc.settle_stroke();
    EXPECT_EQ(d.doc.undo_stack().size(), 1u);
}

TEST(IconDocument, AStepKeepsWhatItsTilesHeldHoweverTheFramesChangeAfterIt) {
    Doc d;
    d.stroke(256, {{1, 1}});
    const QImage after_first = d.doc.frames().at(256).copy();
    d.doc.begin_stroke();
    d.doc.edit_pixels(256, [](QImage& frame) {
        frame.fill(Qt::blue);
        return 256 * 256;
    });
    d.doc.set_pixels(256, std::vector<PixelPos>{{1, 1}}, Rgba{1, 2, 3, 4});
    d.doc.set_pixels(256, std::vector<PixelPos>{{200, 130}}, Rgba{5, 6, 7, 8});
    d.doc.settle_stroke();
    d.doc.undo();
    EXPECT_EQ(d.doc.frames().at(256), after_first);
    d.doc.undo();
    EXPECT_TRUE(same_frames(d.doc.frames(), blank_frames(256)));
    d.doc.redo();
    EXPECT_EQ(d.doc.frames().at(256), after_first);
}

TEST(IconDocument, HistoryKeepsTheTouchedTilesOnly) {
    Doc d;
    for (int i = 0; i < 50; ++i) d.stroke(256, {{i, 0}});
    // Each one-pixel stroke keeps the one tile it wrote, as it was: 16 KiB at most, a blank
    // tile's colour alone; a whole-document copy would be 341 KiB.
    EXPECT_LE(d.doc.history_bytes(), 50 * (kTileSide * kTileSide * 4 + 1024));
    EXPECT_GE(d.doc.history_bytes(), 48 * kTileSide * kTileSide * 4);

    // A fill of the whole frame keeps every tile; undone and redone, it keeps the same.
    d.doc.begin_stroke();
    d.doc.edit_pixels(256, [](QImage& frame) {
        frame.fill(Qt::red);
        return 256 * 256;
    });
    d.doc.settle_stroke();
    const qsizetype with_fill = d.doc.history_bytes();
    d.doc.undo();
    d.doc.redo();
    EXPECT_EQ(d.doc.history_bytes(), with_fill);
}

TEST(IconDocument, AddingAndRemovingAFrameAreStepsThatKeepTheLocks) {
    Doc d;
    d.stroke(16, {{1, 1}});
    d.doc.set_locked(16, true);
    d.doc.set_active_frame(16);
    const QImage drawn16 = d.doc.frames().at(16);
    d.reports.clear();

    EXPECT_TRUE(d.doc.remove_frame(16));
    EXPECT_EQ(d.sizes(), (std::vector<int>{256, 128, 64, 32}));
    EXPECT_EQ(d.doc.active_frame(), 256);  // the active frame went: the largest
    EXPECT_TRUE(d.doc.locked_frames().count(16));
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_TRUE(d.reports[0].flags.testFlags(Change::FrameSet | Change::ActiveFrame));
    d.doc.undo();  // the frame comes back, drawn and locked
    ASSERT_TRUE(d.doc.frames().count(16));
    EXPECT_EQ(d.doc.frames().at(16), drawn16);
    EXPECT_TRUE(d.doc.locked_frames().count(16));
    EXPECT_EQ(d.doc.active_frame(), 256);

    d.doc.set_locked(48, true);
    const QImage made = blank_frame(48);
    EXPECT_TRUE(d.doc.add_frame(48, made));
    EXPECT_EQ(d.sizes(), (std::vector<int>{256, 128, 64, 48, 32, 16}));
    EXPECT_FALSE(d.doc.locked_frames().count(48));  // a new frame is unlocked
    EXPECT_TRUE(d.doc.redo_stack().empty());
    d.doc.set_active_frame(48);
    d.doc.undo();
    EXPECT_FALSE(d.doc.frames().count(48));
    EXPECT_EQ(d.doc.active_frame(), 256);
    d.doc.redo();
    EXPECT_TRUE(d.doc.frames().count(48));
}

TEST(IconDocument, RefusedFrameChangesLeaveEverythingAsItWas) {
    Doc d;
    struct Case {
        const char* what;
        std::function<Result<void>(IconDocument&)> act;
        Problem::Kind kind;
        int side;
    };
    const Case cases[] = {
        {"a size it has", [](IconDocument& doc) { return doc.add_frame(32, blank_frame(32)); },
         Problem::Kind::FrameExists, 32},
        {"size 0", [](IconDocument& doc) { return doc.add_frame(0, QImage()); }, Problem::Kind::FrameSideOutOfRange, 0},
        {"size 1025", [](IconDocument& doc) { return doc.add_frame(1025, blank_frame(1025)); },
         Problem::Kind::FrameSideOutOfRange, 1025},
        {"an image of another size", [](IconDocument& doc) { return doc.add_frame(40, blank_frame(41)); },
         Problem::Kind::FramePictureMismatch, 40},
        {"a size it lacks", [](IconDocument& doc) { return doc.remove_frame(40); }, Problem::Kind::NoSuchFrame, 40},
    };
    for (const Case& c : cases) {
        const Result<void> refused = c.act(d.doc);
        ASSERT_FALSE(refused) << c.what;
        EXPECT_EQ(refused.problem().kind, c.kind) << c.what;
        EXPECT_EQ(refused.problem().number, c.side) << c.what;
        EXPECT_EQ(d.sizes(), (std::vector<int>{256, 128, 64, 32, 16})) << c.what;
    }
    for (int size : {256, 128, 64, 32}) EXPECT_TRUE(d.doc.remove_frame(size));
    const Result<void> last = d.doc.remove_frame(16);  // the last frame stays
    ASSERT_FALSE(last);
    EXPECT_EQ(last.problem().describe(), "An icon keeps at least one frame.");
    EXPECT_EQ(d.sizes(), std::vector<int>{16});
    EXPECT_EQ(d.doc.active_frame(), 16);
    EXPECT_EQ(d.doc.undo_stack().size(), 4u);
    EXPECT_EQ(d.reports.size(), 4u);
    d.doc.set_active_frame(64);  // not a frame: stays 16
    EXPECT_EQ(d.doc.active_frame(), 16);
}

TEST(IconDocument, LockingIsAnUndoStepThatModifiesAndTheActiveFrameIsNeither) {
    Doc d;
    d.doc.set_locked(64, true);
    d.doc.set_locked(64, true);  // no change: no step, no report
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Locks | Change::Modified);
    EXPECT_EQ(d.doc.undo_stack().size(), 1u);
    EXPECT_TRUE(d.doc.is_modified());  // Save would write the 64 frame as it is

    d.doc.undo();
    EXPECT_TRUE(d.doc.locked_frames().empty());
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_TRUE(d.reports.back().flags.testFlags(Change::Locks | Change::Modified));
    d.doc.redo();
    EXPECT_EQ(d.doc.locked_frames(), std::set<int>{64});
    d.reports.clear();
    // Unlocking hands the frame back to the master: it is to be made again.
    d.doc.set_locked(64, false);
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Locks | Change::Modified | Change::Regenerate);
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);
    EXPECT_TRUE(d.doc.redo_stack().empty());
    EXPECT_FALSE(d.doc.is_modified());  // the locks are those of the start again

    d.reports.clear();
    d.doc.set_active_frame(32);
    d.doc.set_active_frame(32);  // chosen again: the views show it again
    ASSERT_EQ(d.reports.size(), 2u);
    EXPECT_EQ(d.reports[0].flags, Change::ActiveFrame);
    EXPECT_EQ(d.reports[1].flags, Change::ActiveFrame);
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);
}

TEST(IconDocument, HandEditsLockTheirFrameInTheSameStep) {
    struct Case {
        const char* what;
        int master;  // of New
        int size;    // the frame edited
        bool fill;   // a whole-frame edit rather than a pencil stroke
        bool locks;
    };
    const Case cases[] = {
        {"pencil on the 16", 256, 16, false, true},
        {"fill on the 128", 256, 128, true, true},
        {"pencil on the master", 256, 256, false, false},
        {"fill on the master", 256, 256, true, false},
        {"the largest of New 100 is the master", 100, 64, false, false},
        {"below it", 100, 32, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        d.doc.new_document(c.master);
        d.reports.clear();
        d.doc.begin_stroke();
        if (c.fill)
            d.doc.edit_pixels(c.size, [](QImage& frame) {
                frame.fill(Qt::red);
                return frame.width() * frame.height();
            });
        else
            d.doc.set_pixels(c.size, std::vector<PixelPos>{{1, 1}}, black());
        // The box shows the lock with the first pixel, not only once the stroke ends.
        ASSERT_EQ(d.reports.size(), 1u);
        EXPECT_EQ(d.reports[0].flags.testFlag(Change::Locks), c.locks);
        d.doc.set_pixels(c.size, std::vector<PixelPos>{{2, 1}}, Rgba{1, 2, 3, 4});
        EXPECT_EQ(d.reports[1].flags, Change::Pixels);
        d.doc.settle_stroke();
        EXPECT_EQ(d.doc.locked_frames().count(c.size), c.locks ? 1u : 0u);
        // A change of the master asks for the others when the stroke ends, not before.
        EXPECT_EQ(d.reports.back().flags.testFlag(Change::Regenerate), !c.locks);
        EXPECT_EQ(d.reports.size(), c.locks ? 2u : 3u);
        const FrameMap drawn = d.doc.frames();
        ASSERT_EQ(d.doc.undo_stack().size(), 1u);

        d.doc.undo();  // one step takes back the pixels and the lock
        EXPECT_TRUE(d.doc.locked_frames().empty());
        EXPECT_TRUE(same_frames(d.doc.frames(), blank_frames(c.master)));
        EXPECT_FALSE(d.doc.is_modified());
        EXPECT_EQ(d.reports.back().flags.testFlag(Change::Locks), c.locks);
        d.doc.redo();
        EXPECT_EQ(d.doc.locked_frames().count(c.size), c.locks ? 1u : 0u);
        EXPECT_TRUE(same_frames(d.doc.frames(), drawn));
    }
}

TEST(IconDocument, AChangeOfTheMasterOutsideAStrokeAsksForTheOthersAtOnce) {
    Doc d;
    d.doc.set_pixels(256, std::vector<PixelPos>{{0, 0}}, black());
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Pixels | Change::Modified | Change::Regenerate);
    EXPECT_TRUE(d.doc.locked_frames().empty());
}

TEST(IconDocument, ModifiedFollowsTheFramesAgainstTheSavedState) {
    Doc d;
    d.stroke(256, {{1, 1}});
    EXPECT_TRUE(d.doc.is_modified());
    d.doc.undo();  // back to what the document started with
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_EQ(d.reports.back().flags, Change::Pixels | Change::Modified | Change::Regenerate);
    d.doc.redo();
    EXPECT_TRUE(d.doc.is_modified());

    FrameMap written = d.doc.frames();
    written[16] = blank_frame(16);
    set_pixel(written[16], 0, 0, black());  // Save regenerated it
    d.reports.clear();
    d.doc.mark_saved("/tmp/c.ico", written);
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_EQ(d.at(16, 0, 0), black());
    EXPECT_EQ(d.doc.file_path(), "/tmp/c.ico");
    EXPECT_EQ(d.doc.file_kind(), FileKind::Icon);
    EXPECT_EQ(d.doc.undo_stack().size(), 1u);  // the history stays
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Pixels | Change::Modified | Change::File);

    d.doc.undo();  // before the stroke, and before Save's regeneration
    EXPECT_TRUE(d.doc.is_modified());
    EXPECT_EQ(d.at(16, 0, 0), Rgba{});
    d.doc.redo();  // the saved state again
    EXPECT_FALSE(d.doc.is_modified());

    // The frames decide, not the history: a stroke that paints a pixel back is unmodified.
    d.stroke(256, {{5, 5}});
    EXPECT_TRUE(d.doc.is_modified());
    d.stroke(256, {{5, 5}}, Rgba{});
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_EQ(d.doc.undo_stack().size(), 3u);

    EXPECT_TRUE(d.doc.add_frame(48, blank_frame(48)));
    EXPECT_TRUE(d.doc.is_modified());
    d.doc.undo();
    EXPECT_FALSE(d.doc.is_modified());
    EXPECT_TRUE(d.doc.remove_frame(16));
    EXPECT_TRUE(d.doc.is_modified());
    d.doc.undo();
    EXPECT_FALSE(d.doc.is_modified());
}

namespace {

// What Save would make anew of `doc`: the unlocked frames but the master.
FrameMap made_by_save(const IconDocument& doc) {
    FrameMap made = regenerate_frames(doc.frames(), doc.locked_frames());
    made.erase(made.begin());
    for (int size : doc.locked_frames()) made.erase(size);
    return made;
}

}  // namespace

TEST(IconDocument, TakesFramesMadeFromItsMasterAsNoStep) {
    Doc d;
    d.doc.begin_stroke();
    d.doc.edit_pixels(256, [](QImage& frame) {
        frame.fill(Qt::red);
        return 256 * 256;
    });
    d.doc.settle_stroke();
    d.stroke(32, {{3, 3}});  // a hand edit: locked
    const QImage master = d.doc.frames().at(256);
    const QImage hand32 = d.doc.frames().at(32);
    const FrameMap made = made_by_save(d.doc);
    d.reports.clear();

    ASSERT_TRUE(d.doc.take_regenerated(master, made));
    for (int size : {128, 64, 16}) EXPECT_EQ(d.doc.frames().at(size), resize_lanczos(master, size, size)) << size;
    EXPECT_EQ(d.doc.frames().at(32), hand32);
    EXPECT_EQ(d.doc.undo_stack().size(), 2u);
    EXPECT_TRUE(d.doc.is_modified());
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Pixels);
    EXPECT_EQ(d.reports[0].size, 0);
    // Save then finds nothing to change.
    EXPECT_TRUE(same_frames(regenerate_frames(d.doc.frames(), d.doc.locked_frames()), d.doc.frames()));
    EXPECT_TRUE(d.doc.take_regenerated(master, made));  // the same again: nothing to report
    EXPECT_EQ(d.reports.size(), 1u);

    // Frames made from a master that has changed since, or arriving during a stroke, are
    // refused; the stroke then asks for them again when it ends, though it changed nothing.
    FrameMap stale = made;
    stale[16] = blank_frame(16);
    d.stroke(256, {{0, 0}});
    EXPECT_FALSE(d.doc.take_regenerated(master, stale));
    const QImage new_master = d.doc.frames().at(256);
    d.reports.clear();
    d.doc.begin_stroke();
    EXPECT_FALSE(d.doc.take_regenerated(new_master, stale));
    d.doc.settle_stroke();
    EXPECT_NE(d.doc.frames().at(16), blank_frame(16));
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Regenerate);
    // A frame locked meanwhile keeps its pixels.
    d.doc.set_locked(16, true);
    ASSERT_TRUE(d.doc.take_regenerated(new_master, stale));
    EXPECT_NE(d.doc.frames().at(16), blank_frame(16));
}

TEST(IconDocument, FramesMadeForAnUnmodifiedDocumentKeepItUnmodified) {
    // An opened picture whose smaller frames were resampled from something larger than the
    // master: Save would replace them, and so does the regeneration, without a change to save.
    FrameMap opened = blank_frames(256);
    opened[16].fill(Qt::green);
    Doc d;
    d.doc.replace_from_open(opened, {}, "/tmp/p.png", FileKind::Picture);
    d.reports.clear();
    ASSERT_TRUE(d.doc.take_regenerated(d.doc.frames().at(256), made_by_save(d.doc)));
    EXPECT_EQ(d.doc.frames().at(16), blank_frame(16));
    EXPECT_FALSE(d.doc.is_modified());
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Pixels);
    EXPECT_EQ(d.reports[0].size, 16);  // one frame: named
    d.stroke(256, {{1, 1}});
    EXPECT_TRUE(d.doc.is_modified());
    d.doc.undo();
    EXPECT_FALSE(d.doc.is_modified());

    // A stroke painted back over the master: the frames made from it are the saved ones again.
    d.stroke(256, {{1, 1}});
    ASSERT_TRUE(d.doc.take_regenerated(d.doc.frames().at(256), made_by_save(d.doc)));
    d.stroke(256, {{1, 1}}, Rgba{});
    EXPECT_TRUE(d.doc.is_modified());  // the 16 frame still shows the black pixel
    d.reports.clear();
    ASSERT_TRUE(d.doc.take_regenerated(d.doc.frames().at(256), made_by_save(d.doc)));
    EXPECT_FALSE(d.doc.is_modified());
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].flags, Change::Pixels | Change::Modified);
}

TEST(IconDocument, TheMasterSizeFollowsTheLargestFrame) {
    Doc d;
    d.doc.new_document(100);
    EXPECT_EQ(d.doc.master_size(), 100);
    ASSERT_TRUE(d.doc.add_frame(48, blank_frame(48)));
    EXPECT_EQ(d.doc.master_size(), 100);  // not larger than the master: New's value stays
    ASSERT_TRUE(d.doc.add_frame(512, blank_frame(512)));
    EXPECT_EQ(d.doc.master_size(), 512);
    d.doc.undo();
    EXPECT_EQ(d.doc.master_size(), 100);
    d.doc.redo();
    EXPECT_EQ(d.doc.master_size(), 512);
    ASSERT_TRUE(d.doc.remove_frame(512));
    EXPECT_EQ(d.doc.master_size(), 64);
    d.doc.undo();
    EXPECT_EQ(d.doc.master_size(), 512);
}

TEST(IconDocument, AMasterDrawnOnIsLockedWhenALargerFrameTakesItsPlace) {
    struct Case {
        const char* what;
        std::function<void(Doc&)> before;
        bool locks;
    };
    const Case cases[] = {
        {"drawn on",
         [](Doc& d) {
             d.stroke(32, {{3, 3}});
         },
         true},
        {"filled",
         [](Doc& d) {
             d.doc.begin_stroke();
             d.doc.edit_pixels(32, [](QImage& frame) {
                 frame.fill(Qt::red);
                 return 32 * 32;
             });
             d.doc.settle_stroke();
         },
         true},
        {"blank", [](Doc&) {}, false},
        {"drawn on, then undone",
         [](Doc& d) {
             d.stroke(32, {{3, 3}});
             d.doc.undo();
         },
         false},
        {"painted back in the stroke",
         [](Doc& d) {
             d.doc.begin_stroke();
             d.doc.set_pixels(32, std::vector<PixelPos>{{3, 3}}, black());
             d.doc.set_pixels(32, std::vector<PixelPos>{{3, 3}}, Rgba{});
             d.doc.settle_stroke();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Doc d;
        d.doc.new_document(32);
        c.before(d);
        const QImage drawn = d.doc.frames().at(32);
        const size_t steps = d.doc.undo_stack().size();
        d.reports.clear();
        ASSERT_TRUE(d.doc.add_frame(48, resize_lanczos(drawn, 48, 48)));
        EXPECT_EQ(d.doc.undo_stack().size(), steps + 1);  // one step
        EXPECT_EQ(d.doc.locked_frames().count(32), c.locks ? 1u : 0u);
        ASSERT_EQ(d.reports.size(), 1u);
        EXPECT_EQ(d.reports[0].flags.testFlag(Change::Locks), c.locks);
        // Save keeps the 32 as it stands.
        EXPECT_EQ(regenerate_frames(d.doc.frames(), d.doc.locked_frames()).at(32), drawn);
        d.doc.undo();
        EXPECT_FALSE(d.doc.frames().count(48));
        EXPECT_TRUE(d.doc.locked_frames().empty());
        EXPECT_EQ(d.doc.frames().at(32), drawn);
    }
}

TEST(IconDocument, AHandEditOfTheFrameTheSmallerOnesComeFromAsksForThem) {
    FrameMap opened;
    for (int size : {1024, 256, 32}) opened.emplace(size, blank_frame(size));
    Doc d;
    d.doc.replace_from_open(opened, {}, "/tmp/big.icns", FileKind::Icns);
    struct Case {
        int size;
        bool regenerates;
    };
    for (const Case c : {Case{1024, true}, Case{256, true}, Case{32, false}}) {
        d.reports.clear();
        d.stroke(c.size, {{1, 1}});
        EXPECT_EQ(d.reports.back().flags.testFlag(Change::Regenerate), c.regenerates) << c.size;
    }
    EXPECT_EQ(d.doc.locked_frames(), (std::set<int>{256, 32}));
}

TEST(IconDocument, UndoAndRedoReportTheFramesTheyChangedWithTheirRectangles) {
    Doc d;
    d.stroke(256, {{70, 130}});
    d.stroke(16, {{1, 1}});
    d.reports.clear();
    d.doc.undo();
    ASSERT_EQ(d.reports.size(), 1u);
    EXPECT_EQ(d.reports[0].size, 16);
    EXPECT_TRUE(d.reports[0].flags.testFlags(Change::Pixels | Change::Locks));
    d.doc.undo();
    // The tile of the master that the stroke wrote.
    EXPECT_EQ(d.reports.back().size, 256);
    EXPECT_TRUE(d.reports.back().flags.testFlag(Change::Pixels));

    // Frames made from the master before a step come back with its undo, and those made
    // after it with its redo, at once; the regeneration then finds them made.
    d.doc.redo();
    const FrameMap before = d.doc.frames();
    d.stroke(256, {{0, 0}, {255, 255}});
    FrameMap made = regenerate_frames(d.doc.frames(), d.doc.locked_frames());
    made.erase(256);
    made.erase(16);
    ASSERT_TRUE(d.doc.take_regenerated(d.doc.frames().at(256), made));
    const FrameMap after = d.doc.frames();
    ASSERT_FALSE(same_frames(after, before));
    d.reports.clear();
    d.doc.undo();
    EXPECT_TRUE(same_frames(d.doc.frames(), before));
    EXPECT_EQ(d.reports.back().size, 0);  // the master and three made frames
    d.doc.redo();
    EXPECT_TRUE(same_frames(d.doc.frames(), after));
}
