// Animations through Open and Save: ANI (steps as frames, an unchanged file written back byte for
// byte, a changed one keeping what did not change), Xcursor, animated GIF and PNG, and the bounds
// of each.
#include <gtest/gtest.h>
#include <zlib.h>

#include "anifile/ani.h"
#include "cursors/xcursor.h"
#include "document/icon_document.h"
#include "open_save/animation_open.h"
#include "open_save/animation_save.h"
#include "open_save/open_save.h"
#include "support/ani_builder.h"

using namespace glimmer;
using namespace glimmer::fixtures;

namespace {

// ---- Small animated pictures, written here byte by byte ----

void le16(QByteArray& out, int v) {
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// A GIF89a of `frames` (palette indices, row by row) over a four-colour palette: black, red,
// green, blue; index 3 is transparent when `transparent`. Each picture's LZW data is a clear code
// before every pixel, so every code has three bits.
QByteArray animated_gif(int w, int h, const std::vector<std::vector<int>>& frames, const std::vector<int>& delays_cs) {
    QByteArray out("GIF89a");
    le16(out, w);
    le16(out, h);
    out.append(char(0xf1));  // a global table of 4 colours
    out.append(char(0));
    out.append(char(0));
    const uchar palette[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    out.append(reinterpret_cast<const char*>(palette), 12);
    for (size_t f = 0; f < frames.size(); ++f) {
        out.append("\x21\xf9\x04", 3);
        out.append(char(1 << 2));  // disposal: leave the picture
        le16(out, delays_cs[f]);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2c));
        le16(out, 0);
        le16(out, 0);
        le16(out, w);
        le16(out, h);
        out.append(char(0));
        out.append(char(2));  // minimum code size
        QByteArray codes;
        quint32 bits = 0;
        int count = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                codes.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int index : frames[f]) {
            put(4);
            put(index);
        }
        put(5);
        if (count > 0) codes.append(char(bits & 0xff));
        for (qsizetype at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

void be32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void png_chunk(QByteArray& out, const char* type, const QByteArray& data) {
    be32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    be32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(out.constData() + start), uInt(data.size() + 4))));
}

QByteArray zlib_rows(const QImage& image) {
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y) {
        raw.append(char(0));
        raw.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
    }
    uLongf size = compressBound(uLong(raw.size()));
    QByteArray z(qsizetype(size), 0);
    compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
             uLong(raw.size()));
    z.resize(qsizetype(size));
    return z;
}

struct ApngPart {
    QImage image;  // RGBA8888
    QPoint at;
    int delay_ms;
    int dispose = 0, blend = 0;
};

// An animated PNG of `parts` on a canvas of `canvas`; the first part is the default image.
QByteArray animated_png(QSize canvas, const std::vector<ApngPart>& parts) {
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    be32(ihdr, quint32(canvas.width()));
    be32(ihdr, quint32(canvas.height()));
    ihdr.append("\x08\x06\x00\x00\x00", 5);
    png_chunk(out, "IHDR", ihdr);
    QByteArray actl;
    be32(actl, quint32(parts.size()));
    be32(actl, 0);
    png_chunk(out, "acTL", actl);
    quint32 seq = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const ApngPart& p = parts[i];
        QByteArray fctl;
        be32(fctl, seq++);
        be32(fctl, quint32(p.image.width()));
        be32(fctl, quint32(p.image.height()));
        be32(fctl, quint32(p.at.x()));
        be32(fctl, quint32(p.at.y()));
        fctl.append(char(p.delay_ms >> 8));
        fctl.append(char(p.delay_ms & 0xff));
        fctl.append(char(1000 >> 8));
        fctl.append(char(1000 & 0xff));
        fctl.append(char(p.dispose));
        fctl.append(char(p.blend));
        png_chunk(out, "fcTL", fctl);
        if (i == 0) {
            png_chunk(out, "IDAT", zlib_rows(p.image));
        } else {
            QByteArray fdat;
            be32(fdat, seq++);
            fdat.append(zlib_rows(p.image));
            png_chunk(out, "fdAT", fdat);
        }
    }
    png_chunk(out, "IEND", {});
    return out;
}

QImage filled(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(c);
    return image;
}

Rgba rgba_of(QColor c) {
    return {quint8(c.red()), quint8(c.green()), quint8(c.blue()), quint8(c.alpha())};
}

IconDocument opened_document(const QByteArray& file) {
    OpenResult opened = open_frames_from_data(file);
    EXPECT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_FALSE(opened.animation.empty());
    IconDocument doc;
    if (opened.animation.empty()) return doc;
    doc.replace_from_open_animation(std::move(opened.animation), "/tmp/a.ani", FileKind::AnimatedCursor,
                                    std::move(opened.animation_source));
    return doc;
}

QByteArray saved(const IconDocument& doc) {
    QString error;
    const QByteArray bytes = encode_animation_ani(frames_to_save(doc), doc.animation_source(), {}, &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    return bytes;
}

}  // namespace

TEST(AnimationFiles, AniStepsBecomeFramesWithTheirDurationsHotspotsAndTheSameSizes) {
    const std::vector<QByteArray> frames = {cursor_frame({32, 16}, 10, {3, 5}), cursor_frame({32, 16}, 20, {8, 9}),
                                            cursor_frame({32}, 30, {31, 0})};
    const IconDocument doc = opened_document(typical_ani(frames, {0, 1, 2, 1}, {6, 12, 6, 30}));
    ASSERT_EQ(doc.animation_count(), 4);
    const int durations[] = {100, 200, 100, 500};
    const QPoint hotspots[] = {{3, 5}, {8, 9}, {31, 0}, {8, 9}};
    const quint32 seeds[] = {10, 20, 30, 20};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.duration(i), durations[i]);
        EXPECT_EQ(doc.animation_hotspots(i).at(32), hotspots[i]);
        // Every frame has the sizes any of them has; the one the file lacks is made, unlocked.
        ASSERT_EQ(doc.animation_frames(i).size(), 2u);
        EXPECT_EQ(doc.animation_frames(i).at(32), cursor_frame_picture(32, seeds[i]));
        EXPECT_EQ(doc.animation_locks(i).count(16), i == 2 ? 0u : 1u);
    }
    EXPECT_EQ(doc.file_kind(), FileKind::AnimatedCursor);
    EXPECT_FALSE(doc.is_modified());
}

TEST(AnimationFiles, AnUnchangedAniIsSavedByteForByte) {
    const std::vector<QByteArray> frames = {cursor_frame({32, 16}, 10), cursor_frame({32, 16}, 20, {5, 7}),
                                            cursor_frame({32}, 30, {31, 0})};
    AniHeader plain;
    plain.frames = 3;
    plain.steps = 3;
    plain.rate = 9;
    const QByteArray files[] = {
        typical_ani(frames, {0, 1, 2, 1}, {6, 12, 6, 30}),
        ani_file({anih(plain), frame_list(frames)}),
        ani_file({riff_list("INFO", riff_chunk("INAM", "Odd\0", false)), anih(plain), frame_list(frames)}),
    };
    for (const QByteArray& file : files) {
        const IconDocument doc = opened_document(file);
        EXPECT_EQ(saved(doc), file);
    }
}

TEST(AnimationFiles, AChangedAniKeepsWhatDidNotChange) {
    const std::vector<QByteArray> frames = {cursor_frame({32, 16}, 10), cursor_frame({32, 16}, 20, {5, 7})};
    const QByteArray file = typical_ani(frames, {0, 1, 0}, {6, 12, 6}, "Busy", "Maker");
    IconDocument doc = opened_document(file);
    ASSERT_EQ(doc.animation_count(), 3);
    doc.set_current_animation(1);
    doc.begin_stroke();
    const PixelPos at[] = {{4, 4}};
    doc.set_pixels(32, at, {1, 2, 3, 255});
    doc.settle_stroke();
    ASSERT_TRUE(doc.add_animation_frame(true).ok());  // a fourth step showing the changed frame
    ASSERT_TRUE(doc.set_duration(2, 1000));

    const Result<AniCursor, ani::Fault> read = read_ani(saved(doc));
    ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
    const AniCursor& c = *read;
    ASSERT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(c.frames[0], frames[0]);  // unchanged: as the file held it
    EXPECT_NE(c.frames[1], frames[1]);
    const std::vector<AniStep> steps{{0, 6}, {1, 12}, {1, 60}, {0, 6}};
    EXPECT_EQ(c.steps, steps);
    EXPECT_EQ(c.title, "Busy");
    EXPECT_EQ(c.author, "Maker");
    qint64 budget = MAX_DECODED_PIXELS;
    const Result<CursorFrameImages, ani::Fault> decoded = decode_ani_frame(c.frames[1], &budget);
    ASSERT_TRUE(decoded) << ani::describe(decoded.problem()).toStdString();
    const CursorFrameImages& images = *decoded;
    EXPECT_EQ(pixel_at(images.at(32).image, 4, 4), (Rgba{1, 2, 3, 255}));
    EXPECT_EQ(images.at(32).hotspot, QPoint(5, 7));
}

TEST(AnimationFiles, ANewAnimationIsSavedAsAnAniOfItsFrames) {
    IconDocument doc;
    doc.new_document(32);
    ASSERT_TRUE(doc.add_animation_frame(false).ok());
    ASSERT_TRUE(doc.set_all_durations(50));
    doc.begin_stroke();
    const PixelPos at[] = {{0, 0}};
    doc.set_pixels(32, at, {9, 9, 9, 255});
    doc.settle_stroke();
    const Result<AniCursor, ani::Fault> read = read_ani(saved(doc));
    ASSERT_TRUE(read.ok()) << ani::describe(read.problem()).toStdString();
    ASSERT_EQ(read->frames.size(), 2u);
    EXPECT_EQ(read->steps, (std::vector<AniStep>{{0, 3}, {1, 3}}));
    // Opened again, the drawn pixel is in the second frame, its 16 made from its 32.
    const IconDocument again = opened_document(saved(doc));
    ASSERT_EQ(again.animation_count(), 2);
    EXPECT_EQ(pixel_at(again.animation_frames(1).at(32), 0, 0), (Rgba{9, 9, 9, 255}));
    EXPECT_EQ(pixel_at(again.animation_frames(0).at(32), 0, 0), Rgba{});
    EXPECT_EQ(again.duration(0), 50);
}

TEST(AnimationFiles, XcursorImagesOfEachSizeBecomeFrames) {
    std::vector<XcursorFrame> images;
    const QColor colours[] = {Qt::red, Qt::blue};
    for (int size : {32, 16})
        for (int n = 0; n < 2; ++n)
            images.push_back({size, filled(size, size, colours[n]), QPoint(size / 4, n), quint32(40 + 40 * n)});
    const Result<QByteArray, CursorProblem> encoded = encode_xcursor(images);
    ASSERT_TRUE(encoded) << encoded.problem().describe().toStdString();
    const QByteArray file = *encoded;
    OpenResult opened = open_frames_from_data(file);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    ASSERT_EQ(opened.animation.size(), 2u);
    for (int n = 0; n < 2; ++n) {
        const AnimationFrame& f = opened.animation[size_t(n)];
        EXPECT_EQ(f.duration_ms, 40 + 40 * n);
        EXPECT_EQ(f.hotspots.at(32), QPoint(8, n));
        EXPECT_EQ(f.hotspots.at(16), QPoint(4, n));
        EXPECT_EQ(pixel_at(f.frames.at(16), 3, 3), rgba_of(colours[n]));
    }
    EXPECT_FALSE(opened.is_ani);  // saved under a new name
}

TEST(AnimationFiles, AnimatedPicturesGiveTheirPicturesAsShownWithTheirDelays) {
    // GIF: red, then green in the top half over it (index 3, blue, nowhere), delays 0.2 s, 0.05 s.
    std::vector<int> red(16, 1), top_green = red;
    for (int i = 0; i < 8; ++i) top_green[size_t(i)] = 2;
    const QByteArray gif = animated_gif(4, 4, {red, top_green}, {20, 5});
    // PNG: red; then a green 2 x 2 blended half over it at (1, 1), disposed to transparent; then
    // nothing new but a one-pixel blue at (0, 0), replacing.
    const QByteArray png = animated_png({4, 4}, {{filled(4, 4, Qt::red), {0, 0}, 200},
                                                 {filled(2, 2, QColor(0, 255, 0, 128)), {1, 1}, 50, 1, 1},
                                                 {filled(1, 1, Qt::blue), {0, 0}, 70}});
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<int> durations;
        // A pixel of the picture's own 4 x 4 frame in each frame.
        std::vector<std::pair<QPoint, std::vector<QColor>>> pixels;
    };
    const Case cases[] = {
        {"gif", gif, {200, 50}, {{{0, 0}, {Qt::red, Qt::green}}, {{0, 3}, {Qt::red, Qt::red}}}},
        {"png",
         png,
         {200, 50, 70},
         {{{1, 1}, {Qt::red, QColor(127, 128, 0), QColor(0, 0, 0, 0)}}, {{0, 0}, {Qt::red, Qt::red, Qt::blue}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResult opened = open_frames_from_data(c.file);
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        ASSERT_EQ(opened.animation.size(), c.durations.size());
        for (size_t i = 0; i < c.durations.size(); ++i) {
            SCOPED_TRACE(i);
            const AnimationFrame& f = opened.animation[i];
            EXPECT_EQ(f.duration_ms, c.durations[i]);
            EXPECT_EQ(f.frames.size(), 6u);  // the five standard sizes and its own
            EXPECT_TRUE(f.locked_frames.count(4));
            for (const auto& [at, colours] : c.pixels) {
                const Rgba p = pixel_at(f.frames.at(4), at.x(), at.y());
                const Rgba want = rgba_of(colours[i]);
                EXPECT_NEAR(p.r, want.r, 1);
                EXPECT_NEAR(p.g, want.g, 1);
                EXPECT_NEAR(p.b, want.b, 1);
                EXPECT_NEAR(p.a, want.a, 1);
            }
        }
        // A save straight away (the converter) takes the first picture alone, as before.
        EXPECT_TRUE(open_frames_from_data(c.file, FrameScope::ForSave).animation.empty());
    }
}

TEST(AnimationFiles, AnimationsAreBoundedAsAWhole) {
    std::vector<int> red(16, 1);
    std::vector<std::vector<int>> many(40, red);
    const QByteArray long_gif = animated_gif(4, 4, many, std::vector<int>(40, 10));
    std::vector<ApngPart> parts(40, ApngPart{filled(4, 4, Qt::red), {0, 0}, 10});
    const QByteArray long_png = animated_png({4, 4}, parts);
    const QByteArray outside =
        animated_png({4, 4}, {{filled(4, 4, Qt::red), {0, 0}, 10}, {filled(2, 2, Qt::red), {3, 3}, 10}});
    // A canvas that its IHDR states far beyond the budget, with small pictures on it.
    QByteArray huge_canvas = long_png;
    for (int at : {16, 20}) {  // IHDR's width and height, big-endian
        const quint32 side = 30000;
        for (int i = 0; i < 4; ++i) huge_canvas[at + i] = char((side >> (24 - 8 * i)) & 0xff);
    }
    // Forty frames of the five standard sizes and 4 x 4 each hold about 3.5 million pixels.
    DecodeBudget tight;
    tight.pixels = 1'000'000;
    struct Case {
        const char* name;
        QByteArray file;
        DecodeBudget budget;
        bool opens;
        size_t frames;  // when it opens
        const char* said;
    };
    const Case cases[] = {
        {"gif within", long_gif, {}, true, 40, ""},
        {"gif cut by the budget", long_gif, tight, true, 11, "The animation has 40 frames: the first 11 are opened."},
        {"png cut by the budget", long_png, tight, true, 11, "The animation has 40 frames: the first 11 are opened."},
        {"png picture outside the canvas", outside, {}, false, 0, "outside the animation's canvas"},
        {"png canvas beyond the budget", huge_canvas, {}, false, 0, "30000 \u00d7 30000 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenResult opened = open_frames_from_data(c.file, FrameScope::All, {}, {}, false, c.budget);
        EXPECT_EQ(opened.ok(), c.opens) << opened.error.toStdString();
        EXPECT_EQ(opened.animation.size(), c.frames);
        EXPECT_TRUE((c.opens ? opened.note : opened.error).contains(QString::fromUtf8(c.said)))
            << (c.opens ? opened.note : opened.error).toStdString();
    }
    // An ANI whose frames have a side each: every frame would hold every side. Within the budget
    // it opens; beyond, it is refused before anything is made.
    std::vector<QByteArray> sides;
    for (int i = 0; i < 40; ++i) sides.push_back(cursor_frame({20 + i}, quint32(i)));
    AniHeader each_side;
    each_side.frames = each_side.steps = 40;
    const QByteArray many_sides = ani_file({anih(each_side), frame_list(sides)});
    EXPECT_EQ(open_frames_from_data(many_sides).animation.size(), 40u);
    const OpenResult refused = open_frames_from_data(many_sides, FrameScope::All, {}, {}, false, tight);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("too many sizes")) << refused.error.toStdString();

    // An ANI of more steps than a document holds frames: the first steps are opened.
    AniHeader h;
    h.frames = 1;
    h.steps = 1100;
    h.flags = 3;
    const QByteArray steps =
        ani_file({anih(h), u32_table("seq ", std::vector<quint32>(1100, 0)), frame_list({cursor_frame({16}, 1)})});
    const OpenResult opened = open_frames_from_data(steps);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_EQ(opened.animation.size(), size_t(MAX_ANIMATION_FRAMES));
    EXPECT_TRUE(opened.note.contains("1100 frames")) << opened.note.toStdString();
}
