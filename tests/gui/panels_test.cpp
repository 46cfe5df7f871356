// The colour sidebar and the frame manager.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app/size_prompt.h"
#include "editor_fixture.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {
QPushButton* button(QWidget* panel, const QString& text) {
    for (QPushButton* b : panel->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

using ColourSidebar = EditorTest;

TEST_F(ColourSidebar, PresetsSetTheirColourAndShowReadableText) {
    struct Case {
        const char* text;
        Rgba color;
        const char* style;
    };
    const Case cases[] = {
        {"Black", rgba(0, 0, 0, 255), "background-color: #000000; color: white;"},
        {"White", rgba(255, 255, 255, 255), "background-color: #ffffff; color: black;"},
        {"Red", rgba(255, 0, 0, 255), "background-color: #ff0000; color: white;"},
        {"Green", rgba(0, 255, 0, 255), "background-color: #00ff00; color: white;"},
        {"Blue", rgba(0, 0, 255, 255), "background-color: #0000ff; color: white;"},
        {"Yellow", rgba(255, 255, 0, 255), "background-color: #ffff00; color: black;"},
    };
    EXPECT_EQ(preview_pixel(), qRgb(0, 0, 0));
    for (const Case& c : cases) {
        QPushButton* b = button(editor->sidebar, c.text);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_TRUE(b->styleSheet().contains(c.style)) << c.text << " " << b->styleSheet().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(editor->tools.context().current_color, c.color) << c.text;
        EXPECT_EQ(preview_pixel(), qRgb(c.color.r, c.color.g, c.color.b)) << c.text;
    }
}

TEST_F(ColourSidebar, ClearAndCustomColours) {
    QTest::mouseClick(button(editor->sidebar, "Clear / Transparent"), Qt::LeftButton);
    EXPECT_EQ(editor->tools.context().current_color, rgba(0, 0, 0, 0));
    // Transparent shows the checkerboard: both greys, never white.
    EXPECT_EQ(preview_pixel({3, 3}), kCheckerLight);
    EXPECT_EQ(preview_pixel({3 + kCheckerSquare, 3}), kCheckerDark);

    script.colors = {QColor(18, 52, 86), std::nullopt, QColor(0, 0, 0, 10)};
    QPushButton* custom = button(editor->sidebar, "Custom...");
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(editor->tools.context().current_color, rgba(18, 52, 86, 255));
    EXPECT_EQ(preview_pixel(), qRgb(18, 52, 86));
    QTest::mouseClick(custom, Qt::LeftButton);  // cancelled: unchanged
    EXPECT_EQ(editor->tools.context().current_color, rgba(18, 52, 86, 255));
    QTest::mouseClick(custom, Qt::LeftButton);  // the chosen alpha is kept
    EXPECT_EQ(editor->tools.context().current_color, rgba(0, 0, 0, 10));
}

TEST_F(ColourSidebar, PreviewShowsAHalfTransparentColourOverTheCheckerboard) {
    editor->_set_color(rgba(10, 20, 30, 128));
    EXPECT_EQ(preview_pixel({3, 3}), qRgb(125, 130, 135));
    EXPECT_EQ(preview_pixel({3 + kCheckerSquare, 3}), qRgb(105, 110, 115));
}

TEST_F(ColourSidebar, HeadingsUseTheBoldTenPointPanelFont) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == "Colors" || label->text() == "Frames") {
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(label->font().pointSize(), 10);
        }
    }
}

// (glimmer::FrameManager is the panel itself.)
using FrameManagerPanel = EditorTest;

TEST_F(FrameManagerPanel, ListsEveryFrameLargestFirst) {
    ASSERT_EQ(editor->frame_manager->frame_radios.size(), 5u);
    int previous_y = -1;
    for (int size : {256, 128, 64, 32, 16}) {
        QRadioButton* radio = editor->frame_manager->frame_radios.at(size);
        EXPECT_EQ(radio->text(), QString("%1 x %1").arg(size));
        EXPECT_EQ(radio->isChecked(), size == 256);
        EXPECT_FALSE(editor->frame_manager->frame_lock_boxes.at(size)->isChecked());
        const int y = radio->mapTo(root.get(), QPoint()).y();
        EXPECT_GT(y, previous_y);
        previous_y = y;
        const QImage thumb = editor->frame_manager->thumb_labels.at(size)->pixmap().toImage();
        EXPECT_EQ(thumb.size(), QSize(64, 64));
    }
}

TEST_F(FrameManagerPanel, ThumbnailAndRadioSelectTheFrame) {
    QTest::mouseClick(editor->frame_manager->thumb_labels.at(32), Qt::LeftButton);
    EXPECT_EQ(editor->document.active_frame(), 32);
    EXPECT_TRUE(editor->frame_manager->frame_radios.at(32)->isChecked());
    EXPECT_FALSE(editor->frame_manager->frame_radios.at(256)->isChecked());
    EXPECT_EQ(editor->canvas->canvas_image.width(), 32);
    QTest::mouseClick(editor->frame_manager->frame_radios.at(128), Qt::LeftButton);
    EXPECT_EQ(editor->document.active_frame(), 128);
    EXPECT_FALSE(editor->frame_manager->frame_radios.at(32)->isChecked());
    QTest::mouseClick(editor->frame_manager->frame_radios.at(128), Qt::LeftButton);  // already active: stays selected
    EXPECT_TRUE(editor->frame_manager->frame_radios.at(128)->isChecked());
    EXPECT_TRUE(editor->document.undo_stack().empty());
}

TEST_F(FrameManagerPanel, PressBesideTheControlsSelectsNothing) {
    QWidget* row = editor->frame_manager->frame_radios.at(32)->parentWidget();
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 2, row->height() / 2));
    EXPECT_EQ(editor->document.active_frame(), 256);
}

TEST_F(FrameManagerPanel, LockBoxesFollowTheLockSet) {
    QCheckBox* lock = editor->frame_manager->frame_lock_boxes.at(64);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{64});
    EXPECT_EQ(editor->frame_manager->frame_lock_vars.at(64), 1);
    QTest::mouseClick(lock, Qt::LeftButton);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(editor->document.locked_frames(), std::set<int>{64});
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_TRUE(editor->document.locked_frames().empty());
}

TEST_F(FrameManagerPanel, PencilDotRefreshesThumbnailsAndOthersLookTheSame) {
    const QImage other = editor->frame_manager->thumb_labels.at(128)->pixmap().toImage();
    editor->_set_color(rgba(255, 0, 0, 255));
    click(at(2, 2));  // the thumbnail's pixel (0, 0) samples frame pixel (2, 2)
    const QImage thumb =
        editor->frame_manager->thumb_labels.at(256)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 0, 0), rgba(255, 0, 0, 255));         // 256 reduced four times
    EXPECT_EQ(pixel_at(thumb, 1, 0), rgba(0xf0, 0xf0, 0xf0, 255));  // transparent: the checkerboard
    EXPECT_EQ(editor->frame_manager->thumb_labels.at(128)->pixmap().toImage(), other);
}

TEST_F(FrameManagerPanel, AddSizeOffersTheCommonSizesAndAddsAnUnlockedFrame) {
    QPushButton* add = button(editor->frame_manager, "Add Size...");
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);  // cancelled: nothing changes
    ASSERT_EQ(script.count("size"), 1u);
    EXPECT_EQ(script.asked.back().title, "Add Size");
    // Offered: the common sizes the document lacks; any side from 1 to 1024 may be typed.
    EXPECT_TRUE(script.asked.back().text.endsWith(" | 1024,512,96,48,40,24,20 | 1-1024"))
        << script.asked.back().text.toStdString();
    EXPECT_EQ(script.asked.back().place, "96");  // proposed: the largest standard size it lacks
    EXPECT_EQ(editor->document.frames().size(), 5u);
    EXPECT_FALSE(editor->document.is_modified());

    for (int side : {48, 1, 255}) {
        script.sides = {side};
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(editor->document.frames().count(side)) << side;
        EXPECT_EQ(frame(side), resize_lanczos(frame(256), side, side));
        EXPECT_FALSE(editor->frame_manager->frame_lock_boxes.at(side)->isChecked());
    }
    QApplication::processEvents();
    std::vector<int> rows;  // top to bottom
    for (const auto& [size, radio] : editor->frame_manager->frame_radios) rows.push_back(size);
    std::sort(rows.begin(), rows.end(), [&](int a, int b) {
        return editor->frame_manager->frame_radios.at(a)->mapTo(root.get(), QPoint()).y() <
               editor->frame_manager->frame_radios.at(b)->mapTo(root.get(), QPoint()).y();
    });
    EXPECT_EQ(rows, (std::vector<int>{256, 255, 128, 64, 48, 32, 16, 1}));
    EXPECT_EQ(editor->document.active_frame(), 256);
    EXPECT_EQ(editor->document.undo_stack().size(), 3u);
    EXPECT_TRUE(editor->document.is_modified());
}

// Add Size proposes the largest standard size (up to 256) the icon lacks; with every one of
// those there, the smallest larger one: never 1024 while a smaller one is missing.
TEST_F(FrameManagerPanel, AddSizeProposesTheLargestStandardSizeTheIconLacks) {
    struct Case {
        std::vector<int> removed;  // from the five standard sizes
        std::vector<int> added;
        const char* proposed;
    };
    const Case cases[] = {
        {{256}, {}, "256"},
        {{}, {}, "96"},
        {{}, {96}, "48"},
        {{}, {96, 48, 40, 24, 20}, "512"},
        {{}, {96, 48, 40, 24, 20, 512}, "1024"},
    };
    for (const Case& c : cases) {
        editor->document.new_document(256);
        for (int side : c.removed) editor->remove_frame(side);
        for (int side : c.added) editor->add_frame(side);
        script.asked.clear();
        editor->_add_size_dialog();
        ASSERT_EQ(script.count("size"), 1u);
        EXPECT_EQ(script.asked.back().place, c.proposed) << c.proposed;
    }
}

TEST_F(FrameManagerPanel, TheRealSizePromptTakesAnySideTheDocumentLacks) {
    SidePrompt prompt(root.get(), "Add Size", "Frame size in pixels (1\u2013256):", {256, 128, 96, 48, 16},
                      {256, 128, 16}, 1, 256);
    EXPECT_EQ(prompt.choice->count(), 2);  // 96 and 48
    EXPECT_EQ(prompt.choice->itemText(0), "96");
    prompt.propose(48);
    EXPECT_EQ(prompt.choice->currentText(), "48");
    prompt.propose(1024);  // not offered: the choice stays
    EXPECT_EQ(prompt.choice->currentText(), "48");
    struct Case {
        const char* text;
        std::optional<int> value;
        const char* reason;  // why OK is disabled
    };
    const Case cases[] = {{"48", 48, ""},
                          {"1", 1, ""},
                          {"256", {}, "The icon has a 256 \u00d7 256 frame already."},
                          {"0", {}, "0 is less than 1, the least allowed."},
                          {"257", {}, "257 is more than 256, the most allowed."},
                          {"16", {}, "The icon has a 16 \u00d7 16 frame already."},
                          {"p", {}, "Type a whole number from 1 to 256."},
                          {" 7 ", 7, ""}};
    for (const Case& c : cases) {
        prompt.choice->setEditText(c.text);
        EXPECT_EQ(prompt.value(), c.value) << c.text;
        EXPECT_EQ(prompt.ok_button()->isEnabled(), c.value.has_value()) << c.text;
        EXPECT_EQ(prompt.reason->text(), QString::fromUtf8(c.reason)) << c.text;
    }
}

TEST_F(FrameManagerPanel, AnyFrameButTheLastCanBeRemovedFromItsRow) {
    editor->_select_frame(32);
    QToolButton* remove = editor->frame_manager->frame_remove_buttons.at(32);
    EXPECT_EQ(remove->toolTip(), "Remove the 32 x 32 frame");
    QTest::mouseClick(remove, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(editor->document.frames().count(32));
    EXPECT_FALSE(editor->frame_manager->frame_radios.count(32));
    EXPECT_EQ(editor->document.active_frame(), 256);  // the active frame was removed: the largest
    EXPECT_TRUE(editor->frame_manager->frame_radios.at(256)->isChecked());
    EXPECT_TRUE(editor->document.is_modified());
    // The largest too; then the last one stays.
    for (int size : {256, 128, 64})
        QTest::mouseClick(editor->frame_manager->frame_remove_buttons.at(size), Qt::LeftButton);
    ASSERT_EQ(editor->document.frames().size(), 1u);
    EXPECT_EQ(editor->document.active_frame(), 16);
    EXPECT_EQ(editor->canvas->canvas_image.width(), 16);
    EXPECT_FALSE(editor->frame_manager->frame_remove_buttons.at(16)->isEnabled());
    editor->remove_frame(16);
    EXPECT_EQ(editor->document.frames().size(), 1u);
    // Save writes what is there: the 16 frame alone.
    const QString out = home.filePath("one.ico");
    script.save_paths = {out};
    ASSERT_TRUE(editor->save_icon());
    EXPECT_EQ(decode_image_data([&] {
                  QFile f(out);
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }())
                  .images.size(),
              1u);
}

TEST_F(FrameManagerPanel, ThePanelScrollsWhenItsRowsDoNotFit) {
    QApplication::processEvents();
    EXPECT_EQ(editor->frame_manager->fm_scroll->verticalScrollBar()->maximum(), 0);
    for (int side = 2; side <= 40; side += 3) editor->add_frame(side);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return editor->frame_manager->fm_scroll->verticalScrollBar()->maximum() > 0; }, 2000));
    // The window keeps its height; the smallest row is reached by scrolling.
    EXPECT_LE(root->height(), 900);
    editor->frame_manager->fm_scroll->ensureWidgetVisible(editor->frame_manager->frame_radios.at(2));
    EXPECT_GT(editor->frame_manager->fm_scroll->verticalScrollBar()->value(), 0);
}

TEST_F(FrameManagerPanel, CanvasAndToolsWorkOnAFrameOfAnySide) {
    editor->add_frame(20);
    editor->_select_frame(20);
    for (int i = 0; i < 20; ++i) wheel(120);
    EXPECT_EQ(editor->canvas->scale_factor, 102);  // max(8, 2048 / 20)
    click(at(19, 19));
    EXPECT_EQ(pixel_at(frame(20), 19, 19), rgba(0, 0, 0, 255));
    const QImage thumb =
        editor->frame_manager->thumb_labels.at(20)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 63, 63), rgba(0, 0, 0, 255));
    editor->undo();
    EXPECT_EQ(pixel_at(frame(20), 19, 19), pixel_at(resize_lanczos(frame(256), 20, 20), 19, 19));

    editor->add_frame(1);
    editor->_select_frame(1);
    for (int i = 0; i < 80; ++i) wheel(120);
    EXPECT_EQ(editor->canvas->scale_factor, 512);
    editor->_set_color(rgba(1, 2, 3, 4));
    click(at(0, 0));
    EXPECT_EQ(pixel_at(frame(1), 0, 0), rgba(1, 2, 3, 4));
}
