// The app-data folder per platform, ensure_resources, and the installer with its pictures.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <algorithm>

#include "Resource_installer/resource_installer.h"
#include "core/resources_test_env.h"
#include "resources/app_dir.h"
#include "support/file_size_limit.h"

using glimmer::Platform;
using glimmer::testing::entries;
using glimmer::testing::FakeSystem;
using glimmer::testing::read_all;
using glimmer::testing::ScopedFileSizeLimit;
using glimmer::testing::write_file;

namespace {

// In alphabetical order, since the tests compare it whole with the names that entries() gives of a
// folder. The install order is another one (pencil, eraser, dropper, fill), so the two lists must
// not be swapped.
const QStringList kPictures = {"dropper.png", "eraser.png", "fill.png", "pencil.png"};

// The expected bytes come from the source tree, not from the pictures built into the installer, so
// a comparison also covers the step that carries them into the build. The tests therefore need the
// source tree at GLIMMER_SOURCE_DIR when they run.
QByteArray committed(const QString& name) {
    return read_all(QStringLiteral(GLIMMER_SOURCE_DIR "/src/Resource_installer/images/") + name);
}

// Stands in for the message box: counts the calls and keeps the title and text of the last one.
struct ErrorBox {
    int calls = 0;
    QString title, text;
    // The callback holds a pointer to this ErrorBox, so the object must outlive it and stay where
    // it is. A copy of the struct would not see the calls.
    std::function<void(const QString&, const QString&)> fn() {
        return [this](const QString& t, const QString& x) {
            ++calls;
            title = t;
            text = x;
        };
    }
};

}  // namespace

// ---- get_app_dir --------------------------------------------------------------------------

struct AppDirCase {
    const char* name;
    Platform platform;
    const char* localappdata;  // nullptr: unset
    const char* xdg;
    const char* expected;  // relative to the fake root; "HOME" stands for the home folder
};

class AppDirTest : public ::testing::TestWithParam<AppDirCase> {};

TEST_P(AppDirTest, ResolvesTheBaseFolderOfThePlatform) {
    const AppDirCase& c = GetParam();
    FakeSystem sys(c.platform);
    // A null entry leaves the variable unset while "" sets it to an empty string, so the table can
    // test both. ROOT is filled in here because the fake root exists only once the test runs.
    if (c.localappdata) sys.env["LOCALAPPDATA"] = QString::fromUtf8(c.localappdata).replace("ROOT", sys.root());
    if (c.xdg) sys.env["XDG_DATA_HOME"] = QString::fromUtf8(c.xdg).replace("ROOT", sys.root());
    // For example, "HOME/Quillfen/Glimmerdraw" becomes the fake home folder followed by
    // "/Quillfen/Glimmerdraw".
    const QString expected = QString::fromUtf8(c.expected).replace("HOME", sys.home()).replace("ROOT", sys.root());
    EXPECT_EQ(glimmer::get_app_dir(), expected);
    // Nothing is created or tested.
    EXPECT_EQ(entries(sys.home()), QStringList());
}

// Several rows also set the variable the platform must ignore, such as XDG_DATA_HOME on Windows,
// so that picking the wrong one changes the result. An empty variable has to give the same folder
// as an unset one. The names become parts of test names, hence letters only and no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Platforms, AppDirTest,
    ::testing::Values(
        AppDirCase{"WindowsLocal", Platform::Windows, "ROOT/local", "ROOT/xdg", "ROOT/local/Quillfen/Glimmerdraw"},
        AppDirCase{"WindowsUnset", Platform::Windows, nullptr, "ROOT/xdg", "HOME/Quillfen/Glimmerdraw"},
        AppDirCase{"WindowsEmpty", Platform::Windows, "", nullptr, "HOME/Quillfen/Glimmerdraw"},
        AppDirCase{"MacIgnoresBoth", Platform::MacOS, "ROOT/local", "ROOT/xdg",
                   "HOME/Library/Application Support/Quillfen/Glimmerdraw"},
        AppDirCase{"OtherXdg", Platform::Other, "ROOT/local", "ROOT/xdg", "ROOT/xdg/Quillfen/Glimmerdraw"},
        AppDirCase{"OtherXdgUnset", Platform::Other, nullptr, nullptr, "HOME/.local/share/Quillfen/Glimmerdraw"},
        AppDirCase{"OtherXdgEmpty", Platform::Other, nullptr, "", "HOME/.local/share/Quillfen/Glimmerdraw"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- ensure_resources ----------------------------------------------------------------------

// Every row of the outcome table: with the installer writing into the folder that was
// tested, every platform and environment ends with the four pictures in the app-data folder
// and no box.
struct EnsureCase {
    const char* name;
    Platform platform;
    // Whether LOCALAPPDATA names the folder "local" under the fake root. It is also set for
    // platforms whose app-data folder does not depend on it.
    bool localappdata;
    const char* app_dir;  // relative to the fake root
};

class EnsureRowsTest : public ::testing::TestWithParam<EnsureCase> {};

TEST_P(EnsureRowsTest, FirstStartInstallsIntoTheTestedFolderLaterStartsWriteNothing) {
    const EnsureCase& c = GetParam();
    FakeSystem sys(c.platform);
    if (c.localappdata) sys.env["LOCALAPPDATA"] = sys.folder("local");
    // Empty counts as unset, so the rows of Platform::Other end in .local/share under the home
    // folder.
    sys.env["XDG_DATA_HOME"] = "";
    const QString expected = sys.root() + "/" + c.app_dir;

    ErrorBox box;
    EXPECT_EQ(glimmer::ensure_resources(box.fn()), expected);
    EXPECT_EQ(box.calls, 0) << box.text.toStdString();
    // The whole listing is compared, so a leftover temporary file would fail here as well as a
    // missing picture.
    EXPECT_EQ(entries(expected), kPictures);
    for (const QString& name : kPictures)
        EXPECT_EQ(read_all(expected + "/" + name), committed(name)) << name.toStdString();
    if (c.localappdata && c.platform != Platform::Windows) {
        // Nothing goes to a LOCALAPPDATA that is not the app-data folder's base.
        EXPECT_FALSE(QFileInfo::exists(sys.root() + "/local/Quillfen"));
    }

    // Later start: files of other content are left alone, nothing is shown.
    for (const QString& name : kPictures) ASSERT_TRUE(write_file(expected + "/" + name, "mine"));
    EXPECT_EQ(glimmer::ensure_resources(box.fn()), expected);
    EXPECT_EQ(box.calls, 0);
    for (const QString& name : kPictures) EXPECT_EQ(read_all(expected + "/" + name), QByteArray("mine"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EnsureRowsTest,
    ::testing::Values(
        EnsureCase{"WindowsLocal", Platform::Windows, true, "local/Quillfen/Glimmerdraw"},
        EnsureCase{"WindowsNoLocal", Platform::Windows, false, "home/Quillfen/Glimmerdraw"},
        EnsureCase{"MacNoLocal", Platform::MacOS, false, "home/Library/Application Support/Quillfen/Glimmerdraw"},
        EnsureCase{"MacWithLocal", Platform::MacOS, true, "home/Library/Application Support/Quillfen/Glimmerdraw"},
        EnsureCase{"OtherNoLocal", Platform::Other, false, "home/.local/share/Quillfen/Glimmerdraw"},
        EnsureCase{"OtherWithLocal", Platform::Other, true, "home/.local/share/Quillfen/Glimmerdraw"}),
    [](const auto& info) { return std::string(info.param.name); });

// A gap of one picture is enough to start the installer, which must then skip the three files
// already there. Their content "mine" would be lost if it wrote them again.
TEST(EnsureResources, OneMissingPictureIsInstalledAndThePicturesThereAreKept) {
    FakeSystem sys(Platform::Other);
    const QString dir = sys.folder("home/.local/share/Quillfen/Glimmerdraw");
    for (const char* name : {"pencil.png", "eraser.png", "dropper.png"})
        ASSERT_TRUE(write_file(dir + "/" + name, "mine"));
    ErrorBox box;
    glimmer::ensure_resources(box.fn());
    EXPECT_EQ(box.calls, 0);
    for (const char* name : {"pencil.png", "eraser.png", "dropper.png"})
        EXPECT_EQ(read_all(dir + "/" + name), QByteArray("mine")) << name;
    EXPECT_EQ(read_all(dir + "/fill.png"), committed("fill.png"));
    EXPECT_EQ(entries(dir), kPictures);  // no temporary file left behind
}

// ensure_resources reports the failure through the callback and still returns the folder, so the
// caller gets a path either way.
TEST(EnsureResources, AFolderNamedLikeAPictureFailsAtTheFirstEntry) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    // The folder pencil.png is made inside the app-data folder, then "/pencil.png" (11 characters)
    // is cut off to get the path of the app-data folder itself.
    const QString dir = sys.folder("local/Quillfen/Glimmerdraw/pencil.png").chopped(11);
    ErrorBox box;
    EXPECT_EQ(glimmer::ensure_resources(box.fn()), dir);
    ASSERT_EQ(box.calls, 1);
    EXPECT_EQ(box.title, "Resource Install Failed");
    EXPECT_TRUE(box.text.startsWith("Unable to install resources:\n")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("pencil.png")) << box.text.toStdString();
    EXPECT_EQ(entries(dir), QStringList{"pencil.png"});  // the other three were not written
    EXPECT_TRUE(QFileInfo(dir + "/pencil.png").isDir());
}

TEST(EnsureResources, AFullDiskIsReportedWithTheSystemsWordsAndKeepsTheOldPictures) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    const QString dir = sys.folder("local/Quillfen/Glimmerdraw");
    // One picture is missing; the disk fills up while it is written.
    for (const char* name : {"pencil.png", "eraser.png", "dropper.png"})
        ASSERT_TRUE(write_file(dir + "/" + name, QByteArray("old ") + name));
    ErrorBox box;
    {
        // A limit of 100 bytes a file takes the place of the full disk. It works only while the
        // committed fill.png is larger than that, and it ends with this block, so it covers
        // nothing but the call.
        ScopedFileSizeLimit limit(100);
        EXPECT_EQ(glimmer::ensure_resources(box.fn()), dir);
    }
    ASSERT_EQ(box.calls, 1);
    EXPECT_EQ(box.title, "Resource Install Failed");
    // The whole text is compared: the fixed heading, the path in curly quotes and the system's own
    // message for a file beyond the size limit. A change to the wording in the installer has to be
    // made here too.
    EXPECT_EQ(box.text,
              QStringLiteral("Unable to install resources:\nCannot write “%1/fill.png”: File too large.").arg(dir));
    for (const char* name : {"pencil.png", "eraser.png", "dropper.png"})
        EXPECT_EQ(read_all(dir + "/" + name), QByteArray("old ") + name) << name;
    // Neither a partly written fill.png nor a temporary file may remain; a partial one would count
    // as present at the next start and never be replaced.
    EXPECT_EQ(entries(dir), (QStringList{"dropper.png", "eraser.png", "pencil.png"}));
}

TEST(EnsureResources, AFolderThatCannotBeCreatedIsReportedAndStartUpGoesOn) {
    FakeSystem sys(Platform::Other);
    sys.env["XDG_DATA_HOME"] = sys.folder("xdg");
    // A plain file holds the name Quillfen, so no folder can be created below it.
    ASSERT_TRUE(write_file(sys.root() + "/xdg/Quillfen", "a file in the way"));
    ErrorBox box;
    // The path is returned although nothing exists there.
    EXPECT_EQ(glimmer::ensure_resources(box.fn()), sys.root() + "/xdg/Quillfen/Glimmerdraw");
    ASSERT_EQ(box.calls, 1);
    EXPECT_EQ(box.title, "Resource Install Failed");
    EXPECT_TRUE(box.text.startsWith("Unable to install resources:\n")) << box.text.toStdString();
    // More than 10 characters must follow the heading, so some reason is given; its words are not
    // fixed here.
    EXPECT_GT(box.text.size(), QString("Unable to install resources:\n").size() + 10);
    EXPECT_EQ(read_all(sys.root() + "/xdg/Quillfen"), QByteArray("a file in the way"));
}

// Two ways of going wrong are told apart below: replacing a link would make isSymLink() false, and
// writing through it would change elsewhere.png.
TEST(EnsureResources, ALinkToAPictureCountsAsPresent) {
    FakeSystem sys(Platform::Other);
    const QString dir = sys.folder("home/.local/share/Quillfen/Glimmerdraw");
    ASSERT_TRUE(write_file(sys.root() + "/elsewhere.png", "mine"));
    for (const QString& name : kPictures) ASSERT_TRUE(QFile::link(sys.root() + "/elsewhere.png", dir + "/" + name));
    ErrorBox box;
    glimmer::ensure_resources(box.fn());
    EXPECT_EQ(box.calls, 0);
    for (const QString& name : kPictures) EXPECT_TRUE(QFileInfo(dir + "/" + name).isSymLink());
    EXPECT_EQ(read_all(sys.root() + "/elsewhere.png"), QByteArray("mine"));
}

// ---- install() -------------------------------------------------------------------------------

TEST(ResourceInstaller, WithoutLocalAppDataFailsAndCreatesNothing) {
    // The cast gives both list elements the type const char*; a bare nullptr beside "" would leave
    // the list's type undeducible.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        FakeSystem sys(Platform::Windows);
        if (value) sys.env["LOCALAPPDATA"] = value;
        // Caught by hand rather than with EXPECT_THROW, because the error's text is checked too.
        try {
            glimmer::resource_installer::install();
            ADD_FAILURE() << "install() succeeded";
        } catch (const glimmer::ResourceError& e) {
            EXPECT_EQ(e.text(), "LOCALAPPDATA not found");
        }
        // The home folder belongs to the fake system, so it is the one entry expected under the
        // root.
        EXPECT_EQ(entries(sys.root()), QStringList{"home"});
        EXPECT_EQ(entries(sys.home()), QStringList());
    }
}

// Called directly, install() goes by LOCALAPPDATA whatever the platform, unlike get_app_dir(),
// which heeds it on Windows alone.
TEST(ResourceInstaller, WritesUnderLocalAppDataOnEveryPlatform) {
    for (Platform platform : {Platform::Windows, Platform::MacOS, Platform::Other}) {
        FakeSystem sys(platform);
        sys.env["LOCALAPPDATA"] = sys.root() + "/local";  // created by the installer
        ASSERT_NO_THROW(glimmer::resource_installer::install());
        const QString dir = sys.root() + "/local/Quillfen/Glimmerdraw";
        EXPECT_EQ(glimmer::resource_installer::TARGET_DIR(), dir);
        EXPECT_EQ(entries(dir), kPictures);
        for (const QString& name : kPictures) EXPECT_EQ(read_all(dir + "/" + name), committed(name));
    }
}

TEST(ResourceInstaller, KeepsAPictureTheUserPutThereAndWritesTheOthers) {
    FakeSystem sys(Platform::Other);
    const QString dir = sys.folder("local/Quillfen/Glimmerdraw");
    sys.env["LOCALAPPDATA"] = sys.root() + "/local";
    // These 100000 bytes are no PNG at all: being there is what keeps a file, not its content.
    const QByteArray mine(100000, 'x');
    ASSERT_TRUE(write_file(dir + "/fill.png", mine));
    glimmer::resource_installer::install();
    EXPECT_EQ(read_all(dir + "/fill.png"), mine);
    for (const char* name : {"pencil.png", "eraser.png", "dropper.png"})
        EXPECT_EQ(read_all(dir + "/" + name), committed(name)) << name;
    EXPECT_EQ(entries(dir), kPictures);
}

// dropper.png is third in the install order, so pencil.png and eraser.png are written before the
// failure and fill.png is never reached. Files already installed are not rolled back.
TEST(ResourceInstaller, FailureStopsAtThatFileAndKeepsThoseBefore) {
    FakeSystem sys(Platform::Other);
    // Cutting "/dropper.png" (12 characters) leaves the app-data folder, in which a folder now
    // blocks the picture's name.
    const QString dir = sys.folder("local/Quillfen/Glimmerdraw/dropper.png").chopped(12);
    sys.env["LOCALAPPDATA"] = sys.root() + "/local";
    EXPECT_THROW(glimmer::resource_installer::install(), glimmer::ResourceError);
    EXPECT_EQ(entries(dir), (QStringList{"dropper.png", "eraser.png", "pencil.png"}));
    EXPECT_EQ(read_all(dir + "/eraser.png"), committed("eraser.png"));
}

// ---- The carried pictures --------------------------------------------------------------------

struct PictureCase {
    const char* name;
    int width, height;
    // The chunk types in file order, repeats included, so a single "IDAT" means the image data is
    // in one chunk.
    std::vector<std::string> chunks;
};

class CarriedPictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(CarriedPictureTest, IsAnOpaqueRgbaPngOfItsSize) {
    const PictureCase& c = GetParam();
    const auto& icons = glimmer::resource_installer::ICONS;
    // Looked up by name, so this test does not depend on the order of ICONS.
    const auto it =
        std::find_if(icons.begin(), icons.end(), [&](const auto& i) { return std::string(i.name) == c.name; });
    ASSERT_NE(it, icons.end());
    const QByteArray png = QByteArray::fromBase64(QByteArray(it->base64.data(), it->base64.size()));
    EXPECT_EQ(png, committed(c.name));  // the build carries the committed file
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, CRC 4), 33 in
    // all. The fixed offsets read below lie within them.
    ASSERT_GT(png.size(), 33);
    ASSERT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));

    std::vector<std::string> chunks;
    // A chunk is its data plus 12 bytes for length, type and CRC. With the 13 bytes of IHDR, pos
    // goes from 8 to 33, where the next chunk starts. The loop condition keeps the 8 bytes of
    // length and type within the file.
    for (qsizetype pos = 8; pos + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        chunks.emplace_back(png.constData() + pos + 4, 4);
        pos += 12 + length;
    }
    EXPECT_EQ(chunks, c.chunks);
    // The IHDR data starts at 16, after the signature (8), the chunk's length (4) and its type
    // (4). Width and height are big-endian, 4 bytes each.
    const uchar* ihdr = reinterpret_cast<const uchar*>(png.constData()) + 16;
    EXPECT_EQ(qFromBigEndian<quint32>(ihdr), quint32(c.width));
    EXPECT_EQ(qFromBigEndian<quint32>(ihdr + 4), quint32(c.height));
    EXPECT_EQ(ihdr[8], 8);   // bits per channel
    EXPECT_EQ(ihdr[9], 6);   // RGBA
    EXPECT_EQ(ihdr[12], 0);  // not interlaced

    const QImage image = QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGBA8888);
    // Also stops the test when the PNG cannot be decoded, as a null image has no such size.
    ASSERT_EQ(image.size(), QSize(c.width, c.height));
    // ASSERT ends the test at the first pixel that is not opaque, instead of reporting up to 75 x
    // 75 of them.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_EQ(qAlpha(image.pixel(x, y)), 255) << x << "," << y;
}

// The tests are named by the first four letters (penc, eras, drop, fill), because a test name may
// not contain the dot of ".png". A new picture needs four letters of its own.
INSTANTIATE_TEST_SUITE_P(Pictures, CarriedPictureTest,
                         ::testing::Values(PictureCase{"pencil.png", 64, 64, {"IHDR", "IDAT", "IEND"}},
                                           PictureCase{"eraser.png", 64, 64, {"IHDR", "IDAT", "IEND"}},
                                           PictureCase{
                                               "dropper.png", 65, 68, {"IHDR", "sRGB", "gAMA", "pHYs", "IDAT", "IEND"}},
                                           PictureCase{"fill.png", 75, 75, {"IHDR", "IDAT", "IEND"}}),
                         [](const auto& info) { return std::string(info.param.name).substr(0, 4); });

// The failure tests above rely on this order: pencil.png blocked means nothing is written,
// dropper.png blocked means two pictures are.
TEST(CarriedPictures, AreInTheirInstallOrder) {
    const auto& icons = glimmer::resource_installer::ICONS;
    EXPECT_STREQ(icons[0].name, "pencil.png");
    EXPECT_STREQ(icons[1].name, "eraser.png");
    EXPECT_STREQ(icons[2].name, "dropper.png");
    EXPECT_STREQ(icons[3].name, "fill.png");
}
