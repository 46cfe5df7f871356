// The ANI container: what read_ani makes of a file, that an unchanged cursor is written back byte
// for byte, that a changed one keeps what it did not change, and the files it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "support/ani_builder.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// The three frames differ in picture, sizes and hotspot, so a test that mixes up two of them
// fails. The third has no 16 pixel image, and its hotspot (31, 0) lies in the last column of its
// 32 pixel one.
std::vector<QByteArray> three_frames() {
    return {cursor_frame({32, 16}, 10), cursor_frame({32, 16}, 20, {5, 7}), cursor_frame({32}, 30, {31, 0})};
}

// Takes chunks that are already built, joined with +, so that a case decides their order. Empty
// children give a list with no chunk in it, which one layout below needs.
QByteArray info(const QByteArray& children) {
    return riff_list("INFO", children);
}

// A text chunk's data: the text and its NUL.
QByteArray zstr(const char* text) {
    // Adding the char makes the NUL part of the data, so it counts in the chunk's size: "Old"
    // gives 4 bytes. The terminator that QByteArray keeps for itself is not in its size().
    return QByteArray(text) + '\0';
}

// Equal bytes, or where they first differ.
::testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // The scan ends at the first difference or at the end of the shorter array. When one array is
    // the start of the other, that is the shorter size, and its side of the message shows no
    // bytes.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ": got "
                                         << actual.mid(at, 16).toHex().toStdString() << ", want "
                                         << expected.mid(at, 16).toHex().toStdString();
}

TEST(Ani, ReadsFramesStepsRatesAndText) {
    const std::vector<QByteArray> frames = three_frames();
    // Frame 1 is shown twice, so there are four steps for three frames. Step i must pair entry i
    // of the sequence with entry i of the rates: the fourth becomes {1, 30}.
    const QByteArray file = typical_ani(frames, {0, 1, 2, 1}, {6, 12, 6, 30}, "Spinner", "A. Maker");
    const Result<AniCursor, ani::Fault> read = read_ani(file);
    // ASSERT leaves the test on a failed read, since dereferencing the result below needs a cursor
    // in it.
    ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
    const AniCursor& c = *read;
    EXPECT_EQ(c.frames, frames);  // each frame the CUR file it was, byte for byte
    const std::vector<AniStep> steps{{0, 6}, {1, 12}, {2, 6}, {1, 30}};
    EXPECT_EQ(c.steps, steps);
    // The rates of the single steps do not replace the default rate, which is kept beside them.
    EXPECT_EQ(c.default_rate, 6u);
    EXPECT_EQ(c.title, "Spinner");
    EXPECT_EQ(c.author, "A. Maker");
}

TEST(Ani, StepsWithoutRateOrSequenceAreTheFramesAtTheDefaultRate) {
    AniHeader h;
    h.frames = 3;
    h.steps = 2;  // fewer steps than frames: the last frame is never shown
    // Not 6, the rate a header has when none is set, so that the 9 in the steps can only come from
    // this header.
    h.rate = 9;
    const Result<AniCursor, ani::Fault> read = read_ani(ani_file({anih(h), frame_list(three_frames())}));
    ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
    // With no tables, step i shows frame i at the header's rate, and the header's step count
    // decides how many there are.
    const std::vector<AniStep> steps{{0, 9}, {1, 9}};
    EXPECT_EQ(read->steps, steps);
    EXPECT_TRUE(read->title.isEmpty());
}

// Files as writers lay them out, each read and written back unchanged.
TEST(Ani, AnUnchangedCursorIsWrittenBackByteForByte) {
    const std::vector<QByteArray> frames = three_frames();
    AniHeader plain;
    plain.frames = 3;
    plain.steps = 3;
    AniHeader sequenced = plain;
    // Must match the five entries of both tables in its case, as the reader refuses a table whose
    // length differs from the step count.
    sequenced.steps = 5;
    // Bit 1 says that the frames are icon or cursor files, bit 2 that there is a sequence chunk.
    sequenced.flags = 3;
    AniHeader reserved = plain;  // reserved fields set, unknown flag bits, a longer header
    reserved.width = 32;
    reserved.height = 32;
    reserved.bit_count = 32;
    reserved.planes = 1;
    reserved.flags = 1 | 0x10;
    // These bytes follow the 36 that a header must have, and have to come back with the rest of
    // the chunk.
    reserved.extra = QByteArray("\x01\x02\x03\x04", 4);
    AniHeader one = plain;
    one.frames = one.steps = 1;
    // A frame of odd size (its chunk gets a pad byte), an icon frame and a frame of PNG entries.
    QByteArray odd = frames[0] + 'x';
    // Without a type make_ico builds an icon; the 2 in the next line makes a cursor. Both are
    // accepted as frames, and their bytes must return untouched whatever kind of image is inside.
    const QByteArray icon_frame = make_ico({Entry{png_bytes(patterned(24, 24, 4, true)), 24, 24}});
    const QByteArray png_cursor = make_ico({Entry{png_bytes(patterned(48, 48, 3, true, 4)), 48, 48}}, 2);

    struct Case {
        const char* name;
        QByteArray file;
    };
    // Each file differs from the others in order, padding, text or extra bytes, which the cursor
    // has to carry from reader to writer. Data with NUL bytes is given with its length, as
    // QByteArray would otherwise stop at the first one. The three zero bytes near the end are too
    // few for the 8 bytes of a chunk header, and the "trailer" lies outside the RIFF chunk
    // altogether.
    const Case cases[] = {
        {"anih and frames alone", ani_file({anih(plain), frame_list(frames)})},
        {"the usual order", typical_ani(frames, {0, 1, 2, 1, 0}, {6, 6, 12, 6, 60})},
        {"header first, info last, seq before rate",
         ani_file({anih(sequenced), u32_table("seq ", {2, 1, 0, 1, 2}), u32_table("rate", {1, 2, 3, 4, 5}),
                   frame_list(frames), info(riff_chunk("INAM", zstr("Late title")))})},
        {"title of odd length, author without NUL, another info text",
         ani_file({info(riff_chunk("INAM", zstr("Odd")) + riff_chunk("ICOP", zstr("(c) 2026")) +
                        riff_chunk("IART", "Nobody")),
                   anih(plain), frame_list(frames)})},
        {"an empty INFO list", ani_file({info({}), anih(plain), frame_list(frames)})},
        {"an empty title, then a second title",
         ani_file({info(riff_chunk("INAM", QByteArray(1, '\0')) + riff_chunk("INAM", zstr("Second"))), anih(plain),
                   frame_list(frames)})},
        {"a Latin-1 title", ani_file({info(riff_chunk("INAM", zstr("Caf\xe9"))), anih(plain), frame_list(frames)})},
        {"unknown chunks, one of odd size",
         ani_file({riff_chunk("junk", "abc"), anih(plain), riff_list("abcd", riff_chunk("data", "12")),
                   frame_list(frames), riff_chunk("zzzz", {})})},
        {"reserved header fields and flags", ani_file({anih(reserved), frame_list(frames)})},
        {"frames of odd size, an icon and PNG entries",
         ani_file({anih(plain), frame_list({odd, icon_frame, png_cursor})})},
        {"bytes after the RIFF chunk", ani_file({anih(plain), frame_list(frames)}) + QByteArray("trailer", 7)},
        {"a short run at the end of the form", ani_file({anih(plain), frame_list(frames), QByteArray("\0\0\0", 3)})},
        {"one frame", ani_file({anih(one), frame_list({frames[0]})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AniCursor, ani::Fault> read = read_ani(c.file);
        // A failed ASSERT ends the whole test, so the later cases do not run. The comparison at
        // the end of the loop is an EXPECT and lets them go on.
        ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
        const Result<QByteArray, ani::Fault> written = encode_ani(*read);
        ASSERT_TRUE(written.ok()) << ani::describe(written.problem()).toStdString();
        EXPECT_TRUE(SameBytes(*written, c.file));
    }
}

TEST(Ani, AWrongRiffSizeIsReadAndWrittenRight) {
    AniHeader h;
    h.frames = h.steps = 3;
    const QByteArray right = ani_file({anih(h), frame_list(three_frames())});
    QByteArray wrong = right;
    // Byte 4 is the size field, right after "RIFF". It counts what follows it, so the right value
    // is the file's size less 8.
    set_le32(wrong, 4, get_le32(right, 4) + 2);  // claims two bytes beyond the file
    const Result<AniCursor, ani::Fault> read = read_ani(wrong);
    ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
    const Result<QByteArray, ani::Fault> written = encode_ani(*read);
    ASSERT_TRUE(written.ok());
    // Here the result differs from the file that was read: the writer states the size it really
    // wrote, not the one the file claimed.
    EXPECT_EQ(*written, right);
}

// What a change to the cursor writes: the chunk it concerns, made anew, and the others as read.
TEST(Ani, AChangeRewritesOnlyWhatItConcerns) {
    const std::vector<QByteArray> frames = three_frames();
    AniHeader h;
    h.frames = h.steps = 3;
    // Stands between the header and the frames to show where new chunks go: a rate or seq chunk
    // must come right after the header and before this one.
    const QByteArray junk = riff_chunk("junk", "kept");
    // Sits between title and author in the INFO list, so the cases also show that a changed title
    // keeps its place and a removed text leaves its neighbours alone.
    const QByteArray copyright = riff_chunk("ICOP", zstr("(c)"));
    const QByteArray file =
        ani_file({info(riff_chunk("INAM", zstr("Old")) + copyright + riff_chunk("IART", zstr("Me"))), anih(h), junk,
                  frame_list(frames)});
    const AniCursor read = read_ani(file).value();
    struct Case {
        const char* name;
        // Edits a cursor that was read from the file above. The expected bytes are put together by
        // the builders, apart from the writer under test.
        std::function<void(AniCursor&)> change;
        QByteArray expected;
    };
    // The same as the header read: different rates per step add a chunk but change neither the
    // flags nor the default rate.
    AniHeader rated = h;
    AniHeader sequenced = h;
    // The writer has to set bit 2 itself when it adds a seq chunk; the cases change only the
    // steps.
    sequenced.flags = 3;
    AniHeader four = sequenced;
    four.steps = 4;
    AniHeader slower = h;
    slower.rate = 20;
    // The INFO list just as the file has it, for the cases that do not touch the text.
    const QByteArray old_info = info(riff_chunk("INAM", zstr("Old")) + copyright + riff_chunk("IART", zstr("Me")));
    // The last case puts a copy of frame 0 in place of frame 2. The writer does not merge equal
    // frames: the list still holds three chunks, and the steps and header stay as they were.
    const Case cases[] = {
        {"a new title", [](AniCursor& c) { c.title = "New title"; },
         ani_file({info(riff_chunk("INAM", zstr("New title")) + copyright + riff_chunk("IART", zstr("Me"))), anih(h),
                   junk, frame_list(frames)})},
        {"no title, and no second one in its place",
         [](AniCursor& c) {
             // Puts a second title chunk right behind the first, which is entry 0 of the INFO
             // list. Clearing the title must drop both; if only the first went, "Second" would be
             // left in the file.
             c.layout.info.insert(c.layout.info.begin() + 1, {"INAM", riff_chunk("INAM", zstr("Second"))});
             c.title.clear();
         },
         ani_file({info(copyright + riff_chunk("IART", zstr("Me"))), anih(h), junk, frame_list(frames)})},
        {"no author", [](AniCursor& c) { c.author.clear(); },
         ani_file({info(riff_chunk("INAM", zstr("Old")) + copyright), anih(h), junk, frame_list(frames)})},
        {"one step slower: a rate chunk after the header", [](AniCursor& c) { c.steps[1].rate = 30; },
         ani_file({old_info, anih(rated), u32_table("rate", {6, 30, 6}), junk, frame_list(frames)})},
        {"the frames in another order: a seq chunk and its flag",
         [](AniCursor& c) {
             // Three steps at the default rate, so the new order needs a seq chunk but no rate
             // chunk.
             c.steps = {{2, 6}, {1, 6}, {0, 6}};
         },
         ani_file({old_info, anih(sequenced), u32_table("seq ", {2, 1, 0}), junk, frame_list(frames)})},
        {"a step added",
         [](AniCursor& c) {
             // The fourth step shows frame 0 again. The header's step count rises to 4 while its
             // frame count and the list of frames stay at three.
             c.steps.push_back({0, 6});
         },
         ani_file({old_info, anih(four), u32_table("seq ", {0, 1, 2, 0}), junk, frame_list(frames)})},
        {"a slower default rate for every step",
         [](AniCursor& c) {
             // The default and the steps change together. As each step then has the default rate,
             // the header says it all and no rate chunk is written.
             c.default_rate = 20;
             for (AniStep& s : c.steps) s.rate = 20;
         },
         ani_file({old_info, anih(slower), junk, frame_list(frames)})},
        {"a frame replaced", [&](AniCursor& c) { c.frames[2] = frames[0]; },
         ani_file({old_info, anih(h), junk, frame_list({frames[0], frames[1], frames[0]})})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so the changes do not add up.
        AniCursor changed = read;
        c.change(changed);
        const Result<QByteArray, ani::Fault> written = encode_ani(changed);
        ASSERT_TRUE(written.ok()) << ani::describe(written.problem()).toStdString();
        EXPECT_TRUE(SameBytes(*written, c.expected));
        // And it reads back as what was written.
        const Result<AniCursor, ani::Fault> again = read_ani(*written);
        ASSERT_TRUE(again.ok()) << ani::describe(again.problem()).toStdString();
        EXPECT_EQ(again->steps, changed.steps);
        EXPECT_EQ(again->frames, changed.frames);
        EXPECT_EQ(again->title, changed.title);
        EXPECT_EQ(again->author, changed.author);
    }
}

TEST(Ani, ANewCursorGetsTheUsualOrder) {
    // This cursor was not read from a file and brings no layout, so encode_ani has to choose the
    // order of the chunks itself.
    AniCursor c;
    c.frames = three_frames();
    // Four steps over three frames need a sequence, and the 10 among the sixes needs a rate chunk,
    // so the result has each of the optional parts.
    c.steps = {{0, 6}, {1, 6}, {2, 10}, {1, 6}};
    c.title = "Busy";
    c.author = "Glimmerdraw";
    const Result<QByteArray, ani::Fault> written = encode_ani(c);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(*written, typical_ani(c.frames, {0, 1, 2, 1}, {6, 6, 10, 6}, "Busy", "Glimmerdraw"));

    AniCursor plain;
    plain.frames = {c.frames[0]};
    // One step for the one frame at the default rate, which is what the file means without tables.
    // With no text either, just the header and the list of frames are written.
    plain.steps = AniCursor::plain_steps(1, kDefaultAniRate);
    // A header left as it is made must agree with this cursor: one frame, one step, the default
    // rate.
    AniHeader h;
    const Result<QByteArray, ani::Fault> one = encode_ani(plain);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(*one, ani_file({anih(h), frame_list(plain.frames)}));
}

TEST(Ani, TheWriterRefusesWhatNoFileCanHold) {
    const QByteArray frame = cursor_frame({16}, 1);
    struct Case {
        const char* name;
        AniCursor cursor;
        // A part of the sentence that describe() gives, not the whole of it.
        const char* error;
    };
    AniCursor no_frames;
    no_frames.steps = {{0, 6}};
    AniCursor no_steps;
    no_steps.frames = {frame};
    AniCursor past;
    past.frames = {frame};
    // Indices count from 0 and the message from 1: index 1 in the second step is reported as step
    // 2 showing frame 2.
    past.steps = {{0, 6}, {1, 6}};
    AniCursor png;
    // A valid picture, but bare PNG bytes without the icon or cursor directory that a frame must
    // start with.
    png.frames = {png_bytes(patterned(4, 4, 2, false))};
    png.steps = {{0, 6}};
    AniCursor many;
    // One more than the limit of 1024. The frames themselves are good, so only their number can be
    // the reason for refusal.
    many.frames = std::vector<QByteArray>(MAX_ANI_FRAMES + 1, frame);
    many.steps = {{0, 6}};
    const Case cases[] = {
        {"no frames", no_frames, "at least one frame"},
        {"no steps", no_steps, "at least one frame and one step"},
        {"a step past the frames", past, "Step 2 shows frame 2, but there are 1 frames."},
        {"a frame that is no cursor", png, "Frame 1 of 1 is not an icon or cursor."},
        {"too many frames", many, "at most 1024 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<QByteArray, ani::Fault> written = encode_ani(c.cursor);
        ASSERT_FALSE(written.ok());
        const QString error = ani::describe(written.problem());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

// Hostile and damaged files: each is refused with a sentence that names the fault, quickly,
// whatever it claims.
TEST(Ani, HostileFilesAreRefusedWithinTheWholeFileBudgets) {
    const std::vector<QByteArray> frames = three_frames();
    AniHeader h;
    h.frames = h.steps = 3;
    // Gives the header chunk with one thing changed on a copy, so that each case departs from a
    // header that fits the three frames in just that point.
    const auto with = [&](std::function<void(AniHeader&)> change) {
        AniHeader changed = h;
        change(changed);
        return anih(changed);
    };
    // A PNG entry that claims 2000 x 2000 in a few bytes: within what one cursor may claim, so
    // that only the budget of the whole file refuses thirty of them.
    QByteArray claim = png_bytes(patterned(1, 1, 1, false));
    // In a PNG the signature, the length and the type of the first chunk take 16 bytes, so the
    // width is at 16 and the height at 20. 2000 is 0x07d0, which fills the two low bytes. The
    // height was 1, so its high bytes are zero already.
    set_le32(claim, 16, 0);
    claim[16 + 2] = char(0x07);
    claim[16 + 3] = char(0xd0);  // width 2000, big-endian
    claim[20 + 2] = char(0x07);
    claim[20 + 3] = char(0xd0);
    // A side in the cursor's directory is a single byte, in which 0 stands for 256. It cannot hold
    // 2000, so the size is known from the PNG alone.
    const QByteArray big_frame = make_ico({Entry{claim, 0, 0}}, 2);
    AniHeader thirty = h;
    // 30 frames of 4,000,000 pixels make 120,000,000, past the limit of 100,000,000; up to 25
    // would fit.
    thirty.frames = thirty.steps = 30;
    // 1025 tiny frames, counted as they are read.
    const QByteArray tiny = cursor_frame({1}, 1);
    // Its case states 1024 frames in the header, which is allowed, so the refusal has to come from
    // counting the list.
    std::vector<QByteArray> many(MAX_ANI_FRAMES + 1, tiny);
    // A megabyte of empty chunks in the list of frames.
    QByteArray empty_chunks;
    // A chunk without data is 8 bytes, so this makes 131072 of them. The header states three
    // frames, yet the error must be the limit on frames.
    for (int i = 0; i < 1024 * 1024 / 8; ++i) empty_chunks.append(riff_chunk("icon", {}));
    // The container around this frame is in order, so the fault is found inside the frame, and the
    // message must begin with which frame it was.
    const QByteArray damaged_frame =
        make_ico({Entry{bitmap_entry(patterned(8, 8, 2, false), 32), 8, 8, 32, 1, -1, 100000}}, 2);

    struct Case {
        const char* name;
        QByteArray file;
        const char* error;
    };
    // Positions and counts in the messages are checked too. The header chunk cut to 20 bytes
    // starts at byte 12, after the RIFF header and form type, so the file ends at byte 32. Frame
    // index 7 is reported as frame 8. For index 0xffffffff, which plus one does not fit 32 bits,
    // the expected text stops before the number.
    const Case cases[] = {
        {"a RIFF file of another form", QByteArray("RIFF\x04\0\0\0WAVE", 12), "not an animated cursor"},
        {"a header that runs past the file", ani_file({riff_chunk("anih", QByteArray(36, '\0')).left(20)}),
         "the chunk “anih” at byte 12 claims 36 bytes, past the end of the file (byte 32)"},
        {"a frame that runs past its list",
         ani_file({anih(h), riff_chunk("LIST", "fram" + riff_chunk("icon", frames[0]).left(40))}),
         "past the end of its list"},
        {"two headers", ani_file({anih(h), anih(h), frame_list(frames)}), "a second “anih” chunk"},
        {"no header", ani_file({frame_list(frames)}), "no animation header"},
        {"no frames", ani_file({anih(h)}), "no list of frames"},
        {"a short header", ani_file({riff_chunk("anih", QByteArray(20, '\0')), frame_list(frames)}),
         "holds 20 bytes, fewer than 36"},
        {"frames as raw bitmaps", ani_file({with([](AniHeader& a) { a.flags = 0; }), frame_list(frames)}),
         "raw bitmaps"},
        {"a header that miscounts the frames", ani_file({with([](AniHeader& a) { a.frames = 2; }), frame_list(frames)}),
         "states 2 frames but its list holds 3"},
        {"a header that claims a million frames",
         ani_file({with([](AniHeader& a) { a.frames = 1000000; }), frame_list(frames)}),
         "holds 1000000 frames; at most 1024"},
        {"more frames than can be read", ani_file({with([](AniHeader& a) { a.frames = 1024; }), frame_list(many)}),
         "holds 1025 frames; at most 1024"},
        {"a megabyte of empty frames", ani_file({anih(h), riff_list("fram", empty_chunks)}), "at most 1024"},
        {"a header that claims a million steps",
         ani_file({with([](AniHeader& a) { a.steps = 1000000; }), frame_list(frames)}),
         "holds 1000000 steps; at most 4096"},
        {"no steps", ani_file({with([](AniHeader& a) { a.steps = 0; }), frame_list(frames)}), "states no steps"},
        {"no frame at all", ani_file({with([](AniHeader& a) { a.frames = 0; }), frame_list({})}), "contains no frames"},
        {"a rate for too few steps", ani_file({anih(h), u32_table("rate", {6, 6}), frame_list(frames)}),
         "its “rate” chunk holds 2 entries for 3 steps"},
        {"a sequence for too many steps", ani_file({anih(h), u32_table("seq ", {0, 1, 2, 0}), frame_list(frames)}),
         "its “seq” chunk holds 4 entries for 3 steps"},
        {"a sequence that points past the frames",
         ani_file({anih(h), u32_table("seq ", {0, 7, 1}), frame_list(frames)}),
         "step 2 shows frame 8, but there are 3 frames"},
        {"a sequence at the largest index",
         ani_file({anih(h), u32_table("seq ", {0, 0xffffffffu, 1}), frame_list(frames)}), "step 2 shows frame"},
        {"more steps than frames without a sequence",
         ani_file({with([](AniHeader& a) { a.steps = 4; }), frame_list(frames)}),
         "step 4 shows frame 4, but there are 3 frames"},
        {"a chunk other than frames in the list",
         ani_file({anih(h), riff_list("fram", riff_chunk("icon", frames[0]) + riff_chunk("junk", "x"))}),
         "holds a “junk” chunk, which is no frame"},
        {"a frame that is a PNG",
         ani_file(
             {with([](AniHeader& a) { a.frames = a.steps = 1; }), frame_list({png_bytes(patterned(4, 4, 2, false))})}),
         "frame 1 of 1 is not an icon or cursor"},
        {"a frame whose image lies past its end",
         ani_file({with([](AniHeader& a) { a.frames = a.steps = 1; }), frame_list({damaged_frame})}), "Frame 1 of 1: "},
        {"frames that each fit but not together",
         ani_file({anih(thirty), frame_list(std::vector<QByteArray>(30, big_frame))}),
         "more than 100000000 pixels together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AniCursor, ani::Fault> read = read_ani(c.file);
        ASSERT_FALSE(read.ok());
        const QString error = ani::describe(read.problem());
        // The expected texts contain curly quotes, so they are decoded as UTF-8 before the search.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

TEST(Ani, FramesDecodeWithTheirHotspotsWithinOneBudget) {
    const AniCursor c = read_ani(typical_ani(three_frames(), {0, 1, 2}, {6, 6, 6})).value();
    // Passed by pointer: decoding takes the pixels of each image off it, and the caller hands the
    // same count to the next frame.
    qint64 budget = MAX_DECODED_PIXELS;
    const Result<CursorFrameImages, ani::Fault> decoded = decode_ani_frame(c.frames[1], &budget);
    ASSERT_TRUE(decoded.ok()) << ani::describe(decoded.problem()).toStdString();
    const CursorFrameImages& images = *decoded;
    ASSERT_EQ(images.size(), 2u);
    EXPECT_TRUE(SameRgba(images.at(32).image, cursor_frame_picture(32, 20)));
    EXPECT_EQ(images.at(32).hotspot, QPoint(5, 7));
    // The hotspot was given for the 32 pixel image; at half the size (5, 7) becomes (2, 3),
    // rounded down.
    EXPECT_EQ(images.at(16).hotspot, QPoint(2, 3));
    // Both sizes are charged: 1024 and 256 pixels, 1280 for the frame.
    EXPECT_EQ(budget, MAX_DECODED_PIXELS - 32 * 32 - 16 * 16);

    // An icon frame points with its centre.
    const QByteArray icon = make_ico({Entry{png_bytes(patterned(24, 20, 4, true)), 24, 20}});
    const Result<CursorFrameImages, ani::Fault> from_icon = decode_ani_frame(icon, &budget);
    ASSERT_TRUE(from_icon.ok());
    // An icon stores no hotspot, so half the width and half the height of the 24 x 20 picture are
    // used.
    EXPECT_EQ(from_icon->at(24).hotspot, QPoint(12, 10));

    // The budget is the whole file's: what one frame used, the next cannot.
    budget = 32 * 32 + 16 * 16 + 100;
    ASSERT_TRUE(decode_ani_frame(c.frames[0], &budget).ok());
    const Result<CursorFrameImages, ani::Fault> over = decode_ani_frame(c.frames[1], &budget);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.problem().kind, ani::Fault::Kind::TooManyPixels);
    EXPECT_TRUE(ani::describe(over.problem()).contains("pixels together"));
}

TEST(Ani, AFrameMadeOfImagesIsACursorOfEachSide) {
    CursorFrameImages images;
    // The hotspots lie on the outermost column and row, and do not match when scaled from one size
    // to the other, so each image must keep its own.
    images[48] = {patterned(48, 48, 4, true, 3), QPoint(47, 0)};
    images[32] = {patterned(32, 32, 4, true, 4), QPoint(3, 31)};
    const QByteArray frame = encode_cursor_frame(images);
    qint64 budget = MAX_DECODED_PIXELS;
    const Result<CursorFrameImages, ani::Fault> decoded = decode_ani_frame(frame, &budget);
    ASSERT_TRUE(decoded.ok()) << ani::describe(decoded.problem()).toStdString();
    const CursorFrameImages& back = *decoded;
    ASSERT_EQ(back.size(), 2u);
    // The pictures must come back exactly, transparency included, and under the same side.
    for (const auto& [side, picture] : images) {
        EXPECT_TRUE(SameRgba(back.at(side).image, picture.image));
        EXPECT_EQ(back.at(side).hotspot, picture.hotspot);
    }
    // A cursor's directory holds sides up to 256. One image beyond that makes the whole result
    // empty, though the other two would fit.
    images[300] = {patterned(300, 300, 2, false), QPoint()};
    EXPECT_TRUE(encode_cursor_frame(images).isEmpty());
}

TEST(Ani, TheListingHasEveryFrameEntryAndStep) {
    // The sequence and the rates differ from the plain order, so that the steps listed must come
    // from the tables and not from the order of the frames.
    const QByteArray file = typical_ani(three_frames(), {0, 2, 1}, {6, 60, 6}, "Spin", "Me");
    const Result<AniInfo, ani::Fault> listed = list_ani(file);
    ASSERT_TRUE(listed.ok()) << ani::describe(listed.problem()).toStdString();
    const AniInfo& info = *listed;
    EXPECT_EQ(info.title, "Spin");
    EXPECT_TRUE(info.has_rate && info.has_sequence);
    ASSERT_EQ(info.frames.size(), 3u);
    ASSERT_EQ(info.frames[1].entries.size(), 2u);
    // Entries are listed in the order the frame holds them, the 32 pixel one first.
    EXPECT_EQ(info.frames[1].entries[0].width, 32);
    EXPECT_EQ(info.frames[1].entries[0].hotspot, QPoint(5, 7));
    EXPECT_EQ(info.frames[2].entries[0].hotspot, QPoint(31, 0));
    const std::vector<AniStep> steps{{0, 6}, {2, 60}, {1, 6}};
    EXPECT_EQ(info.steps, steps);
    // A complete but empty RIFF file of another form. The length is given because the size field
    // contains NUL bytes.
    const Result<AniInfo, ani::Fault> refused = list_ani(QByteArray("RIFF\4\0\0\0ACOX", 12));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(ani::describe(refused.problem()), "The file is not an animated cursor.");
}

// A jiffy is a sixtieth of a second: 6 are 100 ms, and 1 is 16.67 ms, rounded to 17. Back again,
// 17 ms are 1.02 jiffies, rounded to 1.
TEST(Ani, JiffiesAndMilliseconds) {
    EXPECT_EQ(jiffies_to_ms(6), 100u);
    EXPECT_EQ(jiffies_to_ms(1), 17u);
    EXPECT_EQ(ms_to_jiffies(100), 6u);
    EXPECT_EQ(ms_to_jiffies(17), 1u);
    EXPECT_EQ(ms_to_jiffies(0), 1u);  // a step shows for a jiffy at least
    // Rounding to whole milliseconds is off by at most half a millisecond, or 0.03 jiffy, so the
    // way back finds the same number and a rate is not changed by being shown in milliseconds.
    for (quint32 j : {1u, 2u, 5u, 6u, 10u, 59u, 60u, 3600u}) EXPECT_EQ(ms_to_jiffies(jiffies_to_ms(j)), j);
}

}  // namespace
