// Seeing what one makes: the checkerboard behind transparent pixels and the background
// choice, the preview strip at true size, each frame's own view, the title, the Edit and View
// menus and the frame keys.
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QWindow>

#include "editor_fixture.h"
#include "panels/preview_strip.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {
QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

QImage grabbed(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
}  // namespace

using View = EditorTest;

TEST_F(View, TransparentAndWhiteNeverLookAlikeAndTheSquaresMoveWithTheFrame) {
    editor->_select_frame(64);
    paint(64, 0, 0, rgba(255, 255, 255, 255));
    show_at(16);  // a block covers two by two squares
    QImage shot = canvas_pixels();
    // Opaque white is white throughout its block (inside the grid lines).
    EXPECT_EQ(shot.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(12, 12), qRgb(255, 255, 255));
    // Transparent pixel (1, 0): both greys, square by square from the frame's corner.
    EXPECT_EQ(shot.pixel(16 + 4, 4), kCheckerLight);
    EXPECT_EQ(shot.pixel(16 + 12, 4), kCheckerDark);
    EXPECT_EQ(shot.pixel(16 + 4, 12), kCheckerDark);
    EXPECT_EQ(shot.pixel(16 + 12, 12), kCheckerLight);
    // Scrolled by three pixels, the pattern goes along with the frame, not with the window.
    canvas()->horizontalScrollBar()->setValue(3);
    shot = canvas_pixels();
    EXPECT_EQ(shot.pixel(16 + 4 - 3, 4), kCheckerLight);
    EXPECT_EQ(shot.pixel(16 + 8 - 3, 4), kCheckerDark);
    EXPECT_EQ(shot.pixel(16 + 7 - 3, 4), kCheckerLight);
    // A stroke repaints its blocks over the same pattern as a full redraw.
    editor->_set_color(rgba(0, 0, 255, 128));
    click(at(1, 0));
    const QImage stroked = canvas_pixels();
    editor->update_canvas();
    EXPECT_EQ(stroked, canvas_pixels());
    EXPECT_NE(stroked.pixel(16 + 4 - 3, 4), stroked.pixel(16 + 12 - 3, 4));  // half over light, half over dark
}

TEST_F(View, BackgroundChoiceReachesEveryViewAndIsRemembered) {
    editor->_set_color(rgba(0, 0, 0, 0));
    struct Case {
        const char* entry;
        std::optional<QColor> answer;  // for "Custom Color..."
        QRgb light, dark;              // what a transparent pixel shows on the two kinds of square
    };
    const Case cases[] = {
        {"White", {}, 0xffffffff, 0xffffffff},
        {"Black", {}, 0xff000000, 0xff000000},
        {"Custom Color...", QColor(10, 200, 30), qRgb(10, 200, 30), qRgb(10, 200, 30)},
        {"Custom Color...", std::nullopt, qRgb(10, 200, 30), qRgb(10, 200, 30)},  // cancelled: unchanged
        {"Checkerboard", {}, kCheckerLight, kCheckerDark},
    };
    for (const Case& c : cases) {
        QAction* entry = action_named(editor->background_menu, c.entry);
        ASSERT_NE(entry, nullptr) << c.entry;
        script.colors = {c.answer};
        entry->trigger();
        show_at(8);
        const QImage shot = canvas_pixels();
        EXPECT_EQ(shot.pixel(4, 4), c.light) << c.entry;
        EXPECT_EQ(shot.pixel(12, 4), c.dark) << c.entry;
        const QImage thumb =
            editor->frame_manager->thumb_labels.at(16)->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(thumb.pixel(2, 2), c.light) << c.entry;
        EXPECT_EQ(thumb.pixel(10, 2), c.dark) << c.entry;
        EXPECT_EQ(preview_pixel({3, 3}), c.light) << c.entry;
        const QRect picture = editor->preview_strip->picture_rect(32, 1);
        EXPECT_EQ(grabbed(editor->preview_strip).pixel(picture.topLeft() + QPoint(1, 1)), c.light) << c.entry;
        // One entry checked: the one that names the choice.
        int checked = 0;
        for (QAction* a : editor->background_menu->actions()) checked += a->isChecked();
        EXPECT_EQ(checked, 1) << c.entry;
    }
    EXPECT_EQ(script.count("color"), 2u);

    // The next run starts with the last choice.
    action_named(editor->background_menu, "Custom Color...")->trigger();  // no answer queued: cancelled
    script.colors = {QColor(1, 2, 3)};
    action_named(editor->background_menu, "Custom Color...")->trigger();
    QMainWindow second_root;
    Glimmerdraw second(&second_root, script.seam());
    EXPECT_EQ(second.backdrop, Backdrop::solid(QColor(1, 2, 3)));
    EXPECT_TRUE(action_named(second.background_menu, "Custom Color...")->isChecked());
}

TEST_F(View, PreviewStripShowsEveryFrameAtOneAndTwoTimesAndAClickSelects) {
    paint(16, 0, 0, rgba(255, 0, 0, 255));
    paint(16, 15, 15, rgba(0, 0, 255, 255));
    QApplication::processEvents();
    PreviewStrip* strip = editor->preview_strip;
    const QImage shot = grabbed(strip);
    for (int size : ALL_SIZES)
        for (int zoom : {1, 2}) EXPECT_EQ(strip->picture_rect(size, zoom).size(), QSize(size * zoom, size * zoom));
    // The 16 frame, pixel for pixel at 1x and two by two at 2x.
    const QRect one = strip->picture_rect(16, 1);
    EXPECT_EQ(shot.pixel(one.topLeft()), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(one.topLeft() + QPoint(1, 0)), kCheckerLight);
    EXPECT_EQ(shot.pixel(one.bottomRight()), qRgb(0, 0, 255));
    const QRect two = strip->picture_rect(16, 2);
    EXPECT_EQ(shot.pixel(two.topLeft() + QPoint(1, 1)), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(two.topLeft() + QPoint(2, 0)), kCheckerLight);
    EXPECT_EQ(shot.pixel(two.bottomRight() - QPoint(1, 1)), qRgb(0, 0, 255));
    // The pictures follow a change of another frame, and a stroke on the one being edited.
    paint(16, 1, 0, rgba(0, 255, 0, 255));
    QApplication::processEvents();
    EXPECT_EQ(grabbed(strip).pixel(one.topLeft() + QPoint(1, 0)), qRgb(0, 255, 0));
    click(at(3, 2));
    EXPECT_EQ(grabbed(strip).pixel(strip->picture_rect(256, 1).topLeft() + QPoint(3, 2)), qRgb(0, 0, 0));
    EXPECT_EQ(grabbed(strip).pixel(strip->picture_rect(256, 2).topLeft() + QPoint(7, 5)), qRgb(0, 0, 0));

    for (int size : {32, 128, 16}) {
        QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, strip->picture_rect(size, 2).center());
        EXPECT_EQ(editor->document.active_frame(), size);
        EXPECT_TRUE(editor->frame_manager->frame_radios.at(size)->isChecked());
    }
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, QPoint(strip->width() - 1, strip->height() - 1));
    EXPECT_EQ(editor->document.active_frame(), 16);       // a press beside the pictures selects nothing
    EXPECT_EQ(editor->document.undo_stack().size(), 1u);  // the pencil's: selecting is no edit
}

TEST_F(View, EachFrameKeepsItsOwnZoomAndScroll) {
    show_at(8);
    canvas()->horizontalScrollBar()->setValue(300);
    canvas()->verticalScrollBar()->setValue(200);
    editor->_select_frame(16);  // shown for the first time: fitted, centred
    const QSize room = canvas()->frame_room();
    const int fitted = fit_scale(16, 16, room.width(), room.height());
    EXPECT_EQ(editor->canvas->scale_factor, fitted);
    EXPECT_LT(canvas()->offset().x(), 0);
    wheel(120);
    wheel(120);
    const int zoomed = editor->canvas->scale_factor;
    EXPECT_EQ(zoomed, fitted + 16);
    editor->_select_frame(256);
    EXPECT_EQ(editor->canvas->scale_factor, 8);
    EXPECT_EQ(canvas()->offset(), QPoint(300, 200));
    editor->_select_frame(16);
    EXPECT_EQ(editor->canvas->scale_factor, zoomed);
    // A frame shown the first time after the zoom of others is fitted all the same.
    editor->_select_frame(32);
    EXPECT_EQ(editor->canvas->scale_factor, fit_scale(32, 32, room.width(), room.height()));
}

TEST_F(View, OpenAndNewFitTheMasterAndCentreIt) {
    const QString png = home.filePath("sixty-four.png");
    QImage picture(64, 64, QImage::Format_RGBA8888);
    picture.fill(QColor(10, 20, 30));
    ASSERT_TRUE(picture.save(png));
    show_at(1);
    open_and_wait(png);
    const QSize room = canvas()->frame_room();
    const int master = editor->document.active_frame();
    const int fitted = fit_scale(master, master, room.width(), room.height());
    EXPECT_EQ(editor->canvas->scale_factor, fitted);
    const QPoint o = canvas()->offset();
    // As much room left of the frame as right of it, within a pixel; the same above and below.
    const int extent = enlarged_extent(master, fitted);
    EXPECT_LE(std::abs((-o.x()) - (view()->width() + o.x() - extent)), 1);
    EXPECT_LE(std::abs((-o.y()) - (view()->height() + o.y() - extent)), 1);

    wheel(-120);
    script.integers = {32};
    editor->new_icon();
    EXPECT_EQ(editor->canvas->scale_factor, fit_scale(32, 32, room.width(), room.height()));
    // Resizing the window keeps a fitted view fitted.
    root->resize(900, 700);
    QApplication::processEvents();
    const QSize smaller = canvas()->frame_room();
    EXPECT_EQ(editor->canvas->scale_factor, fit_scale(32, 32, smaller.width(), smaller.height()));
}

TEST_F(View, TitleNamesTheDocumentAndMarksItWhileModified) {
    const QString name = QStringLiteral("b[*].ico");  // Qt's own mark in a name stays as it is
    struct Step {
        std::function<void()> act;
        const char* title;
    };
    const Step steps[] = {
        {[] {}, "Glimmerdraw v6.2"},
        {[&] { click(at(1, 1)); }, "•Untitled – Glimmerdraw v6.2"},
        {[&] { editor->undo(); }, "Glimmerdraw v6.2"},
        {[&] { editor->redo(); }, "•Untitled – Glimmerdraw v6.2"},
        {[&] {
             script.save_paths = {home.filePath("a.ico")};
             editor->save_as_icon();
         },
         "a.ico – Glimmerdraw v6.2"},
        {[&] { click(at(2, 2)); }, "•a.ico – Glimmerdraw v6.2"},
        {[&] {
             script.save_paths = {home.filePath(name)};
             editor->save_as_icon();
         },
         "b[*].ico – Glimmerdraw v6.2"},
        {[&] {
             script.integers = {48};
             editor->new_icon();
         },
         "Glimmerdraw v6.2"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(root->windowHandle()->title(), QString::fromUtf8(step.title));
    }
}

TEST_F(View, EditAndViewMenusActInTheMainWindow) {
    auto entries = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isSeparator() ? "-" : (a->text() + " " + a->shortcut().toString()).trimmed());
        return out;
    };
    EXPECT_EQ(editor->edit_menu->title(), "&Edit");
    EXPECT_EQ(entries(editor->edit_menu), (QStringList{"Undo Ctrl+Z", "Redo Ctrl+Y", "-", "Cut Ctrl+X", "Copy Ctrl+C",
                                                       "Paste Ctrl+V", "Paste as New Frame Ctrl+Shift+V", "-",
                                                       "Delete Del", "Select All Ctrl+A", "Select None Ctrl+Shift+A"}));
    EXPECT_EQ(editor->view_menu->title(), "&View");
    EXPECT_EQ(entries(editor->view_menu),
              (QStringList{"Zoom In Ctrl++", "Zoom Out Ctrl+-", "Fit Ctrl+0", "Actual Size Ctrl+1", "-", "Background",
                           "Show Grid", "Appearance", "-", "Timeline", "Onion Skin"}));
    EXPECT_EQ(entries(editor->background_menu), (QStringList{"Checkerboard", "White", "Black", "Custom Color..."}));
    EXPECT_TRUE(action_named(editor->background_menu, "Checkerboard")->isChecked());

    click(at(1, 1));
    action_named(editor->edit_menu, "Undo")->trigger();
    EXPECT_TRUE(editor->document.undo_stack().empty());
    action_named(editor->edit_menu, "Redo")->trigger();
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));
    action_named(editor->edit_menu, "Select All")->trigger();
    EXPECT_EQ(editor->tools.context().selection.rect, QRect(0, 0, 256, 256));
    action_named(editor->edit_menu, "Delete")->trigger();
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 0));
    action_named(editor->edit_menu, "Select None")->trigger();
    EXPECT_FALSE(editor->tools.context().selection.rect.has_value());
    action_named(editor->edit_menu, "Undo")->trigger();
    EXPECT_EQ(pixel_at(frame(256), 1, 1), rgba(0, 0, 0, 255));

    struct Case {
        const char* entry;
        int scale;
    };
    const Case cases[] = {{"Zoom In", 4}, {"Zoom In", 8}, {"Zoom Out", 4}, {"Actual Size", 1}, {"Fit", 2}};
    for (const Case& c : cases) {
        action_named(editor->view_menu, c.entry)->trigger();
        EXPECT_EQ(editor->canvas->scale_factor, c.scale) << c.entry;
    }
    QTest::keyClick(root.get(), Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(editor->canvas->scale_factor, 1);

    show_at(8);
    QAction* grid = action_named(editor->view_menu, "Show Grid");
    EXPECT_TRUE(grid->isChecked());
    EXPECT_EQ(canvas_pixels().pixel(8, 3), kGridColor);
    grid->trigger();
    EXPECT_FALSE(canvas()->grid_on());
    EXPECT_EQ(canvas_pixels().pixel(8, 3), kCheckerDark);  // pixel (1, 0), its block whole
    grid->trigger();
    EXPECT_EQ(canvas_pixels().pixel(8, 3), kGridColor);
}

TEST_F(View, PageUpAndPageDownGoToTheNextLargerAndSmallerFrame) {
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_PageDown, 128}, {Qt::Key_PageDown, 64}, {Qt::Key_PageDown, 32},
                                            {Qt::Key_PageDown, 16},  {Qt::Key_PageDown, 16}, {Qt::Key_PageUp, 32},
                                            {Qt::Key_PageUp, 64},    {Qt::Key_PageUp, 128},  {Qt::Key_PageUp, 256},
                                            {Qt::Key_PageUp, 256}};
    canvas()->setFocus();
    QApplication::processEvents();
    const QPoint scroll = canvas()->offset();
    for (const auto& [key, active] : keys) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(editor->document.active_frame(), active);
        EXPECT_TRUE(editor->frame_manager->frame_radios.at(active)->isChecked());
    }
    EXPECT_EQ(canvas()->offset(), scroll);  // the keys did not scroll the canvas as well
}

// On a screen of scale 1.5 (the ctest gui_tests_scaled runs these with QT_SCALE_FACTOR=1.5):
// every image pixel is a whole number of device pixels, the same for all, at every zoom.
TEST_F(View, EveryImagePixelIsAWholeNumberOfDevicePixels) {
    const qreal ratio = view()->devicePixelRatio();
    if (qgetenv("QT_SCALE_FACTOR") == "1.5") {
        ASSERT_EQ(ratio, 1.5);
    }
    // Columns of alternating colour: each run on screen is one image column.
    editor->document.edit_pixels(256, [](QImage& f) {
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 4; ++y) set_pixel(f, x, y, x % 2 ? rgba(255, 0, 0, 255) : rgba(0, 0, 255, 255));
        return 256 * 4;
    });
    for (int scale : {1, 2, 3, 4, 8}) {
        show_at(scale);
        const QImage shot = view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shot.width(), qCeil(view()->width() * ratio));
        const QPoint o = canvas()->offset();
        const int row = 1 * scale + scale / 2 - o.y();
        const int inset = grid_shown(scale) ? 1 : 0;
        for (int x = 0; x < 40; ++x) {
            const QRgb want = x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
            for (int d = inset; d < scale; ++d)
                ASSERT_EQ(shot.pixel(x * scale + d - o.x(), row), want) << "scale " << scale << " column " << x;
        }
    }
    // The strip's 1x picture: one device pixel per image pixel.
    QApplication::processEvents();
    const QImage strip = editor->preview_strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect one = editor->preview_strip->picture_rect(256, 1);
    for (int x = 0; x < 40; ++x)
        ASSERT_EQ(strip.pixel(one.left() + x, one.top() + 1), x % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x;
}

namespace {
struct PaintLog : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};
}  // namespace

TEST_F(View, FramesMadeFromTheMasterRepaintOnlyTheirPicturesAndAnUndoOnlyItsTile) {
    show_at(8);
    QApplication::processEvents();  // the first paint of the view
    // Watched from before the click: whenever the frames made from the master arrive, the canvas
    // is painted where the click changed the master and nowhere else, and the strip paints the
    // frames that were made and, of the master, that pixel alone.
    PaintLog canvas_log, strip_log;
    view()->installEventFilter(&canvas_log);
    editor->preview_strip->installEventFilter(&strip_log);
    click(at(3, 2));
    editor->wait_for_regeneration();
    QApplication::processEvents();
    EXPECT_FALSE(canvas_log.painted.isEmpty());
    EXPECT_TRUE((canvas_log.painted - QRegion(QRect(3 * 8 - 1, 2 * 8 - 1, 8 + 3, 8 + 3))).isEmpty())
        << canvas_log.painted.boundingRect().x() << "," << canvas_log.painted.boundingRect().y() << " "
        << canvas_log.painted.boundingRect().width() << "x" << canvas_log.painted.boundingRect().height();
    PreviewStrip* strip = editor->preview_strip;
    EXPECT_TRUE(strip_log.painted.intersects(strip->picture_rect(128, 1)));
    const QRect master = strip->picture_rect(256, 1);
    const QRegion of_master = strip_log.painted & master;
    EXPECT_TRUE((of_master - QRegion(QRect(master.topLeft() + QPoint(3 - 1, 2 - 1), QSize(3, 3)))).isEmpty())
        << of_master.boundingRect().width() << "x" << of_master.boundingRect().height();
    EXPECT_NE(pixel_at(frame(128), 1, 1), rgba(0, 0, 0, 0));

    // Undo repaints the tile the stroke wrote (64 x 64 pixels at scale 8), nothing else.
    canvas_log.painted = QRegion();
    editor->undo();
    QApplication::processEvents();
    EXPECT_FALSE(canvas_log.painted.isEmpty());
    EXPECT_TRUE((canvas_log.painted - QRegion(QRect(0, 0, 64 * 8 + 1, 64 * 8 + 1))).isEmpty());
    view()->removeEventFilter(&canvas_log);
    editor->preview_strip->removeEventFilter(&strip_log);
}

TEST_F(View, AFillShowsEverywhereTheViewScrollsToAsAFullRedrawShowsIt) {
    show_at(8);  // the 256 frame's top-left corner: most of it out of view
    editor->_set_color(rgba(0, 128, 255, 255));
    editor->_set_tool("fill");
    click(at(1, 1));
    canvas()->horizontalScrollBar()->setValue(canvas()->horizontalScrollBar()->maximum());
    canvas()->verticalScrollBar()->setValue(canvas()->verticalScrollBar()->maximum());
    const QImage scrolled = canvas_pixels();
    EXPECT_EQ(scrolled.pixel(at(250, 250)), qRgb(0, 128, 255));
    editor->update_canvas();
    EXPECT_EQ(canvas_pixels(), scrolled);
    // The tools draw over the frame as it is now.
    editor->_set_tool("line");
    press(at(250, 250));
    drag(at(254, 250));
    EXPECT_EQ(canvas_pixels().pixel(at(246, 246)), qRgb(0, 128, 255));
    release(at(254, 250));
}
