// The shared-icon component: its constants, the carried ICO byte for byte, and mint_badge.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>

#include "core/resources_test_env.h"
#include "support/bytes.h"
#include "mint_badge/mint_badge.h"

using glimmer::Platform;
using glimmer::testing::carried_icon;
using glimmer::testing::entries;
using glimmer::testing::FakeSystem;
using glimmer::testing::read_all;
using glimmer::testing::write_file;
namespace mb = glimmer::mint_badge;

using glimmer::fixtures::get_le16;
using glimmer::fixtures::get_le32;

// The carried text is checked twice over: by its form (length and alphabet) and by its decoded
// bytes, which must equal the Icon.ico in the source tree. The 90196 characters follow from the
// 67646 decoded bytes: 22548 full groups of three and two bytes left over make 22549 groups of
// four. A changed icon therefore needs the file, the text and these numbers changed together.
TEST(MintBadge, Constants) {
    EXPECT_STREQ(mb::VERSION, "0.5.3");
    EXPECT_STREQ(mb::APP_NAME, "Quillfen");
    EXPECT_STREQ(mb::TITLE, "Icon");
    EXPECT_STREQ(mb::EXT, ".ico");
    const std::string_view text = mb::ICON_BASE64();
    EXPECT_EQ(text.size(), 90196u);
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string_view::npos);
    EXPECT_EQ(carried_icon(), read_all(GLIMMER_SOURCE_DIR "/src/mint_badge/Icon.ico"));
}

TEST(MintBadge, CarriedIcoHasTheExactLayout) {
    const QByteArray ico = carried_icon();
    // The size is the sum of the parts: 6 header bytes, a 16-byte directory entry, a 40-byte
    // bitmap header, 65536 bytes of pixels and 2048 of mask.
    ASSERT_EQ(ico.size(), 67646);
    // Directory.
    EXPECT_EQ(get_le16(ico, 0), 0);
    EXPECT_EQ(get_le16(ico, 2), 1);
    EXPECT_EQ(get_le16(ico, 4), 1);
    EXPECT_EQ(quint8(ico[6]), 128);
    EXPECT_EQ(quint8(ico[7]), 128);
    EXPECT_EQ(quint8(ico[8]), 0);
    EXPECT_EQ(quint8(ico[9]), 0);
    EXPECT_EQ(get_le16(ico, 10), 1);
    EXPECT_EQ(get_le16(ico, 12), 32);
    // The image data is all that follows the 22 bytes of header and directory: 67646 - 22 = 67624.
    EXPECT_EQ(get_le32(ico, 14), 67624u);
    EXPECT_EQ(get_le32(ico, 18), 22u);
    // BITMAPINFOHEADER.
    EXPECT_EQ(get_le32(ico, 22), 40u);
    EXPECT_EQ(get_le32(ico, 26), 128u);
    // An icon's bitmap header counts the colour rows and the mask rows together, so the height is
    // twice 128.
    EXPECT_EQ(get_le32(ico, 30), 256u);
    EXPECT_EQ(get_le16(ico, 34), 1);
    EXPECT_EQ(get_le16(ico, 36), 32);
    EXPECT_EQ(get_le32(ico, 38), 0u);
    EXPECT_EQ(get_le32(ico, 42), 65536u);
    EXPECT_EQ(get_le32(ico, 46), 3779u);
    EXPECT_EQ(get_le32(ico, 50), 3779u);
    EXPECT_EQ(get_le32(ico, 54), 0u);
    EXPECT_EQ(get_le32(ico, 58), 0u);

    // Pixels bottom row first; the AND mask has a bit set exactly where alpha is 0.
    int clear = 0, opaque = 0;
    for (int row = 0; row < 128; ++row) {
        for (int x = 0; x < 128; ++x) {
            // Pixels start at 62, after the 22 directory bytes and the 40-byte header; alpha is
            // the last of each pixel's four bytes.
            const quint8 alpha = quint8(ico[62 + (row * 128 + x) * 4 + 3]);
            // The mask starts at 62 + 65536 = 65598. A row is 128 bits, 16 bytes, which needs no
            // padding, and the leftmost pixel is the highest bit: x = 10 is byte 1, bit 0x20.
            const bool bit = quint8(ico[65598 + row * 16 + x / 8]) & (0x80 >> (x % 8));
            ASSERT_EQ(bit, alpha == 0) << "row " << row << " x " << x;
            clear += alpha == 0;
            opaque += alpha == 255;
        }
    }
    // A picture on a transparent background: corners clear, a solid middle.
    EXPECT_GT(clear, 1000);
    EXPECT_GT(opaque, 5000);
    for (int corner : {0, 127, 127 * 128, 127 * 128 + 127}) EXPECT_EQ(quint8(ico[62 + corner * 4 + 3]), 0);

    // Qt's own ICO reader agrees: one 128 x 128 image, top row first.
    const QImage image = QImage::fromData(ico, "ICO");
    ASSERT_EQ(image.size(), QSize(128, 128));
    // Stored rows run upwards, so row 64 from the top is stored row 127 - 64 = 63.
    EXPECT_EQ(qAlpha(image.pixel(64, 64)), quint8(ico[62 + (63 * 128 + 64) * 4 + 3]));
}

TEST(MintBadge, IconPathUsesLocalAppDataOrTheHomeFolder) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.root() + "/local";
    EXPECT_EQ(mb::get_icon_path(), sys.root() + "/local/Quillfen/Icon/Icon.ico");
    sys.env["LOCALAPPDATA"] = "";
    EXPECT_EQ(mb::_get_base_dir(), sys.home());
    EXPECT_EQ(mb::get_icon_path(), sys.home() + "/Quillfen/Icon/Icon.ico");
    EXPECT_EQ(entries(sys.home()), QStringList());  // without touching the disk
}

// All four calls share one path. Damaging the file between them shows which calls write: the first
// argument forces a rewrite, the second silences the message, and a call that leaves the file
// alone prints nothing.
TEST(MintBadge, WritesTheIconOnceAndKeepsAnExistingFile) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.root() + "/local";
    const QString path = sys.root() + "/local/Quillfen/Icon/Icon.ico";

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mb::mint_badge(), path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Icon written to: " + path.toStdString() + "\n");
    EXPECT_EQ(read_all(path), carried_icon());
    // The icon is alone in its folder, so writing it leaves no temporary file behind.
    EXPECT_EQ(entries(QFileInfo(path).path()), QStringList{"Icon.ico"});

    ASSERT_TRUE(write_file(path, "damaged"));
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mb::mint_badge(false, false), path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_all(path), QByteArray("damaged"));  // not read, checked or repaired

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(mb::mint_badge(true, true), path);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(read_all(path), carried_icon());

    ASSERT_TRUE(write_file(path, "damaged"));
    ::testing::internal::CaptureStdout();
    mb::mint_badge(true, false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Icon written to: " + path.toStdString() + "\n");
    EXPECT_EQ(read_all(path), carried_icon());
}

TEST(MintBadge, AFolderInTheWayIsTheCallersFailure) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    // A plain file holds the name of the folder that mint_badge has to create, so the write cannot
    // succeed.
    ASSERT_TRUE(write_file(sys.root() + "/local/Quillfen", "file"));
    try {
        mb::mint_badge(false, true);
        ADD_FAILURE() << "mint_badge succeeded";
    } catch (const glimmer::ResourceError& e) {
        EXPECT_TRUE(e.text().contains("Quillfen")) << e.text().toStdString();
    }
}

TEST(MintBadge, InvalidBase64IsDescribed) {
    // One character outside the alphabet, one lone character whose 6 bits cannot fill a byte, and
    // a line break between two valid groups: the decoder must reject what a lenient one would
    // skip.
    for (const char* text : {"ab!d", "a===", "QUJD\nRA=="}) {
        try {
            mb::_decode_icon_base64(text);
            ADD_FAILURE() << text;
        } catch (const glimmer::ResourceError& e) {
            EXPECT_TRUE(e.text().startsWith("ICON_BASE64 data is invalid: ")) << e.text().toStdString();
            // Something must follow the prefix, so the message also gives a reason.
            EXPECT_GT(e.text().size(), QString("ICON_BASE64 data is invalid: ").size());
        }
    }
    EXPECT_EQ(mb::_decode_icon_base64("QUJDRA=="), QByteArray("ABCD"));
}

// The first load fails on the blocking file. With that file gone a second attempt could succeed,
// so the folder's absence at the end proves that a failed attempt also counts as the one run.
TEST(MintBadge, LoadStepRunsOncePerProcessAndSwallowsItsFailure) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    ASSERT_TRUE(write_file(sys.root() + "/local/Quillfen", "file"));
    mb::ScopedLoadStep fresh;
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(mb::load());  // mint_badge fails inside; the failure is not passed on
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    QFile::remove(sys.root() + "/local/Quillfen");
    mb::load();  // already done in this process
    EXPECT_FALSE(QFileInfo::exists(sys.root() + "/local/Quillfen"));
}
