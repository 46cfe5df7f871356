// The editor within everyone's reach: the canvas from the keyboard (its cursor, Space), every
// control named for assistive technology (read through QAccessible, as a screen reader reads
// them), Tab through the panels in order, the editor's own marks on dark and high-contrast
// colours, and the window in German with no English text left.
#include <QAccessible>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <set>

#include "app/export_dialog.h"
#include "editing/backdrop.h"
#include "editor_fixture.h"
#include "language/language.h"
#include "panels/preview_strip.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

QAccessibleInterface* accessible(QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    EXPECT_NE(a, nullptr);
    return a;
}
QString name_of(QObject* object) {
    QAccessibleInterface* a = accessible(object);
    return a ? a->text(QAccessible::Name) : QString();
}
QString description_of(QObject* object) {
    QAccessibleInterface* a = accessible(object);
    return a ? a->text(QAccessible::Description) : QString();
}

class Access : public EditorTest {
protected:
    EditorCanvas* keyboard_canvas() {
        editor->canvas->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return editor->canvas;
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(editor->canvas, Qt::Key(k), mods); }
    QString canvas_value() { return accessible(editor->canvas)->text(QAccessible::Value); }
};

TEST_F(Access, TheArrowsMoveTheKeyboardCursorWithinTheFrameAndEverythingFollowsIt) {
    editor->_select_frame(32);
    EditorCanvas* canvas = keyboard_canvas();
    paint(32, 2, 8, {255, 0, 0, 255});
    EXPECT_EQ(canvas->outline(), std::optional<PixelPos>(PixelPos{0, 0}));  // reached by Tab: shown

    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        PixelPos at;
    };
    const Step steps[] = {
        {Qt::Key_Left, Qt::NoModifier, {0, 0}},  // the edge holds it
        {Qt::Key_Up, Qt::NoModifier, {0, 0}},
        {Qt::Key_Right, Qt::NoModifier, {1, 0}},
        {Qt::Key_Right, Qt::NoModifier, {2, 0}},
        {Qt::Key_Down, Qt::ShiftModifier, {2, 8}},
        {Qt::Key_Right, Qt::ShiftModifier, {10, 8}},
        {Qt::Key_Down, Qt::ShiftModifier, {10, 16}},
        {Qt::Key_Down, Qt::ShiftModifier, {10, 24}},
        {Qt::Key_Down, Qt::ShiftModifier, {10, 31}},  // 8 more would pass the edge: it stops there
        {Qt::Key_Left, Qt::ShiftModifier, {2, 31}},
        {Qt::Key_Up, Qt::ShiftModifier, {2, 23}},
        {Qt::Key_Up, Qt::ShiftModifier, {2, 15}},
        {Qt::Key_Up, Qt::ShiftModifier, {2, 7}},
        {Qt::Key_Down, Qt::NoModifier, {2, 8}},
    };
    for (const Step& s : steps) {
        key(s.key, s.mods);
        EXPECT_EQ(canvas->keyboard_cursor.at, s.at) << s.at.x << "," << s.at.y;
        EXPECT_EQ(canvas->outline(), std::optional<PixelPos>(s.at));
    }
    // The status bar's pixel field, the canvas's value and its description say where it is.
    EXPECT_EQ(editor->status->status_pointer->text(), "(2, 8) #ff0000ff");
    EXPECT_EQ(canvas_value(), "32 × 32 frame, pixel 2, 8, #ff0000ff");
    EXPECT_EQ(description_of(canvas), "32 × 32 frame, pixel 2, 8, #ff0000ff");
    EXPECT_EQ(accessible(canvas)->role(), QAccessible::Canvas);
    EXPECT_EQ(name_of(canvas), "Canvas");

    // A smaller frame keeps the cursor inside it.
    editor->_select_frame(16);
    EXPECT_EQ(canvas->keyboard_cursor.at, (PixelPos{2, 8}));
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(canvas->keyboard_cursor.at, (PixelPos{15, 8}));
    EXPECT_EQ(canvas_value(), "16 × 16 frame, pixel 15, 8, #00000000");

    // The focus elsewhere, the outline goes.
    editor->frame_manager->add_size_button->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(canvas->outline(), std::nullopt);
}

TEST_F(Access, SpaceAppliesTheToolAndHeldWhileMovingDrawsOneStroke) {
    editor->_select_frame(16);
    editor->_set_color({0, 0, 255, 255});
    editor->_set_tool("pencil");
    EditorCanvas* canvas = keyboard_canvas();
    const size_t steps_before = editor->document.undo_stack().size();

    // A tap: one pixel, one step.
    key(Qt::Key_Right);
    QTest::keyPress(canvas, Qt::Key_Space);
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_EQ(pixel_at(frame(16), 1, 0), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(editor->document.undo_stack().size(), steps_before + 1);

    // Held: the pixels it passes, the repeats of the key starting nothing new, one step.
    key(Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyPress(canvas, Qt::Key_Space);
    QTest::keyEvent(QTest::Press, canvas, Qt::Key_Space, Qt::NoModifier, -1);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(canvas, &repeat);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    QTest::keyRelease(canvas, Qt::Key_Space);
    for (const PixelPos p : {PixelPos{1, 8}, PixelPos{2, 8}, PixelPos{3, 8}, PixelPos{3, 9}})
        EXPECT_EQ(pixel_at(frame(16), p.x, p.y), (Rgba{0, 0, 255, 255})) << p.x << "," << p.y;
    EXPECT_EQ(pixel_at(frame(16), 4, 8), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(editor->document.undo_stack().size(), steps_before + 2);
    editor->undo();
    for (const PixelPos p : {PixelPos{1, 8}, PixelPos{3, 9}})
        EXPECT_EQ(pixel_at(frame(16), p.x, p.y), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(pixel_at(frame(16), 1, 0), (Rgba{0, 0, 255, 255}));

    // The focus leaving mid-stroke ends the stroke: moving on draws nothing more.
    QTest::keyPress(canvas, Qt::Key_Space);
    editor->frame_manager->add_size_button->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(editor->tools.context().is_drawing);
}

// With the select tool, Space held while the arrows move selects from the keyboard; once
// something is selected, the arrows move the selection, as they do for the mouse's.
TEST_F(Access, TheKeyboardSelectsAndThenMovesTheSelection) {
    editor->_select_frame(16);
    paint(16, 1, 1, {255, 0, 0, 255});
    editor->_set_tool("select");
    EditorCanvas* canvas = keyboard_canvas();
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    QTest::keyPress(canvas, Qt::Key_Space);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    QTest::keyRelease(canvas, Qt::Key_Space);
    EXPECT_EQ(editor->tools.context().selection.rect, std::optional<QRect>(QRect(1, 1, 2, 2)));
    EXPECT_EQ(canvas->keyboard_cursor.at, (PixelPos{2, 2}));
    key(Qt::Key_Right);  // the selection's now: the pixels float one to the right
    EXPECT_EQ(canvas->keyboard_cursor.at, (PixelPos{2, 2}));
    ASSERT_TRUE(editor->tools.context().selection.floating.has_value());
    EXPECT_EQ(editor->_frame_as_shown().pixelColor(2, 1), QColor(255, 0, 0));
}

TEST_F(Access, EveryControlHasANameAndTheSwatchesTheirColour) {
    for (const ToolInfo& tool : tool_registry()) {
        QToolButton* button = editor->toolbar->tool_buttons.at(tool.tool_id());
        EXPECT_EQ(name_of(button), tool.tool_name());
        EXPECT_EQ(description_of(button), tool.tooltip());
        // A button that stays pressed while its tool is the current one: read as checked.
        EXPECT_EQ(accessible(button)->role(), QAccessible::CheckBox);
        EXPECT_EQ(accessible(button)->state().checked, tool.tool_id() == "pencil") << tool.id;
    }
    // The presets: their name, and their colour as #rrggbbaa.
    std::map<QString, QString> presets;
    for (QPushButton* button : editor->sidebar->findChildren<QPushButton*>())
        presets[name_of(button)] = description_of(button);
    EXPECT_EQ(presets["Red"], "#ff0000ff");
    EXPECT_EQ(presets["White"], "#ffffffff");
    EXPECT_EQ(name_of(editor->sidebar->color_preview), "Current color");
    editor->_set_color({18, 52, 86, 120});
    EXPECT_EQ(description_of(editor->sidebar->color_preview), "#12345678");
    EXPECT_EQ(name_of(editor->sidebar->opacity_slider), "Opacity");
    editor->sidebar->remember_color({18, 52, 86, 120});
    EXPECT_EQ(name_of(editor->sidebar->recent_color_buttons.front()), "Recent color #12345678");
    EXPECT_EQ(description_of(editor->sidebar->recent_color_buttons.front()), "#12345678");

    // A frame row: its size, its storage and its lock, and they follow the document.
    FrameManager* fm = editor->frame_manager;
    QRadioButton* radio = fm->frame_radios.at(32);
    EXPECT_EQ(name_of(radio), "32 × 32 frame");
    EXPECT_EQ(description_of(radio), "Stored as 32-bit; not locked");
    editor->document.set_locked(32, true);
    EXPECT_EQ(description_of(radio), "Stored as 32-bit; locked");
    editor->document.set_storage(32, EntryStorage::png(), {});
    EXPECT_EQ(description_of(radio), "Stored as PNG; locked");
    EXPECT_EQ(name_of(fm->frame_lock_boxes.at(32)), "Lock the 32 × 32 frame");
    EXPECT_EQ(name_of(fm->frame_remove_buttons.at(32)), "Remove the 32 x 32 frame");
    EXPECT_EQ(name_of(fm->thumb_labels.at(32)), "32 × 32 frame");

    EXPECT_EQ(name_of(editor->preview_strip), "Preview strip");
    EXPECT_FALSE(description_of(editor->preview_strip).isEmpty());
    EXPECT_EQ(name_of(editor->status->status_color), "The current color, alpha included");

    // No visible control of the window without a name.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root.get()) || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w))) continue;
        EXPECT_FALSE(name_of(w).isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

// Tab goes through the panels as they stand: the tool bar, the colours, the canvas, the frames.
TEST_F(Access, TabMovesThroughThePanelsInOrder) {
    const auto panel_of = [this](QWidget* w) -> int {
        if (editor->toolbar->isAncestorOf(w)) return 0;
        if (editor->sidebar->isAncestorOf(w)) return 1;
        if (w == editor->canvas) return 2;
        if (editor->frame_manager->isAncestorOf(w)) return 3;
        return -1;
    };
    QWidget* first = editor->toolbar->tool_buttons.at("pencil");
    first->setFocus(Qt::TabFocusReason);
    std::vector<int> panels;
    std::set<QWidget*> seen;
    for (int i = 0; i < 200; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (!seen.insert(focus).second) break;  // round again
        const int panel = panel_of(focus);
        if (panel >= 0 && (panels.empty() || panels.back() != panel)) panels.push_back(panel);
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(panels, (std::vector<int>{0, 1, 2, 3}));
    // Every tool button and the colour presets are on the way.
    for (const auto& [id, button] : editor->toolbar->tool_buttons) EXPECT_TRUE(seen.count(button)) << id.toStdString();
    for (QPushButton* button : editor->sidebar->findChildren<QPushButton*>())
        EXPECT_TRUE(seen.count(button)) << button->text().toStdString();
}

// The desktop's colours: light, dark, and high contrast, one whose highlight is close to its
// ground. The editor's marks that lie on them stand out from it.
TEST_F(Access, TheEditorsMarksShowOnDarkAndHighContrastColours) {
    EXPECT_NEAR(contrast_ratio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrast_ratio(QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80)), 1.0, 0.001);
    struct Theme {
        const char* name;
        QColor window, base, text, highlight;
    };
    const Theme themes[] = {
        {"dark", QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a), Qt::white, QColor(0x2a, 0x82, 0xda)},
        {"high contrast", Qt::black, Qt::black, Qt::white, QColor(0x10, 0x10, 0x10)},
        {"grey", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), Qt::black, QColor(0x90, 0x90, 0x90)},
    };
    const QPalette before = QApplication::palette();
    for (const Theme& t : themes) {
        SCOPED_TRACE(t.name);
        QPalette p;
        p.setColor(QPalette::Window, t.window);
        p.setColor(QPalette::Base, t.base);
        p.setColor(QPalette::WindowText, t.text);
        p.setColor(QPalette::Text, t.text);
        p.setColor(QPalette::Highlight, t.highlight);
        QApplication::setPalette(p);
        QApplication::processEvents();
        // The strip: every picture's border, the active one's most of all.
        PreviewStrip* strip = editor->preview_strip;
        const QImage shot = strip->grab().toImage();
        const QColor ground = shot.pixelColor(0, 0);
        EXPECT_EQ(ground, t.base);
        for (const auto& [size, image] : editor->document.frames()) {
            const QRect place = strip->picture_rect(size, 1);
            const QColor border = shot.pixelColor(place.left() - 1, place.top());
            EXPECT_GE(contrast_ratio(border, ground), kVisibleContrast) << size << " " << border.name().toStdString();
        }
        // The current colour's swatch: its border on the panel.
        const QImage swatch = editor->sidebar->color_preview->grab().toImage();
        EXPECT_GE(contrast_ratio(swatch.pixelColor(0, 0), t.window), kVisibleContrast);
    }
    QApplication::setPalette(before);
}

// The German words of the translation and the English words that none of its translations use:
// a text on the German window with one of those is English that was never translated.
struct Vocabulary {
    std::set<QString> english_only;
};
Vocabulary vocabulary(const QString& ts_path) {
    QFile file(ts_path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << ts_path.toStdString();
    QXmlStreamReader xml(&file);
    std::set<QString> english, german;
    const auto words_of = [](const QString& text, std::set<QString>& into) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        for (auto it = word.globalMatch(text); it.hasNext();) into.insert(it.next().captured().toLower());
    };
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("source")) words_of(xml.readElementText(), english);
        if (xml.name() == QLatin1String("translation") || xml.name() == QLatin1String("numerusform"))
            words_of(xml.readElementText(QXmlStreamReader::IncludeChildElements), german);
    }
    Vocabulary v;
    for (const QString& w : english)
        if (!german.count(w)) v.english_only.insert(w);
    return v;
}

class GermanWindow : public EditorTest {
protected:
    void SetUp() override {
        ASSERT_EQ(install_translations({"de"}, {QStringLiteral(GLIMMER_BINARY_DIR)}).language, "de");
        EditorTest::SetUp();
    }
    void TearDown() override {
        EditorTest::TearDown();
        install_translations({});
    }
};

TEST_F(GermanWindow, NoEnglishTextIsLeftOnTheRealWidgets) {
    const Vocabulary v = vocabulary(QStringLiteral(GLIMMER_SOURCE_DIR "/translations/glimmerdraw_de.ts"));
    ASSERT_GT(v.english_only.size(), 100u);            // "the", "frame", "save", ...
    std::vector<std::pair<QString, QString>> english;  // where, text
    const auto check = [&](const QString& where, const QString& text) {
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        for (auto it = word.globalMatch(text); it.hasNext();)
            if (v.english_only.count(it.next().captured().toLower())) {
                english.emplace_back(where, text);
                return;
            }
    };
    // The menus, the ones made as they open included.
    std::function<void(QMenu*)> walk_menu = [&](QMenu* menu) {
        emit menu->aboutToShow();
        check("menu title", menu->title());
        for (QAction* action : menu->actions()) {
            check("menu entry", action->text());
            check("menu tooltip", action->toolTip() == action->text().remove('&') ? QString() : action->toolTip());
            if (action->menu()) walk_menu(action->menu());
        }
    };
    for (QAction* top : root->menuBar()->actions())
        if (top->menu()) walk_menu(top->menu());
    // Every widget's texts, tooltips and accessible names.
    check("window title", root->windowTitle());
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const QString where = QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
        check(where + " tooltip", w->toolTip());
        check(where + " name", w->accessibleName());
        check(where + " description", w->accessibleDescription());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) check(where, b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) check(where, l->text());
    }
    // The Export dialog's own texts, every target's label among them.
    ExportDialog export_dialog(root.get(), ExportChoice::remembered(), [](const ExportChoice&) {
        return ExportPreview{QString(), true};
    });
    for (QWidget* w : export_dialog.findChildren<QWidget*>()) {
        const QString where = QStringLiteral("Export dialog ") + w->metaObject()->className();
        check(where + " tooltip", w->toolTip());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) check(where, b->text());
        if (auto* l = qobject_cast<QLabel*>(w)) check(where, l->text());
    }
    check("Export dialog title", export_dialog.windowTitle());
    // What the status bar, the canvas and Help say.
    editor->status->show_view(frame(256), 2);
    check("status view", editor->status->status_view->text());
    check("canvas value", accessible(editor->canvas)->text(QAccessible::Value));
    editor->show_keyboard_shortcuts();
    editor->show_about();
    for (const DialogScript::Asked& asked : script.asked) {
        check(asked.kind + " title", asked.title);
        QString text = asked.text;
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));  // the markup is no text
        text.remove(QStringLiteral("README.md")).remove(QStringLiteral("GNU General Public License"));
        check(asked.kind, text);
    }
    for (const auto& [where, text] : english) ADD_FAILURE() << where.toStdString() << ": " << text.toStdString();
    // The window really is in German.
    EXPECT_EQ(root->menuBar()->actions().front()->text(), "&Datei");
    EXPECT_EQ(editor->status->file_status->text(), "Unbenannt");
}

// The error boxes speak German too, and name the file once, in German quotes.
TEST_F(GermanWindow, OpenErrorsAreGermanAndNameTheFileOnce) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath("kaputt.png");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, '\x55'));
    file.close();
    const QString missing = dir.filePath("fehlt.ico");
    open_and_wait(damaged);
    open_and_wait(missing);
    ASSERT_EQ(script.errors.size(), 2u);
    for (const auto& [title, text] : script.errors) {
        EXPECT_EQ(title, "Fehler beim Öffnen");
        EXPECT_EQ(text.count(QStringLiteral("„")), 1) << text.toStdString();
    }
    EXPECT_TRUE(script.errors[0].second.startsWith(QStringLiteral("„%1“ lässt sich nicht öffnen: ").arg(damaged)))
        << script.errors[0].second.toStdString();
    EXPECT_TRUE(script.errors[1].second.startsWith(QStringLiteral("„%1“ lässt sich nicht öffnen: ").arg(missing)))
        << script.errors[1].second.toStdString();
}

}  // namespace
