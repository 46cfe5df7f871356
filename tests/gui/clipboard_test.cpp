// The clipboard on the real widgets: Copy and Cut put the pixels with their alpha, Paste floats
// a picture at the visible top-left, Paste as New Frame, and a clipboard without a picture.
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>

#include "editor_fixture.h"
#include "open_save/open_worker.h"
#include "panels/open_status.h"
#include "support/image_compare.h"
#include "tools/clipboard_image.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

const Rgba kHalfGreen = {10, 200, 30, 128};
const Rgba kRed = {255, 0, 0, 255};
const Rgba kFaint = {40, 50, 60, 1};

// A picture whose pixels all differ, with partial, full and no alpha.
QImage test_picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int alpha = (x + y) % 3 == 0 ? 128 : (x + y) % 3 == 1 ? 255 : 0;
            set_pixel(image, x, y, rgba(x * 7 % 256, y * 11 % 256, (x + y) % 256, alpha));
        }
    return image;
}

class Clipboarding : public AtScaleEight {
protected:
    void SetUp() override {
        AtScaleEight::SetUp();
        view()->setFocus();
        QGuiApplication::clipboard()->clear();
    }
    // A paste decodes the clipboard's picture on the opener's thread: the key waits for it.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        wait_for_open();
    }
    void select(QRect r) {
        editor->_set_tool("select");
        press(at(r.left(), r.top()));
        drag(at(r.right(), r.bottom()));
        release(at(r.right(), r.bottom()));
    }
    // Puts `picture` on the clipboard as another program does: PNG bytes alone.
    void put_on_clipboard(const QImage& picture) {
        auto* mime = new QMimeData;
        mime->setData("image/png", png_with_alpha(picture));
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    // The clipboard's image/png, read by Qt's own PNG reader.
    QImage clipboard_png() {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        if (!mime || !mime->hasFormat("image/png")) return {};
        return QImage::fromData(mime->data("image/png"), "PNG").convertToFormat(QImage::Format_RGBA8888);
    }
    QString message() const { return root->statusBar()->currentMessage(); }
    size_t steps() const { return editor->document.undo_stack().size(); }
};

TEST_F(Clipboarding, CopyPutsTheSelectionOrTheFrameOrTheFloatingPixelsWithTheirAlpha) {
    paint(256, 2, 1, kHalfGreen);
    paint(256, 3, 2, kRed);
    paint(256, 5, 3, kFaint);
    const QImage frame_before = frame(256);
    struct Case {
        const char* name;
        std::function<void()> choose;
        QImage want;
    };
    const std::vector<Case> cases = {
        {"nothing selected: the frame", [] {}, frame_before},
        {"a selection", [&] { select(QRect(2, 1, 4, 3)); }, frame_before.copy(2, 1, 4, 3)},
        // Moved half off the frame, the floating pixels are copied whole.
        {"floating pixels",
         [&] {
             select(QRect(2, 1, 2, 2));
             key(Qt::Key_Left, Qt::ShiftModifier);
         },
         frame_before.copy(2, 1, 2, 2)},
    };
    for (const Case& c : cases) {
        editor->tools.key(glimmer::ToolKey::SelectNone);
        c.choose();
        key(Qt::Key_C);
        EXPECT_TRUE(SameRgba(clipboard_png(), c.want)) << c.name;
        EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage()) << c.name;
        EXPECT_TRUE(SameRgba(frame(256), frame_before)) << c.name;  // nothing changes
    }
    EXPECT_TRUE(editor->document.undo_stack().empty());
}

TEST_F(Clipboarding, CutCopiesAndClearsInOneUndoStep) {
    paint(256, 2, 1, kHalfGreen);
    paint(256, 3, 2, kRed);
    const QImage before = frame(256);
    select(QRect(2, 1, 2, 2));
    key(Qt::Key_X);
    EXPECT_TRUE(SameRgba(clipboard_png(), before.copy(2, 1, 2, 2)));
    EXPECT_EQ(pixel_at(frame(256), 2, 1), rgba(0, 0, 0, 0));
    EXPECT_EQ(pixel_at(frame(256), 3, 2), rgba(0, 0, 0, 0));
    EXPECT_EQ(steps(), 1u);
    editor->undo();
    EXPECT_TRUE(SameRgba(frame(256), before));

    // Nothing selected: the whole frame, and still nothing selected afterwards.
    editor->tools.key(glimmer::ToolKey::SelectNone);
    key(Qt::Key_X);
    EXPECT_TRUE(SameRgba(clipboard_png(), before));
    EXPECT_EQ(pixel_at(frame(256), 3, 2), rgba(0, 0, 0, 0));
    EXPECT_FALSE(editor->tools.context().selection.rect);
    EXPECT_EQ(steps(), 1u);
}

// The picture floats at the first pixel shown whole at the view's top-left corner, at its own
// size, cut where it passes the frame's edge; it can be moved, and its drop is one undo step.
TEST_F(Clipboarding, PasteFloatsAtTheVisibleTopLeftCutToTheFrame) {
    struct Case {
        const char* name;
        int frame;
        QPoint scroll;  // where the 256 frame at scale 8 is scrolled to; the others are fitted
        QSize picture;
        QPoint at;
        QSize floating;
    };
    const std::vector<Case> cases = {
        {"top-left", 256, {0, 0}, {3, 2}, {0, 0}, {3, 2}},
        {"scrolled", 256, {83, 160}, {3, 2}, {11, 20}, {3, 2}},
        {"past the right and bottom edges", 256, {1100, 1400}, {130, 90}, {138, 175}, {118, 81}},
        {"larger than a centred frame", 16, {}, {20, 24}, {0, 0}, {16, 16}},
    };
    for (const Case& c : cases) {
        editor->_select_frame(c.frame);
        if (c.frame == 256) {
            show_at(8);
            canvas()->horizontalScrollBar()->setValue(c.scroll.x());
            canvas()->verticalScrollBar()->setValue(c.scroll.y());
            ASSERT_EQ(canvas()->offset(), c.scroll) << c.name;
        } else {
            ASSERT_LT(canvas()->offset().x(), 0) << c.name;  // centred in the view
        }
        const QImage before = frame(c.frame);
        const QImage picture = test_picture(c.picture.width(), c.picture.height());
        put_on_clipboard(picture);
        editor->_set_tool("pencil");
        key(Qt::Key_V);

        ASSERT_TRUE(editor->tools.context().selection.floating) << c.name;
        EXPECT_EQ(editor->tools.current_tool(), "select") << c.name;
        EXPECT_EQ(editor->tools.context().selection.floating->at, c.at) << c.name;
        EXPECT_TRUE(
            SameRgba(editor->tools.context().selection.floating->image, picture.copy(QRect(QPoint(0, 0), c.floating))))
            << c.name;
        EXPECT_EQ(editor->tools.context().selection.rect, QRect(c.at, c.floating)) << c.name;
        EXPECT_TRUE(SameRgba(frame(c.frame), before)) << c.name;  // it floats
        EXPECT_TRUE(editor->document.undo_stack().empty()) << c.name;
        editor->tools.cancel();
        EXPECT_FALSE(editor->tools.context().selection.rect) << c.name;  // a paste leaves no hole to select
    }
}

TEST_F(Clipboarding, APastedPictureMovesAndDropsAsOneUndoStep) {
    const QImage picture = test_picture(3, 2);
    put_on_clipboard(picture);
    key(Qt::Key_V);
    press(at(1, 1));
    drag(at(3, 4));
    release(at(3, 4));
    key(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(editor->tools.context().selection.floating->at, QPoint(3, 3));
    key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_FALSE(editor->tools.context().selection.floating);
    // Over transparent pixels: as they are, but that a transparent one leaves the frame's.
    QImage want = picture;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (pixel_at(want, x, y).a == 0) set_pixel(want, x, y, rgba(0, 0, 0, 0));
    EXPECT_TRUE(SameRgba(frame(256).copy(3, 3, 3, 2), want));
    EXPECT_EQ(pixel_at(frame(256), 0, 0), rgba(0, 0, 0, 0));
    EXPECT_EQ(steps(), 1u);
    editor->undo();
    QImage clear(3, 2, QImage::Format_RGBA8888);
    clear.fill(0);
    EXPECT_TRUE(SameRgba(frame(256).copy(3, 3, 3, 2), clear));
}

// Copy from one frame, paste into another size, as between programs.
TEST_F(Clipboarding, CopyFromOneFramePasteIntoAnother) {
    paint(16, 0, 0, kHalfGreen);
    paint(16, 15, 15, kRed);
    editor->_select_frame(16);
    key(Qt::Key_A);
    key(Qt::Key_C);
    editor->_select_frame(32);
    canvas()->setFocus();
    key(Qt::Key_V);
    key(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(SameRgba(frame(32).copy(0, 0, 16, 16), frame(16)));
    EXPECT_TRUE(editor->document.locked_frames().count(32));
}

TEST_F(Clipboarding, WithoutAPictureTheStatusBarSaysSoAndNothingChanges) {
    select(QRect(1, 1, 2, 2));
    key(Qt::Key_Right, Qt::NoModifier);  // pixels float
    const glimmer::FloatingPixels floating = *editor->tools.context().selection.floating;
    const QString tool = editor->tools.current_tool();
    auto* mime = new QMimeData;
    mime->setText("not a picture");
    QGuiApplication::clipboard()->setMimeData(mime);
    for (const auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        root->statusBar()->clearMessage();
        key(Qt::Key_V, mods);
        EXPECT_EQ(message(), "The clipboard holds no picture.");
        EXPECT_EQ(editor->tools.context().selection.floating->at, floating.at);
        EXPECT_EQ(editor->tools.current_tool(), tool);
        EXPECT_EQ(editor->document.frames().size(), 5u);
        EXPECT_TRUE(editor->document.undo_stack().empty());
    }
}

// A frame of the picture's side, the active one, locked (pasted pixels are a hand edit) unless it
// is the largest; one undo step. A side the icon has already: the picture floats on that frame.
TEST_F(Clipboarding, PasteAsNewFrame) {
    struct Case {
        QSize picture;
        int frame;
        bool added;
    };
    for (const Case& c : std::vector<Case>{
             {{24, 24}, 24, true}, {{40, 20}, 40, true}, {{32, 32}, 32, false}, {{256, 128}, 256, false}}) {
        const std::string name = std::to_string(c.picture.width()) + "x" + std::to_string(c.picture.height());
        const QImage picture = test_picture(c.picture.width(), c.picture.height());
        const QImage want = frame_from_picture(picture);
        put_on_clipboard(picture);
        root->statusBar()->clearMessage();
        const size_t steps_before = steps();
        key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(editor->document.active_frame(), c.frame) << name;
        if (c.added) {
            EXPECT_TRUE(SameRgba(frame(c.frame), want)) << name;
            EXPECT_TRUE(editor->document.locked_frames().count(c.frame)) << name;
            EXPECT_EQ(steps(), steps_before + 1) << name;
            EXPECT_TRUE(message().isEmpty()) << name;
            EXPECT_FALSE(editor->tools.context().selection.floating) << name;
        } else {
            EXPECT_EQ(message(),
                      QStringLiteral("The icon has a %1 \u00d7 %1 frame already: the picture is pasted onto it.")
                          .arg(c.frame))
                << name;
            ASSERT_TRUE(editor->tools.context().selection.floating) << name;
            EXPECT_EQ(editor->tools.context().selection.floating->at, QPoint(0, 0)) << name;
            EXPECT_TRUE(SameRgba(editor->tools.context().selection.floating->image, want)) << name;
            EXPECT_EQ(editor->tools.current_tool(), "select") << name;
            editor->tools.key(glimmer::ToolKey::Drop);
        }
    }
    EXPECT_EQ(editor->document.frames().size(), 7u);
    EXPECT_TRUE(SameRgba(frame(40).copy(0, 10, 40, 20), test_picture(40, 20)));  // centred, as Open does
    editor->undo();                                                              // the 256 paste
    editor->undo();                                                              // the 32 paste
    editor->undo();
    EXPECT_FALSE(editor->document.frames().count(40));
    EXPECT_TRUE(editor->document.frames().count(24));
}

// The picture is decoded beside the window, as an open is: the status bar says so and Cancel
// stops it, and nothing is pasted then.
TEST_F(Clipboarding, APasteRunsBesideTheWindowAndCanBeCancelled) {
    put_on_clipboard(test_picture(40, 30));
    const QImage before = frame(256);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    // The result comes back through the event loop, which has not run since the key.
    ASSERT_TRUE(editor->is_opening());
    EXPECT_TRUE(editor->open_status->isVisibleTo(root.get()));
    EXPECT_EQ(editor->open_status->label->text(), QStringLiteral("Pasting\u2026"));
    editor->open_status->cancel_button->click();
    EXPECT_FALSE(editor->is_opening());
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->opener->threads() == 0; }, 60000));
    QTest::qWait(0);
    EXPECT_FALSE(editor->tools.context().selection.floating);
    EXPECT_TRUE(SameRgba(frame(256), before));
    EXPECT_FALSE(editor->open_status->isVisibleTo(root.get()));

    key(Qt::Key_V);  // and again, to the end
    EXPECT_TRUE(editor->tools.context().selection.floating);
}

// The menu entries do what the keys do; in a text field the keys are the field's own.
TEST_F(Clipboarding, MenuEntriesAndTextFields) {
    put_on_clipboard(test_picture(2, 2));
    auto* field = new QLineEdit(editor->sidebar);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(editor->tools.context().selection.floating);
    field->setText("typed");
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "typed");
    delete field;

    put_on_clipboard(test_picture(2, 2));
    for (QAction* action : editor->edit_menu->actions())
        if (action->text() == "Paste") action->trigger();
    wait_for_open();
    EXPECT_TRUE(editor->tools.context().selection.floating);
}

}  // namespace
