// The colours of the files we write: PNG files say sRGB, icon entries say nothing (Windows reads
// no colour chunk in an icon), and with --display-p3 the macOS files of a Display P3 picture keep
// it, their PNG images carrying its profile while the RGB images stay sRGB; so do the asset
// catalogs and the Icon Composer bundle, on a background made Display P3 too.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "codecs/image_decoders.h"
#include "colour/colour.h"
#include "core/cli_fixtures.h"
#include "open_save/open_save.h"
#include "support/colour_fixtures.h"
#include "support/icns_builder.h"
#include "support/image_compare.h"

namespace {

using namespace glimmer;
using namespace glimmer::fixtures;
using glimmer::testing::cli_run;
using glimmer::testing::SameRgba;

// The chunks of a PNG stream by type (the first of each), read without the codec.
std::map<QByteArray, QByteArray> png_chunks(const QByteArray& png) {
    std::map<QByteArray, QByteArray> chunks;
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = get_be32(png, at);
        chunks.try_emplace(png.mid(at + 4, 4), png.mid(at + 8, length));
        at += 12 + qsizetype(length);
    }
    return chunks;
}

// An iCCP chunk's profile.
QByteArray iccp_profile(const QByteArray& chunk) {
    const qsizetype name_end = chunk.indexOf('\0');
    QByteArray z = chunk.mid(name_end + 2);
    uLongf size = 16 * 1024 * 1024;
    QByteArray out(qsizetype(size), '\0');
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(z.constData()),
                   uLong(z.size())) != Z_OK)
        return {};
    out.resize(qsizetype(size));
    return out;
}

// A PNG stream's pixels as stored, without any conversion of their colours.
QImage samples(const QByteArray& png) {
    ImageCollector collector;
    DecodeProblem problem;
    return decode_png(png, collector, &problem) ? collector.image() : QImage();
}

QByteArray element(const QByteArray& icns, const char* type) {
    for (const IcnsElement& e : icns_elements(icns))
        if (e.type == type) return e.data;
    return {};
}

TEST(ColourExport, PngFilesSaySrgbAndIconEntriesSayNothing) {
    QTemporaryDir dir;
    const QString input = dir.filePath("logo.png");
    ASSERT_TRUE(write_file(input, png_bytes(known_colours(256))));
    ASSERT_EQ(cli_run({input, "--target", "windows,macos,web,linux", "--iconset", "-o", dir.filePath("out")}).status,
              kCliOk);
    for (const char* file : {"out/web/icon-512.png", "out/web/apple-touch-icon.png",
                             "out/linux/hicolor/48x48/apps/logo.png", "out/macos/logo.iconset/icon_16x16.png"}) {
        SCOPED_TRACE(file);
        const auto chunks = png_chunks(read_all(dir.filePath(file)));
        ASSERT_TRUE(chunks.count("sRGB"));
        EXPECT_EQ(chunks.at("sRGB"), QByteArray(1, '\0'));  // perceptual
        EXPECT_FALSE(chunks.count("iCCP"));
    }
    const auto ic08 = png_chunks(element(read_all(dir.filePath("out/macos/logo.icns")), "ic08"));
    EXPECT_TRUE(ic08.count("sRGB"));
    const QByteArray ico = read_all(dir.filePath("out/windows/logo.ico"));
    int png_entries = 0;
    for (const DirectoryEntry& e : read_ico_directory(ico)) {
        if (!e.png) continue;
        ++png_entries;
        const auto chunks = png_chunks(ico.mid(e.offset, e.bytes));
        EXPECT_FALSE(chunks.count("sRGB") || chunks.count("iCCP") || chunks.count("gAMA")) << e.width;
    }
    EXPECT_GT(png_entries, 0);
}

TEST(ColourExport, DisplayP3IsKeptInTheMacosFilesWhenAsked) {
    QTemporaryDir dir;
    const QImage art = known_colours(256);
    const QString input = dir.filePath("wide.png");
    ASSERT_TRUE(write_file(input, with_png_chunks(png_bytes(art), iccp_chunk(display_p3_icc()))));
    const OpenResult opened = open_frames(input);
    ASSERT_TRUE(opened.ok());

    const auto run = cli_run({input, "--target", "macos,web", "--iconset", "--display-p3", "-o", dir.filePath("p3")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();
    const QByteArray icns = read_all(dir.filePath("p3/macos/wide.icns"));
    for (const QByteArray& png :
         {element(icns, "ic08"), read_all(dir.filePath("p3/macos/wide.iconset/icon_256x256.png"))}) {
        const auto chunks = png_chunks(png);
        ASSERT_TRUE(chunks.count("iCCP"));
        EXPECT_FALSE(chunks.count("sRGB"));
        EXPECT_EQ(iccp_profile(chunks.at("iCCP")), display_p3_profile());
        EXPECT_TRUE(SameRgba(samples(png), art));  // the picture's own samples
    }
    // The RGB elements hold no profile: they are the sRGB pictures; so are the other targets' files.
    // Read again, the PNG elements are turned into sRGB as a picture is.
    const DecodedImages whole = decode_image_data(icns);
    ASSERT_TRUE(whole.ok()) << whole.error.toStdString();
    int rgb = 0;
    for (const QImage& image : whole.images) {
        if (image.width() != 16) continue;
        EXPECT_TRUE(SameRgba(image, opened.frames.at(16)));
        ++rgb;
    }
    EXPECT_EQ(rgb, 1);
    for (const QImage& image : whole.images) {
        if (image.width() != 256) continue;
        EXPECT_TRUE(SameRgba(image, opened.frames.at(256)));
    }
    const QByteArray web = read_all(dir.filePath("p3/web/icon-512.png"));
    EXPECT_TRUE(png_chunks(web).count("sRGB"));

    // Without the option, and for a picture in sRGB with it, the macOS files are sRGB.
    ASSERT_EQ(cli_run({input, "--target", "macos", "-o", dir.filePath("plain")}).status, kCliOk);
    const QByteArray plain = element(read_all(dir.filePath("plain/wide.icns")), "ic08");
    EXPECT_TRUE(png_chunks(plain).count("sRGB"));
    EXPECT_TRUE(SameRgba(samples(plain), opened.frames.at(256)));
    ASSERT_TRUE(write_file(dir.filePath("narrow.png"), png_bytes(art)));
    ASSERT_EQ(
        cli_run({dir.filePath("narrow.png"), "--target", "macos", "--display-p3", "-o", dir.filePath("narrow")}).status,
        kCliOk);
    EXPECT_TRUE(png_chunks(element(read_all(dir.filePath("narrow/narrow.icns")), "ic08")).count("sRGB"));
}

TEST(ColourExport, DisplayP3IsKeptInEveryAppleFileOfPictures) {
    QTemporaryDir dir;
    // Known colours inside a transparent ring: the corners of an opaque icon show its background.
    QImage art = known_colours(256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (std::min({x, y, 255 - x, 255 - y}) < 32) art.setPixel(x, y, 0);
    const QString input = dir.filePath("wide.png");
    ASSERT_TRUE(write_file(input, with_png_chunks(png_bytes(art), iccp_chunk(display_p3_icc()))));
    const auto run = cli_run(
        {input, "--target", "macos,ios,web", "--display-p3", "--background", "#3366cc", "-o", dir.filePath("p3")});
    ASSERT_EQ(run.status, kCliOk) << run.err.toStdString();

    struct Row {
        const char* file;
        bool display_p3;
        bool samples_are_the_art;  // a 256 picture of the art alone
    };
    const Row rows[] = {
        {"macos/AppIcon.appiconset/icon_128x128@2x.png", true, true},
        {"macos/AppIcon.appiconset/icon_16x16.png", true, false},
        {"macos/wide.icon/Assets/layer-1.png", true, false},
        {"ios/AppIcon.appiconset/AppIcon.png", true, false},
        {"ios/AppIcon.appiconset/AppIcon-dark.png", true, false},
        {"ios/AppIcon.appiconset/AppIcon-tinted.png", true, false},
        {"web/apple-touch-icon.png", false, false},
        {"web/icon-512.png", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        const QByteArray png = read_all(dir.filePath(QStringLiteral("p3/") + row.file));
        const auto chunks = png_chunks(png);
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.count("iCCP"), row.display_p3 ? 1u : 0u);
        EXPECT_EQ(chunks.count("sRGB"), row.display_p3 ? 0u : 1u);
        if (row.display_p3) EXPECT_EQ(iccp_profile(chunks.at("iCCP")), display_p3_profile());
        if (row.samples_are_the_art) EXPECT_TRUE(SameRgba(samples(png), art));
    }

    // The opaque iOS icon lies on the background as Display P3 states it: read back into sRGB
    // (through Little CMS and the file's profile), its corner is the colour asked for.
    const OpenResult ios = open_frames(dir.filePath("p3/ios/AppIcon.appiconset/AppIcon.png"));
    ASSERT_TRUE(ios.ok());
    ASSERT_TRUE(ios.colour.display_p3);
    const QImage big = ios.frames.at(1024);
    for (const QPoint at : {QPoint(0, 0), QPoint(1023, 1023)}) {
        const uchar* px = big.constScanLine(at.y()) + 4 * at.x();
        EXPECT_NEAR(px[0], 0x33, 2);
        EXPECT_NEAR(px[1], 0x66, 2);
        EXPECT_NEAR(px[2], 0xcc, 2);
        EXPECT_EQ(px[3], 255);
    }
}

}  // namespace
