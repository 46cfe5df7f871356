// The colour sidebar and the frame manager.
#include <QPushButton>

#include "editor_fixture.h"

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
    EXPECT_EQ(preview_style(), "background-color: #000000;");
    for (const Case& c : cases) {
        QPushButton* b = button(editor->sidebar, c.text);
        ASSERT_NE(b, nullptr) << c.text;
        EXPECT_TRUE(b->styleSheet().contains(c.style)) << c.text << " " << b->styleSheet().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(editor->current_color, c.color) << c.text;
        EXPECT_EQ(preview_style(), QString("background-color: #%1;").arg(QString(c.style).mid(19, 6)));
    }
}

TEST_F(ColourSidebar, ClearAndCustomColours) {
    QTest::mouseClick(button(editor->sidebar, "Clear / Transparent"), Qt::LeftButton);
    EXPECT_EQ(editor->current_color, rgba(0, 0, 0, 0));
    EXPECT_EQ(preview_style(), "background-color: white;");

    script.colors = {QColor(18, 52, 86), std::nullopt, QColor(0, 0, 0, 10)};
    QPushButton* custom = button(editor->sidebar, "Custom...");
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_EQ(editor->current_color, rgba(18, 52, 86, 255));
    EXPECT_EQ(preview_style(), "background-color: #123456;");
    QTest::mouseClick(custom, Qt::LeftButton);  // cancelled: unchanged
    EXPECT_EQ(editor->current_color, rgba(18, 52, 86, 255));
    QTest::mouseClick(custom, Qt::LeftButton);  // black, always opaque
    EXPECT_EQ(editor->current_color, rgba(0, 0, 0, 255));
}

TEST_F(ColourSidebar, DropperPreviewShowsTheColourWithoutItsAlpha) {
    editor->_set_color(rgba(10, 20, 30, 128));
    EXPECT_EQ(preview_style(), "background-color: #0a141e;");
}

TEST_F(ColourSidebar, HeadingsUseTheBoldTenPointPanelFont) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text() == "Colors" || label->text() == "Frames") {
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(label->font().pointSize(), 10);
        }
    }
}

using FrameManager = EditorTest;

TEST_F(FrameManager, ListsEveryFrameLargestFirst) {
    ASSERT_EQ(editor->frame_radios.size(), 5u);
    int previous_y = -1;
    for (int size : {256, 128, 64, 32, 16}) {
        QRadioButton* radio = editor->frame_radios.at(size);
        EXPECT_EQ(radio->text(), QString("%1 x %1").arg(size));
        EXPECT_EQ(radio->isChecked(), size == 256);
        EXPECT_FALSE(editor->frame_lock_boxes.at(size)->isChecked());
        const int y = radio->mapTo(root.get(), QPoint()).y();
        EXPECT_GT(y, previous_y);
        previous_y = y;
        const QImage thumb = editor->thumb_labels.at(size)->pixmap().toImage();
        EXPECT_EQ(thumb.size(), QSize(64, 64));
    }
}

TEST_F(FrameManager, ThumbnailAndRadioSelectTheFrame) {
    QTest::mouseClick(editor->thumb_labels.at(32), Qt::LeftButton);
    EXPECT_EQ(editor->active_frame, 32);
    EXPECT_TRUE(editor->frame_radios.at(32)->isChecked());
    EXPECT_FALSE(editor->frame_radios.at(256)->isChecked());
    EXPECT_EQ(editor->canvas_image.width(), 32);
    QTest::mouseClick(editor->frame_radios.at(128), Qt::LeftButton);
    EXPECT_EQ(editor->active_frame, 128);
    EXPECT_FALSE(editor->frame_radios.at(32)->isChecked());
    QTest::mouseClick(editor->frame_radios.at(128), Qt::LeftButton);  // already active: stays selected
    EXPECT_TRUE(editor->frame_radios.at(128)->isChecked());
    EXPECT_TRUE(editor->undo_stack.empty());
}

TEST_F(FrameManager, PressBesideTheControlsSelectsNothing) {
    QWidget* row = editor->frame_radios.at(32)->parentWidget();
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() - 2, row->height() / 2));
    EXPECT_EQ(editor->active_frame, 256);
}

TEST_F(FrameManager, LockBoxesFollowTheLockSet) {
    QCheckBox* lock = editor->frame_lock_boxes.at(64);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(editor->locked_frames, std::set<int>{64});
    EXPECT_EQ(editor->frame_lock_vars.at(64), 1);
    QTest::mouseClick(lock, Qt::LeftButton);
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_EQ(editor->locked_frames, std::set<int>{64});
    QTest::mouseClick(lock, Qt::LeftButton);
    EXPECT_TRUE(editor->locked_frames.empty());
}

TEST_F(FrameManager, PencilDotRefreshesThumbnailsAndOthersLookTheSame) {
    const QImage other = editor->thumb_labels.at(128)->pixmap().toImage();
    editor->_set_color(rgba(255, 0, 0, 255));
    click(at(2, 2));  // the thumbnail's pixel (0, 0) samples frame pixel (2, 2)
    const QImage thumb = editor->thumb_labels.at(256)->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    EXPECT_EQ(pixel_at(thumb, 0, 0), rgba(255, 0, 0, 255));  // 256 reduced four times
    EXPECT_EQ(pixel_at(thumb, 1, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(editor->thumb_labels.at(128)->pixmap().toImage(), other);
}
