// Where files come from and go to: File › Open Recent, the folder each file dialog starts in,
// the name Save As proposes, what Save says it left out, and Qt's own dialogs as the editor
// sets them up (the picture preview of Open).
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "app/picture_preview.h"
#include "app/recent_files.h"
#include "codecs/png_encoder.h"
#include "editor_fixture.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/patterns.h"

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

namespace {

class FilePlaces : public EditorTest {
protected:
    // A picture file of `side` in `folder` (made when missing) under `name`.
    QString picture(const QString& folder, const QString& name, int side = 32) {
        QDir().mkpath(home.filePath(folder));
        const QString path = QDir(home.filePath(folder)).filePath(name);
        EXPECT_TRUE(write_file(path, encode_png(gradient_pattern(side, side, 3))));
        return path;
    }
    // File › Open Recent as it shows when opened: its entries' texts and the paths they open.
    QMenu* recent_menu() {
        for (QAction* action : editor->file_menu->actions())
            if (action->menu() && action->text() == "Open Recent") return action->menu();
        ADD_FAILURE() << "no Open Recent";
        return nullptr;
    }
    QStringList recent_entries() {
        QMenu* menu = recent_menu();
        emit menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
        return texts;
    }
    QAction* recent_action(const QString& text) {
        for (QAction* action : recent_menu()->actions())
            if (action->text() == text) return action;
        ADD_FAILURE() << "no " << text.toStdString();
        return nullptr;
    }
};

}  // namespace

// Opened and saved files come first, each once, at most ten; one that has gone is said and
// taken off; Clear Menu empties it. The list is the settings', so a later start has it too.
TEST_F(FilePlaces, OpenRecentListsTheLastTenFilesAndDropsOnesThatAreGone) {
    EXPECT_EQ(recent_entries(), QStringList{"No Recent Files"});
    EXPECT_FALSE(recent_menu()->actions().front()->isEnabled());

    std::vector<QString> paths;
    for (int i = 0; i < 12; ++i) {
        paths.push_back(picture("pictures", QStringLiteral("p%1.png").arg(i)));
        open_and_wait(paths.back());
    }
    ASSERT_TRUE(script.errors.empty());
    QStringList entries = recent_entries();
    ASSERT_EQ(entries.size(), 12);  // ten files, a separator, Clear Menu
    EXPECT_EQ(entries.front(), "&1 p11.png");
    EXPECT_EQ(entries[8], "&9 p3.png");
    EXPECT_EQ(entries[9], "1&0 p2.png");
    EXPECT_EQ(entries.mid(10), (QStringList{"-", "Clear Menu"}));
    EXPECT_EQ(recent_action("&1 p11.png")->toolTip(), QDir::toNativeSeparators(paths[11]));

    // A save puts its file first; opening one again moves it up, without a twin.
    const QString saved = home.filePath("pictures/saved.ico");
    script.save_paths = {saved};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(recent_entries().front(), "&1 saved.ico");
    recent_action("&5 p8.png")->trigger();
    wait_for_open();
    EXPECT_EQ(editor->document.file_path(), paths[8]);
    entries = recent_entries();
    EXPECT_EQ(entries.mid(0, 3), (QStringList{"&1 p8.png", "&2 saved.ico", "&3 p11.png"}));
    EXPECT_EQ(entries.filter("p8.png").size(), 1);
    EXPECT_EQ(recent_files::list().size(), recent_files::kCount);

    // Gone: "Open Error" says so, the document stays, the entry goes.
    ASSERT_TRUE(QFile::remove(paths[11]));
    recent_action("&3 p11.png")->trigger();
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, "Open Error");
    EXPECT_EQ(script.errors[0].second,
              QString::fromUtf8("“%1” is no longer there; it is taken off Open Recent.").arg(paths[11]));
    EXPECT_EQ(editor->document.file_path(), paths[8]);
    EXPECT_FALSE(recent_entries().filter("p11.png").size());

    // Unsaved changes are asked about first; Cancel opens nothing.
    click(at(0, 0));
    script.unsaved = {UnsavedAnswer::Cancel};
    recent_action("&2 saved.ico")->trigger();
    EXPECT_FALSE(editor->is_opening());
    EXPECT_EQ(editor->document.file_path(), paths[8]);
    EXPECT_EQ(script.count("unsaved"), 1u);

    recent_action("Clear Menu")->trigger();
    EXPECT_EQ(recent_entries(), QStringList{"No Recent Files"});
}

// Open, Save As, Export Frame as PNG and Export start in the document's folder, else in the
// folder a dialog last went to; Save As proposes the document's name with the ending of what
// it writes.
TEST_F(FilePlaces, DialogsStartAtTheDocument) {
    // No file yet, no folder used yet: the home folder, and "icon".
    editor->open_icon_dialog();
    EXPECT_EQ(script.asked.back().place, QDir::homePath());
    editor->save_as_icon();
    EXPECT_EQ(script.asked.back().place, QDir(QDir::homePath()).filePath("icon.ico"));

    // A folder chosen in a dialog is where the next one starts while there is no document file.
    const QString elsewhere = picture("elsewhere", "start.png");
    script.open_paths = {elsewhere};
    script.unsaved = {UnsavedAnswer::Discard};
    open_dialog_and_wait();
    editor->new_icon();  // cancelled: the document is still start.png's
    script.integers = {256};
    editor->new_icon();  // a new document is no file's
    editor->open_icon_dialog();
    EXPECT_EQ(script.asked.back().place, home.filePath("elsewhere"));

    // With a file, its folder and its name.
    open_and_wait(picture("art", "logo.png"));
    struct Case {
        const char* what;
        std::function<void()> ask;
        QString place;
    };
    const Case cases[] = {
        {"open", [&] { editor->open_icon_dialog(); }, home.filePath("art")},
        {"save as", [&] { editor->save_as_icon(); }, home.filePath("art/logo.ico")},
        {"save of a picture", [&] { editor->save_icon(); }, home.filePath("art/logo.ico")},
        {"export frame", [&] { editor->export_frame_png_dialog(); }, home.filePath("art/logo-256.png")},
    };
    for (const Case& c : cases) {
        script.asked.clear();
        c.ask();
        ASSERT_FALSE(script.asked.empty()) << c.what;
        EXPECT_EQ(script.asked.back().place, c.place) << c.what;
    }
    EXPECT_EQ(editor->_initial_export_choice().folder, home.filePath("art"));
    EXPECT_EQ(editor->_initial_export_choice().name, "logo");

    // An icon, a cursor and an ICNS file keep their own endings.
    const struct {
        const char* name;
        const char* proposed;
    } kinds[] = {{"app.icns", "app.icns"}, {"arrow.cur", "arrow.cur"}, {"old.ico", "old.ico"}};
    for (const auto& kind : kinds) {
        script.save_paths = {home.filePath(QStringLiteral("art/") + kind.name)};
        ASSERT_TRUE(editor->save_as_icon()) << kind.name;
        editor->save_as_icon();  // cancelled
        EXPECT_EQ(script.asked.back().place, home.filePath(QStringLiteral("art/") + kind.proposed)) << kind.name;
    }
}

// Save says what it wrote, and which frames an ICO or CUR file leaves out.
TEST_F(FilePlaces, SaveSaysWhichFramesTheFileLeavesOut) {
    const QString path = home.filePath("app.ico");
    script.save_paths = {path};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(root->statusBar()->currentMessage(), QString::fromUtf8("Saved “app.ico”."));

    editor->add_frame(512);
    editor->add_frame(1024);
    ASSERT_TRUE(editor->save_icon());
    EXPECT_EQ(root->statusBar()->currentMessage(),
              QString::fromUtf8("Saved “app.ico” without the 1024 × 1024 and 512 × 512 frames: an icon file holds "
                                "sizes up to 256."));
    EXPECT_EQ(decode_image_data(read_all(path)).images.size(), 5u);

    editor->remove_frame(1024);
    script.save_paths = {home.filePath("pointer.cur")};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(
        root->statusBar()->currentMessage(),
        QString::fromUtf8("Saved “pointer.cur” without the 512 × 512 frame: an icon file holds sizes up to 256."));

    // An ICNS file holds 512 but no 48.
    editor->add_frame(48);
    script.save_paths = {home.filePath("app.icns")};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_EQ(root->statusBar()->currentMessage(),
              QString::fromUtf8("Saved “app.icns” without the 48 × 48 frame: an ICNS file holds only the sizes 16, "
                                "32, 64, 128, 256, 512 and 1024."));
}

// Qt's own dialogs as the editor opens them: Open starts in the folder it is given and shows
// the picture of the file under the pointer; Save As starts at the proposed name with the
// filter of its ending. (Under the offscreen platform, as on a desktop without a platform
// dialog, Qt's own dialog is the one used.)
TEST_F(FilePlaces, TheRealDialogsStartWhereTheyAreToldAndOpenShowsAPreview) {
    const QString icon_path = home.filePath("art/app.ico");
    QDir().mkpath(home.filePath("art"));
    FrameMap frames;
    frames[48] = gradient_pattern(48, 48, 1);
    frames[16] = gradient_pattern(16, 16, 2);
    QString error;
    ASSERT_TRUE(write_ico_file(icon_path, frames, &error)) << error.toStdString();
    const QString big = picture("art", "big.png", 400);
    QFile svg(home.filePath("art/logo.svg"));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>");
    svg.close();

    QString directory, preview_caption, big_caption, svg_caption;
    QSize preview_size;
    bool previewed = false;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        directory = files->directory().absolutePath();
        auto* preview = files->findChild<PicturePreview*>("picture_preview");
        if (preview) {
            previewed = preview->isVisible();
            emit files->currentChanged(icon_path);  // the pointer over app.ico
            preview->wait();
            preview_caption = preview->caption->text();
            preview_size = preview->picture->pixmap().size();
            emit files->currentChanged(big);
            preview->wait();
            big_caption = preview->caption->text();
            emit files->currentChanged(svg.fileName());
            preview->wait();
            svg_caption = preview->caption->text();
        }
        files->reject();
    });
    EXPECT_TRUE(
        Dialogs::standard().open_file(root.get(), "Open Icon", "All Files (*)", home.filePath("art")).isEmpty());
    EXPECT_EQ(directory, home.filePath("art"));
    EXPECT_TRUE(previewed);
    EXPECT_EQ(preview_caption, QString::fromUtf8("48 × 48\n2 images"));
    EXPECT_EQ(preview_size, QSize(144, 144));  // enlarged by whole pixels: 3 times
    EXPECT_EQ(big_caption, QString::fromUtf8("400 × 400"));
    EXPECT_EQ(svg_caption, "SVG: no preview");

    QString save_directory, typed, filter;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        save_directory = files->directory().absolutePath();
        typed = files->selectedFiles().value(0);
        filter = files->selectedNameFilter();
        files->reject();
    });
    Dialogs::standard().save_file(root.get(), "Save Icon", "Windows Icon (*.ico);;macOS Icon (*.icns);;All Files (*)",
                                  "ico", home.filePath("art/logo.icns"));
    EXPECT_EQ(save_directory, home.filePath("art"));
    EXPECT_EQ(typed, home.filePath("art/logo.icns"));
    EXPECT_EQ(filter, "macOS Icon (*.icns)");
}
