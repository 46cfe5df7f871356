// Reaching every pixel: scroll bars, the middle-button pan, zoom around the pointer and by
// key, drawing through the scroll offset, the status bar, and the smallest canvas.
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

#include "editor_fixture.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {
// Lets queued layout work (scroll bars appearing) happen.
void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

int count_painted(const QImage& frame) {
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) n += pixel_at(frame, x, y).a != 0;
    return n;
}
}  // namespace

class CanvasScroll : public AtScaleEight {
protected:
    QScrollBar* hbar() { return canvas()->horizontalScrollBar(); }
    QScrollBar* vbar() { return canvas()->verticalScrollBar(); }
    // The image pixel under view position `pos` now.
    PixelPos pixel_under(QPoint pos) {
        const QPoint at = pos + canvas()->offset();
        return canvas_to_pixel(at.x(), at.y(), editor->canvas->scale_factor);
    }
    void move(QPoint pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton); }
    QString pointer_text() { return editor->status->status_pointer->text(); }
    // What the user sees in the view right now (the flushed window, not a fresh render).
    QImage screen_of_view() {
        const QPoint origin = view()->mapTo(root.get(), QPoint(0, 0));
        QImage shot = root->screen()->grabWindow(root->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        return shot.copy(QRect(origin * shot.devicePixelRatio(), view()->size()));
    }
};

TEST_F(CanvasScroll, ScrollBarsAppearOnlyWhileTheEnlargedFrameIsLarger) {
    settle();
    // The 256 frame at 8: 2049 screen pixels each way, more than the view.
    EXPECT_TRUE(hbar()->isVisible());
    EXPECT_TRUE(vbar()->isVisible());
    // The outline takes one more pixel on each side.
    EXPECT_EQ(hbar()->minimum(), -1);
    EXPECT_EQ(hbar()->maximum(), 2049 + 1 - view()->width());
    EXPECT_EQ(vbar()->maximum(), 2049 + 1 - view()->height());
    // Scrolled to the end, the last pixel and the grid line past it are in view.
    hbar()->setValue(hbar()->maximum());
    vbar()->setValue(vbar()->maximum());
    paint(256, 255, 255, rgba(0, 0, 255, 255));
    editor->update_canvas();
    const QImage shot = canvas_pixels();
    const QPoint last = QPoint(255 * 8, 255 * 8) - canvas()->offset();
    EXPECT_EQ(shot.pixel(last + QPoint(4, 4)), qRgb(0, 0, 255));
    EXPECT_EQ(shot.pixel(view()->width() - 2, 5), qRgb(0xdd, 0xdd, 0xdd));
    EXPECT_EQ(shot.pixel(view()->width() - 1, 5), kOutlineColor);
    // Zoomed out to 2 it fits: no scroll bars, centred.
    wheel(-120);
    wheel(-120);
    settle();
    EXPECT_EQ(editor->canvas->scale_factor, 2);
    EXPECT_FALSE(hbar()->isVisible());
    EXPECT_FALSE(vbar()->isVisible());
    EXPECT_EQ(canvas()->offset(), QPoint(-(view()->width() - 512) / 2, -(view()->height() - 512) / 2));
    EXPECT_EQ(canvas_pixels().pixel(QPoint(255 * 2 + 1, 255 * 2 + 1) - canvas()->offset()), qRgb(0, 0, 255));
}

TEST_F(CanvasScroll, DrawingMapsThroughTheScrollOffsetAtEveryScale) {
    struct Case {
        int scale;
        QPoint scroll;  // asked for; the scroll bars keep it within range
        QPoint view_pos;
    };
    const Case cases[] = {{8, {600, 900}, {37, 81}},
                          {8, {1200, 0}, {0, 0}},
                          {4, {300, 100}, {123, 45}},
                          {2, {50, 50}, {301, 77}},
                          {1, {0, 0}, {350, 250}}};  // centred: the view position lies on the frame
    for (const Case& c : cases) {
        editor->document.new_document(256);
        show_at(c.scale);
        settle();
        hbar()->setValue(c.scroll.x());
        vbar()->setValue(c.scroll.y());
        const QPoint at = c.view_pos + canvas()->offset();
        const PixelPos want{floor_div(at.x(), c.scale), floor_div(at.y(), c.scale)};
        click(c.view_pos);
        EXPECT_EQ(pixel_at(frame(256), want.x, want.y), rgba(0, 0, 0, 255)) << "scale " << c.scale;
        EXPECT_EQ(count_painted(frame(256)), 1) << "scale " << c.scale;
        // On screen, the block's last screen pixel (never under a grid line) turned black.
        const QPoint block_end = QPoint(want.x + 1, want.y + 1) * c.scale - QPoint(1, 1) - canvas()->offset();
        EXPECT_EQ(screen_of_view().pixel(block_end), qRgb(0, 0, 0)) << "scale " << c.scale;
        EXPECT_EQ(pointer_text(), QString("(%1, %2) #000000ff").arg(want.x).arg(want.y)) << "scale " << c.scale;
    }
}

TEST_F(CanvasScroll, MiddleButtonDragPansAndHorizontalWheelScrolls) {
    settle();
    press({300, 300}, Qt::MiddleButton);
    mouse(QEvent::MouseMove, {180, 250}, Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(canvas()->offset(), QPoint(120, 50));
    mouse(QEvent::MouseMove, {400, 400}, Qt::NoButton, Qt::MiddleButton);
    EXPECT_EQ(canvas()->offset(), QPoint(-1, -1));  // no further than the outline past the corner
    release({400, 400}, Qt::MiddleButton);
    EXPECT_TRUE(editor->document.undo_stack().empty());  // panning is no edit

    // A purely sideways wheel turn scrolls sideways and never zooms.
    wheel_at({100, 100}, QPoint(-120, 0));
    EXPECT_EQ(editor->canvas->scale_factor, 8);
    EXPECT_GT(canvas()->offset().x(), 0);
    EXPECT_EQ(canvas()->offset().y(), -1);
}

TEST_F(CanvasScroll, WheelZoomKeepsThePixelUnderThePointer) {
    settle();
    hbar()->setValue(200);
    vbar()->setValue(150);
    const QPoint pointer(61, 43);
    const PixelPos before = pixel_under(pointer);
    wheel_at(pointer, QPoint(0, -120));
    EXPECT_EQ(editor->canvas->scale_factor, 4);
    settle();
    EXPECT_EQ(pixel_under(pointer), before);
    EXPECT_EQ(canvas()->offset(), QPoint(69, 53));  // image point (32.625, 24.125) stays put
    wheel_at(pointer, QPoint(0, 120));
    EXPECT_EQ(editor->canvas->scale_factor, 8);
    settle();
    EXPECT_EQ(pixel_under(pointer), before);
    // The status bar follows: the pixel under the pointer, the view.
    EXPECT_EQ(pointer_text(), QString("(%1, %2) #00000000").arg(before.x).arg(before.y));
    EXPECT_EQ(editor->status->status_view->text(), QString::fromUtf8("256 × 256 at 8×"));
}

TEST_F(CanvasScroll, ControlKeysZoomAroundTheCentreAndFit) {
    settle();
    root->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    hbar()->setValue(500);
    vbar()->setValue(500);
    const QPoint centre = view()->rect().center();
    const PixelPos middle = pixel_under(centre);
    QTest::keyClick(root.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(editor->canvas->scale_factor, 4);
    settle();
    EXPECT_EQ(pixel_under(centre), middle);
    QTest::keyClick(root.get(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(editor->canvas->scale_factor, 8);
    QTest::keyClick(root.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(editor->canvas->scale_factor, 4);
    QTest::keyClick(root.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(editor->canvas->scale_factor, 8);
    QTest::keyClick(root.get(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(root.get(), Qt::Key_Equal, Qt::ControlModifier);  // plus without Shift
    EXPECT_EQ(editor->canvas->scale_factor, 8);

    // Control+0: the largest zoom level that shows the whole frame, whichever frame it is.
    for (int size : {256, 16}) {
        editor->_select_frame(size);
        QTest::keyClick(root.get(), Qt::Key_0, Qt::ControlModifier);
        settle();
        const QSize room = canvas()->frame_room();
        const int s = editor->canvas->scale_factor;
        const int side = std::min(room.width(), room.height());
        EXPECT_LE(enlarged_extent(size, s), side) << size;
        EXPECT_TRUE(s == max_scale_for(size) || enlarged_extent(size, zoom_step(s, +1)) > side) << size << " at " << s;
        EXPECT_FALSE(hbar()->isVisible()) << size;
        EXPECT_FALSE(vbar()->isVisible()) << size;
    }
    EXPECT_GT(editor->canvas->scale_factor, 8);  // the 16 frame is fitted by zooming in
}

TEST_F(CanvasScroll, StatusBarFollowsThePointerWithoutAButton) {
    paint(256, 3, 4, rgba(200, 100, 50, 128));
    editor->update_canvas();
    EXPECT_EQ(editor->status->status_view->text(), QString::fromUtf8("256 × 256 at 8×"));
    EXPECT_EQ(editor->status->status_color->text(), "Color #000000ff");
    EXPECT_EQ(pointer_text(), "");
    move(at(3, 4));
    EXPECT_EQ(pointer_text(), "(3, 4) #c8643280");
    move(at(5, 0));
    EXPECT_EQ(pointer_text(), "(5, 0) #00000000");
    click(at(5, 0));  // painted under the pointer: the colour shown follows
    EXPECT_EQ(pointer_text(), "(5, 0) #000000ff");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view(), &leave);
    EXPECT_EQ(pointer_text(), "");

    editor->_select_frame(16);
    move({2, 2});  // left of the centred 16 frame: off the frame, nothing
    EXPECT_EQ(pointer_text(), "");
    EXPECT_EQ(editor->status->status_view->text(),
              QString::fromUtf8("16 × 16 at %1×").arg(editor->canvas->scale_factor));
    editor->_set_color(rgba(1, 2, 3, 4));
    EXPECT_EQ(editor->status->status_color->text(), "Color #01020304");
    // All three are in the main window's status bar.
    for (QLabel* label : {editor->status->status_pointer, editor->status->status_view, editor->status->status_color})
        EXPECT_EQ(label->parentWidget(), root->statusBar());
}

// Small enough that the window fits a 1280 x 800 screen at scale 2 (layout_test.cpp).
TEST_F(CanvasScroll, TheCanvasNeverShrinksBelow128Square) {
    root->resize(200, 150);
    settle();
    EXPECT_GE(view()->width(), 128);
    EXPECT_GE(view()->height(), 128);
    EXPECT_GT(root->width(), 200);
}
