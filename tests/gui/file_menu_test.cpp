// The File menu, New, Open and Save through the editor, and the application-wide keys.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include "app/size_prompt.h"
#include "editor_fixture.h"
#include "icofile/icon_io.h"
#include "panels/shortcut_filter.h"

using namespace glimmer;
using namespace glimmer::testing;

using FileMenu = EditorTest;

TEST_F(FileMenu, HoldsTheFiveCommandsWithSeparators) {
    const QList<QAction*> menus = root->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "&File");  // shown as "File", with Alt+F to open it
    EXPECT_EQ(QKeySequence::mnemonic(menus[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
    QStringList entries;
    for (QAction* a : editor->file_menu->actions())
        entries << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
    EXPECT_EQ(entries, (QStringList{"New Ctrl+N", "Open Ctrl+O", "-", "Save Ctrl+S", "Save As Ctrl+Shift+S", "-",
                                    "Quit Ctrl+Q"}));
    EXPECT_FALSE(editor->file_menu->isTearOffEnabled());
}

TEST_F(FileMenu, NewBuildsTheFramesOfTheMasterSize) {
    struct Case {
        int master;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {100, {64, 32, 16}}, {32, {32, 16}}, {63, {32, 16}}, {200, {128, 64, 32, 16}}, {256, {256, 128, 64, 32, 16}}};
    for (const Case& c : cases) {
        editor->_select_frame(16);
        QTest::mouseClick(editor->frame_lock_boxes.at(16), Qt::LeftButton);
        click(at(0, 0));
        script.integers = {c.master};
        editor->new_icon();
        std::vector<int> sizes;
        for (const auto& [size, image] : editor->frames) sizes.push_back(size);
        EXPECT_EQ(sizes, c.sizes) << c.master;
        EXPECT_EQ(editor->active_frame, c.sizes.front());
        EXPECT_EQ(editor->master_size, c.master);
        EXPECT_TRUE(editor->locked_frames.empty());
        EXPECT_TRUE(editor->undo_stack.empty());
        EXPECT_EQ(editor->frame_radios.size(), c.sizes.size());
        EXPECT_TRUE(editor->frame_radios.at(c.sizes.front())->isChecked());
        for (const auto& [size, box] : editor->frame_lock_boxes) EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(editor->canvas_image.width(), c.sizes.front());
        EXPECT_EQ(pixel_at(frame(16), 0, 0), rgba(0, 0, 0, 0));
    }
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().title, "New Icon");
    EXPECT_EQ(script.asked.back().text, QString::fromUtf8("Master Size (32\u2013256):"));
}

TEST_F(FileMenu, NewCancelledChangesNothing) {
    editor->_select_frame(32);
    QTest::mouseClick(editor->frame_lock_boxes.at(32), Qt::LeftButton);
    click(at(1, 1));
    const FrameMap before = editor->frames;
    editor->new_icon();
    EXPECT_EQ(editor->frames.size(), 5u);
    EXPECT_EQ(editor->frames.at(32), before.at(32));
    EXPECT_EQ(editor->active_frame, 32);
    EXPECT_EQ(editor->locked_frames, std::set<int>{32});
    EXPECT_TRUE(editor->frame_lock_boxes.at(32)->isChecked());
    EXPECT_EQ(editor->undo_stack.size(), 1u);
}

TEST_F(FileMenu, SizePromptStartsEmptyAndReturnsOnlyWholeNumbersInRange) {
    SizePrompt prompt(root.get(), "New Icon", "Master Size (32\u2013256):", 32, 256);
    EXPECT_TRUE(prompt.field->text().isEmpty());
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    const Case cases[] = {{"", {}},    {"31", {}},   {"32", 32}, {"256", 256},
                          {"257", {}}, {"12.5", {}}, {"p", {}},  {" 100 ", 100}};
    for (const Case& c : cases) {
        prompt.field->setText(c.text);
        EXPECT_EQ(prompt.value(), c.value) << c.text;
        EXPECT_EQ(prompt.ok_button()->isEnabled(), c.value.has_value()) << c.text;
    }
}

TEST_F(FileMenu, OpenFailureShowsOpenErrorAndKeepsTheDocument) {
    editor->_select_frame(64);
    QTest::mouseClick(editor->frame_lock_boxes.at(64), Qt::LeftButton);
    click(at(1, 1));
    const FrameMap before = editor->frames;
    QFile junk(home.filePath("junk.ico"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no picture at all");
    junk.close();
    for (const QString& path : {junk.fileName(), home.filePath("missing.png"), home.path()}) {
        script.errors.clear();
        editor->open_icon(path);
        ASSERT_EQ(script.errors.size(), 1u) << path.toStdString();
        EXPECT_EQ(script.errors[0].first, "Open Error");
        EXPECT_FALSE(script.errors[0].second.isEmpty());
        EXPECT_EQ(editor->active_frame, 64);
        EXPECT_EQ(editor->locked_frames, std::set<int>{64});
        EXPECT_TRUE(editor->frame_lock_boxes.at(64)->isChecked());
        EXPECT_TRUE(editor->file_path.isEmpty());
        EXPECT_EQ(editor->frames.at(64), before.at(64));
        EXPECT_EQ(editor->canvas_image.width(), 64);
    }
}

TEST_F(FileMenu, OpenFromTheCommandLineIgnoresWhatIsNotAFile) {
    editor->open_from_cli("");
    editor->open_from_cli(home.path());
    editor->open_from_cli(home.filePath("nothing-here.ico"));
    EXPECT_TRUE(script.errors.empty());
    EXPECT_TRUE(editor->file_path.isEmpty());
}

TEST_F(FileMenu, OpenReplacesTheDocumentAndSaveAsksForANameForAPicture) {
    QImage picture(256, 256, QImage::Format_RGBA8888);
    picture.fill(QColor(10, 200, 30, 255));
    const QString png = home.filePath("logo.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    editor->_select_frame(16);
    QTest::mouseClick(editor->frame_lock_boxes.at(16), Qt::LeftButton);
    click(at(0, 0));

    script.open_paths = {png};
    editor->open_icon_dialog();
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    EXPECT_EQ(script.asked.back().title, "Open Icon");
    EXPECT_EQ(editor->file_path, png);
    EXPECT_EQ(editor->active_frame, 256);
    EXPECT_TRUE(editor->frame_radios.at(256)->isChecked());
    EXPECT_TRUE(editor->locked_frames.empty());
    EXPECT_TRUE(editor->undo_stack.empty());
    EXPECT_EQ(pixel_at(frame(256), 5, 5), rgba(10, 200, 30, 255));
    EXPECT_EQ(pixel_at(frame(16), 5, 5), rgba(10, 200, 30, 255));
    EXPECT_EQ(root->windowTitle(), "Glimmerdraw v6.2");

    // Save would write icon data over the PNG: it asks for a name; cancelled, nothing happens.
    const QByteArray png_bytes = [&] {
        QFile f(png);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    editor->save_icon();
    EXPECT_EQ(script.asked.back().kind, "save");
    EXPECT_EQ(script.asked.back().title, "Save Icon");
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png_bytes);
    EXPECT_EQ(editor->file_path, png);
}

TEST_F(FileMenu, SaveRegeneratesUnlockedFramesAndKeepsLockedOnes) {
    editor->_set_color(rgba(255, 0, 0, 255));
    editor->_set_tool("fill");
    click(at(0, 0));  // the 256 frame all red
    editor->_select_frame(16);
    editor->_set_tool("pencil");
    editor->_set_color(rgba(0, 0, 255, 255));
    click(at(3, 3));
    editor->_select_frame(32);
    click(at(3, 3));
    QTest::mouseClick(editor->frame_lock_boxes.at(32), Qt::LeftButton);
    const QImage locked32 = frame(32);

    const QString out = home.filePath("icon.ico");
    script.save_paths = {out};
    editor->save_icon();  // no path yet: asks
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(editor->file_path, out);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(255, 0, 0, 255));  // regenerated from the 256 frame
    EXPECT_EQ(frame(32), locked32);
    EXPECT_EQ(editor->locked_frames, std::set<int>{32});
    EXPECT_TRUE(editor->frame_lock_boxes.at(32)->isChecked());
    const QImage thumb = editor->thumb_labels.at(16)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 12, 12), rgba(255, 0, 0, 255));

    // The file holds the frames as they now stand, largest first.
    const OpenResult reread = open_frames(out);
    ASSERT_TRUE(reread.ok()) << reread.error.toStdString();
    for (const auto& [size, image] : editor->frames) EXPECT_EQ(reread.frames.at(size), image) << size;

    // Undo goes back to before the last stroke, frames regenerated by Save included.
    editor->undo();
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(0, 0, 255, 255));
    editor->redo();
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(255, 0, 0, 255));

    // Save again: no dialog.
    const size_t asked = script.asked.size();
    editor->save_icon();
    EXPECT_EQ(script.asked.size(), asked);
}

TEST_F(FileMenu, FailedSaveReportsAndLeavesDocumentAndPathAsTheyWere) {
    click(at(0, 0));
    editor->_select_frame(16);
    click(at(5, 5));
    const FrameMap before = editor->frames;
    script.save_paths = {home.filePath("no-such-folder/icon.ico")};
    editor->save_as_icon();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Save Error");
    EXPECT_FALSE(script.errors[0].second.isEmpty());
    EXPECT_TRUE(editor->file_path.isEmpty());
    for (const auto& [size, image] : before) EXPECT_EQ(frame(size), image) << size;
}

TEST_F(FileMenu, SaveAsCancelledWritesNothing) {
    click(at(5, 5));
    editor->_select_frame(16);
    click(at(5, 5));
    editor->save_as_icon();
    EXPECT_EQ(pixel_at(frame(16), 5, 5), rgba(0, 0, 0, 255));
    EXPECT_TRUE(editor->file_path.isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

using Shortcuts = EditorTest;

TEST_F(Shortcuts, ToolLettersAndUndoRedoActOncePerPress) {
    canvas()->setFocus();
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    struct Case {
        Qt::Key key;
        const char* text;
        const char* tool;
    };
    const Case cases[] = {
        {Qt::Key_E, "e", "eraser"}, {Qt::Key_F, "f", "fill"}, {Qt::Key_D, "d", "dropper"}, {Qt::Key_P, "p", "pencil"}};
    for (const Case& c : cases) {
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(editor->current_tool, c.tool);
    }
    click(at(1, 1));
    click(at(2, 2));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->undo_stack.size(), 1u);  // once, though the key travels up to the window
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pixel_at(frame(256), 2, 2), rgba(0, 0, 0, 255));
}

TEST_F(Shortcuts, UpperCaseDoesNothing) {
    canvas()->setFocus();
    QWidget* focus = QApplication::focusWidget();
    editor->_set_tool("fill");
    QTest::keyClick(focus, Qt::Key_P, Qt::ShiftModifier);
    EXPECT_EQ(editor->current_tool, "fill");
    click(at(1, 1));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->undo_stack.size(), 1u);
}

TEST_F(Shortcuts, LetterTypedIntoTheSizePromptIsEnteredAndChoosesTheTool) {
    editor->_set_tool("fill");
    QString typed;
    script.integer_handler = [&](QWidget* parent, const QString& title, const QString& label, int min,
                                 int max) -> std::optional<int> {
        SizePrompt prompt(parent, title, label, min, max);
        prompt.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&prompt));
        prompt.activateWindow();
        prompt.field->setFocus();
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), "p");
        typed = prompt.field->text();
        return std::nullopt;
    };
    editor->new_icon();
    EXPECT_EQ(typed, "p");
    EXPECT_EQ(editor->current_tool, "pencil");
}

TEST_F(FileMenu, SaveAfterNewAsksForANameInsteadOfOverwritingTheLastFile) {
    const QString out = home.filePath("first.ico");
    script.save_paths = {out};
    editor->save_as_icon();
    ASSERT_TRUE(QFile::exists(out));
    const QByteArray saved = [&] {
        QFile f(out);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    script.integers = {32};
    editor->new_icon();
    const size_t asked = script.asked.size();
    editor->save_icon();  // cancelled
    ASSERT_EQ(script.asked.size(), asked + 1);
    EXPECT_EQ(script.asked.back().kind, "save");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}
