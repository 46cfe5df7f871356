// The File menu, New and the application-wide keys.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "app/glimmerdraw.h"
#include "panels/file_drop_filter.h"
#include "panels/shortcut_filter.h"

namespace glimmer {

QString ShortcutFilter::action_for(const QKeyEvent& event) {
    // The key, not the text it types: Caps Lock changes the text ("P") but not the key or
    // the modifiers, while Shift is a modifier.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (event.key() == Qt::Key_Z) return QStringLiteral("undo");
        if (event.key() == Qt::Key_Y) return QStringLiteral("redo");
        return {};
    }
    if (mods != Qt::NoModifier) return {};
    switch (event.key()) {
        case Qt::Key_P:
            return QStringLiteral("pencil");
        case Qt::Key_E:
            return QStringLiteral("eraser");
        case Qt::Key_F:
            return QStringLiteral("fill");
        case Qt::Key_D:
            return QStringLiteral("dropper");
        default:
            return {};
    }
}

namespace {
// A widget that takes typed text: there a letter is a letter and Control+z its own undo.
bool takes_text(const QWidget* widget) {
    return widget && (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
                      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
                      (qobject_cast<const QComboBox*>(widget) && static_cast<const QComboBox*>(widget)->isEditable()));
}
}  // namespace

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    // A key press that nobody accepts travels up from the focused widget to its parents, and
    // the filter sees it at each of them: act only on its first receiver.
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    const bool first_receiver = focus ? widget == focus : widget->isWindow();
    if (!first_receiver) return false;
    // Only in the main window, while it is the active one, and never in a text field.
    if (!main_window || QApplication::activeWindow() != main_window || widget->window() != main_window) return false;
    if (takes_text(focus)) return false;

    const QString action = action_for(*static_cast<QKeyEvent*>(event));
    if (action == QLatin1String("undo")) {
        if (on_undo) on_undo();
    } else if (action == QLatin1String("redo")) {
        if (on_redo) on_redo();
    } else if (!action.isEmpty()) {
        if (on_tool) on_tool(action);
    }
    return false;  // the key goes on to its widget
}

namespace {
QString first_local_file(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}
}  // namespace

bool FileDropFilter::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (first_local_file(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = first_local_file(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (on_drop) on_drop(path);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace glimmer

void Glimmerdraw::_setup_menu() {
    // "&File": Alt+F opens the menu. The keys act in the main window only (the actions'
    // window context), never in a dialog over it.
    file_menu = root->menuBar()->addMenu(QStringLiteral("&File"));
    file_menu->setTearOffEnabled(false);
    auto add = [this](const QString& text, const QKeySequence& keys, std::function<void()> act) {
        QAction* action = file_menu->addAction(text, std::move(act));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
    };
    add(QStringLiteral("New"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { new_icon(); });
    add(QStringLiteral("Open"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { open_icon_dialog(); });
    file_menu->addSeparator();
    add(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save_icon(); });
    add(QStringLiteral("Save As"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { save_as_icon(); });
    file_menu->addSeparator();
    add(QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { _quit(); });
}

// Closing the window asks about unsaved changes (the close guard); once it has closed, the
// event loop ends (when there is one: tests call this without).
void Glimmerdraw::_quit() {
    if (root->close() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::quit();
}

// A file dropped on the window opens like Open, after the unsaved-changes question. Both
// come once the drop has been answered: the program the file was dragged from waits for that
// answer, and would otherwise hang while the question is open or a picture renders.
void Glimmerdraw::_accept_dropped_files() {
    _drop_filter = new glimmer::FileDropFilter;
    _drop_filter->on_drop = [this](const QString& path) {
        QTimer::singleShot(0, root, [this, path] {
            if (_confirm_discard()) open_icon(path);
        });
    };
    root->setAcceptDrops(true);
    root->installEventFilter(_drop_filter);
}

void Glimmerdraw::new_icon() {
    if (!_confirm_discard()) return;
    const std::optional<int> master =
        dialogs.ask_integer(root, QStringLiteral("New Icon"), QStringLiteral("Master Size (32\u2013256):"), 32, 256);
    if (!master) return;
    _init_frames(*master);
    locked_frames.clear();
    // A new document starts a new history (a snapshot of other sizes has nothing to restore
    // here) and is saved under a name the user chooses.
    undo_stack.clear();
    redo_stack.clear();
    _undo_step_open = false;
    _file_path_is_ico = false;
    _file_path_names_document = false;
    _after_document_replaced();
    _mark_clean();
}

void Glimmerdraw::_after_document_replaced() {
    _set_frame_select_var(active_frame);
    _rebuild_frame_rows();
    update_canvas();
    _refresh_thumbnails();
}

void Glimmerdraw::_bind_shortcuts() {
    _shortcut_filter = new glimmer::ShortcutFilter;
    _shortcut_filter->main_window = root;
    _shortcut_filter->on_undo = [this] { undo(); };
    _shortcut_filter->on_redo = [this] { redo(); };
    _shortcut_filter->on_tool = [this](const QString& tool) { _set_tool(tool); };
    qApp->installEventFilter(_shortcut_filter);

    // Zoom keys, in the main window only: Control+plus and Control+minus step around the
    // view's centre (the keypad's keys match too), Control+0 fits the frame to the canvas.
    // Control+= zooms in as well: on keyboards where plus is Shift+=, it is the same key.
    auto add_key = [this](const QList<QKeySequence>& keys, std::function<void()> act) {
        auto* action = new QAction(root);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, std::move(act));
        root->addAction(action);
    };
    add_key({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { _zoom(+1); });
    add_key({QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { _zoom(-1); });
    add_key({QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { _zoom_to_fit(); });
}
