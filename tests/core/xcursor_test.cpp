// X11 cursors: ours as libXcursor's own reader reads them (every size of every step, hotspots and
// delays), libXcursor's as ours reads them, and the files refused before libXcursor sees them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "cursors/cursor_file.h"
#include "cursors/xcursor.h"
#include "support/ani_builder.h"
#include "support/files.h"
#include "support/image_compare.h"

// Last: X11's headers define None, Bool and Status as macros, which Qt's headers cannot take.
#include <X11/Xcursor/Xcursor.h>

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

namespace {

// The premultiplied ARGB pixel that an X11 cursor holds for a straight RGBA one.
quint32 premultiplied(QRgb straight) {
    return qPremultiply(straight);
}

// The same pixels once premultiplied, as an X11 cursor holds them: the colour of a transparent
// pixel is not kept.
::testing::AssertionResult SamePremultiplied(const QImage& a, const QImage& b) {
    return SameRgba(a.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                    b.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

struct Budgets {
    qint64 pixels = MAX_DECODED_PIXELS;
    qint64 output = MAX_XCURSOR_OUTPUT_PIXELS;
};

std::vector<XcursorFrame> frames_of(const AniCursor& cursor) {
    Budgets b;
    const Result<std::vector<XcursorFrame>, CursorProblem> frames = xcursor_frames(cursor, &b.pixels, &b.output);
    EXPECT_TRUE(frames.ok()) << (frames ? "" : frames.problem().describe().toStdString());
    return frames ? *frames : std::vector<XcursorFrame>{};
}

TEST(Xcursor, LibXcursorReadsEverySizeOfEveryStepWithItsHotspotAndDelay) {
    const std::vector<QByteArray> frames = {cursor_frame({32, 16}, 10), cursor_frame({32, 16}, 20, {5, 7}),
                                            cursor_frame({32, 16}, 30, {31, 0})};
    const AniCursor cursor = read_ani(typical_ani(frames, {0, 1, 2, 1}, {6, 12, 6, 30})).value();
    const Result<QByteArray, CursorProblem> bytes = encode_xcursor(frames_of(cursor));
    ASSERT_TRUE(bytes.ok()) << bytes.problem().describe().toStdString();
    QTemporaryDir dir;
    const QString path = dir.filePath("spinner");
    ASSERT_TRUE(write_file(path, *bytes));

    XcursorImages* images = XcursorFilenameLoadAllImages(QFile::encodeName(path).constData());
    ASSERT_NE(images, nullptr);
    ASSERT_EQ(images->nimage, 8);  // two sizes of four steps
    const int shown[] = {0, 1, 2, 1};
    const quint32 delays[] = {100, 200, 100, 500};
    const QPoint hotspots32[] = {{1, 2}, {5, 7}, {31, 0}};
    for (int i = 0; i < images->nimage; ++i) {
        SCOPED_TRACE(i);
        const XcursorImage* x = images->images[i];
        const int side = i < 4 ? 32 : 16;
        const int frame = shown[i % 4];
        EXPECT_EQ(x->size, XcursorDim(side));
        ASSERT_EQ(x->width, XcursorDim(side));
        ASSERT_EQ(x->height, XcursorDim(side));
        const QPoint hot(hotspots32[frame].x() * side / 32,
                         hotspots32[frame].y() * side / 32);  // as cursor_frame scales
        EXPECT_EQ(QPoint(int(x->xhot), int(x->yhot)), hot);
        EXPECT_EQ(x->delay, delays[i % 4]);
        const QImage picture = cursor_frame_picture(side, quint32(10 * (frame + 1)));
        for (int p = 0; p < side * side; ++p)
            ASSERT_EQ(x->pixels[p], premultiplied(picture.pixel(p % side, p / side))) << "pixel " << p;
    }
    XcursorImagesDestroy(images);
}

// A file that libXcursor made itself, read back by us.
TEST(Xcursor, OurReaderReadsWhatLibXcursorWrites) {
    XcursorImages* images = XcursorImagesCreate(3);
    const int sides[] = {48, 48, 24};
    for (int i = 0; i < 3; ++i) {
        XcursorImage* x = XcursorImageCreate(sides[i], sides[i]);
        x->size = XcursorDim(sides[i]);
        x->xhot = XcursorDim(i + 1);
        x->yhot = XcursorDim(sides[i] - 1);
        x->delay = XcursorUInt(40 * (i + 1));
        for (int p = 0; p < sides[i] * sides[i]; ++p)
            x->pixels[p] = p % 3 ? 0xff000000u | quint32(p * 2654435761u >> 8) : 0;
        images->images[images->nimage++] = x;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("made-by-libxcursor");
    ASSERT_TRUE(XcursorFilenameSaveImages(QFile::encodeName(path).constData(), images));

    const Result<std::vector<XcursorFrame>, CursorProblem> read = read_xcursor(read_all(path));
    ASSERT_TRUE(read.ok()) << read.problem().describe().toStdString();
    const std::vector<XcursorFrame>& frames = *read;
    ASSERT_EQ(frames.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const XcursorImage* x = images->images[i];
        EXPECT_EQ(frames[i].size, sides[i]);
        EXPECT_EQ(frames[i].hotspot, QPoint(i + 1, sides[i] - 1));
        EXPECT_EQ(frames[i].delay_ms, quint32(40 * (i + 1)));
        for (int p = 0; p < sides[i] * sides[i]; ++p)
            ASSERT_EQ(premultiplied(frames[i].image.pixel(p % sides[i], p / sides[i])), x->pixels[p]) << p;
    }
    XcursorImagesDestroy(images);
}

// Xcursor, then an animated cursor, then Xcursor again: the same images, hotspots and delays.
TEST(Xcursor, AnXcursorBecomesFramesAndComesBack) {
    std::vector<XcursorFrame> source;
    for (int i = 0; i < 3; ++i)
        source.push_back({32, patterned(32, 32, 4, true, quint32(i)), QPoint(i, 2 * i), quint32(50 + 50 * i)});
    source.push_back({64, patterned(64, 64, 4, true, 9), QPoint(63, 1), 50});  // one image: shown in every frame
    source.push_back({300, patterned(300, 300, 2, false), QPoint(), 50});      // too large for a Windows cursor
    const Result<QByteArray, CursorProblem> bytes = encode_xcursor(source);
    ASSERT_TRUE(bytes.ok()) << bytes.problem().describe().toStdString();
    const Result<CursorFile, CursorProblem> read = read_cursor_file(*bytes);
    ASSERT_TRUE(read.ok()) << read.problem().describe().toStdString();
    const CursorFile& file = *read;
    EXPECT_EQ(file.kind, CursorKind::Xcursor);
    EXPECT_TRUE(file.note.contains("above 256")) << file.note.toStdString();
    ASSERT_EQ(file.cursor.frames.size(), 3u);
    const std::vector<AniStep> steps{{0, 3}, {1, 6}, {2, 9}};  // the animated size's delays, in jiffies
    EXPECT_EQ(file.cursor.steps, steps);

    const std::vector<XcursorFrame> back = frames_of(file.cursor);
    ASSERT_EQ(back.size(), 6u);  // sizes 64 and 32, three steps each
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i].size, 64);
        EXPECT_TRUE(SamePremultiplied(back[i].image, source[3].image));
        EXPECT_EQ(back[i].hotspot, QPoint(63, 1));
        EXPECT_EQ(back[3 + i].size, 32);
        EXPECT_TRUE(SamePremultiplied(back[3 + i].image, source[i].image));
        EXPECT_EQ(back[3 + i].hotspot, source[i].hotspot);
        EXPECT_EQ(back[3 + i].delay_ms, source[i].delay_ms);
    }
}

TEST(Xcursor, AFrameWithoutASizeGetsItFromItsLargestImage) {
    AniCursor cursor;
    cursor.frames = {cursor_frame({48, 24}, 1, {46, 10}), cursor_frame({48}, 2, {20, 46})};
    cursor.steps = AniCursor::plain_steps(2, 6);
    const std::vector<XcursorFrame> frames = frames_of(cursor);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[3].size, 24);
    EXPECT_EQ(frames[3].image.size(), QSize(24, 24));
    EXPECT_EQ(frames[3].hotspot, QPoint(10, 23));  // (20, 46) at 48, the pixel under its centre at 24
}

// An entry whose own header states more than a cursor's directory can (here 300 x 1) is no size
// of the X11 cursor: the other frames are not enlarged to it.
TEST(Xcursor, AnEntryBeyondTheDirectorysSidesIsNoSize) {
    BitmapOptions wide;
    wide.width_field = 300;
    wide.height_field = 2;
    const QByteArray odd = make_ico({Entry{bitmap_entry(patterned(300, 1, 3, false), 32, wide), 0, 1}}, 2);
    AniCursor cursor;
    cursor.frames = {cursor_frame({12}, 1), odd};
    cursor.steps = AniCursor::plain_steps(2, 6);
    const std::vector<XcursorFrame> frames = frames_of(cursor);
    ASSERT_EQ(frames.size(), 2u);
    for (const XcursorFrame& f : frames) EXPECT_EQ(f.size, 12);
    EXPECT_EQ(frames[1].image.size(), QSize(12, 1));  // the wide picture made smaller
}

TEST(Xcursor, WhatTheStepsWouldWriteIsBoundedToo) {
    // One 256 frame shown in 4096 steps: a small file that would make a gigabyte of cursor.
    AniCursor cursor;
    cursor.frames = {cursor_frame({256}, 1)};
    cursor.steps = std::vector<AniStep>(MAX_ANI_STEPS, AniStep{0, 1});
    Budgets b;
    const Result<std::vector<XcursorFrame>, CursorProblem> frames = xcursor_frames(cursor, &b.pixels, &b.output);
    ASSERT_FALSE(frames.ok());
    EXPECT_EQ(frames.problem().kind, CursorProblem::Kind::TooManyOutputPixels);
    const QString error = frames.problem().describe();
    EXPECT_TRUE(error.contains("more than 32000000 pixels")) << error.toStdString();
}

// An Xcursor file of `images` (type, position) pointing at `chunks` appended after the table.
QByteArray xcursor_file(const std::vector<std::pair<quint32, quint32>>& toc, const QByteArray& chunks,
                        qint64 count_field = -1) {
    QByteArray out = "Xcur";
    le32(out, 16);
    le32(out, 0x10000);
    le32(out, count_field >= 0 ? quint32(count_field) : quint32(toc.size()));
    for (const auto& [type, position] : toc) {
        le32(out, type);
        le32(out, 32);
        le32(out, position);
    }
    return out + chunks;
}

QByteArray image_chunk(quint32 w, quint32 h, qint64 pixel_bytes = -1) {
    QByteArray c;
    for (quint32 v : {36u, 0xfffd0002u, 32u, 1u, w, h, 0u, 0u, 50u}) le32(c, v);
    return c + QByteArray(pixel_bytes >= 0 ? pixel_bytes : qint64(w) * h * 4, '\x7f');
}

TEST(Xcursor, HostileFilesAreRefusedBeforeLibXcursorReadsThem) {
    constexpr quint32 kImage = 0xfffd0002;
    const quint32 first = 16 + 12;  // one table entry
    // A 64 x 64 image listed 30 000 times: 16 kB of pixels that would be 123 million.
    std::vector<std::pair<quint32, quint32>> shared(30000, {kImage, 16 + 12 * 30000});
    using Kind = CursorProblem::Kind;
    struct Case {
        const char* name;
        QByteArray file;
        Kind kind;
        const char* error;
    };
    const Case cases[] = {
        {"not a cursor", QByteArray("Xcux\x10\0\0\0", 8), Kind::NotXcursor, "not an X11 cursor"},
        {"a table beyond libXcursor's", xcursor_file({}, {}, 0x10001), Kind::TooManyImages,
         "lists 65537 images; at most 65536"},
        {"a table past the end", xcursor_file({}, QByteArray(20, '\0'), 100), Kind::TableRunsPast,
         "is damaged: its table of 100 images runs past the end of the file."},
        {"an image past the end", xcursor_file({{kImage, 5000}}, {}), Kind::ImageStartsPast,
         "image 1 starts at byte 5000, past the end"},
        {"an image that claims the most libXcursor allows",
         xcursor_file({{kImage, first}}, image_chunk(32767, 32767, 64)), Kind::ImageRunsPast,
         "(32767 × 32767) runs past the end"},
        {"an image beyond libXcursor's sides", xcursor_file({{kImage, first}}, image_chunk(40000, 1, 16)),
         Kind::ImageClaims, "claims 40000 × 1 pixels"},
        {"an image of no pixels", xcursor_file({{kImage, first}}, image_chunk(0, 0)), Kind::ImageClaims,
         "claims 0 × 0 pixels"},
        {"one image listed thirty thousand times", xcursor_file(shared, image_chunk(64, 64)), Kind::TooManyPixels,
         "more than 100000000 pixels together"},
        {"only a comment", xcursor_file({{0xfffe0001, first}}, QByteArray(24, '\0')), Kind::NoImages,
         "contains no images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<std::vector<XcursorFrame>, CursorProblem> frames = read_xcursor(c.file);
        ASSERT_FALSE(frames.ok());
        EXPECT_EQ(frames.problem().kind, c.kind);
        const QString error = frames.problem().describe();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
    }
}

TEST(Xcursor, ThePicturesOfOtherFormatsAreNoCursors) {
    const Result<CursorFile, CursorProblem> picture = read_cursor_file(png_bytes(patterned(8, 8, 2, false)));
    ASSERT_FALSE(picture.ok());
    EXPECT_EQ(picture.problem().describe(), "The file is a picture, not a cursor: it has no hotspot.");
    const Result<CursorFile, CursorProblem> text = read_cursor_file("plain text");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.problem().describe(), "The file is not a cursor (ANI, CUR or X11 cursor).");
    // A CUR is one frame, byte for byte.
    const QByteArray cur = cursor_frame({32, 16}, 4);
    const Result<CursorFile, CursorProblem> read = read_cursor_file(cur);
    ASSERT_TRUE(read.ok());
    const CursorFile& file = *read;
    EXPECT_EQ(file.cursor.frames, std::vector<QByteArray>{cur});
    EXPECT_EQ(file.cursor.steps.size(), 1u);
}

}  // namespace
