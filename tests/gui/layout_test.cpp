// The window on small screens: it can be made as small as a 1280 x 800 screen leaves at scale 1
// and at scale 2 (640 x 400 in Qt's pixels), and every control stays reachable there, the
// panels scrolling where they must; the storage labels wrap beside the rows' remove buttons.
// (ctest runs these at QT_SCALE_FACTOR=2 too; tests/e2e/x11_small_screen.sh shows the same in
// a real X server with a window manager.)
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

#include "editor_fixture.h"
#include "icofile/ico_presets.h"
#include "panels/timeline_strip.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

// The window's inside on a 1280 x 800 screen at each scale, with room for a window manager's
// title bar and border (in Qt's pixels).
struct Screen {
    const char* name;
    QSize window;
};
constexpr Screen kScreens[] = {{"1280x800", {1280 - 8, 800 - 40}}, {"1280x800_at_scale_2", {640 - 4, 400 - 20}}};

class Layout : public EditorTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        root->resize(GetParam().window);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // `widget`'s rectangle in the main window.
    QRect in_window(const QWidget* widget) const {
        return QRect(widget->mapTo(root.get(), QPoint(0, 0)), widget->size());
    }
    // Shown, not empty, and wholly inside the window.
    void expect_in_window(const QWidget* widget, const char* what) {
        ASSERT_NE(widget, nullptr) << what;
        EXPECT_TRUE(widget->isVisibleTo(root.get())) << what;
        EXPECT_FALSE(widget->size().isEmpty()) << what;
        EXPECT_TRUE(root->rect().contains(in_window(widget)))
            << what << ": " << in_window(widget).x() << "," << in_window(widget).y() << " " << in_window(widget).width()
            << "x" << in_window(widget).height();
    }
    // Scrolled to in `scroll`, `widget` lies wholly in its view (and so in the window).
    void expect_reachable(QScrollArea* scroll, QWidget* widget, const std::string& what) {
        scroll->ensureWidgetVisible(widget, 0, 0);
        settle();
        const QRect in_view(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(in_view))
            << what << ": " << in_view.x() << "," << in_view.y() << " " << in_view.width() << "x" << in_view.height()
            << " in a view of " << scroll->viewport()->width() << "x" << scroll->viewport()->height();
        expect_in_window(scroll->viewport(), what.c_str());
    }
    // The frame manager's rows: every radio button, storage label, lock box and remove button
    // reached by scrolling, the remove button right of the others.
    void expect_rows_reachable() {
        FrameManager* fm = editor->frame_manager;
        for (const auto& [size, remove] : fm->frame_remove_buttons) {
            const std::string row = std::to_string(size);
            expect_reachable(fm->fm_scroll, remove, "remove " + row);
            expect_reachable(fm->fm_scroll, fm->frame_radios.at(size), "radio " + row);
            expect_reachable(fm->fm_scroll, fm->frame_lock_boxes.at(size), "lock " + row);
            QLabel* storage = fm->frame_storage_labels.at(size);
            expect_reachable(fm->fm_scroll, storage, "storage " + row);
            EXPECT_LE(in_window(storage).right(), in_window(remove).left()) << row;
            EXPECT_LE(in_window(fm->frame_radios.at(size)).right(), in_window(remove).left()) << row;
            // The whole label shows: wrapped, never cut.
            EXPECT_GE(storage->height(), storage->heightForWidth(storage->width())) << row;
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Screens, Layout, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

// The window takes the size the screen leaves it: its regions need no more.
TEST_P(Layout, TheWindowFitsTheScreen) {
    EXPECT_EQ(root->size(), GetParam().window);
    const QSize least = root->minimumSizeHint();
    EXPECT_LE(least.width(), GetParam().window.width());
    EXPECT_LE(least.height(), GetParam().window.height());
}

TEST_P(Layout, EveryControlIsReachable) {
    expect_in_window(root->menuBar(), "menu bar");
    for (const auto& [id, button] : editor->toolbar->tool_buttons) expect_in_window(button, id.toUtf8().constData());
    expect_in_window(editor->toolbar->shape_fill_box, "Fill shapes");
    expect_in_window(editor->canvas, "canvas");
    expect_in_window(editor->frame_manager->add_size_button, "Add Size...");
    expect_in_window(root->findChild<QScrollArea*>("preview_strip"), "preview strip");
    EXPECT_GE(root->findChild<QScrollArea*>("preview_strip")->height(), 40);
    expect_in_window(root->statusBar(), "status bar");

    // The status bar's fields show whole: the colour and the file are not cut.
    StatusFields& status = *editor->status;
    for (QLabel* field : {status.status_view, status.status_color, static_cast<QLabel*>(status.file_status)}) {
        expect_in_window(field, field->text().toUtf8().constData());
        EXPECT_GE(field->width(), field->sizeHint().width()) << field->text().toStdString();
    }
    EXPECT_EQ(status.file_status->text(), QCoreApplication::translate("Glimmerdraw", "Untitled"));

    // The sidebar scrolls to each of its controls.
    auto* colors = editor->sidebar->findChild<QScrollArea*>();
    ASSERT_NE(colors, nullptr);
    for (QPushButton* button : editor->sidebar->findChildren<QPushButton*>())
        expect_reachable(colors, button, button->text().toStdString());
    expect_reachable(colors, editor->sidebar->opacity_slider, "opacity");
    for (QToolButton* recent : editor->sidebar->recent_color_buttons)
        expect_reachable(colors, recent, recent->objectName().toStdString());

    expect_rows_reachable();
}

// An animation shows the timeline under the canvas: the window keeps its size, the canvas its
// least view, and the timeline's verbs, cells and preview are reached by scrolling it sideways.
TEST_P(Layout, TheTimelineFitsWithTheCanvas) {
    ASSERT_TRUE(editor->document.add_animation_frame(true).ok());
    settle();
    EXPECT_EQ(root->size(), GetParam().window);
    EXPECT_LE(root->minimumSizeHint().height(), GetParam().window.height());
    EXPECT_LE(root->minimumSizeHint().width(), GetParam().window.width());
    TimelineStrip* timeline = editor->_timeline();
    expect_in_window(timeline, "timeline");
    expect_in_window(editor->canvas, "canvas");
    EXPECT_GE(editor->canvas->viewport()->height(), 128 / 2);
    auto* sideways = timeline->findChild<QScrollArea*>("timeline_scroll");
    ASSERT_NE(sideways, nullptr);
    const std::vector<QWidget*> parts{timeline->add_button,   timeline->duplicate_button, timeline->delete_button,
                                      timeline->duration_box, timeline->all_button,       timeline->play_button,
                                      timeline->preview_label};
    for (QWidget* w : parts) expect_reachable(sideways, w, w->accessibleName().toStdString());
    auto* cells = timeline->findChild<QScrollArea*>("timeline_cells");
    ASSERT_NE(cells, nullptr);
    expect_reachable(sideways, cells, "cells");
    expect_reachable(cells, timeline->cells.back(), "the last cell");
}

// The longest storage lines ("32-bit, 8-bit, 4-bit"; "Not in .ico files") and the widest
// rows (1024 x 1024) keep every remove button in the panel.
TEST_P(Layout, LongStorageLinesWrapBesideTheRemoveButtons) {
    editor->apply_storage_preset(IcoPreset::Classic);
    editor->add_frame(1024);
    editor->add_frame(48);
    settle();
    // In the language the test runs in (ctest runs these in German too).
    const auto tr = [](const char* text) { return QCoreApplication::translate("glimmer::StorageMenu", text); };
    EXPECT_EQ(editor->frame_manager->frame_storage_labels.at(32)->text(),
              QStringList({tr("%1-bit").arg(32), tr("%1-bit").arg(8), tr("%1-bit").arg(4)}).join(", "));
    EXPECT_EQ(editor->frame_manager->frame_storage_labels.at(1024)->text(), tr("Not in .ico files"));
    expect_rows_reachable();
    EXPECT_EQ(root->size(), GetParam().window);
}

// A file's name too long for the status bar is shortened there, whole in its tooltip; it never
// makes the window wider.
TEST_P(Layout, ALongFileNameIsShortenedInTheStatusBar) {
    const QString name = QString(120, QLatin1Char('n')) + ".ico";
    editor->status->show_file(name, true);
    settle();
    EXPECT_EQ(root->size(), GetParam().window);
    ElidedLabel* file = editor->status->file_status;
    expect_in_window(file, "file");
    EXPECT_TRUE(file->is_elided());
    const QString modified = QCoreApplication::translate("glimmer::StatusFields", "%1 (modified)");
    EXPECT_TRUE(file->text().endsWith(modified.arg(".ico"))) << file->text().toStdString();
    EXPECT_TRUE(file->toolTip().startsWith(modified.arg(name))) << file->toolTip().toStdString();
    EXPECT_EQ(file->full_text(), modified.arg(name));
}

// The window opens at what its regions ask for, within the screen's free area.
using WindowSize = EditorTest;
TEST_F(WindowSize, TheFirstSizeLiesWithinTheScreen) {
    const QSize size = initial_window_size(*root);
    const QSize free = root->screen()->availableGeometry().size();
    EXPECT_LE(size.width(), free.width() * 9 / 10);
    EXPECT_LE(size.height(), free.height() * 9 / 10);
    EXPECT_GE(size.width(), root->minimumSizeHint().width());
    EXPECT_GE(size.height(), root->minimumSizeHint().height());
}

}  // namespace
