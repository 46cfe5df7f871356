// Colours as they were meant: pictures tagged with a profile (Display P3, Adobe RGB, grey) or
// with gAMA and cHRM open in sRGB as Little CMS converts them, alpha untouched; sRGB and
// untagged pictures open as they are; hostile and refused profiles leave the picture as it is
// with a warning; Display P3 pictures keep their frames as they were for an export.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "colour/colour.h"
#include "core/cli_fixtures.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/colour_fixtures.h"
#include "support/image_compare.h"

namespace {

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::SameRgba;

// Every channel within `tolerance` of the reference's, alpha exactly; names the first pixel that
// is not.
::testing::AssertionResult WithinOf(const QImage& actual, const QImage& expected, int tolerance) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    const QImage a = actual.convertToFormat(QImage::Format_RGBA8888),
                 e = expected.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const uchar* p = a.constScanLine(y) + 4 * x;
            const uchar* q = e.constScanLine(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > (c == 3 ? 0 : tolerance))
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                                         << int(p[c]) << " instead of " << int(q[c]);
        }
    return ::testing::AssertionSuccess();
}

OpenResult open_bytes(const QByteArray& data) {
    return open_frames_from_data(data);
}

TEST(Colour, TaggedPicturesOpenInTheSrgbLittleCmsGives) {
    const QImage art = known_colours(64);
    const QByteArray png = png_bytes(art);
    const QByteArray p3 = display_p3_icc(), adobe = adobe_rgb_icc();
    const double adobe_primaries[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
    const double srgb_primaries[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
    struct Case {
        const char* name;
        QByteArray file;
        QImage expected;
        QString note;
    } cases[] = {
        {"Display P3 in iCCP", with_png_chunks(png, iccp_chunk(p3)), lcms_srgb(art, p3),
         QStringLiteral("Converted from Display P3 to sRGB")},
        {"Adobe RGB in iCCP", with_png_chunks(png, iccp_chunk(adobe)), lcms_srgb(art, adobe),
         QStringLiteral("Converted from Adobe RGB (1998) to sRGB")},
        {"gamma 1.0 in gAMA", with_png_chunks(png, gama_chunk(1.0)),
         lcms_srgb(art,
                   [] {
                       cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
                       const cmsCIExyY w{0.3127, 0.3290, 1};
                       const cmsCIExyYTRIPLE p{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
                       cmsToneCurve* c[3] = {linear, linear, linear};
                       cmsHPROFILE profile = cmsCreateRGBProfile(&w, &p, c);
                       cmsFreeToneCurve(linear);
                       return profile;
                   }()),
         QStringLiteral("Converted from gamma 1 to sRGB")},
        {"Adobe RGB's primaries in cHRM, gamma 2.2",
         with_png_chunks(png, gama_chunk(1 / 2.2) + chrm_chunk(kD65, adobe_primaries)),
         lcms_srgb(art,
                   [&] {
                       cmsToneCurve* g = cmsBuildGamma(nullptr, 2.2);
                       const cmsCIExyY w{kD65[0], kD65[1], 1};
                       const cmsCIExyYTRIPLE p{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
                       cmsToneCurve* c[3] = {g, g, g};
                       cmsHPROFILE profile = cmsCreateRGBProfile(&w, &p, c);
                       cmsFreeToneCurve(g);
                       return profile;
                   }()),
         QStringLiteral("Converted from the picture's own primaries and gamma 2.2 to sRGB")},
        // Said to be sRGB, in any of the ways files say it: left as it is.
        {"no colour chunk", png, art, {}},
        {"sRGB chunk beside a P3 profile",
         with_png_chunks(png, png_chunk("sRGB", QByteArray(1, '\0')) + iccp_chunk(p3)),
         art,
         {}},
        {"sRGB's own profile", with_png_chunks(png, iccp_chunk(srgb_icc())), art, {}},
        {"gAMA of 1/2.2 and sRGB's primaries",
         with_png_chunks(png, gama_chunk(0.45455) + chrm_chunk(kD65, srgb_primaries)),
         art,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenResult opened = open_bytes(c.file);
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        EXPECT_EQ(opened.note, c.note);
        EXPECT_TRUE(WithinOf(opened.frames.at(64), c.expected, 1));
        // Every way of reading a picture converts the same way.
        const DecodedImages decoded = decode_image_data(c.file);
        ASSERT_TRUE(decoded.ok());
        EXPECT_TRUE(SameRgba(decoded.images.at(0), opened.frames.at(64)));
    }
}

TEST(Colour, AGreyProfileConvertsGreyPictures) {
    QImage grey(32, 32, QImage::Format_RGBA8888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uchar v = uchar(8 * x + y / 4);
            const uchar px[4] = {v, v, v, 255};
            std::memcpy(grey.scanLine(y) + 4 * x, px, 4);
        }
    const QByteArray icc = grey_icc(1.0);
    const QByteArray file =
        with_png_chunks(png_bytes(grey.convertToFormat(QImage::Format_Grayscale8)), iccp_chunk(icc));
    const OpenResult opened = open_bytes(file);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    EXPECT_EQ(opened.note, QStringLiteral("Converted from Linear grey to sRGB"));
    EXPECT_TRUE(WithinOf(opened.frames.at(32), lcms_srgb(grey, icc, true), 1));
}

TEST(Colour, AJpegProfileInItsApp2MarkersConverts) {
    const QImage art = known_colours(64).convertToFormat(QImage::Format_RGB32);
    const QByteArray jpeg = encode_with_qt(art, "jpeg", 95);
    const OpenResult plain = open_bytes(jpeg);
    ASSERT_TRUE(plain.ok());
    const QByteArray p3 = display_p3_icc();
    for (int piece : {65519, 100}) {  // the profile in one marker, and in many
        SCOPED_TRACE(piece);
        const OpenResult tagged = open_bytes(with_jpeg_icc(jpeg, p3, piece));
        ASSERT_TRUE(tagged.ok()) << tagged.error.toStdString();
        EXPECT_EQ(tagged.note, QStringLiteral("Converted from Display P3 to sRGB"));
        EXPECT_TRUE(WithinOf(tagged.frames.at(64), lcms_srgb(plain.frames.at(64), p3), 1));
    }
    const OpenResult gap = open_bytes(with_jpeg_icc(jpeg, p3, 100, 2));
    ASSERT_TRUE(gap.ok());
    EXPECT_EQ(gap.note, QStringLiteral("The picture's colour profile cannot be used (its pieces do not make a whole "
                                       "profile): its colours are taken as sRGB."));
    EXPECT_TRUE(SameRgba(gap.frames.at(64), plain.frames.at(64)));
}

TEST(Colour, DisplayP3PicturesKeepTheirFramesAsTheFileHeldThem) {
    const QImage art = known_colours(64);
    const QByteArray file = with_png_chunks(png_bytes(art), iccp_chunk(display_p3_icc()));
    // Only when asked: the editor does not keep them.
    EXPECT_TRUE(open_bytes(file).display_p3.empty());
    const OpenResult p3 = open_frames_from_data(file, FrameScope::All, {}, {}, true);
    ASSERT_TRUE(p3.colour.display_p3);
    ASSERT_EQ(p3.display_p3.size(), p3.frames.size());
    EXPECT_TRUE(SameRgba(p3.display_p3.at(64), art));
    // The other sizes are made from the picture as it is, as the sRGB ones are from it in sRGB.
    EXPECT_TRUE(SameRgba(p3.display_p3.at(16), resize_lanczos(art, 16, 16)));
    const OpenResult adobe = open_frames_from_data(with_png_chunks(png_bytes(art), iccp_chunk(adobe_rgb_icc())),
                                                   FrameScope::All, {}, {}, true);
    EXPECT_FALSE(adobe.colour.display_p3);
    EXPECT_TRUE(adobe.display_p3.empty());
    // The profile written into files in Display P3 is one: converting from it is converting from P3.
    EXPECT_TRUE(colour_outcome(ColourTag{display_p3_profile()}).display_p3);
    EXPECT_EQ(display_p3_profile(), display_p3_profile());
}

// A profile of `tags` (signature, offset, size) after a sound header of `size` bytes.
QByteArray hostile_profile(qint64 size, const std::vector<std::array<quint32, 3>>& tags, quint32 magic = 0x61637370,
                           int version = 4) {
    QByteArray p(size, '\0');
    const auto put = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i) p[at + i] = char((v >> (24 - 8 * i)) & 0xff);
    };
    put(0, quint32(size));
    p[8] = char(version);
    put(12, 0x6d6e7472);  // "mntr"
    put(16, 0x52474220);  // "RGB "
    put(20, 0x58595a20);  // "XYZ "
    put(36, magic);
    put(128, quint32(tags.size()));
    for (size_t i = 0; i < tags.size(); ++i) {
        put(132 + 12 * qsizetype(i), tags[i][0]);
        put(136 + 12 * qsizetype(i), tags[i][1]);
        put(140 + 12 * qsizetype(i), tags[i][2]);
    }
    return p;
}

TEST(Colour, HostileProfilesAreRefusedBeforeLittleCmsAndThePictureStaysAsItIs) {
    const QImage art = known_colours(32);
    const QByteArray png = png_bytes(art);
    std::vector<std::array<quint32, 3>> too_many;
    for (quint32 i = 0; i <= 100; ++i) too_many.push_back({0x41414100 + i, 2000, 20});
    QByteArray cmyk = display_p3_icc();
    cmyk.replace(16, 4, "CMYK");
    QByteArray junk = display_p3_icc();  // sound to our checks, not to Little CMS: every tag's type is junk
    const quint32 tags = quint32(uchar(junk[131]));
    for (quint32 i = 0; i < tags; ++i) {
        const qsizetype entry = 132 + 12 * qsizetype(i);
        const quint32 offset = (quint32(uchar(junk[entry + 4])) << 24) | (quint32(uchar(junk[entry + 5])) << 16) |
                               (quint32(uchar(junk[entry + 6])) << 8) | quint32(uchar(junk[entry + 7]));
        junk.replace(offset, 4, "junk");
    }
    struct Case {
        const char* name;
        QByteArray icc;
        QString why;
    } cases[] = {
        {"huge", hostile_profile(5 * 1024 * 1024, {}), "it is more than 4 MB long"},
        {"not a profile", hostile_profile(200, {}, 0x12345678), "it is no ICC profile"},
        {"cut short", display_p3_icc().left(100), "it ends within its header"},
        {"a length beyond its bytes", hostile_profile(200, {}).replace(0, 4, QByteArray("\0\0\x10\0", 4)),
         "it states a length of 4096 bytes and holds 200"},
        {"of version 5", hostile_profile(200, {}, 0x61637370, 5),
         "it is of version 5, which is read only in versions 2 and 4"},
        {"too many tags", hostile_profile(4000, too_many), "it lists 101 tags, more than 100"},
        {"a tag named twice (a loop of links)", hostile_profile(400, {{0x7258595a, 200, 20}, {0x7258595a, 200, 20}}),
         "it names the tag “rXYZ” twice"},
        {"a tag outside it", hostile_profile(400, {{0x7258595a, 390, 20}}), "its tag “rXYZ” lies outside it"},
        {"a tag inside the tag table", hostile_profile(400, {{0x7258595a, 136, 20}}), "its tag “rXYZ” lies outside it"},
        {"overlapping tags", hostile_profile(400, {{0x7258595a, 200, 20}, {0x6758595a, 210, 20}}),
         "its tags “rXYZ” and “gXYZ” overlap"},
        {"a profile for CMYK", cmyk, "it is a profile for CMYK, not for an RGB or grey picture"},
        {"what Little CMS refuses", junk, "Little CMS cannot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenResult opened = open_bytes(with_png_chunks(png, iccp_chunk(c.icc)));
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        EXPECT_TRUE(SameRgba(opened.frames.at(32), art));
        EXPECT_TRUE(opened.note.startsWith(QStringLiteral("The picture's colour profile cannot be used (") + c.why))
            << opened.note.toStdString();
        EXPECT_TRUE(opened.note.endsWith(QStringLiteral("): its colours are taken as sRGB.")))
            << opened.note.toStdString();
    }
}

TEST(Colour, ListSaysWhatAnOpenDoesToAPicturesColours) {
    QTemporaryDir dir;
    const QImage art = known_colours(64);
    const QString p3 = dir.filePath("p3.png"), plain = dir.filePath("plain.png"), bad = dir.filePath("bad.png");
    ASSERT_TRUE(write_file(p3, with_png_chunks(png_bytes(art), iccp_chunk(display_p3_icc()))));
    ASSERT_TRUE(write_file(plain, png_bytes(art)));
    ASSERT_TRUE(write_file(bad, with_png_chunks(png_bytes(art), iccp_chunk(hostile_profile(200, {}, 0)))));
    using glimmer::testing::cli_run;
    const auto listed = [&](const QString& path) { return cli_run({"--list", path}); };
    EXPECT_EQ(listed(p3).out, QStringLiteral("1\t64x64\tPNG\tConverted from Display P3 to sRGB\n"));
    EXPECT_EQ(listed(plain).out, QStringLiteral("1\t64x64\tPNG\tsRGB\n"));
    const auto refused = listed(bad);
    EXPECT_EQ(refused.status, kCliOk);
    EXPECT_EQ(refused.out, QStringLiteral("1\t64x64\tPNG\tThe picture's colour profile cannot be used (it is no ICC "
                                          "profile): its colours are taken as sRGB.\n"));
}

}  // namespace
