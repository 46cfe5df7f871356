#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <deque>
#include <memory>

#include "app/glimmerdraw.h"
#include "document/rgba.h"
#include "editing/canvas_view.h"
#include "panels/color_swatch.h"

namespace glimmer::testing {

// Answers to the editor's dialogs, queued by the test, and a record of what was asked.
struct DialogScript {
    std::deque<QString> open_paths;
    std::deque<QString> save_paths;
    std::deque<std::optional<QColor>> colors;
    std::deque<std::optional<int>> integers;
    // "Unsaved Changes": the answers in order; Discard when none is queued.
    std::deque<UnsavedAnswer> unsaved;
    std::deque<std::optional<int>> sides;  // "Add Size"
    std::function<std::optional<int>(QWidget*, const QString&, const QString&, int, int)> integer_handler;
    struct Asked {
        QString kind, title, text;
        QString place;  // where a file dialog starts (open), the name it proposes (save), the side proposed
    };
    std::vector<Asked> asked;
    size_t count(const QString& kind) const {
        size_t n = 0;
        for (const Asked& a : asked) n += a.kind == kind;
        return n;
    }
    std::vector<std::pair<QString, QString>> errors;  // title, text
    // "Export": the answers in order (cancelled when none is queued); the choice the dialog
    // started from, and the preview of the last answer, as the dialog would have shown it.
    std::deque<std::optional<ExportChoice>> export_choices;
    std::deque<bool> replace_answers;  // "Replace" (true) or "Cancel"; Replace when none is left
    ExportChoice export_initial;
    ExportPreview export_preview;
    // A program's groups: the answers in order (cancelled when none is queued), and the file and
    // the choices the chooser was given last.
    std::deque<std::optional<size_t>> groups;
    QString group_file;
    std::vector<ProgramGroupChoice> group_choices;

    Dialogs seam() {
        Dialogs d;
        d.open_file = [this](QWidget*, const QString& title, const QString& filters, const QString& folder) {
            asked.push_back({"open", title, filters, folder});
            if (open_paths.empty()) return QString();
            QString p = open_paths.front();
            open_paths.pop_front();
            return p;
        };
        d.save_file = [this](QWidget*, const QString& title, const QString& filters, const QString& suffix,
                             const QString& proposed) {
            asked.push_back({"save", title, filters + " | " + suffix, proposed});
            if (save_paths.empty()) return QString();
            QString p = save_paths.front();
            save_paths.pop_front();
            return p;
        };
        d.choose_color = [this](QWidget*) -> std::optional<QColor> {
            asked.push_back({"color", {}, {}});
            if (colors.empty()) return std::nullopt;
            auto c = colors.front();
            colors.pop_front();
            return c;
        };
        d.choose_rgba = [this](QWidget*, const QColor& initial) -> std::optional<QColor> {
            asked.push_back({"color", {}, initial.name(QColor::HexArgb)});
            if (colors.empty()) return std::nullopt;
            auto c = colors.front();
            colors.pop_front();
            return c;
        };
        d.ask_integer = [this](QWidget* parent, const QString& title, const QString& label, int min,
                               int max) -> std::optional<int> {
            asked.push_back({"integer", title, label});
            if (integer_handler) return integer_handler(parent, title, label, min, max);
            if (integers.empty()) return std::nullopt;
            auto v = integers.front();
            integers.pop_front();
            return v;
        };
        d.show_error = [this](QWidget*, const QString& title, const QString& text) {
            errors.emplace_back(title, text);
        };
        d.ask_unsaved = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back({"unsaved", title, text});
            if (unsaved.empty()) return UnsavedAnswer::Discard;
            const UnsavedAnswer a = unsaved.front();
            unsaved.pop_front();
            return a;
        };
        d.ask_size = [this](QWidget*, const QString& title, const QString& label, const std::vector<int>& offered,
                            const std::set<int>& taken, int proposed, int min, int max) -> std::optional<int> {
            QStringList offer;
            for (int s : offered)
                if (!taken.count(s)) offer << QString::number(s);
            asked.push_back({"size", title,
                             label + " | " + offer.join(',') + QStringLiteral(" | %1-%2").arg(min).arg(max),
                             QString::number(proposed)});
            if (sides.empty()) return std::nullopt;
            auto v = sides.front();
            sides.pop_front();
            return v;
        };
        d.show_text = [this](QWidget*, const QString& title, const QString& html) {
            asked.push_back({"text", title, html});
        };
        d.ask_replace = [this](QWidget*, const QString& title, const QString& text) {
            asked.push_back({"replace", title, text});
            if (replace_answers.empty()) return true;
            const bool answer = replace_answers.front();
            replace_answers.pop_front();
            return answer;
        };
        d.choose_export = [this](QWidget*, const ExportChoice& initial,
                                 const ExportPreviewer& preview) -> std::optional<ExportChoice> {
            asked.push_back({"export", {}, {}});
            export_initial = initial;
            if (export_choices.empty()) return std::nullopt;
            const std::optional<ExportChoice> answer = export_choices.front();
            export_choices.pop_front();
            if (answer) export_preview = preview(*answer);
            return answer;
        };
        d.choose_group = [this](QWidget*, const QString& file,
                                const std::vector<ProgramGroupChoice>& choices) -> std::optional<size_t> {
            asked.push_back({"group", file, {}});
            group_file = file;
            group_choices = choices;
            if (groups.empty()) return std::nullopt;
            const std::optional<size_t> answer = groups.front();
            groups.pop_front();
            return answer;
        };
        return d;
    }
};

// The editor in a shown 1280 x 900 window, with its per-user data folders and settings in a
// temporary folder and every dialog answered by `script`.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("XDG_DATA_HOME", home.filePath("xdg").toUtf8());
        qputenv("LOCALAPPDATA", home.filePath("local").toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath("config"));
        root = std::make_unique<QMainWindow>();
        editor = std::make_unique<Glimmerdraw>(root.get(), script.seam());
        root->resize(1280, 900);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }
    void TearDown() override {
        editor.reset();
        root.reset();
    }

    CanvasView* canvas() { return editor->canvas; }
    // The canvas's visible surface: pointer events arrive here, in view coordinates.
    QWidget* view() { return editor->canvas->viewport(); }
    const QImage& frame(int size) { return editor->document.frames().at(size); }
    // Gives one pixel of a frame a colour, outside any stroke: no undo step.
    void paint(int size, int x, int y, Rgba color) {
        const PixelPos pixel{x, y};
        editor->document.set_pixels(size, {&pixel, 1}, color);
    }

    // Positions are in the view, which shows the enlarged frame from its top-left corner until
    // it is scrolled.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(pos), view()->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view(), &event);
    }
    void press(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        held_ |= button;
        mouse(QEvent::MouseButtonPress, pos, button, held_);
    }
    void drag(QPoint pos) { mouse(QEvent::MouseMove, pos, Qt::NoButton, held_ | Qt::LeftButton); }
    void release(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        held_ &= ~Qt::MouseButtons(button);
        mouse(QEvent::MouseButtonRelease, pos, button, held_);
    }
    void click(QPoint pos) {
        press(pos);
        release(pos);
    }
    // View position of the centre of image pixel (x, y) at the current scale and scroll.
    QPoint at(int x, int y) const {
        const int s = editor->canvas->scale_factor;
        return QPoint(x * s + s / 2, y * s + s / 2) - editor->canvas->offset();
    }
    // The active frame at `scale`, scrolled to its top-left corner (its first pixel at the
    // view's top-left corner where it is larger than the view).
    void show_at(int scale) {
        editor->update_canvas();  // the active frame is the one shown: its own view is set next
        editor->canvas->scale_factor = scale;
        editor->canvas->_view_fitted = false;
        editor->update_canvas();
        canvas()->horizontalScrollBar()->setValue(0);
        canvas()->verticalScrollBar()->setValue(0);
    }
    void wheel(int delta, Qt::ScrollPhase phase = Qt::NoScrollPhase) { wheel_at({10, 10}, QPoint(0, delta), phase); }
    void wheel_at(QPoint pos, QPoint angle, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
        QWheelEvent event(QPointF(pos), view()->mapToGlobal(QPointF(pos)), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(view(), &event);
    }
    // What the view shows now (a fresh render of it).
    QImage canvas_pixels() { return view()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // What the colour preview shows at a point inside its border.
    QRgb preview_pixel(QPoint at = {3, 3}) const {
        return editor->sidebar->color_preview->grab().toImage().convertToFormat(QImage::Format_RGB32).pixel(at);
    }
    // Opens run on their own thread: these wait until the result has been applied or refused.
    void wait_for_open() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !editor->is_opening(); }, 60000));
    }
    void open_and_wait(const QString& path) {
        editor->open_icon(path);
        wait_for_open();
    }
    void open_dialog_and_wait() {
        editor->open_icon_dialog();
        wait_for_open();
    }

    QTemporaryDir home;
    DialogScript script;
    std::unique_ptr<QMainWindow> root;
    std::unique_ptr<Glimmerdraw> editor;

private:
    Qt::MouseButtons held_;
};

// The editor with the 256 frame at scale 8, scrolled to its top-left corner: the view's
// position (8x, 8y) is image pixel (x, y).
class AtScaleEight : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        show_at(8);
    }
};

inline Rgba rgba(int r, int g, int b, int a) {
    return {static_cast<uchar>(r), static_cast<uchar>(g), static_cast<uchar>(b), static_cast<uchar>(a)};
}

}  // namespace glimmer::testing
