// Construction order, the layout of the main window and the wiring of its parts.
#include "app/glimmerdraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <set>

#include "app/modal_wait.h"
#include "glimmer_version.h"
#include "open_save/frame_regenerator.h"
#include "open_save/open_worker.h"
#include "panels/color_swatch.h"
#include "panels/file_drop_filter.h"
#include "panels/findings_bar.h"
#include "panels/preview_strip.h"
#include "panels/shortcut_filter.h"
#include "panels/timeline_strip.h"
#include "panels/tools_menu.h"
#include "resample/resample.h"
#include "resources/app_dir.h"

namespace glimmer {

// Lets the main window close only when `may_close` agrees, and then without asking again:
// the close button, the window manager, Alt+F4 and Quit all arrive here as a close event.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(std::function<bool()> may_close) : may_close_(std::move(may_close)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (!closing_) closing_ = may_close_();
        if (closing_) return false;
        event->ignore();
        return true;
    }

private:
    std::function<bool()> may_close_;
    bool closing_ = false;
};

// The canvas over the preview strip, with a divider that moves. The strip starts 170 pixels
// high, or a quarter of the height where the window is lower: the canvas keeps the most.
class CanvasSplit : public QSplitter {
public:
    CanvasSplit() : QSplitter(Qt::Vertical) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QSplitter::resizeEvent(event);
        if (placed_ || count() != 2 || height() <= 0) return;
        placed_ = true;
        const int strip = std::min(170, height() / 4);
        setSizes({height() - strip - handleWidth(), strip});
    }

private:
    bool placed_ = false;
};

}  // namespace glimmer

QSize initial_window_size(const QWidget& window) {
    const QScreen* screen = window.screen();
    const QSize wanted = window.sizeHint();
    if (!screen) return wanted;
    const QSize free = screen->availableGeometry().size() * 9 / 10;
    return wanted.boundedTo(free).expandedTo(window.minimumSizeHint());
}

void name_native_windows(QWidget* window) {
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->windowHandle() || widget->objectName().isEmpty()) continue;
        widget->windowHandle()->setTitle(widget->objectName());
    }
}

QFont panel_heading_font() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Segoe UI")) ? QFont(QStringLiteral("Segoe UI"))
                                                                                : QApplication::font();
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

Glimmerdraw::Glimmerdraw(QMainWindow* root_window, glimmer::Dialogs dialog_seam)
    : root(root_window), dialogs(std::move(dialog_seam)), tools(document) {
    root->setWindowTitle(QStringLiteral("Glimmerdraw v" GLIMMER_VERSION));
    resource_dir = glimmer::ensure_resources(
        [this](const QString& title, const QString& text) { dialogs.show_error(root, title, text); });
    _set_window_icon();
    backdrop = _remembered_backdrop();

    // The regions: tool bar across the top, then sidebar | canvas over the strip | frame
    // manager; the status bar under them.
    auto* central = new QWidget;
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);
    root->setCentralWidget(central);

    _setup_menu();
    _setup_edit_menu();
    _setup_view_menu();
    _setup_toolbar(outer);
    _setup_sidebar(body);
    _setup_canvas(body);
    _setup_frame_manager(body);
    _setup_layers_panel(body);
    _setup_status_bar();
    _setup_tools();
    _bind_shortcuts();
    _accept_dropped_files();
    _setup_tools_menu();
    _setup_help_menu();  // the last menu
    regenerator = std::make_unique<glimmer::FrameRegenerator>(
        [this](const QImage& master, const FrameMap& made) { document.take_regenerated(master, made); },
        [this](glimmer::LayerId layer, const QImage& master, const FrameMap& made) {
            document.take_layer_regenerated(layer, master.cacheKey(), made);
        });
    vector_renderer = std::make_unique<glimmer::VectorRenderer>(
        [this](glimmer::LayerId layer, const QByteArray& svg, const FrameMap& made, const QString& error) {
            if (!error.isEmpty()) {
                const glimmer::Layer* drawn = document.layers().find(layer);
                if (drawn && drawn->svg == svg)
                    root->statusBar()->showMessage(
                        QCoreApplication::translate("Glimmerdraw", "The vector layer “%1” cannot be drawn: %2")
                            .arg(drawn->name, error));
                return;
            }
            document.take_layer_rendered(layer, svg, made);
        });
    // The first showing of the document: rows, canvas, thumbnails and status, as after New.
    _on_document_changed({glimmer::DocumentChange::everything()});
    document.on_change = [this](const glimmer::DocumentChange& change) { _on_document_changed(change); };

    _setup_open_status();
    _close_guard = new glimmer::CloseGuard([this] { return _confirm_discard(); });
    root->installEventFilter(_close_guard);
}

// The tool bar, from the tool registry, at the top of `outer`.
void Glimmerdraw::_setup_toolbar(QBoxLayout* outer) {
    toolbar = new glimmer::ToolBar(resource_dir);
    toolbar->on_tool = [this](const QString& id) { _set_tool(id); };
    toolbar->on_fill_shapes = [this](bool on) { tools.context().options.fill_shapes = on; };
    toolbar->on_appearance = [this](glimmer::Appearance a) { document.show_appearance(a); };
    outer->insertWidget(0, toolbar);
}

void Glimmerdraw::_setup_sidebar(QBoxLayout* body) {
    sidebar = new glimmer::ColorSidebar(panel_heading_font(), backdrop);
    sidebar->on_color = [this](Rgba color) { _set_color(color); };
    sidebar->on_choose = [this] { _choose_color(); };
    body->addWidget(sidebar);
}

// The canvas, the findings bar over it and the preview strip under it.
void Glimmerdraw::_setup_canvas(QBoxLayout* body) {
    canvas = new glimmer::EditorCanvas(document, tools);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->set_backdrop(backdrop);
    canvas->on_right_click = [this] { undo(); };
    // Under the canvas, every frame at its true size; the divider between them moves.
    preview_strip = new glimmer::PreviewStrip(&document.frames());
    preview_strip->set_backdrop(backdrop);
    preview_strip->on_select = [this](int size) { _select_frame(size); };
    auto* preview_scroll = new QScrollArea;
    preview_scroll->setObjectName(QStringLiteral("preview_strip"));
    preview_scroll->setWidget(preview_strip);
    preview_scroll->setFrameShape(QFrame::NoFrame);
    preview_scroll->setMinimumHeight(40);
    auto* split = new glimmer::CanvasSplit;
    split->setChildrenCollapsible(false);
    // Over the canvas, the checker's findings about the file just opened, while they matter.
    auto* canvas_column = new QWidget;
    auto* column = new QVBoxLayout(canvas_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    findings_bar = new glimmer::FindingsBar;
    column->addWidget(findings_bar);
    column->addWidget(canvas, 1);
    // Under the canvas, the animation frames.
    auto* timeline = new glimmer::TimelineStrip(document);
    timeline->set_backdrop(backdrop);
    timeline->on_problem = [this](const glimmer::Problem& problem) { _show_problem(problem); };
    timeline->on_onion_skin = [this](bool) {
        _show_timeline();
        update_canvas();
    };
    timeline->hide();
    column->addWidget(timeline);
    split->addWidget(canvas_column);
    split->addWidget(preview_scroll);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    body->addWidget(split, 1);
}

void Glimmerdraw::_setup_frame_manager(QBoxLayout* body) {
    frame_manager = new glimmer::FrameManager(document, panel_heading_font());
    frame_manager->on_add_size = [this] { _add_size_dialog(); };
    frame_manager->on_select = [this](int size) { _select_frame(size); };
    body->addWidget(frame_manager);
}

// The status bar follows the canvas's view, the pointer over it and the current colour.
void Glimmerdraw::_setup_status_bar() {
    status = std::make_unique<glimmer::StatusFields>(root->statusBar());
    canvas->on_shown = [this] {
        status->show_view(document.active_image(), canvas->scale_factor);
        status->show_pointer(canvas->pointer_pixel(), document.active_image());
    };
    canvas->on_pointer_moved = [this] { status->show_pointer(canvas->pointer_pixel(), document.active_image()); };
}

// The tools work through their context: the window gives it the current colour's views, the
// recent colours and the status bar; the tool bar shows the current tool.
void Glimmerdraw::_setup_tools() {
    glimmer::ToolContext& context = tools.context();
    context.set_color = [this](Rgba color) { _set_color(color); };
    context.color_used = [this](Rgba color) { sidebar->remember_color(color); };
    context.status = [this](const QString& text) { _show_message(text); };
    tools.on_tool_changed = [this](const QString& id) { toolbar->show_tool(id); };
    toolbar->show_tool(tools.current_tool());
    _set_color(context.current_color);
}

void Glimmerdraw::_setup_tools_menu() {
    tools_menu = glimmer::add_tools_menu(
        root->menuBar(), [this](const QString& id) { _set_tool(id); }, [this] { return tools.current_tool(); });
}

Glimmerdraw::~Glimmerdraw() {
    // Work still running is stopped, and its thread ended, before anything it reports to goes.
    regenerator.reset();
    opener.reset();
    _open_wait.reset();
    document.on_change = nullptr;
    if (_drop_filter) {
        root->removeEventFilter(_drop_filter);
        delete _drop_filter;
    }
    if (_close_guard) {
        root->removeEventFilter(_close_guard);
        delete _close_guard;
    }
    if (_shortcut_filter) {
        qApp->removeEventFilter(_shortcut_filter);
        delete _shortcut_filter;
    }
}

void Glimmerdraw::_set_tool(const QString& tool) {
    tools.set_tool(tool);
}

void Glimmerdraw::_set_color(Rgba color) {
    tools.context().current_color = color;
    sidebar->show_color(color);
    status->show_color(color);
}

void Glimmerdraw::_choose_color() {
    const Rgba c = tools.context().current_color;
    const std::optional<QColor> chosen = dialogs.choose_rgba(root, QColor(c.r, c.g, c.b, c.a));
    if (!chosen) return;
    const Rgba picked{static_cast<uchar>(chosen->red()), static_cast<uchar>(chosen->green()),
                      static_cast<uchar>(chosen->blue()), static_cast<uchar>(chosen->alpha())};
    _set_color(picked);
    sidebar->remember_color(picked);
}

// The canvas's column holds it beside the canvas and the findings bar: a look among three.
glimmer::TimelineStrip* Glimmerdraw::_timeline() const {
    return canvas->parentWidget()->findChild<glimmer::TimelineStrip*>(QStringLiteral("timeline"),
                                                                      Qt::FindDirectChildrenOnly);
}

void Glimmerdraw::_show_timeline() {
    glimmer::TimelineStrip* timeline = _timeline();
    timeline->setVisible(timeline->wanted || document.animation_count() > 1);
    canvas->set_underlay(timeline->onion_picture());
}

void Glimmerdraw::update_canvas() {
    canvas->update_canvas();
}

QImage Glimmerdraw::_frame_as_shown() const {
    return tools.shown_frame();
}

void Glimmerdraw::_show_problem(const glimmer::Problem& problem) {
    dialogs.show_error(root, problem.title(), problem.describe());
}

void Glimmerdraw::add_frame(int size) {
    if (size < 1 || size > glimmer::MAX_FRAME_SIDE || document.frames().count(size)) return;
    (void)document.add_frame(size, glimmer::resize_lanczos(document.frames().begin()->second, size, size));
}

void Glimmerdraw::remove_frame(int size) {
    (void)document.remove_frame(size);
}

void Glimmerdraw::_add_size_dialog() {
    // The sizes "Add Size..." offers, largest first; any other side from 1 to 1024 may be typed.
    static const std::vector<int> kCommonSizes = {1024, 512, 256, 128, 96, 64, 48, 40, 32, 24, 20, 16};
    std::set<int> taken;
    for (const auto& [size, image] : document.frames()) taken.insert(size);
    // Proposed: the largest standard icon size (an ICO file's, up to 256) the icon lacks; with
    // all of those there, the smallest larger one (512 before 1024).
    const auto lacking = [&](int side) { return !taken.count(side); };
    const auto standard = std::find_if(kCommonSizes.begin(), kCommonSizes.end(),
                                       [&](int side) { return side <= glimmer::ICO_MAX_SIDE && lacking(side); });
    const auto larger = std::find_if(kCommonSizes.rbegin(), kCommonSizes.rend(), lacking);
    const int proposed = standard != kCommonSizes.end() ? *standard : larger != kCommonSizes.rend() ? *larger : 0;
    const std::optional<int> side =
        dialogs.ask_size(root, QStringLiteral("Add Size"), QStringLiteral("Frame size in pixels (1\u20131024):"),
                         kCommonSizes, taken, proposed, 1, glimmer::MAX_FRAME_SIDE);
    if (side) add_frame(*side);
}

void Glimmerdraw::_select_frame(int size) {
    document.set_active_frame(size);
}

// The frames run from the largest to the smallest.
void Glimmerdraw::_select_next_frame(int step) {
    const FrameMap& frames = document.frames();
    const auto it = frames.find(document.active_frame());
    if (step > 0 && it != frames.begin()) _select_frame(std::prev(it)->first);
    if (step < 0 && std::next(it) != frames.end()) _select_frame(std::next(it)->first);
}

// ---- The steps of the one refresh --------------------------------------------------------------

void Glimmerdraw::_forget_selection() {
    tools.forget();
}

void Glimmerdraw::_forget_frame_views() {
    canvas->_forget_frame_views();
}

void Glimmerdraw::_set_frame_select_var(int size) {
    frame_manager->set_frame_select_var(size);
    preview_strip->set_active(size);
}

void Glimmerdraw::_rebuild_frame_rows() {
    frame_manager->rebuild_frame_rows();
}

void Glimmerdraw::_show_locks() {
    frame_manager->show_locks();
}

void Glimmerdraw::_show_storage() {
    frame_manager->show_storage();
}

void Glimmerdraw::_show_hotspot() {
    canvas->overlay_changed();
}

void Glimmerdraw::_refresh_thumbnails(std::span<const glimmer::ChangedArea> changed) {
    frame_manager->refresh_thumbnails(backdrop, changed);
    preview_strip->refresh();
}

// The canvas image and the screen follow for the changed blocks alone, which shows exactly
// what a full redraw would.
void Glimmerdraw::_show_changed_pixels(std::span<const glimmer::PixelPos> pixels) {
    if (!canvas->take_frame_pixels(pixels)) return update_canvas();
    // The strip first: the canvas's repaint paints the whole window's pending updates at once.
    preview_strip->show_changed_pixels(document.active_frame(), pixels);
    canvas->repaint_pixels(pixels);
}
