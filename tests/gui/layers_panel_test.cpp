// The Layers panel on the real widgets: its rows follow the document, each of its controls is
// one layer operation and one undo step, the tools paint the active layer, and the layers are
// saved, opened and exported.
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>

#include "document/composite.h"
#include "editor_fixture.h"
#include "fileio/file_io.h"
#include "layerfile/openraster.h"
#include "layerfile/vector_layers.h"
#include "open_save/layered_open.h"
#include "open_save/open_save.h"
#include "panels/layers_panel.h"
#include "panels/tool_bar.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/layered_fixtures.h"
#include "support/patterns.h"
#include "svg/svg_render.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

class LayersPanelTest : public AtScaleEight {
protected:
    LayersPanel* panel() { return find_layers_panel(root.get()); }
    QStringList row_names() {
        QStringList names;
        for (int row = 0; row < panel()->list->count(); ++row) names << panel()->list->item(row)->text();
        return names;
    }
    // A red pixel at (0, 0) on "Layer 1", then "Layer 2" added with the button and a blue
    // pixel at (1, 1) painted on it with the pencil.
    void two_layers() {
        editor->_set_tool("pencil");
        editor->tools.context().current_color = rgba(255, 0, 0, 255);
        click(at(0, 0));
        QTest::mouseClick(panel()->add_button, Qt::LeftButton);
        editor->tools.context().current_color = rgba(0, 0, 255, 255);
        click(at(1, 1));
    }
    QRgb shown(int x, int y) { return canvas_pixels().pixel(at(x, y)); }
};

TEST_F(LayersPanelTest, RowsFollowTheStackAndThePencilPaintsTheActiveLayer) {
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(row_names(), QStringList{"Layer 1"});
    EXPECT_FALSE(panel()->delete_button->isEnabled());
    two_layers();
    EXPECT_EQ(row_names(), (QStringList{"Layer 2", "Layer 1"}));  // the top layer first
    EXPECT_EQ(panel()->list->currentRow(), 0);
    const LayerStack stack = editor->document.layers();
    const LayerId bottom = stack.at(0).id, top = stack.at(1).id;
    EXPECT_EQ(editor->document.active_layer(), top);
    EXPECT_EQ(stack.picture(bottom, 256).pixel(1, 1), 0u);
    EXPECT_EQ(stack.picture(top, 256).pixel(0, 0), 0u);
    // The canvas shows both layers.
    EXPECT_EQ(shown(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown(1, 1), qRgb(0, 0, 255));

    // A click on the lower row makes it the active layer; the pencil paints there.
    QTest::mouseClick(panel()->list->viewport(), Qt::LeftButton, {},
                      panel()->list->visualItemRect(panel()->list->item(1)).center());
    EXPECT_EQ(editor->document.active_layer(), bottom);
    click(at(2, 2));
    EXPECT_NE(editor->document.layers().picture(bottom, 256).pixel(2, 2), 0u);
    EXPECT_EQ(editor->document.layers().picture(top, 256).pixel(2, 2), 0u);
}

// Each control is one undo step, which Undo takes back whole.
TEST_F(LayersPanelTest, EachControlIsOneLayerOperationAndOneUndoStep) {
    struct Case {
        const char* name;
        std::function<void(LayersPanel*)> act;
        std::function<bool(const LayerStack&)> done;
    };
    const Case cases[] = {
        {"add", [](LayersPanel* p) { QTest::mouseClick(p->add_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.count() == 3; }},
        {"duplicate", [](LayersPanel* p) { QTest::mouseClick(p->duplicate_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.count() == 3 && s.at(2).name == "Layer 2 copy"; }},
        {"delete", [](LayersPanel* p) { QTest::mouseClick(p->delete_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.count() == 1; }},
        {"down", [](LayersPanel* p) { QTest::mouseClick(p->down_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.at(0).name == "Layer 2"; }},
        {"Alt+Down", [](LayersPanel* p) { QTest::keyClick(p->list, Qt::Key_Down, Qt::AltModifier); },
         [](const LayerStack& s) { return s.at(0).name == "Layer 2"; }},
        {"merge down", [](LayersPanel* p) { QTest::mouseClick(p->merge_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.count() == 1; }},
        {"flatten", [](LayersPanel* p) { QTest::mouseClick(p->flatten_button, Qt::LeftButton); },
         [](const LayerStack& s) { return s.count() == 1; }},
        {"eye", [](LayersPanel* p) { p->list->item(0)->setCheckState(Qt::Unchecked); },
         [](const LayerStack& s) { return !s.at(1).visible; }},
        {"rename", [](LayersPanel* p) { p->list->item(0)->setText("Details"); },
         [](const LayerStack& s) { return s.at(1).name == "Details"; }},
        {"opacity", [](LayersPanel* p) { p->opacity->setValue(50); },
         [](const LayerStack& s) { return s.at(1).opacity == 128; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->document.new_document(256);
        two_layers();
        const LayerStack before = editor->document.layers();
        const size_t steps = editor->document.undo_stack().size();
        c.act(panel());
        EXPECT_TRUE(c.done(editor->document.layers()));
        EXPECT_EQ(editor->document.undo_stack().size(), steps + 1);
        editor->undo();
        EXPECT_TRUE(editor->document.layers() == before);
        EXPECT_EQ(row_names(), (QStringList{"Layer 2", "Layer 1"}));
        EXPECT_EQ(shown(1, 1), qRgb(0, 0, 255));
    }
}

// A row let go elsewhere in the list moves its layer there.
TEST_F(LayersPanelTest, ARowMovedInTheListReordersTheLayers) {
    two_layers();
    QListWidget* list = panel()->list;
    list->setCurrentRow(0);
    ASSERT_TRUE(list->model()->moveRow(QModelIndex(), 0, QModelIndex(), 2));  // as a drop below "Layer 1"
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->document.layers().at(0).name == "Layer 2"; }, 5000));
    EXPECT_EQ(row_names(), (QStringList{"Layer 1", "Layer 2"}));
    EXPECT_EQ(editor->document.undo_stack().size(), 4u);  // two strokes, the added layer, the move
}

TEST_F(LayersPanelTest, TheFillAndTheDropperReadTheLayerOrWhatTheFrameShows) {
    two_layers();  // the top layer active: transparent but for (1, 1)
    // The dropper picks what the frame shows; with Ctrl the active layer's own pixel.
    editor->_set_tool("dropper");
    click(at(0, 0));
    EXPECT_EQ(editor->tools.context().current_color, rgba(255, 0, 0, 255));
    editor->tools.context().current_color = rgba(1, 2, 3, 255);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at(0, 0)), view()->mapToGlobal(QPointF(at(0, 0))),
                      Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view(), &press);
    release(at(0, 0));
    EXPECT_EQ(editor->tools.context().current_color, rgba(0, 0, 0, 0));

    // The fill takes its region from the active layer: everything but (1, 1).
    editor->_set_tool("fill");
    editor->tools.context().current_color = rgba(0, 255, 0, 255);
    click(at(5, 5));
    const LayerId top = editor->document.active_layer();
    EXPECT_EQ(editor->document.layers().picture(top, 256).pixel(0, 0), qRgba(0, 255, 0, 255));
    editor->undo();
    // From every layer: the region of the transparent pixels the frame shows, (0, 0) left out.
    panel()->fill_all->setChecked(true);
    click(at(5, 5));
    const QImage painted = editor->document.layers().picture(top, 256);
    EXPECT_EQ(painted.pixel(5, 5), qRgba(0, 255, 0, 255));
    EXPECT_EQ(painted.pixel(0, 0), 0u);
    EXPECT_EQ(shown(0, 0), qRgb(255, 0, 0));
}

TEST_F(LayersPanelTest, AGlimmerdrawDocumentKeepsTheLayersAndAnIconFileFlattensThem) {
    two_layers();
    const LayerStack layers = editor->document.layers();
    // Save As proposes a Glimmerdraw document for a layered document.
    const QString kept = home.filePath("art.glimmer");
    script.save_paths = {kept};
    ASSERT_TRUE(editor->save_as_icon());
    EXPECT_TRUE(script.asked.back().text.endsWith(" | glimmer")) << script.asked.back().text.toStdString();
    EXPECT_FALSE(editor->document.is_modified());
    EXPECT_EQ(editor->document.file_kind(), FileKind::Layered);

    // An icon file holds the Default composite alone: the status bar says so, and the document
    // stays unsaved.
    editor->tools.context().current_color = rgba(0, 255, 0, 255);
    editor->_set_tool("pencil");
    click(at(3, 3));
    const QString flat = home.filePath("art.ico");
    script.save_paths = {flat};
    EXPECT_FALSE(editor->save_as_icon());
    EXPECT_EQ(root->statusBar()->currentMessage(),
              "Saved “art.ico”. The layers are not kept: the file holds the Default appearance, flattened.");
    EXPECT_TRUE(editor->document.is_modified());
    EXPECT_EQ(editor->document.file_path(), kept);
    DecodedImages icon = decode_image_data(read_all(flat));
    ASSERT_TRUE(icon.ok()) << icon.error.toStdString();
    for (const QImage& image : icon.images)
        if (image.width() == 256) {
            const QImage rgba8 = image.convertToFormat(QImage::Format_RGBA8888);
            EXPECT_EQ(rgba8, composite(editor->document.layers(), 256));
        }

    // Save writes the document where its layers are kept; Open brings them back.
    ASSERT_TRUE(editor->save_icon());
    EXPECT_FALSE(editor->document.is_modified());
    const LayerStack saved = editor->document.layers();
    editor->document.new_document(256);
    EXPECT_FALSE(editor->document.is_layered());
    open_and_wait(kept);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    EXPECT_TRUE(editor->document.layers() == saved);
    EXPECT_EQ(row_names(), (QStringList{"Layer 2", "Layer 1"}));
    EXPECT_FALSE(editor->document.is_modified());
    EXPECT_EQ(shown(1, 1), qRgb(0, 0, 255));
}

TEST_F(LayersPanelTest, ExportFrameWritesTheLayersAsOpenRasterAndOpenReadsThemBack) {
    two_layers();
    const QString ora = home.filePath("frame.ora");
    ASSERT_TRUE(editor->export_frame_ora(ora));
    OpenRasterImage image;
    LayerFileProblem problem;
    ASSERT_TRUE(read_openraster(read_all(ora), &image, &problem)) << describe(problem).toStdString();
    EXPECT_EQ(image.width, 256);
    ASSERT_EQ(image.layers.size(), 2u);

    editor->document.new_document(256);
    open_and_wait(ora);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    EXPECT_EQ(editor->document.layers().count(), 2);
    EXPECT_EQ(editor->document.frames().size(), 5u);  // its own 256 and the standard sizes
    EXPECT_EQ(shown(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(shown(1, 1), qRgb(0, 0, 255));
    // Save asks for a name rather than write over the OpenRaster image.
    script.save_paths = {};
    EXPECT_FALSE(editor->save_icon());
    EXPECT_EQ(script.asked.back().kind, "save");
}

}  // namespace

namespace {

// A white plate under the art with #1f1f1f in Dark, and the art's red pixel at (0, 0).
class AppearanceTest : public LayersPanelTest {
protected:
    void SetUp() override {
        LayersPanelTest::SetUp();
        editor->_set_tool("pencil");
        editor->tools.context().current_color = rgba(255, 0, 0, 255);
        click(at(0, 0));
        script.colors = {QColor(255, 255, 255)};
        QTest::mouseClick(panel()->colour_button, Qt::LeftButton);
        plate = editor->document.active_layer();
        ASSERT_EQ(editor->document.layers().at(0).id, plate);
    }
    QAction* menu_action(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        ADD_FAILURE() << "no " << text.toStdString();
        return nullptr;
    }
    LayerId plate = 0;
};

TEST_F(AppearanceTest, TheSwitchShowsEachAppearanceOnTheCanvasWithoutAnEdit) {
    EXPECT_EQ(editor->document.layers().at(0).role, LayerRole::Plate);
    EXPECT_EQ(shown(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(shown(0, 0), qRgb(255, 0, 0));
    const size_t steps = editor->document.undo_stack().size();

    // Dark, from the panel's switch; the plate takes a colour of its own there.
    QComboBox* box = panel()->appearance_box;
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(editor->document.shown_appearance(), Appearance::Dark);
    std::unique_ptr<QMenu> menu(panel()->layer_menu(plate));
    script.colors = {QColor(0x1f, 0x1f, 0x1f)};
    menu_action(menu.get(), "Colour in Dark...")->trigger();
    EXPECT_EQ(shown(5, 5), qRgb(0x1f, 0x1f, 0x1f));
    EXPECT_EQ(editor->document.undo_stack().size(), steps + 1);  // the colour, not the switch

    // Mono, from the View menu: the art's silhouette, the plate left out.
    QMenu* appearance = editor->view_menu->findChild<QMenu*>("appearance_menu");
    ASSERT_NE(appearance, nullptr);
    menu_action(appearance, "Mono")->trigger();
    EXPECT_EQ(box->currentIndex(), int(Appearance::Mono));
    EXPECT_EQ(shown(0, 0), qRgb(0, 0, 0));
    const QRgb backdrop = shown(5, 5);
    EXPECT_NE(backdrop, qRgb(0x1f, 0x1f, 0x1f));
    EXPECT_NE(backdrop, qRgb(255, 255, 255));
    // The plate is active: painting it shows nothing here, and the status bar says so.
    EXPECT_EQ(root->statusBar()->currentMessage(), "The active layer does not show in Mono.");

    // Default again shows the white plate; none of the switches was an undo step.
    menu_action(appearance, "Default")->trigger();
    EXPECT_EQ(shown(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(editor->document.undo_stack().size(), steps + 1);
}

TEST_F(AppearanceTest, PaintingInDarkPaintsTheActiveLayerAndTheRoleAndAppearancesAreLayerOperations) {
    // The art layer active, Dark shown: the pencil paints the art, which Default shows too.
    QTest::mouseClick(panel()->list->viewport(), Qt::LeftButton, {},
                      panel()->list->visualItemRect(panel()->list->item(0)).center());
    const LayerId art = editor->document.active_layer();
    ASSERT_NE(art, plate);
    editor->document.show_appearance(Appearance::Dark);
    editor->tools.context().current_color = rgba(0, 0, 255, 255);
    click(at(2, 2));
    EXPECT_EQ(shown(2, 2), qRgb(0, 0, 255));
    EXPECT_EQ(editor->document.frames().at(256).pixel(2, 2), qRgba(0, 0, 255, 255));

    // The art shown only in Default: Dark then shows the plate there, and the status bar says
    // that the active layer does not show.
    std::unique_ptr<QMenu> menu(panel()->layer_menu(art));
    menu_action(menu.get(), "Shows in Dark")->trigger();
    EXPECT_FALSE(editor->document.layers().find(art)->shows_in(Appearance::Dark));
    EXPECT_EQ(shown(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(root->statusBar()->currentMessage(), "The active layer does not show in Dark.");
    editor->undo();
    EXPECT_EQ(shown(2, 2), qRgb(0, 0, 255));

    // The Mono threshold is a document setting, one undo step.
    // (Two single pixels of art: the silhouette keeps its first, largest part, and drops the
    // other as a speck.)
    editor->document.show_appearance(Appearance::Mono);
    EXPECT_EQ(shown(0, 0), qRgb(0, 0, 0));
    const QRgb outside = shown(5, 5);
    panel()->mono_threshold->setValue(255);
    EXPECT_EQ(editor->document.layers().settings().mono_threshold, 255);
    EXPECT_EQ(shown(0, 0), qRgb(0, 0, 0));  // an opaque pixel stays inside
    editor->undo();
    EXPECT_EQ(editor->document.layers().settings().mono_threshold, AppearanceSettings::DEFAULT_MONO_THRESHOLD);
    EXPECT_EQ(shown(5, 5), outside);
}

// The tool bar's switch, the View menu and the panel's switch show one appearance, each
// following whichever chose it.
TEST_F(AppearanceTest, TheToolBarSwitchKeepsInStepWithTheMenuAndThePanel) {
    ToolBar* bar = editor->toolbar;
    ASSERT_NE(bar->appearance_button, nullptr);
    QMenu* view = editor->view_menu->findChild<QMenu*>("appearance_menu");
    ASSERT_NE(view, nullptr);
    auto agree = [&](Appearance a, const char* label) {
        SCOPED_TRACE(label);
        EXPECT_EQ(editor->document.shown_appearance(), a);
        EXPECT_EQ(bar->appearance_button->text(), label);
        for (const auto& [each, action] : bar->appearance_actions) EXPECT_EQ(action->isChecked(), each == a);
        EXPECT_TRUE(menu_action(view, label)->isChecked());
        EXPECT_EQ(panel()->appearance_box->currentIndex(), int(a));
    };
    agree(Appearance::Default, "Default");
    const size_t steps = editor->document.undo_stack().size();

    bar->appearance_actions.at(Appearance::Dark)->trigger();
    agree(Appearance::Dark, "Dark");
    QTest::keyClick(panel()->appearance_box, Qt::Key_Down);
    agree(Appearance::Mono, "Mono");
    EXPECT_EQ(shown(0, 0), qRgb(0, 0, 0));  // the canvas shows the silhouette
    menu_action(view, "Default")->trigger();
    agree(Appearance::Default, "Default");
    EXPECT_EQ(shown(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(editor->document.undo_stack().size(), steps);
}

// Pixels that float over the art show where they float in every appearance: in the active
// layer of Dark's composite, and in Mono's silhouette.
TEST_F(AppearanceTest, AFloatingSelectionShowsInDarkAndMono) {
    QTest::mouseClick(panel()->list->viewport(), Qt::LeftButton, {},
                      panel()->list->visualItemRect(panel()->list->item(0)).center());
    ASSERT_NE(editor->document.active_layer(), plate);
    editor->document.show_appearance(Appearance::Dark);
    editor->_set_tool("select");
    press(at(0, 0));
    drag(at(1, 1));
    release(at(1, 1));
    press(at(0, 0));
    drag(at(3, 3));
    release(at(3, 3));
    ASSERT_TRUE(editor->tools.context().selection.floating);
    EXPECT_EQ(shown(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(shown(0, 0), qRgb(255, 255, 255));  // the hole shows the plate

    editor->document.show_appearance(Appearance::Mono);
    ASSERT_TRUE(editor->tools.context().selection.floating);
    EXPECT_EQ(shown(3, 3), qRgb(0, 0, 0));
    EXPECT_NE(shown(0, 0), qRgb(0, 0, 0));

    // The frame itself is unchanged while the pixels float.
    EXPECT_EQ(editor->document.frames().at(256).pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(editor->document.frames().at(256).pixel(3, 3), qRgba(255, 255, 255, 255));
}

}  // namespace

namespace {

// A size added to a document of vector layers has each vector layer drawn at it by the
// renderer, off the GUI thread, and the frame is their composite; a drawing that comes back
// for a size drawn already, or of another SVG, is dropped.
TEST_F(LayersPanelTest, ASizeAddedHasTheVectorLayersDrawnAtIt) {
    LayerStack stack = fixtures::vector_logo_stack();
    QString error;
    ASSERT_TRUE(render_vector_layers(stack, &error)) << error.toStdString();
    const QString path = home.filePath("vector.glimmer");
    ASSERT_TRUE(save_layered_document(path, layered_document(stack), &error)) << error.toStdString();
    open_and_wait(path);
    ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
    const LayerId art = editor->document.layers().at(1).id;
    ASSERT_EQ(editor->document.layers().find(art)->kind, LayerKind::Vector);
    EXPECT_FALSE(editor->document.is_modified());

    editor->add_frame(48);
    editor->wait_for_regeneration();
    const LayerStack after = editor->document.layers();
    const Result<SvgFrames, SvgProblem> drawn = render_svg(fixtures::kLogoArtSvg, {48});
    ASSERT_TRUE(drawn.ok()) << drawn.problem().describe().toStdString();
    EXPECT_EQ(after.picture(art, 48), drawn->at(48));
    EXPECT_TRUE(after.unrendered(48).empty());
    EXPECT_EQ(editor->document.frames().at(48), composite(after, 48));
    EXPECT_EQ(editor->document.frames().at(48).pixel(24, 24), qRgba(0xe0, 0x60, 0x20, 0xff));

    QImage other(48, 48, QImage::Format_RGBA8888);
    other.fill(Qt::green);
    EXPECT_FALSE(editor->document.take_layer_rendered(art, fixtures::kLogoArtSvg, {{48, other}}));
    EXPECT_FALSE(editor->document.take_layer_rendered(art, "<svg/>", {{48, other}}));
    EXPECT_EQ(editor->document.layers().picture(art, 48), drawn->at(48));

    // Undo takes the size away with its drawings; Redo brings it back drawn.
    editor->undo();
    EXPECT_FALSE(editor->document.frames().count(48));
    editor->redo();
    editor->wait_for_regeneration();
    EXPECT_EQ(editor->document.layers().picture(art, 48), drawn->at(48));
}

}  // namespace

namespace {

// A stroke on the master of one layer remakes that layer's smaller frames alone, on the
// regenerator's thread, and the frames show every layer's.
TEST_F(LayersPanelTest, EachLayersSmallerFramesFollowItsMaster) {
    two_layers();
    editor->wait_for_regeneration();
    const LayerStack before = editor->document.layers();
    const LayerId bottom = before.at(0).id, top = before.at(1).id;
    editor->_set_tool("rectangle");
    editor->tools.context().options.fill_shapes = true;
    press(at(8, 8));
    drag(at(40, 40));
    release(at(40, 40));
    editor->wait_for_regeneration();
    const LayerStack after = editor->document.layers();
    EXPECT_EQ(after.picture(bottom, 16), before.picture(bottom, 16));
    EXPECT_EQ(after.picture(top, 16), regenerate_frames(after.find(top)->pictures, {}).at(16));
    EXPECT_NE(after.picture(top, 16).pixel(1, 1), 0u);
    for (const auto& [size, frame] : editor->document.frames()) EXPECT_EQ(frame, composite(after, size)) << size;
}

}  // namespace

namespace {

// An icon file saved again after a way through a Glimmerdraw document is what it is when
// saved again at once, byte for byte: the document keeps its entries as read, their storage,
// the locks and a cursor's hotspots.
TEST_F(LayersPanelTest, AnIconFileThroughAGlimmerdrawDocumentSavesAsItWas) {
    using namespace glimmer::fixtures;
    const QImage logo = gradient_pattern(256, 256, 11);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"multi.ico", make_ico({{encode_with_qt(logo, "PNG"), 0, 0, 32},
                                {bitmap_entry(gradient_pattern(48, 48, 13), 32), 48, 48, 32},
                                {grey_ramp_entry(32), 32, 32, 8},
                                {bitmap_entry(gradient_pattern(16, 16, 15), 32), 16, 16, 32}})},
        {"pointer.cur", make_ico({{bitmap_entry(gradient_pattern(32, 32, 20), 32), 32, 32, 32}}, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString input = home.filePath(c.name);
        ASSERT_TRUE(write_file(input, c.bytes));
        const QString ending = QFileInfo(input).suffix();
        open_and_wait(input);
        const QString direct = home.filePath("direct." + ending);
        script.save_paths = {direct};
        ASSERT_TRUE(editor->save_as_icon());

        open_and_wait(input);
        const QString kept = home.filePath("kept.glimmer");
        script.save_paths = {kept};
        ASSERT_TRUE(editor->save_as_icon());
        editor->document.new_document(256);
        open_and_wait(kept);
        ASSERT_TRUE(script.errors.empty()) << script.errors[0].second.toStdString();
        const QString back = home.filePath("back." + ending);
        script.save_paths = {back};
        ASSERT_TRUE(editor->save_as_icon());
        EXPECT_EQ(read_all(back), read_all(direct));
    }
}

}  // namespace
