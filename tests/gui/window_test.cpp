// The window around the canvas: the pressed look of the current tool, tooltips, the File
// menu's keys, dropping a file, and Qt's messages kept off the console.
#include <fcntl.h>
#include <unistd.h>

#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <cstdio>

#include "app/toolkit_messages.h"
#include "core/resources_test_env.h"
#include "editor_fixture.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {
// The pixels of a tool button around its 32 x 32 picture.
std::vector<QRgb> ring_of(QToolButton* button) {
    const QImage look = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect picture((look.width() - 32) / 2, (look.height() - 32) / 2, 32, 32);
    std::vector<QRgb> ring;
    for (int y = 0; y < look.height(); ++y)
        for (int x = 0; x < look.width(); ++x)
            if (!picture.contains(x, y)) ring.push_back(look.pixel(x, y));
    return ring;
}
}  // namespace

class Window : public EditorTest {
protected:
    static bool activate(QWidget* window) {
        if (!QTest::qWaitForWindowExposed(window)) return false;
        window->activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; });
    }
    QToolButton* tool(const char* id) { return editor->toolbar->tool_buttons.at(id); }
};

TEST_F(Window, TheCurrentToolsButtonAloneLooksPressedWhicheverWayItWasChosen) {
    ASSERT_TRUE(activate(root.get()));
    view()->setFocus();
    const char* tools[] = {"pencil", "eraser", "fill", "dropper", "line", "rectangle", "ellipse", "select", "hotspot"};
    EXPECT_TRUE(tool("pencil")->isChecked());  // the start-up tool
    const std::vector<QRgb> released = ring_of(tool("eraser"));
    const std::vector<QRgb> pressed = ring_of(tool("pencil"));
    EXPECT_NE(pressed, released);
    struct Case {
        Qt::Key key;
        const char* tool;
    };
    const Case cases[] = {{Qt::Key_E, "eraser"}, {Qt::Key_D, "dropper"},   {Qt::Key_F, "fill"},
                          {Qt::Key_L, "line"},   {Qt::Key_R, "rectangle"}, {Qt::Key_O, "ellipse"},
                          {Qt::Key_M, "select"}, {Qt::Key_H, "hotspot"},   {Qt::Key_P, "pencil"}};
    for (const Case& c : cases) {
        QTest::keyClick(QApplication::focusWidget(), c.key);
        ASSERT_EQ(editor->tools.current_tool(), c.tool);
        for (const char* id : tools) {
            const bool current = QString(id) == c.tool;
            EXPECT_EQ(tool(id)->isChecked(), current) << c.tool << ": " << id;
            // Every button that is not the current tool's has the same released ring, whatever
            // the ground of its picture; the current one has the pressed ring.
            EXPECT_EQ(ring_of(tool(id)), current ? pressed : released) << c.tool << ": " << id;
        }
    }
}

TEST_F(Window, TooltipsTellWhatEachControlDoes) {
    auto button = [&](const QString& text) -> QWidget* {
        for (QPushButton* b : editor->sidebar->findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };
    struct Case {
        QWidget* widget;
        QString tip;
    };
    const Case cases[] = {
        {tool("pencil"), "Pencil (P)"},
        {tool("dropper"), "Dropper (D)"},
        {tool("rectangle"), "Rectangle (R): Shift for a square, Ctrl to fill (to outline while Fill shapes is on)"},
        {editor->toolbar->shape_fill_box, "Rectangles and ellipses filled (Ctrl while drawing: the other way)"},
        {button("Black"), "Black (#000000ff)"},
        {button("Yellow"), "Yellow (#ffff00ff)"},
        {button("Custom..."), "Choose any color, with its alpha"},
        {button("Clear / Transparent"), "Fully transparent (#00000000): the pencil then erases"},
        {editor->sidebar->color_preview, "#000000ff"},
        {editor->frame_manager->thumb_labels.at(32), QString::fromUtf8("32 × 32: click to edit this frame")},
        {editor->frame_manager->frame_lock_boxes.at(16),
         "Keep this frame as drawn when saving; unlocked frames are made from the largest"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.widget, nullptr) << c.tip.toStdString();
        EXPECT_EQ(c.widget->toolTip(), c.tip);
    }
    editor->_set_color(rgba(200, 100, 50, 128));  // the preview's tooltip shows the alpha it cannot
    EXPECT_EQ(editor->sidebar->color_preview->toolTip(), "#c8643280");
}

TEST_F(Window, FileKeysActInTheMainWindowOnly) {
    ASSERT_TRUE(activate(root.get()));
    struct Case {
        QKeyCombination keys;
        const char* kind;
        const char* title;
    };
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_N, "integer", "New Icon"},
        {Qt::CTRL | Qt::Key_O, "open", nullptr},
        {Qt::CTRL | Qt::Key_S, "save", nullptr},  // nothing saved yet: Save asks for a name
        {Qt::CTRL | Qt::SHIFT | Qt::Key_S, "save", nullptr},
    };
    for (const Case& c : cases) {
        script.asked.clear();
        QTest::keyClick(root.get(), c.keys.key(), c.keys.keyboardModifiers());
        ASSERT_EQ(script.asked.size(), 1u) << QKeySequence(c.keys).toString().toStdString();
        EXPECT_EQ(script.asked[0].kind, c.kind);
        if (c.title) {
            EXPECT_EQ(script.asked[0].title, c.title);
        }
    }
    // In a window of the program's own over the main one, they do nothing.
    QDialog dialog(root.get());
    dialog.show();
    ASSERT_TRUE(activate(&dialog));
    script.asked.clear();
    for (const Case& c : cases) QTest::keyClick(&dialog, c.keys.key(), c.keys.keyboardModifiers());
    EXPECT_TRUE(script.asked.empty());
    dialog.close();

    // Alt+F opens the File menu.
    ASSERT_TRUE(activate(root.get()));
    QTest::keyClick(root.get(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(editor->file_menu->isVisible());
    EXPECT_EQ(root->menuBar()->activeAction(), editor->file_menu->menuAction());
    editor->file_menu->close();
}

TEST_F(Window, DroppingAFileOpensItAndOtherDropsAreRefused) {
    QImage red(20, 20, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    const QString path = home.filePath("dropped.png");
    ASSERT_TRUE(red.save(path));

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refuse({40, 40}, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root.get(), &refuse);
    EXPECT_FALSE(refuse.isAccepted());

    QMimeData files;
    files.setUrls({QUrl("https://example.org/remote.png"), QUrl::fromLocalFile(path)});
    auto drop_files = [&] {
        QDragEnterEvent enter({40, 40}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(root.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        const size_t asked = script.asked.size();
        QApplication::sendEvent(root.get(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The drop is answered before anything is asked or opened.
        EXPECT_EQ(script.asked.size(), asked);
        QApplication::processEvents();
    };
    // With unsaved changes the drop asks first, like Open: Cancel keeps the drawing.
    click(at(1, 1));
    script.unsaved = {UnsavedAnswer::Cancel};
    drop_files();
    ASSERT_EQ(script.asked.size(), 1u);
    EXPECT_EQ(script.asked[0].kind, "unsaved");
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));
    EXPECT_TRUE(editor->document.file_path().isEmpty());
    script.unsaved = {UnsavedAnswer::Discard};
    drop_files();
    wait_for_open();
    EXPECT_EQ(editor->document.file_path(), path);
    EXPECT_EQ(pixel_at(frame(256), 128, 128), rgba(255, 0, 0, 255));
    EXPECT_TRUE(script.errors.empty());
    EXPECT_TRUE(root->acceptDrops());
}

TEST(ToolkitMessages, StayOffTheConsoleUnlessTheVariableAsksForThem) {
    qputenv("QT_FORCE_STDERR_LOGGING", "1");  // Qt's own handler writes to standard error
    QTemporaryDir dir;
    const QString log = dir.filePath("stderr.txt");
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int fd = open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDERR_FILENO);
    {
        FakeSystem quiet(Platform::Other);
        const QtMessageHandler before = route_toolkit_messages();
        ASSERT_NE(before, nullptr);
        qWarning("probe routed away");
        qInstallMessageHandler(before);
    }
    {
        FakeSystem verbose(Platform::Other);
        verbose.env[kToolkitMessagesVariable] = "1";
        EXPECT_EQ(route_toolkit_messages(), nullptr);  // nothing changed
        qWarning("probe let through");
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    close(fd);
    qunsetenv("QT_FORCE_STDERR_LOGGING");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray printed = file.readAll();
    EXPECT_FALSE(printed.contains("probe routed away")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("probe let through")) << printed.toStdString();
}
