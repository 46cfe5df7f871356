// Opening a Windows program in the editor: a chooser of its groups (through the dialogs seam),
// the chosen group opens as an icon or cursor document, Save asks for a new name and never
// writes into the program, and a dropped program does the same; the real chooser's rows.
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>

#include "app/group_chooser.h"
#include "gui/editor_fixture.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/image_compare.h"
#include "support/program_builder.h"

namespace {

using namespace glimmer;
using namespace glimmer::testing;
using namespace glimmer::fixtures;

class ProgramOpen : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        program = home.filePath("app.dll");
        ASSERT_TRUE(write_file(program, make_pe(sample.resources())));
    }
    ProgramSample sample;
    QString program;
};

TEST_F(ProgramOpen, TheChosenGroupOpensAsAnIconAndSaveAsksForANewName) {
    script.groups = {0};
    open_and_wait(program);
    ASSERT_EQ(script.count("group"), 1u);
    EXPECT_EQ(script.group_file, QStringLiteral("app.dll"));
    ASSERT_EQ(script.group_choices.size(), 4u);
    EXPECT_EQ(script.group_choices[0].label, QStringLiteral("icon “MAIN”"));
    EXPECT_EQ(script.group_choices[0].thumb32.size(), QSize(32, 32));
    EXPECT_EQ(script.group_choices[0].thumb48.size(), QSize(48, 48));
    EXPECT_FALSE(script.group_choices[3].openable);
    EXPECT_TRUE(script.errors.empty());

    const OpenResult main = open_frames_from_data(sample.main_ico());
    ASSERT_EQ(editor->document.frames().size(), main.frames.size());
    for (const auto& [side, image] : main.frames) EXPECT_TRUE(SameRgba(frame(side), image)) << side;
    EXPECT_EQ(root->statusBar()->currentMessage(), QStringLiteral("Opened the icon “MAIN” of app.dll"));
    EXPECT_EQ(editor->document.file_path(), program);

    // Save asks for a name; the program is left as it was.
    const QByteArray before = read_all(program);
    script.save_paths = {home.filePath("main.ico")};
    EXPECT_TRUE(editor->save_icon());
    EXPECT_EQ(script.count("save"), 1u);
    EXPECT_EQ(read_all(program), before);
    const OpenResult saved = open_frames(home.filePath("main.ico"));
    ASSERT_TRUE(saved.ok());
    for (const auto& [side, image] : main.frames) EXPECT_TRUE(SameRgba(saved.frames.at(side), image)) << side;
    EXPECT_EQ(saved.storage.at(48).frame.bytes, sample.icon48);  // the entries as the program held them
}

TEST_F(ProgramOpen, ACursorGroupKeepsItsHotspotsAndACancelledChoiceOpensNothing) {
    script.groups = {std::nullopt, 2};
    open_and_wait(program);
    EXPECT_EQ(script.count("group"), 1u);
    EXPECT_TRUE(editor->document.file_path().isEmpty());
    open_and_wait(program);
    ASSERT_EQ(script.count("group"), 2u);
    EXPECT_EQ(editor->document.hotspots().at(32), QPoint(5, 6));
    script.save_paths = {home.filePath("arrow.cur")};
    EXPECT_TRUE(editor->save_icon());
    const OpenResult saved = open_frames(home.filePath("arrow.cur"));
    ASSERT_TRUE(saved.ok());
    EXPECT_TRUE(saved.is_cursor);
    EXPECT_EQ(saved.hotspots.at(32), QPoint(5, 6));
}

TEST_F(ProgramOpen, AProgramWithoutAnIconToOpenSaysSo) {
    const QString ani = home.filePath("busy.dll");
    ASSERT_TRUE(write_file(ani, make_pe({{kRtAniCursor, quint16(3), 0, sample.ani}})));
    open_and_wait(ani);
    EXPECT_EQ(script.count("group"), 0u);
    ASSERT_EQ(script.errors.size(), 1u);
    EXPECT_EQ(script.errors[0].first, QStringLiteral("Open Error"));
    EXPECT_TRUE(script.errors[0].second.contains(QStringLiteral("no icon or cursor group")))
        << script.errors[0].second.toStdString();
}

TEST_F(ProgramOpen, ADroppedProgramShowsTheChooserToo) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(program)});
    QDragEnterEvent enter({40, 40}, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    script.groups = {1};
    QDropEvent drop(QPointF(40, 40), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(root.get(), &drop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.count("group") == 1; }, 10000));
    wait_for_open();
    ASSERT_EQ(editor->document.frames().count(32), 1u);
    EXPECT_TRUE(SameRgba(frame(32), open_frames_from_data(sample.seven_ico()).frames.at(32)));
}

TEST_F(ProgramOpen, TheChooserShowsEveryGroupAndOffersOnlyThoseThatOpen) {
    const OpenResult opened = open_frames(program);
    ASSERT_TRUE(opened.program);
    GroupChooser chooser(root.get(), QStringLiteral("app.dll"), opened.program->choices);
    ASSERT_EQ(chooser.list->count(), 4);
    EXPECT_TRUE(chooser.list->item(0)->text().startsWith(QStringLiteral("icon “MAIN”\n48 × 48, 32 × 32, 16 × 16")));
    EXPECT_FALSE(chooser.list->item(0)->icon().isNull());
    EXPECT_FALSE(chooser.list->item(3)->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(chooser.chosen(), std::optional<size_t>(0));
    EXPECT_TRUE(chooser.open_button->isEnabled());
    chooser.list->setCurrentRow(3);
    EXPECT_EQ(chooser.chosen(), std::nullopt);
    EXPECT_FALSE(chooser.open_button->isEnabled());
    chooser.list->setCurrentRow(2);
    EXPECT_EQ(chooser.chosen(), std::optional<size_t>(2));
    emit chooser.list->itemDoubleClicked(chooser.list->item(2));
    EXPECT_EQ(chooser.result(), QDialog::Accepted);
}

}  // namespace
