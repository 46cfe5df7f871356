// Pictures to and from clipboard data: PNG bytes with their alpha, the other types read in
// order, a named file, and a pasted picture made a frame as Open makes one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "document/rgba.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "support/hostile_files.h"
#include "support/ico_builder.h"
#include "support/image_compare.h"
#include "support/patterns.h"
#include "tools/clipboard_image.h"

using namespace glimmer;
using glimmer::fixtures::random_rgba;
using glimmer::testing::SameRgba;

namespace {

// The picture a paste floats: the whole of it.
std::optional<QImage> pasted(const QMimeData& mime) {
    const PastedPicture p = picture_to_paste(clipboard_content(mime), PasteShape::AsItIs);
    if (p.image.isNull()) return std::nullopt;
    return p.image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

// Every channel of every pixel survives, the colour under alpha 0 and partial alpha included:
// the bytes are straight RGBA, never premultiplied.
TEST(ClipboardImage, CopiedPngBytesKeepEveryChannel) {
    const QImage picture = random_rgba(37, 23, 7);
    std::unique_ptr<QMimeData> mime(mime_for_picture(picture));
    const QByteArray png = mime->data(QStringLiteral("image/png"));
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const DecodedImages decoded = decode_image_data(png);
    ASSERT_EQ(decoded.images.size(), 1u) << decoded.error.toStdString();
    EXPECT_TRUE(SameRgba(decoded.images[0], picture));
    EXPECT_TRUE(mime->hasImage());  // the platform makes the other types from it
    EXPECT_EQ(pasted(*mime).value_or(QImage()).size(), picture.size());
}

TEST(ClipboardImage, ThePictureComesFromTheFirstTypeThatHoldsOne) {
    const QImage png_picture = random_rgba(5, 4, 1);
    QImage opaque =
        random_rgba(6, 3, 2).convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGBA8888);
    const QImage qt_picture = random_rgba(2, 7, 3);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("logo.png");
    const QImage file_picture = random_rgba(9, 8, 4);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png_with_alpha(file_picture));
    }

    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        std::optional<QImage> want;
    };
    const std::vector<Case> cases = {
        {"png first",
         [&](QMimeData& m) {
             m.setImageData(qt_picture);
             m.setData("image/bmp", encoded(opaque, "BMP"));
             m.setData("image/png", png_with_alpha(png_picture));
         },
         png_picture},
        {"damaged png, then another image type",
         [&](QMimeData& m) {
             m.setData("image/png", QByteArray("\x89PNG\r\n\x1a\n broken"));
             m.setData("image/bmp", encoded(opaque, "BMP"));
         },
         opaque},
        {"the platform's image", [&](QMimeData& m) { m.setImageData(qt_picture); }, qt_picture},
        {"a file URL", [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(file)}); }, file_picture},
        {"a path as text", [&](QMimeData& m) { m.setText(file + "\n"); }, file_picture},
        {"a file URL as text", [&](QMimeData& m) { m.setText(QUrl::fromLocalFile(file).toString()); }, file_picture},
        {"words", [&](QMimeData& m) { m.setText("a logo\n"); }, std::nullopt},
        {"a relative path", [&](QMimeData& m) { m.setText("logo.png"); }, std::nullopt},
        {"a folder", [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(dir.path())}); }, std::nullopt},
        {"a file that is no picture",
         [&](QMimeData& m) { m.setUrls({QUrl::fromLocalFile(QStringLiteral(GLIMMER_SOURCE_DIR "/README.md"))}); },
         std::nullopt},
        {"html", [&](QMimeData& m) { m.setHtml("<img src=x>"); }, std::nullopt},
        {"nothing", [](QMimeData&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        c.fill(mime);
        const std::optional<QImage> got = pasted(mime);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (!got) continue;
        EXPECT_EQ(got->format(), QImage::Format_RGBA8888) << c.name;
        EXPECT_TRUE(SameRgba(*got, *c.want)) << c.name;
    }
}

// Of an icon's images the widest is pasted.
TEST(ClipboardImage, AnIconGivesItsWidestImage) {
    const QImage big = random_rgba(48, 48, 5);
    QMimeData mime;
    mime.setData("image/vnd.microsoft.icon", encode_ico({random_rgba(16, 16, 6), big, random_rgba(32, 32, 7)}));
    const std::optional<QImage> got = pasted(mime);
    ASSERT_TRUE(got);
    EXPECT_TRUE(SameRgba(*got, big));
}

// The frame that Open makes of the picture as a PNG file: centred on a transparent square, and
// resized into 256 with Lanczos when wider.
TEST(ClipboardImage, APastedPictureBecomesTheFrameOpenMakes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QSize size : {QSize(24, 24), QSize(40, 20), QSize(15, 32), QSize(300, 150), QSize(256, 256)}) {
        const QImage picture = random_rgba(size.width(), size.height(), size.width());
        const QString path = dir.filePath(QStringLiteral("p%1.png").arg(size.width()));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(png_with_alpha(picture));
        }
        const OpenResult opened = open_frames(path);
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        const QImage frame = frame_from_picture(picture);
        const int side = std::min(MAX_FRAME_SIDE, std::max(size.width(), size.height()));
        ASSERT_EQ(frame.size(), QSize(side, side)) << size.width();
        EXPECT_TRUE(SameRgba(frame, opened.frames.at(side))) << size.width() << "x" << size.height();
    }
}

// A paste takes of a picture only what it uses, decoded as an open is: the part within the
// frame from its top-left corner, or the frame Open makes; the open's budget holds, and a
// cancelled paste gives nothing. The picture is never whole in memory.
TEST(ClipboardImage, APasteDecodesOnlyWhatItUsesWithinTheOpensBudget) {
    const QImage picture = random_rgba(300, 150, 8);
    QMimeData mime;
    mime.setData("image/png", png_with_alpha(picture));
    const ClipboardContent content = clipboard_content(mime);
    ASSERT_EQ(content.pictures.size(), 1u);

    const PastedPicture cut = picture_to_paste(content, PasteShape::AsItIs, QSize(64, 200));
    EXPECT_TRUE(SameRgba(cut.image, picture.copy(0, 0, 64, 150)));
    const PastedPicture framed = picture_to_paste(content, PasteShape::Frame);
    EXPECT_TRUE(SameRgba(framed.image, frame_from_picture(picture)));

    // 3000 x 2000 of one colour, a few kB: only the 48 x 32 that the paste keeps is made.
    QMimeData big;
    big.setData("image/png", fixtures::flat_png(3000, 2000));
    const PastedPicture corner = picture_to_paste(clipboard_content(big), PasteShape::AsItIs, QSize(48, 32));
    ASSERT_EQ(corner.image.size(), QSize(48, 32)) << corner.error.toStdString();
    EXPECT_EQ(pixel_at(corner.image, 47, 31), (Rgba{0, 0, 0, 255}));

    DecodeBudget small;
    small.pixels = 1'000'000;
    const PastedPicture refused =
        picture_to_paste(clipboard_content(big), PasteShape::AsItIs, QSize(48, 32), {}, small);
    EXPECT_TRUE(refused.image.isNull());
    EXPECT_TRUE(refused.error.startsWith("The file is too large to open")) << refused.error.toStdString();

    std::stop_source stop;
    stop.request_stop();
    const PastedPicture cancelled = picture_to_paste(content, PasteShape::Frame, {}, stop.get_token());
    EXPECT_TRUE(cancelled.image.isNull());
    EXPECT_TRUE(cancelled.error.isEmpty());

    // An icon of thousands of entries that share one image is read once.
    QMimeData icon;
    const QImage i32 = random_rgba(32, 32, 9);
    icon.setData("image/x-icon", fixtures::shared_ico(fixtures::bitmap_entry(i32, 32), 4096, 32));
    const PastedPicture from_icon = picture_to_paste(clipboard_content(icon), PasteShape::AsItIs);
    EXPECT_TRUE(SameRgba(from_icon.image, i32)) << from_icon.error.toStdString();
}
