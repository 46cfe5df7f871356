// Construction order and the layout of the main window.
#include "app/glimmerdraw.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QMainWindow>
#include <QVBoxLayout>
#include <functional>

#include "app/modal_wait.h"
#include "glimmer_version.h"
#include "open_save/frame_regenerator.h"
#include "open_save/open_worker.h"
#include "panels/file_drop_filter.h"
#include "panels/shortcut_filter.h"
#include "resources/app_dir.h"

namespace {

// Lets the main window close only when `may_close` agrees: the close button, the window
// manager, Alt+F4 and Quit all arrive here as a close event.
class CloseGuard : public QObject {
public:
    explicit CloseGuard(std::function<bool()> may_close) : may_close_(std::move(may_close)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (may_close_()) return false;
        event->ignore();
        return true;
    }

private:
    std::function<bool()> may_close_;
};

}  // namespace

QFont panel_heading_font() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Segoe UI")) ? QFont(QStringLiteral("Segoe UI"))
                                                                                : QApplication::font();
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

Glimmerdraw::Glimmerdraw(QMainWindow* root_window, glimmer::Dialogs dialog_seam)
    : root(root_window), dialogs(std::move(dialog_seam)) {
    root->setWindowTitle(QStringLiteral("Glimmerdraw v" GLIMMER_VERSION));
    resource_dir = glimmer::ensure_resources(
        [this](const QString& title, const QString& text) { dialogs.show_error(root, title, text); });
    toolbar_images.clear();
    _set_window_icon();

    scale_factor = 32;
    current_color = {0, 0, 0, 255};
    current_tool = QStringLiteral("pencil");
    is_drawing = false;
    backdrop = _remembered_backdrop();

    // The regions: tool bar across the top, then sidebar | canvas | frame manager.
    auto* central = new QWidget;
    _outer_layout = new QVBoxLayout(central);
    _outer_layout->setContentsMargins(0, 0, 0, 0);
    _outer_layout->setSpacing(0);
    _body_layout = new QHBoxLayout;
    _body_layout->setContentsMargins(0, 0, 0, 0);
    _body_layout->setSpacing(0);
    _outer_layout->addLayout(_body_layout, 1);
    root->setCentralWidget(central);

    _setup_menu();
    _setup_edit_menu();
    _setup_view_menu();
    _setup_toolbar();
    _setup_sidebar();
    _setup_canvas();
    _setup_shape_tools();
    _setup_selection();
    _setup_frame_manager();
    _setup_status_bar();
    _bind_shortcuts();
    _accept_dropped_files();
    _setup_tools_menu();  // the last menu
    regenerator = std::make_unique<glimmer::FrameRegenerator>(
        [this](const QImage& master, const FrameMap& made) { document.take_regenerated(master, made); });
    // The first showing of the document: rows, canvas, thumbnails and status, as after New.
    _on_document_changed({glimmer::DocumentChange::everything()});
    document.on_change = [this](const glimmer::DocumentChange& change) { _on_document_changed(change); };

    _setup_open_status();
    _close_guard = new CloseGuard([this] {
        if (!_closing) _closing = _confirm_discard();
        return _closing;
    });
    root->installEventFilter(_close_guard);
}

Glimmerdraw::~Glimmerdraw() {
    // Work still running is stopped, and its thread ended, before anything it reports to goes.
    regenerator.reset();
    opener.reset();
    _open_wait.reset();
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
