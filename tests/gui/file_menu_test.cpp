// The File menu, New, Open and Save through the editor, and the application-wide keys.
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include "app/size_prompt.h"
#include "core/cli_fixtures.h"
#include "editor_fixture.h"
#include "icnsfile/icns.h"
#include "open_save/open_save.h"
#include "panels/shortcut_filter.h"
#include "resample/resample.h"
#include "support/image_compare.h"

using namespace glimmer;
using namespace glimmer::testing;

using FileMenu = EditorTest;

// The menu is checked as one flat list of strings, so an entry that is added, moved, renamed or
// given another shortcut fails here. The same goes for a separator out of place.
TEST_F(FileMenu, HoldsTheFiveCommandsWithSeparators) {
    const QList<QAction*> menus = root->menuBar()->actions();
    ASSERT_EQ(menus.size(), 5);            // File, Edit, View, Tools, Help
    EXPECT_EQ(menus[0]->text(), "&File");  // shown as "File", with Alt+F to open it
    EXPECT_EQ(QKeySequence::mnemonic(menus[0]->text()), QKeySequence(Qt::ALT | Qt::Key_F));
    QStringList entries;
    // Text and shortcut are joined by a space even when there is no shortcut, which is why entries
    // such as "Open Recent " and "Storage " are expected with a trailing space. A separator
    // becomes "-".
    for (QAction* a : editor->file_menu->actions())
        entries << (a->isSeparator() ? "-" : a->text() + " " + a->shortcut().toString());
    EXPECT_EQ(entries, (QStringList{"New Ctrl+N", "Open Ctrl+O", "Open Recent ", "-", "Save Ctrl+S",
                                    "Save As Ctrl+Shift+S", "-", "Export... Ctrl+E", "Export Frame as PNG... ",
                                    "Export Frame as OpenRaster... ", "-", "Storage ", "-", "Quit Ctrl+Q"}));
    EXPECT_FALSE(editor->file_menu->isTearOffEnabled());
}

// Runs New once per master size on a document that has just been given a lock and an undo step,
// and checks that document, frame list and canvas all start afresh.
TEST_F(FileMenu, NewBuildsTheFramesOfTheMasterSize) {
    struct Case {
        int master;
        std::vector<int> sizes;
    };
    // The frames are the powers of two from 16 up that do not exceed the master. 63 falls one
    // short of 64 and gets only 32 and 16, 200 stops at 128, and 256 is a frame itself.
    const Case cases[] = {
        {100, {64, 32, 16}}, {32, {32, 16}}, {63, {32, 16}}, {200, {128, 64, 32, 16}}, {256, {256, 128, 64, 32, 16}}};
    for (const Case& c : cases) {
        // Every list above ends in 16, so this frame exists at the start of each pass. The lock,
        // the undo step and the drawn pixel made here are what New has to clear; without them the
        // checks below would pass on an untouched document.
        editor->_select_frame(16);
        QTest::mouseClick(editor->frame_manager->frame_lock_boxes.at(16), Qt::LeftButton);
        click(at(0, 0));
        // Assigning replaces the whole queue, so exactly one answer waits for the one question New
        // asks.
        script.integers = {c.master};
        editor->new_icon();
        std::vector<int> sizes;
        // The frames come out largest first, so the collected sizes can be compared directly with
        // the descending lists of the cases.
        for (const auto& [size, image] : editor->document.frames()) sizes.push_back(size);
        EXPECT_EQ(sizes, c.sizes) << c.master;
        // The active frame is the largest one made, while the master size stays as typed: for 100
        // the active frame is 64 and the master size 100.
        EXPECT_EQ(editor->document.active_frame(), c.sizes.front());
        EXPECT_EQ(editor->document.master_size(), c.master);
        EXPECT_TRUE(editor->document.locked_frames().empty());
        EXPECT_TRUE(editor->document.undo_stack().empty());
        EXPECT_EQ(editor->frame_manager->frame_radios.size(), c.sizes.size());
        EXPECT_TRUE(editor->frame_manager->frame_radios.at(c.sizes.front())->isChecked());
        for (const auto& [size, box] : editor->frame_manager->frame_lock_boxes) EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(editor->canvas->canvas_image.width(), c.sizes.front());
        // This is the pixel clicked before New. Fully transparent shows that the 16 frame was made
        // anew and not carried over.
        EXPECT_EQ(pixel_at(frame(16), 0, 0), rgba(0, 0, 0, 0));
    }
    ASSERT_FALSE(script.asked.empty());
    EXPECT_EQ(script.asked.back().title, "New Icon");
    EXPECT_EQ(script.asked.back().text, QString::fromUtf8("Master Size (32\u2013256):"));
}

// A cancelled New must leave frames, active frame, lock and undo step alone, so the test makes one
// of each worth losing before it asks.
TEST_F(FileMenu, NewCancelledChangesNothing) {
    editor->_select_frame(32);
    click(at(1, 1));  // drawn by hand: locked
    const FrameMap before = editor->document.frames();
    // No integer is queued, so the scripted dialog answers with nullopt, which stands for Cancel.
    editor->new_icon();
    EXPECT_EQ(editor->document.frames().size(), 5u);
    EXPECT_EQ(editor->document.frames().at(32), before.at(32));
    EXPECT_EQ(editor->document.active_frame(), 32);
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{32});
    EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(32)->isChecked());
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
}

// The prompt stays as it was (its label, the bounds, an empty field), and says under the field
// why OK is disabled while it is.
TEST_F(FileMenu, SizePromptStartsEmptyAndReturnsOnlyWholeNumbersInRange) {
    // The prompt is built directly, without the scripted dialogs, so its own checking of the typed
    // text is what runs here.
    SizePrompt prompt(root.get(), "New Icon", "Master Size (32\u2013256):", 32, 256);
    prompt.show();
    EXPECT_TRUE(prompt.field->text().isEmpty());
    EXPECT_TRUE(prompt.reason->text().isEmpty());
    struct Case {
        const char* text;
        std::optional<int> value;
        const char* reason;
    };
    // Both bounds are tried from each side: 31 and 257 are refused, 32 and 256 accepted. An empty
    // field is refused without a reason, a fraction or a letter gets the general message, and
    // spaces around a number are ignored, so " 100 " gives 100.
    const Case cases[] = {{"", {}, ""},
                          {"31", {}, "31 is less than 32, the least allowed."},
                          {"24", {}, "24 is less than 32, the least allowed."},
                          {"32", 32, ""},
                          {"256", 256, ""},
                          {"257", {}, "257 is more than 256, the most allowed."},
                          {"12.5", {}, "Type a whole number from 32 to 256."},
                          {"p", {}, "Type a whole number from 32 to 256."},
                          {" 100 ", 100, ""}};
    for (const Case& c : cases) {
        prompt.field->setText(c.text);
        EXPECT_EQ(prompt.value(), c.value) << c.text;
        // OK is enabled exactly when the prompt has a value, so an invalid size cannot be
        // confirmed with the button.
        EXPECT_EQ(prompt.ok_button()->isEnabled(), c.value.has_value()) << c.text;
        EXPECT_EQ(prompt.reason->text(), c.reason) << c.text;
        // The reason label stays visible even when it has nothing to say, so an absent reason
        // shows as empty text and not as a hidden label.
        EXPECT_EQ(prompt.reason->isVisible(), true) << c.text;
    }
}

// The real error box shows a message without its control characters (a renderer's or a
// decoder's words may carry terminal escapes), its line breaks kept.
TEST_F(FileMenu, TheRealErrorBoxShowsNoControlCharacters) {
    QString title, text;
    // The error box blocks until it is closed, so the inspection has to be queued before the box
    // is opened. The timer then fires inside the box's own event loop, reads it and accepts it,
    // which lets show_error return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // Only the control characters go: the escape byte before "[31m" is dropped while the printable
    // "[31m" stays, the bell after "no" vanishes, and the line break is kept. A hex escape in a
    // literal runs on as long as hex digits follow, so take care when changing the character after
    // \x07 or \x1b.
    Dialogs::standard().show_error(root.get(), "Open Error", "The renderer said:\n\x1b[31mno\x07 picture\x1b[0m.");
    EXPECT_EQ(title, "Open Error");
    EXPECT_EQ(text, "The renderer said:\n[31mno picture[0m.");
}

// Three kinds of failure have to look alike to the user: content that is no picture, a file that
// is missing, and a folder. None of them may disturb the document that is open.
TEST_F(FileMenu, OpenFailureShowsOpenErrorAndKeepsTheDocument) {
    editor->_select_frame(64);
    // The lock, the active frame 64 and the drawn pixel are the state that each failed open is
    // compared against.
    QTest::mouseClick(editor->frame_manager->frame_lock_boxes.at(64), Qt::LeftButton);
    click(at(1, 1));
    const FrameMap before = editor->document.frames();
    QFile junk(home.filePath("junk.ico"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is no picture at all");
    junk.close();
    for (const QString& path : {junk.fileName(), home.filePath("missing.png"), home.path()}) {
        // Clearing first makes the count below the number of errors for this path alone, not the
        // sum over the loop.
        script.errors.clear();
        open_and_wait(path);
        ASSERT_EQ(script.errors.size(), 1u) << path.toStdString();
        EXPECT_EQ(script.errors[0].first, "Open Error");
        // Named as a failed save names its file.
        EXPECT_TRUE(script.errors[0].second.contains(QStringLiteral("“%1”").arg(path)))
            << script.errors[0].second.toStdString();
        EXPECT_EQ(editor->document.active_frame(), 64);
        EXPECT_EQ(editor->document.locked_frames(), std::set<int>{64});
        EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(64)->isChecked());
        EXPECT_TRUE(editor->document.file_path().isEmpty());
        EXPECT_EQ(editor->document.frames().at(64), before.at(64));
        EXPECT_EQ(editor->canvas->canvas_image.width(), 64);
    }
}

// A path given at start-up is more lenient than an open from the editor: a folder or a missing
// file gives an "Open Error" in the test above, but is dropped here without a message.
TEST_F(FileMenu, OpenFromTheCommandLineIgnoresWhatIsNotAFile) {
    editor->open_from_cli("");
    editor->open_from_cli(home.path());
    editor->open_from_cli(home.filePath("nothing-here.ico"));
    EXPECT_TRUE(script.errors.empty());
    EXPECT_TRUE(editor->document.file_path().isEmpty());
}

// Opening a picture makes it the document's path, yet Save must not reuse that path, because the
// file is a PNG and not an icon.
TEST_F(FileMenu, OpenReplacesTheDocumentAndSaveAsksForANameForAPicture) {
    QImage picture(256, 256, QImage::Format_RGBA8888);
    picture.fill(QColor(10, 200, 30, 255));
    const QString png = home.filePath("logo.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    // Leaves a lock on 16, an undo step and another active frame behind, so that the checks after
    // the open show the old document's state is gone.
    editor->_select_frame(16);
    QTest::mouseClick(editor->frame_manager->frame_lock_boxes.at(16), Qt::LeftButton);
    click(at(0, 0));

    script.open_paths = {png};
    open_dialog_and_wait();
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not read
    // while the list is empty.
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    EXPECT_EQ(script.asked.back().title, "Open Icon");
    EXPECT_EQ(editor->document.file_path(), png);
    EXPECT_EQ(editor->document.active_frame(), 256);
    EXPECT_TRUE(editor->frame_manager->frame_radios.at(256)->isChecked());
    // The 256 frame is the picture itself and stays as it is; the others were resampled.
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{256});
    for (const auto& [size, box] : editor->frame_manager->frame_lock_boxes)
        EXPECT_EQ(box->isChecked(), size == 256) << size;
    EXPECT_TRUE(editor->document.undo_stack().empty());
    // The picture has one flat colour, so the resampled 16 frame must show the same value as the
    // 256 frame and can be compared exactly.
    EXPECT_EQ(pixel_at(frame(256), 5, 5), rgba(10, 200, 30, 255));
    EXPECT_EQ(pixel_at(frame(16), 5, 5), rgba(10, 200, 30, 255));
    EXPECT_EQ(root->windowTitle(), QString::fromUtf8("logo.png – Glimmerdraw v6.2"));

    // Save would write icon data over the PNG: it asks for a name; cancelled, nothing happens.
    const QByteArray png_bytes = [&] {
        QFile f(png);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // The only queued path was for the open, and no save path is queued, so the save dialog counts
    // as cancelled. The question must have been asked and the PNG must keep its bytes.
    editor->save_icon();
    EXPECT_EQ(script.asked.back().kind, "save");
    EXPECT_EQ(script.asked.back().title, "Save Icon");
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), png_bytes);
    EXPECT_EQ(editor->document.file_path(), png);
}

// Save makes unlocked frames anew from the 256 frame and leaves locked ones alone. The test gives
// 16 and 32 the same blue pixel on a red master and unlocks only 16, so the two must end up
// different.
TEST_F(FileMenu, SaveRegeneratesUnlockedFramesAndKeepsLockedOnes) {
    editor->_set_color(rgba(255, 0, 0, 255));
    editor->_set_tool("fill");
    // A new document's 256 frame has a single colour throughout, so one fill from the corner
    // covers it all.
    click(at(0, 0));  // the 256 frame all red
    editor->_select_frame(16);
    editor->_set_tool("pencil");
    editor->_set_color(rgba(0, 0, 255, 255));
    click(at(3, 3));
    editor->_select_frame(32);
    click(at(3, 3));
    const QImage locked32 = frame(32);  // drawn by hand: locked
    // The 16 frame is handed back to the master: Save makes it anew.
    QTest::mouseClick(editor->frame_manager->frame_lock_boxes.at(16), Qt::LeftButton);

    const QString out = home.filePath("icon.ico");
    script.save_paths = {out};
    // With no path yet, Save takes the queued name and makes it the document's path, which is what
    // lets the second Save below run without a question.
    editor->save_icon();  // no path yet: asks
    ASSERT_TRUE(script.errors.empty());
    EXPECT_EQ(editor->document.file_path(), out);
    EXPECT_TRUE(QFile::exists(out));
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(255, 0, 0, 255));  // regenerated from the 256 frame
    EXPECT_EQ(frame(32), locked32);
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{32});
    EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(32)->isChecked());
    // The thumbnail in the frame list must follow the regenerated frame too, not only the
    // document's copy.
    const QImage thumb =
        editor->frame_manager->thumb_labels.at(16)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 12, 12), rgba(255, 0, 0, 255));

    // The file holds the frames as they now stand, largest first.
    const OpenResult reread = open_frames(out);
    ASSERT_TRUE(reread.ok()) << reread.error.toStdString();
    for (const auto& [size, image] : editor->document.frames()) EXPECT_EQ(reread.frames.at(size), image) << size;

    // Undo goes back to before the unlock, frames regenerated by Save included.
    editor->undo();
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(0, 0, 255, 255));
    EXPECT_TRUE(editor->frame_manager->frame_lock_boxes.at(16)->isChecked());
    editor->redo();
    EXPECT_EQ(pixel_at(frame(16), 3, 3), rgba(255, 0, 0, 255));

    // Save again: no dialog.
    const size_t asked = script.asked.size();
    editor->save_icon();
    EXPECT_EQ(script.asked.size(), asked);
}

// Save regenerates unlocked frames, so a save that fails could leave them changed. Drawing on 256
// and 16 makes the frames in between differ from what a regeneration would give, and each one must
// come out as it went in.
TEST_F(FileMenu, FailedSaveReportsAndLeavesDocumentAndPathAsTheyWere) {
    click(at(0, 0));
    editor->_select_frame(16);
    click(at(5, 5));
    const FrameMap before = editor->document.frames();
    // The folder is never created, so the write cannot succeed.
    script.save_paths = {home.filePath("no-such-folder/icon.ico")};
    editor->save_as_icon();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Save Error");
    EXPECT_FALSE(script.errors[0].second.isEmpty());
    EXPECT_TRUE(editor->document.file_path().isEmpty());
    for (const auto& [size, image] : before) EXPECT_EQ(frame(size), image) << size;
}

TEST_F(FileMenu, SaveAsCancelledWritesNothing) {
    click(at(5, 5));
    editor->_select_frame(16);
    click(at(5, 5));
    // No save path is queued, so Save As is cancelled.
    editor->save_as_icon();
    EXPECT_EQ(pixel_at(frame(16), 5, 5), rgba(0, 0, 0, 255));
    EXPECT_TRUE(editor->document.file_path().isEmpty());
    // Only files directly in the folder are listed. The settings and data folders that the fixture
    // keeps under the same place are directories and do not count.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

using Shortcuts = EditorTest;

TEST_F(Shortcuts, ToolLettersAndUndoRedoActOncePerPress) {
    canvas()->setFocus();
    // Lets the focus change settle before the focus widget is read, since the keys below are sent
    // to whichever widget holds it.
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    struct Case {
        Qt::Key key;
        const char* text;
        const char* tool;
    };
    // The pencil comes last on purpose of the clicks that follow: they draw with the tool left
    // active by the last case.
    const Case cases[] = {
        {Qt::Key_E, "e", "eraser"}, {Qt::Key_F, "f", "fill"}, {Qt::Key_D, "d", "dropper"}, {Qt::Key_P, "p", "pencil"}};
    for (const Case& c : cases) {
        QTest::keyClick(focus, c.key);
        EXPECT_EQ(editor->tools.current_tool(), c.tool);
    }
    click(at(1, 1));
    click(at(2, 2));
    // One undo must take back only the second click, so the pixel at (1, 1) stays drawn. The redo
    // then brings back the one at (2, 2).
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);  // once, though the key travels up to the window
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));
    QTest::keyClick(focus, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(pixel_at(frame(256), 2, 2), rgba(0, 0, 0, 255));
}

// With Shift held, neither P nor Ctrl+Z is a shortcut: the fill tool stays chosen and the one undo
// step remains.
TEST_F(Shortcuts, UpperCaseDoesNothing) {
    canvas()->setFocus();
    QWidget* focus = QApplication::focusWidget();
    editor->_set_tool("fill");
    QTest::keyClick(focus, Qt::Key_P, Qt::ShiftModifier);
    EXPECT_EQ(editor->tools.current_tool(), "fill");
    click(at(1, 1));
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
}

TEST_F(Shortcuts, KeysInADialogDoOnlyWhatTheyDoThere) {
    editor->_set_tool("fill");
    click(at(1, 1));
    QString typed;
    // The handler takes precedence over the queued integers and puts a real prompt in front of the
    // editor window. It captures locals by reference, which holds because new_icon calls it before
    // returning.
    script.integer_handler = [&](QWidget* parent, const QString& title, const QString& label, int min,
                                 int max) -> std::optional<int> {
        SizePrompt prompt(parent, title, label, min, max);
        prompt.show();
        // The prompt has to be shown and active before its field can take the focus. The keys go
        // to the application's focus widget, so without these waits they could land elsewhere.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&prompt));
        prompt.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&prompt));
        prompt.field->setFocus();
        QApplication::processEvents();
        // These four letters choose tools in the main window; in the prompt they must arrive as
        // text. Ctrl+Z and Ctrl+Y then undo and redo the typing within the field, so it ends with
        // "pedf" again.
        QTest::keyClicks(QApplication::focusWidget(), "pedf");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        typed = prompt.field->text();
        // The text is copied out above because the prompt is destroyed on return. Returning
        // nullopt cancels New, so the document stays comparable.
        return std::nullopt;
    };
    editor->new_icon();
    EXPECT_EQ(typed, "pedf");
    EXPECT_EQ(editor->tools.current_tool(), "fill");
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));  // Control+z undid nothing here
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
}

// A text field in the main window itself, not in a dialog, must also keep letters and Ctrl+Z for
// itself while it has the focus.
TEST_F(Shortcuts, ATextFieldOfTheMainWindowKeepsItsKeys) {
    auto* field = new QLineEdit;
    // The status bar becomes the field's parent and so deletes it together with the window.
    root->statusBar()->addPermanentWidget(field);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    editor->_set_tool("fill");
    click(at(1, 1));
    QTest::keyClicks(field, "p");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->tools.current_tool(), "fill");
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    // Back on the canvas the keys are the editor's again.
    canvas()->setFocus();
    QTest::keyClick(canvas(), Qt::Key_P);
    EXPECT_EQ(editor->tools.current_tool(), "pencil");
}

TEST_F(Shortcuts, CapsLockDoesNotChangeWhichKeyIsMeant) {
    canvas()->setFocus();
    QApplication::processEvents();
    editor->_set_tool("fill");
    click(at(1, 1));
    // With Caps Lock on a letter key types the capital but carries no Shift.
    auto press_key = [&](Qt::Key key, const QString& text, Qt::KeyboardModifiers mods) {
        // The event is built by hand so that key, text and modifiers can be set independently: a
        // capital "E" without Shift is what Caps Lock produces.
        QKeyEvent down(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(canvas(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(canvas(), &up);
    };
    struct Case {
        Qt::Key key;
        const char* text;
        const char* tool;
    };
    const Case cases[] = {
        {Qt::Key_E, "E", "eraser"}, {Qt::Key_D, "D", "dropper"}, {Qt::Key_F, "F", "fill"}, {Qt::Key_P, "P", "pencil"}};
    for (const Case& c : cases) {
        press_key(c.key, c.text, Qt::NoModifier);
        EXPECT_EQ(editor->tools.current_tool(), c.tool);
    }
    // With Ctrl held, a letter's text is its control character, numbered by its place in the
    // alphabet: Z is the 26th, 0x1a, and Y the 25th, 0x19. The single step is undone, then redone.
    press_key(Qt::Key_Z, QString(QChar(0x1a)), Qt::ControlModifier);
    EXPECT_TRUE(editor->document.undo_stack().empty());
    press_key(Qt::Key_Y, QString(QChar(0x19)), Qt::ControlModifier);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
    // Shift still makes them no shortcuts, Caps Lock or not.
    editor->_set_tool("fill");
    // Caps Lock and Shift together type a small letter. The text "p" looks like the shortcut's,
    // but the Shift modifier must still rule it out.
    press_key(Qt::Key_P, "p", Qt::ShiftModifier);
    EXPECT_EQ(editor->tools.current_tool(), "fill");
    press_key(Qt::Key_Z, "", Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);
}

// New must forget the path of the last file; otherwise the next Save would write the blank icon
// over it.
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
    // Save As has already used up the one queued path, so this question finds no answer. Exactly
    // one more question is expected, and the first file must keep its bytes.
    editor->save_icon();  // cancelled
    ASSERT_EQ(script.asked.size(), asked + 1);
    EXPECT_EQ(script.asked.back().kind, "save");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

// ---- Opening an icon keeps every image; Save writes it back --------------------------------

namespace {}  // namespace

TEST_F(FileMenu, OpeningAnIconKeepsEveryImageLockedAndSaveWritesThemBack) {
    // 256, 48, 32 and a hand-drawn 16, as a real application icon holds them.
    const QImage i256 = gradient_pattern(256, 256, 1), i48 = gradient_pattern(48, 48, 2),
                 i32 = gradient_pattern(32, 32, 3), i16 = gradient_pattern(16, 16, 4);
    const QString path = home.filePath("app.ico");
    // A directory entry has one byte for each side, so 256 does not fit and is written as 0. That
    // image is stored as PNG, the others as bitmaps.
    ASSERT_TRUE(write_file(path, make_ico({{encode_with_qt(i256, "PNG"), 0, 0, 32},
                                           {bitmap_entry(i48, 32), 48, 48, 32},
                                           {bitmap_entry(i32, 32), 32, 32, 32},
                                           {bitmap_entry(i16, 32), 16, 16, 32}})));
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    std::vector<int> rows;
    // Starts below any position in the window, so the first row passes and each later row must lie
    // further down.
    int previous_y = -1;
    QApplication::processEvents();
    for (const auto& [size, image] : editor->document.frames()) {
        QRadioButton* radio = editor->frame_manager->frame_radios.at(size);
        rows.push_back(size);
        // The position is mapped to the window so that all rows are measured from the same origin,
        // whatever widget holds them.
        const int y = radio->mapTo(root.get(), QPoint(0, 0)).y();
        EXPECT_GT(y, previous_y) << size;  // largest at the top
        previous_y = y;
        EXPECT_EQ(radio->text(), QStringLiteral("%1 x %1").arg(size));
    }
    EXPECT_EQ(rows, (std::vector<int>{256, 48, 32, 16}));  // an icon's own sizes, none added
    EXPECT_EQ(editor->document.locked_frames(), (std::set<int>{256, 48, 32, 16}));
    for (const auto& [size, box] : editor->frame_manager->frame_lock_boxes)
        EXPECT_EQ(box->isChecked(), editor->document.locked_frames().count(size) == 1) << size;

    // Save straight away: no question, the same path, every image as it was, byte for byte.
    const QByteArray original = read_all(path);
    const size_t asked = script.asked.size();
    ASSERT_TRUE(editor->save_icon());
    EXPECT_EQ(script.asked.size(), asked);
    EXPECT_EQ(read_all(path), original);
    std::map<int, QImage> saved;
    for (const QImage& image : decode_image_data(read_all(path)).images) saved[image.width()] = image;
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_TRUE(SameRgba(saved.at(48), i48));
    EXPECT_TRUE(SameRgba(saved.at(16), i16));
    EXPECT_TRUE(SameRgba(saved.at(256), i256));

    // Unlocking asks for the frame to be regenerated.
    QTest::mouseClick(editor->frame_manager->frame_lock_boxes.at(16), Qt::LeftButton);
    ASSERT_TRUE(editor->save_icon());
    // The expected frame is computed here with the same resampling from the 256 frame, so the test
    // checks both the source and the method of the regeneration.
    EXPECT_TRUE(SameRgba(frame(16), resize_lanczos(frame(256), 16, 16)));
}

// Save writes an icon back as an icon and a cursor as a cursor, in place and without a
// question: the cursor keeps its type and its hotspot. Save As to a ".cur" name makes a cursor
// of an icon.
TEST_F(FileMenu, SaveWritesAnIconOrACursorBackInPlace) {
    const QImage picture = gradient_pattern(32, 32, 5);
    struct Case {
        const char* name;
        quint16 type;
    };
    const Case cases[] = {{"app.ico", 1}, {"pointer.cur", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.filePath(c.name);
        // A cursor's directory holds its hotspot (5, 7) where an icon's holds planes and depth.
        const QByteArray original = make_ico(
            {{bitmap_entry(picture, 32), 32, 32, quint16(c.type == 2 ? 7 : 32), quint16(c.type == 2 ? 5 : 1)}}, c.type);
        ASSERT_TRUE(write_file(path, original));
        script.open_paths = {path};
        open_dialog_and_wait();
        ASSERT_EQ(editor->document.file_path(), path);
        editor->_select_frame(32);
        click(at(1, 1));
        // Forgets the question that opened the file, so the count below covers this Save alone.
        script.asked.clear();
        ASSERT_TRUE(editor->save_icon());
        EXPECT_EQ(script.count("save"), 0u);
        const QByteArray saved = read_all(path);
        EXPECT_EQ(get_le16(saved, 2), c.type);
        // The file starts with a 6-byte header, and the first directory entry follows. Bytes 4 and
        // 6 of that entry hold planes and depth in an icon, here 1 and 32, and the hotspot's x and
        // y in a cursor, here 5 and 7.
        EXPECT_EQ(get_le16(saved, 6 + 4), c.type == 2 ? 5 : 1);
        EXPECT_EQ(get_le16(saved, 6 + 6), c.type == 2 ? 7 : 32);
        // The pixel drawn above must be in the file, which shows that Save wrote the edited
        // picture and did not merely leave the old file alone.
        EXPECT_EQ(pixel_at(open_frames(path).frames.at(32), 1, 1), rgba(0, 0, 0, 255));
        EXPECT_FALSE(editor->document.is_modified());
    }
    // The icon, saved as a cursor: type 2, hotspot (0, 0); the document is that cursor now.
    const QString cursor = home.filePath("app-pointer.cur");
    script.save_paths = {cursor};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(get_le16(read_all(cursor), 2), 2);
    EXPECT_EQ(editor->document.file_kind(), FileKind::Cursor);
}

// The real Qt dialogs, as the editor opens them: the strings it hands to Qt.
TEST_F(FileMenu, TheRealDialogsGetTheirTitlesFiltersAndSuffix) {
    // The old editor has to go before the new one is built: assigning alone would construct the
    // second while the first still occupied the same window.
    editor.reset();
    editor = std::make_unique<Glimmerdraw>(root.get(), Dialogs::standard());
    struct Seen {
        QString kind, title, default_suffix;
        QString suffix_for_second_filter;  // once the user picks the second filter
        QStringList filters;
        QString label;
        bool seen = false;
    };
    auto inspect_and_cancel = [](Seen* seen) {
        // Each dialog blocks its caller, so the inspection is queued first and runs in the
        // dialog's own event loop. It writes through the pointer, so the Seen object must outlive
        // the call that opens the dialog.
        QTimer::singleShot(0, [seen] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            seen->seen = true;
            seen->title = modal->windowTitle();
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                seen->kind = files->acceptMode() == QFileDialog::AcceptSave ? "save" : "open";
                seen->filters = files->nameFilters();
                seen->default_suffix = files->defaultSuffix();
                if (files->nameFilters().size() > 1) {
                    // Emitting the signal by hand stands in for a user's pick, so whatever the
                    // editor connected to it can adjust the default suffix, which is read right
                    // after.
                    emit files->filterSelected(files->nameFilters().at(1));  // as the user's choice
                    seen->suffix_for_second_filter = files->defaultSuffix();
                }
            } else if (qobject_cast<QColorDialog*>(modal)) {
                seen->kind = "color";
            } else if (auto* prompt = dynamic_cast<SizePrompt*>(modal)) {
                seen->kind = "size";
                // The texts of all labels are joined, so the comparison below also fails if the
                // prompt starts with more on show than its question.
                for (QLabel* l : prompt->findChildren<QLabel*>()) seen->label += l->text();
            }
            // Rejecting ends the dialog's event loop and lets the editor call that opened it
            // return. Without this the test would hang there.
            static_cast<QDialog*>(modal)->reject();
        });
    };
    Seen open, save, color, size;
    inspect_and_cancel(&open);
    editor->open_icon_dialog();
    inspect_and_cancel(&save);
    editor->save_as_icon();
    inspect_and_cancel(&color);
    editor->_choose_color();
    inspect_and_cancel(&size);
    editor->new_icon();

    ASSERT_TRUE(open.seen && save.seen && color.seen && size.seen);
    EXPECT_EQ(open.kind, "open");
    EXPECT_EQ(open.title, "Open Icon");
    EXPECT_EQ(open.filters,
              (QStringList{"All Supported Files (*.glimmer *.ico *.cur *.ani *.icns *.png *.bmp *.jpg *.jpeg *.gif "
                           "*.svg *.svgz *.ora *.exe *.dll *.icl *.cpl *.scr *.mun *.res)",
                           "Glimmerdraw Documents (*.glimmer)", "Icons (*.ico *.cur *.icns)", "Cursors (*.cur *.ani)",
                           "Images (*.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora)",
                           "Programs and Libraries (*.exe *.dll *.icl *.cpl *.scr *.mun *.res)", "All Files (*)"}));
    EXPECT_EQ(save.kind, "save");
    EXPECT_EQ(save.title, "Save Icon");
    EXPECT_EQ(save.filters, (QStringList{"Glimmerdraw Document (*.glimmer)", "Windows Icon (*.ico)",
                                         "macOS Icon (*.icns)", "Windows Cursor (*.cur)",
                                         "Windows Animated Cursor (*.ani)", "All Files (*)"}));
    EXPECT_EQ(save.default_suffix, "ico");
    // The second save filter is the Windows Icon one, so picking it must leave "ico" as the
    // suffix.
    EXPECT_EQ(save.suffix_for_second_filter, "ico");  // a name typed without an ending
    EXPECT_EQ(color.kind, "color");
    EXPECT_EQ(size.kind, "size");
    EXPECT_EQ(size.title, "New Icon");
    EXPECT_EQ(size.label, QString::fromUtf8("Master Size (32\u2013256):"));
    EXPECT_EQ(editor->tools.context().current_color, rgba(0, 0, 0, 255));  // every dialog was cancelled
    EXPECT_TRUE(editor->document.file_path().isEmpty());
}

// ---- macOS icons -----------------------------------------------------------------------------

TEST_F(FileMenu, AnIcnsNameSavesAsIcnsAndSaveGoesOnWritingIcns) {
    // An ICNS with a 512 frame opens with every image locked, the 512 as the master.
    const QImage i512 = gradient_pattern(512, 512, 1), i32 = gradient_pattern(32, 32, 2);
    const QString opened = home.filePath("app.icns");
    ASSERT_TRUE(write_file(opened, glimmer::encode_icns({i512, i32})));
    open_and_wait(opened);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    // In an ICNS the master may be larger than the 256 that New allows: the 512 image takes that
    // role.
    EXPECT_EQ(editor->document.master_size(), 512);
    EXPECT_EQ(editor->document.locked_frames(), (std::set<int>{512, 32}));
    EXPECT_EQ(editor->document.file_kind(), glimmer::FileKind::Icns);

    // Save As offers both formats; a name ending in .icns writes ICNS.
    const QString out = home.filePath("copy.icns");
    script.save_paths = {out};
    ASSERT_TRUE(editor->save_as_icon());
    // The script records the filters followed by the suggested suffix, so only the start of the
    // text is compared. It holds the first three filters in order.
    EXPECT_TRUE(script.asked.back().text.startsWith(
        "Glimmerdraw Document (*.glimmer);;Windows Icon (*.ico);;macOS Icon (*.icns);;"))
        << script.asked.back().text.toStdString();
    DecodedImages saved = decode_image_data(read_all(out));
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_TRUE(saved.is_icns);
    std::map<int, QImage> by_side;
    for (const QImage& image : saved.images) by_side[image.width()] = image;
    // Two images were opened and six are saved: the missing sizes 256, 128, 64 and 16 were filled
    // in, while the locked 512 and 32 must come back pixel for pixel.
    EXPECT_EQ(by_side.size(), 6u);  // 512, 256, 128, 64, 32, 16
    EXPECT_TRUE(SameRgba(by_side.at(512), i512));
    EXPECT_TRUE(SameRgba(by_side.at(32), i32));

    // Save writes ICNS again, without a question; a name ending in .ico writes ICO, up to 256.
    editor->_set_color(rgba(255, 0, 0, 255));
    editor->_set_tool("pencil");
    click(at(1, 1));
    const size_t asked = script.asked.size();
    // Save As moved the document to copy.icns, so this Save goes there, in the same format and
    // without a question.
    ASSERT_TRUE(editor->save_icon());
    EXPECT_EQ(script.asked.size(), asked);
    EXPECT_TRUE(decode_image_data(read_all(out)).is_icns);
    const QString ico = home.filePath("copy.ico");
    script.save_paths = {ico};
    ASSERT_TRUE(editor->save_as_icon());
    const DecodedImages as_ico = decode_image_data(read_all(ico));
    ASSERT_TRUE(as_ico.is_ico);
    // An ICO holds at most 256 a side, so the 512 frame is left out and 256 becomes the first and
    // largest image.
    EXPECT_EQ(as_ico.images.front().width(), 256);
    EXPECT_EQ(editor->document.file_kind(), glimmer::FileKind::Icon);
}
