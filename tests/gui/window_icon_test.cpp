// Window icons: the shared icon of addIcon on the platform seam, and the override icon.
#include <gtest/gtest.h>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>

#include "app/glimmerdraw.h"
#include "core/resources_test_env.h"
#include "icofile/ico.h"
#include "mint_badge/mint_badge.h"
#include "open_save/open_save.h"

using glimmer::Platform;
using glimmer::testing::carried_icon;
using glimmer::testing::entries;
using glimmer::testing::FakeSystem;
using glimmer::testing::read_all;
using glimmer::testing::write_file;
namespace mb = glimmer::mint_badge;

namespace {

// Each test starts with no application icon and a fresh load step.
class WindowIcons : public ::testing::Test {
protected:
    void SetUp() override { QApplication::setWindowIcon(QIcon()); }
    void TearDown() override { QApplication::setWindowIcon(QIcon()); }
    mb::ScopedLoadStep fresh_load_step;
};

// Runs addIcon on a fresh window; returns what went to standard output.
std::string run_add_icon(QMainWindow& root) {
    ::testing::internal::CaptureStdout();
    addIcon(&root);
    return ::testing::internal::GetCapturedStdout();
}

bool has_size(const QIcon& icon, int size) {
    return icon.availableSizes().contains(QSize(size, size));
}

QByteArray png_bytes(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

glimmer::Dialogs quiet_dialogs(QStringList* errors) {
    glimmer::Dialogs d = glimmer::Dialogs::standard();
    d.show_error = [errors](QWidget*, const QString& title, const QString&) { *errors << title; };
    return d;
}

}  // namespace

TEST_F(WindowIcons, OnOtherSystemsAddIconDoesNothing) {
    for (Platform platform : {Platform::Other, Platform::MacOS}) {
        FakeSystem sys(platform);
        sys.env["LOCALAPPDATA"] = sys.folder("local");
        QMainWindow root;
        EXPECT_EQ(run_add_icon(root), "");
        EXPECT_EQ(entries(sys.root() + "/local"), QStringList());
        EXPECT_TRUE(QApplication::windowIcon().isNull());
        EXPECT_FALSE(has_size(root.windowIcon(), 128));
    }
}

TEST_F(WindowIcons, WithoutLocalAppDataAddIconReportsIt) {
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        mb::ScopedLoadStep fresh;
        FakeSystem sys(Platform::Windows);
        if (value) sys.env["LOCALAPPDATA"] = value;
        QMainWindow root;
        EXPECT_EQ(run_add_icon(root), "ERROR: LOCALAPPDATA environment variable not found.\n");
        EXPECT_EQ(entries(sys.home()), QStringList());
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
}

TEST_F(WindowIcons, FirstStartWritesTheSharedIconQuietlyAndInstallsIt) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    const QString path = sys.root() + "/local/Quillfen/Icon/Icon.ico";
    QMainWindow root;
    EXPECT_EQ(run_add_icon(root), "");
    EXPECT_EQ(read_all(path), carried_icon());
    EXPECT_EQ(read_all(path).size(), 67646);
    EXPECT_TRUE(has_size(root.windowIcon(), 128));
    EXPECT_TRUE(has_size(QApplication::windowIcon(), 128));
}

TEST_F(WindowIcons, APresentFileIsInstalledAndNeverRewritten) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local/Quillfen/Icon").chopped(14);
    const QString path = sys.root() + "/local/Quillfen/Icon/Icon.ico";
    // An ICO of different content (a 16 x 16 image), as a second start would find it.
    QImage red(16, 16, QImage::Format_RGBA8888);
    red.fill(Qt::red);
    const QByteArray other = glimmer::encode_ico({red});
    ASSERT_TRUE(write_file(path, other));
    QMainWindow root;
    EXPECT_EQ(run_add_icon(root), "");
    EXPECT_EQ(read_all(path), other);
    EXPECT_TRUE(has_size(QApplication::windowIcon(), 16));
    EXPECT_FALSE(has_size(QApplication::windowIcon(), 128));
}

TEST_F(WindowIcons, APresentFileTheToolkitRefusesChangesNothing) {
    for (bool folder : {false, true}) {
        mb::ScopedLoadStep fresh;
        FakeSystem sys(Platform::Windows);
        sys.env["LOCALAPPDATA"] = sys.folder("local/Quillfen/Icon").chopped(14);
        const QString path = sys.root() + "/local/Quillfen/Icon/Icon.ico";
        if (folder)
            QDir().mkpath(path);
        else
            ASSERT_TRUE(write_file(path, "half-written"));
        QMainWindow root;
        EXPECT_EQ(run_add_icon(root), "");
        EXPECT_TRUE(QApplication::windowIcon().isNull());
        EXPECT_TRUE(root.windowIcon().availableSizes().isEmpty() || !has_size(root.windowIcon(), 128));
        if (!folder) {
            EXPECT_EQ(read_all(path), QByteArray("half-written"));
        }
    }
}

TEST_F(WindowIcons, AFailingLoadStepIsReported) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    mb::ScopedLoadStep failing([] { throw std::runtime_error("component not ready"); });
    QMainWindow root;
    EXPECT_EQ(run_add_icon(root), "ERROR: Icon creation failed: component not ready\n");
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}

TEST_F(WindowIcons, AFileThatCannotBeWrittenIsReportedAsMissing) {
    FakeSystem sys(Platform::Windows);
    sys.env["LOCALAPPDATA"] = sys.folder("local");
    ASSERT_TRUE(write_file(sys.root() + "/local/Quillfen", "in the way"));
    QMainWindow root;
    EXPECT_EQ(run_add_icon(root), "ERROR: Icon file was not created as expected.\n");
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}

// ---- The override icon ----------------------------------------------------------------------

class OverrideIcon : public WindowIcons {
protected:
    FakeSystem sys{Platform::Other};
    QString app_dir;
    QStringList errors;
    void SetUp() override {
        WindowIcons::SetUp();
        sys.env["XDG_DATA_HOME"] = sys.root() + "/xdg";
        app_dir = sys.root() + "/xdg/Quillfen/Glimmerdraw";
        QDir().mkpath(app_dir);
    }
};

TEST_F(OverrideIcon, MissingOrAFolderIsIgnored) {
    for (bool folder : {false, true}) {
        if (folder) QDir().mkpath(app_dir + "/icon.ico");
        QMainWindow root;
        Glimmerdraw editor(&root, quiet_dialogs(&errors));
        EXPECT_FALSE(editor._window_icon_ref.has_value());
        EXPECT_TRUE(root.windowIcon().availableSizes().isEmpty());
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
    EXPECT_EQ(errors, QStringList());
}

TEST_F(OverrideIcon, AnIcoFileIsTheMainWindowsIconOnly) {
    const QString shared_path = sys.root() + "/shared.ico";
    ASSERT_TRUE(write_file(shared_path, carried_icon()));
    QApplication::setWindowIcon(QIcon(shared_path));
    std::vector<QImage> images{QImage::fromData(png_bytes(48, 48, Qt::blue)).convertToFormat(QImage::Format_RGBA8888),
                               QImage::fromData(png_bytes(16, 16, Qt::blue)).convertToFormat(QImage::Format_RGBA8888)};
    ASSERT_TRUE(write_file(app_dir + "/icon.ico", glimmer::encode_ico(images)));
    QMainWindow root;
    Glimmerdraw editor(&root, quiet_dialogs(&errors));
    EXPECT_FALSE(editor._window_icon_ref.has_value());
    EXPECT_TRUE(has_size(root.windowIcon(), 48));
    EXPECT_TRUE(has_size(root.windowIcon(), 16));
    EXPECT_TRUE(has_size(QApplication::windowIcon(), 128));  // later windows keep the shared icon
    EXPECT_FALSE(has_size(QApplication::windowIcon(), 48));
}

TEST_F(OverrideIcon, AnotherImageUnderThatNameComesInAt32) {
    ASSERT_TRUE(write_file(app_dir + "/icon.ico", png_bytes(40, 24, QColor(250, 120, 0))));
    QMainWindow root;
    Glimmerdraw editor(&root, quiet_dialogs(&errors));
    ASSERT_TRUE(editor._window_icon_ref.has_value());
    const QImage ref = editor._window_icon_ref->toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(ref.size(), QSize(32, 32));
    EXPECT_EQ(ref.pixel(16, 16), qRgba(250, 120, 0, 255));
    EXPECT_TRUE(has_size(root.windowIcon(), 32));
    EXPECT_TRUE(has_size(QApplication::windowIcon(), 32));  // also the default for later windows
}

TEST_F(OverrideIcon, NeitherIcoNorImageLeavesTheIconAlone) {
    ASSERT_TRUE(write_file(app_dir + "/icon.ico", "\0\0\1\0 not really"));
    QMainWindow root;
    Glimmerdraw editor(&root, quiet_dialogs(&errors));
    EXPECT_FALSE(editor._window_icon_ref.has_value());
    EXPECT_TRUE(root.windowIcon().availableSizes().isEmpty());
    EXPECT_TRUE(QApplication::windowIcon().isNull());
}
