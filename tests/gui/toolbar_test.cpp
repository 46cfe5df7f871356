// The tool bar on real widgets: its pictures from the app-data folder, the placeholders, and
// a first start against a later one.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "Resource_installer/resource_installer.h"
#include "app/glimmerdraw.h"
#include "core/resources_test_env.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "tools/tool_registry.h"

using glimmer::Platform;
using glimmer::testing::FakeSystem;
using glimmer::testing::read_all;
using glimmer::testing::write_file;

namespace {

struct Recorded {
    QStringList errors;  // "title|text"
    glimmer::Dialogs dialogs() {
        glimmer::Dialogs d;
        d.open_file = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        d.save_file = [](QWidget*, const QString&, const QString&, const QString&, const QString&) {
            return QString();
        };
        d.choose_color = [](QWidget*) { return std::optional<QColor>(); };
        d.choose_rgba = [](QWidget*, const QColor&) { return std::optional<QColor>(); };
        d.ask_integer = [](QWidget*, const QString&, const QString&, int, int) { return std::optional<int>(); };
        d.show_error = [this](QWidget*, const QString& title, const QString& text) { errors << title + "|" + text; };
        return d;
    }
};

QImage as_rgba(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_RGBA8888);
}

QImage expected_picture(const QString& path) {
    return glimmer::resize_lanczos(QImage(path).convertToFormat(QImage::Format_RGBA8888), 32, 32);
}

QImage rgba(const QImage& i) {
    return i.convertToFormat(QImage::Format_RGBA8888);
}

std::vector<QToolButton*> tool_buttons(const Glimmerdraw& editor) {
    std::vector<QToolButton*> out;
    for (const char* id : {"pencil", "eraser", "fill", "dropper", "line", "rectangle", "ellipse", "select", "hotspot"})
        out.push_back(editor.toolbar->findChild<QToolButton*>(QStringLiteral("tool_") + id));
    return out;
}

// The fake system with the app-data folder under XDG_DATA_HOME; LOCALAPPDATA is unset.
struct LinuxStart {
    FakeSystem sys{Platform::Other};
    QString app_dir;
    LinuxStart() {
        sys.env["XDG_DATA_HOME"] = sys.root() + "/xdg";
        app_dir = sys.root() + "/xdg/Quillfen/Glimmerdraw";
    }
};

// The first four bring picture files; the others' pictures are drawn.
const char* kTools[] = {"pencil", "eraser", "fill", "dropper", "line", "rectangle", "ellipse", "select", "hotspot"};
// The tools' names and keys, and what the modifiers do with those that take any.
const char* kTips[] = {"Pencil (P)",
                       "Eraser (E)",
                       "Fill (F)",
                       "Dropper (D)",
                       "Line (L): Shift for horizontal, vertical or 45\u00b0",
                       "Rectangle (R): Shift for a square, Ctrl to fill (to outline while Fill shapes is on)",
                       "Ellipse (O): Shift for a circle, Ctrl to fill (to outline while Fill shapes is on)",
                       "Select (M): drag inside the selection or use the arrow keys (Shift: 8 pixels) to move it",
                       "Hotspot (H): click to put a cursor's hotspot there"};
constexpr int kToolCount = 9;

}  // namespace

TEST(ToolBar, FirstStartInstallsThePicturesWithoutABoxAndShowsThem) {
    LinuxStart start;
    Recorded rec;
    QMainWindow root;
    Glimmerdraw editor(&root, rec.dialogs());
    EXPECT_EQ(rec.errors, QStringList());
    EXPECT_EQ(editor.resource_dir, start.app_dir);
    EXPECT_FALSE(QFileInfo::exists(start.sys.root() + "/local"));

    ASSERT_NE(editor.toolbar, nullptr);
    EXPECT_EQ(root.centralWidget()->layout()->indexOf(editor.toolbar), 0);
    auto* frame = qobject_cast<QFrame*>(editor.toolbar);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->frameShadow(), QFrame::Raised);
    EXPECT_EQ(frame->lineWidth(), 1);

    ASSERT_EQ(editor.toolbar->toolbar_images.size(), 9u);
    const auto buttons = tool_buttons(editor);
    for (int i = 0; i < kToolCount; ++i) {
        const QString id = kTools[i];
        ASSERT_NE(buttons[i], nullptr) << kTools[i];
        const QImage shown = as_rgba(editor.toolbar->toolbar_images.at(id));
        EXPECT_EQ(shown.size(), QSize(32, 32));
        const QImage expected = i < 4 ? rgba(expected_picture(start.app_dir + "/" + id + ".png"))
                                      : glimmer::drawn_tool_picture(id, 32).convertToFormat(QImage::Format_RGBA8888);
        EXPECT_FALSE(expected.isNull());
        EXPECT_EQ(shown, expected) << kTools[i];
        EXPECT_TRUE(buttons[i]->text().isEmpty());
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromUtf8(kTips[i]));
        // Tab reaches it; a click leaves the focus where it was (on the canvas).
        EXPECT_EQ(buttons[i]->focusPolicy(), Qt::TabFocus);
        EXPECT_EQ(buttons[i]->iconSize(), QSize(32, 32));
    }
    // Left to right in the tool order, 2 px apart on each side.
    root.show();
    QApplication::processEvents();
    for (int i = 1; i < kToolCount; ++i) {
        const int gap = buttons[i]->geometry().left() - buttons[i - 1]->geometry().right() - 1;
        EXPECT_EQ(gap, 4) << kTools[i];
    }
}

TEST(ToolBar, LaterStartsWriteNothing) {
    LinuxStart start;
    Recorded rec;
    {
        QMainWindow root;
        Glimmerdraw first(&root, rec.dialogs());
    }
    // A picture of the user's own in place of the pencil stays, and is what the bar shows.
    QImage own(10, 20, QImage::Format_RGBA8888);
    own.fill(QColor(10, 200, 30));
    ASSERT_TRUE(own.save(start.app_dir + "/pencil.png"));
    const QByteArray before = read_all(start.app_dir + "/pencil.png");
    const auto stamp = QFileInfo(start.app_dir + "/eraser.png").lastModified();
    QMainWindow root;
    Glimmerdraw editor(&root, rec.dialogs());
    EXPECT_EQ(rec.errors, QStringList());
    EXPECT_EQ(read_all(start.app_dir + "/pencil.png"), before);
    EXPECT_EQ(QFileInfo(start.app_dir + "/eraser.png").lastModified(), stamp);
    EXPECT_EQ(as_rgba(editor.toolbar->toolbar_images.at("pencil")).pixel(16, 16), qRgba(10, 200, 30, 255));
}

TEST(ToolBar, UnreadablePicturesGivePlaceholdersAndEveryButtonStillWorks) {
    LinuxStart start;
    Recorded rec;
    // A folder named "fill.png": the installer runs, writes pencil, eraser and dropper, and
    // fails at fill.
    QDir().mkpath(start.app_dir + "/fill.png");
    QMainWindow root;
    Glimmerdraw editor(&root, rec.dialogs());
    ASSERT_EQ(rec.errors.size(), 1);
    EXPECT_TRUE(rec.errors[0].startsWith("Resource Install Failed|Unable to install resources:\n"));

    EXPECT_EQ(as_rgba(editor.toolbar->toolbar_images.at("pencil")),
              rgba(expected_picture(start.app_dir + "/pencil.png")));
    EXPECT_EQ(as_rgba(editor.toolbar->toolbar_images.at("fill")), as_rgba(generate_placeholder_icon(32, "F")));

    const auto buttons = tool_buttons(editor);
    root.show();
    const QImage look_released = buttons[1]->grab().toImage();
    for (int i : {1, 2, 3, 0, 4, 5, 6, 7, 1}) {
        QTest::mouseClick(buttons[i], Qt::LeftButton);
        EXPECT_EQ(editor.tools.current_tool(), QString(kTools[i]));
        for (int j = 0; j < kToolCount; ++j)
            EXPECT_EQ(buttons[j]->isChecked(), j == i) << kTools[i] << " " << kTools[j];
    }
    QTest::mouseClick(buttons[1], Qt::LeftButton);  // pressing the current tool again keeps it
    EXPECT_EQ(editor.tools.current_tool(), "eraser");
    EXPECT_TRUE(buttons[1]->isChecked());
    EXPECT_NE(buttons[1]->grab().toImage(), look_released);  // the bar marks the current tool
}

TEST(ToolBar, AnAppDataFolderThatCannotBeCreatedStillStartsWithPlaceholders) {
    LinuxStart start;
    Recorded rec;
    QDir().mkpath(start.sys.root() + "/xdg");
    ASSERT_TRUE(write_file(start.sys.root() + "/xdg/Quillfen", "in the way"));
    QMainWindow root;
    Glimmerdraw editor(&root, rec.dialogs());
    ASSERT_EQ(rec.errors.size(), 1);
    EXPECT_TRUE(rec.errors[0].startsWith("Resource Install Failed|Unable to install resources:\n"));
    EXPECT_EQ(editor.resource_dir, start.app_dir);
    const char* letters[] = {"P", "E", "F", "D"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(as_rgba(editor.toolbar->toolbar_images.at(kTools[i])),
                  as_rgba(generate_placeholder_icon(32, letters[i])));
}

TEST(LoadIconSafe, SqueezesAnyPictureToTheSquare) {
    FakeSystem sys(Platform::Other);
    const QString dropper = GLIMMER_SOURCE_DIR "/src/Resource_installer/images/dropper.png";
    const QPixmap shown = load_icon_safe(dropper, 32, "D");
    EXPECT_EQ(shown.size(), QSize(32, 32));
    EXPECT_EQ(as_rgba(shown), rgba(expected_picture(dropper)));
    EXPECT_EQ(load_icon_safe(dropper, 48).size(), QSize(48, 48));
    // Missing, a folder, not an image: the placeholder of the label.
    EXPECT_EQ(as_rgba(load_icon_safe(sys.root() + "/missing.png", 32, "X")),
              as_rgba(generate_placeholder_icon(32, "X")));
    EXPECT_EQ(as_rgba(load_icon_safe(sys.root(), 32, "X")), as_rgba(generate_placeholder_icon(32, "X")));
    ASSERT_TRUE(write_file(sys.root() + "/text.png", "hello"));
    EXPECT_EQ(as_rgba(load_icon_safe(sys.root() + "/text.png")), as_rgba(generate_placeholder_icon()));
}

TEST(Placeholder, RingFillAndALetterPlacedByFloorDivision) {
    struct Case {
        int size;
        const char* label;
    };
    for (const Case& c : {Case{32, "F"}, Case{32, "?"}, Case{7, "W"}, Case{64, "Dd"}, Case{1, "P"}}) {
        const QImage image = as_rgba(generate_placeholder_icon(c.size, c.label));
        ASSERT_EQ(image.size(), QSize(c.size, c.size)) << c.label;
        QFont font = QApplication::font();
        font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics m(font);
        const QRect tight = m.tightBoundingRect(c.label);
        auto floor_half = [](int v) { return v >= 0 ? v / 2 : (v - 1) / 2; };
        const int x0 = floor_half(c.size - tight.width()), y0 = floor_half(c.size - tight.height());
        // The letter's box lies at (x0 + left, y0 + top); one pixel more for hinting.
        const QRect box = QRect(x0 + tight.left(), y0 + m.ascent() + tight.top(), tight.width(), tight.height())
                              .adjusted(-1, -1, 1, 1);
        int ink = 0;
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                const QRgb p = image.pixel(x, y);
                if (box.contains(x, y) && p == qRgba(80, 80, 80, 255)) {
                    ++ink;
                    continue;
                }
                const bool ring = x == 0 || y == 0 || x == c.size - 1 || y == c.size - 1;
                ASSERT_EQ(p, ring ? qRgba(120, 120, 120, 255) : qRgba(200, 200, 200, 255))
                    << c.label << " " << x << "," << y;
            }
        }
        if (c.size >= 32) {
            EXPECT_GT(ink, 5) << c.label;
        }
    }
    // Without arguments: 32 x 32 with "?".
    EXPECT_EQ(as_rgba(generate_placeholder_icon()), as_rgba(generate_placeholder_icon(32, "?")));
    EXPECT_NE(as_rgba(generate_placeholder_icon(32, "?")), as_rgba(generate_placeholder_icon(32, "F")));
}
