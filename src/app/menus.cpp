// The File and Edit menus, New, the storage presets and the application-wide keys.
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QThread>
#include <QTimer>

#include "app/glimmerdraw.h"
#include "app/recent_files.h"
#include "icofile/ico_presets.h"
#include "panels/command_keys.h"
#include "panels/file_drop_filter.h"
#include "panels/findings_bar.h"
#include "panels/shortcut_filter.h"
#include "panels/storage_menu.h"

void Glimmerdraw::_setup_menu() {
    // "&File": Alt+F opens the menu. The keys act in the main window only (the actions'
    // window context), never in a dialog over it.
    file_menu = root->menuBar()->addMenu(QCoreApplication::translate("Glimmerdraw", "&File"));
    file_menu->setTearOffEnabled(false);
    using glimmer::Command;
    auto add = [this](Command command, std::function<void()> act) {
        glimmer::add_command(file_menu, command, Qt::WindowShortcut, std::move(act));
    };
    add(Command::New, [this] { new_icon(); });
    add(Command::Open, [this] { open_icon_dialog(); });
    _setup_recent_menu();
    file_menu->addSeparator();
    add(Command::Save, [this] { save_icon(); });
    add(Command::SaveAs, [this] { save_as_icon(); });
    file_menu->addSeparator();
    add(Command::Export, [this] { export_dialog(); });
    file_menu->addAction(QCoreApplication::translate("Glimmerdraw", "Export Frame as PNG..."),
                         [this] { export_frame_png_dialog(); });
    file_menu->addAction(QCoreApplication::translate("Glimmerdraw", "Export Frame as OpenRaster..."),
                         [this] { export_frame_ora_dialog(); });
    file_menu->addSeparator();
    _setup_storage_menu();
    file_menu->addSeparator();
    add(Command::Quit, [this] { _quit(); });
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

// A new document starts a new history (a snapshot of other sizes has nothing to restore
// here) and is saved under a name the user chooses.
void Glimmerdraw::new_icon() {
    if (!_confirm_discard()) return;
    const std::optional<int> master =
        dialogs.ask_integer(root, QCoreApplication::translate("Glimmerdraw", "New Icon"),
                            QCoreApplication::translate("Glimmerdraw", "Master Size (32–256):"), 32, 256);
    if (!master) return;
    document.new_document(*master);
    findings_bar->hide();  // they were about the file, which the document no longer is
}

void Glimmerdraw::_bind_shortcuts() {
    _shortcut_filter = new glimmer::ShortcutFilter;
    _shortcut_filter->main_window = root;
    _shortcut_filter->on_undo = [this] { undo(); };
    _shortcut_filter->on_redo = [this] { redo(); };
    _shortcut_filter->on_tool = [this](const QString& tool) { _set_tool(tool); };
    _shortcut_filter->on_frame_step = [this](int step) { _select_next_frame(step); };
    _shortcut_filter->on_edit = [this](glimmer::ToolKey key) {
        // While Space is held on the canvas, the arrows draw on (a selection's drag too).
        using glimmer::ToolKey;
        const bool arrow = key == ToolKey::Left || key == ToolKey::Right || key == ToolKey::Up ||
                           key == ToolKey::Down || key == ToolKey::Left8 || key == ToolKey::Right8 ||
                           key == ToolKey::Up8 || key == ToolKey::Down8;
        if (arrow && canvas->keyboard_cursor.stroking) return false;
        return _on_clipboard_key(key) || tools.key(key);
    };
    qApp->installEventFilter(_shortcut_filter);
}

// Undo, Redo, the clipboard and the selection. Their keys are the editor's keys (the shortcut
// filter, which leaves them to a text field that has the focus); the menu shows them, and takes
// them only while it is open.
void Glimmerdraw::_setup_edit_menu() {
    edit_menu = root->menuBar()->addMenu(QCoreApplication::translate("Glimmerdraw", "&Edit"));
    using glimmer::Command;
    auto add = [this](Command command, std::function<void()> act) {
        glimmer::add_command(edit_menu, command, Qt::WidgetShortcut, std::move(act));
    };
    auto tool_key = [this](glimmer::ToolKey key) { return [this, key] { tools.key(key); }; };
    using glimmer::ToolKey;
    add(Command::Undo, [this] { undo(); });
    add(Command::Redo, [this] { redo(); });
    edit_menu->addSeparator();
    add(Command::Cut, [this] { cut_selection(); });
    add(Command::Copy, [this] { copy_selection(); });
    add(Command::Paste, [this] { paste(); });
    add(Command::PasteNewFrame, [this] { paste_as_new_frame(); });
    edit_menu->addSeparator();
    add(Command::Delete, tool_key(ToolKey::Delete));
    add(Command::SelectAll, tool_key(ToolKey::SelectAll));
    add(Command::SelectNone, tool_key(ToolKey::SelectNone));
}

// File › Open Recent, made from the settings each time it opens.
void Glimmerdraw::_setup_recent_menu() {
    QMenu* recent = file_menu->addMenu(QCoreApplication::translate("Glimmerdraw", "Open Recent"));
    QObject::connect(recent, &QMenu::aboutToShow, [this, recent] {
        glimmer::recent_files::fill_menu(recent, [this](const QString& path) { open_recent(path); });
    });
}

void Glimmerdraw::_setup_storage_menu() {
    storage_menu = file_menu->addMenu(QCoreApplication::translate("Glimmerdraw", "Storage"));
    auto* frame_menu = storage_menu->addMenu(QCoreApplication::translate("Glimmerdraw", "Active Frame"));
    QObject::connect(frame_menu, &QMenu::aboutToShow,
                     [this, frame_menu] { glimmer::fill_storage_menu(frame_menu, document, document.active_frame()); });
    auto* presets = storage_menu->addMenu(QCoreApplication::translate("Glimmerdraw", "Presets"));
    const std::pair<const char*, glimmer::IcoPreset> kPresets[] = {
        {QT_TRANSLATE_NOOP("Glimmerdraw", "Modern"), glimmer::IcoPreset::Modern},
        {QT_TRANSLATE_NOOP("Glimmerdraw", "Classic"), glimmer::IcoPreset::Classic},
        {QT_TRANSLATE_NOOP("Glimmerdraw", "Smallest"), glimmer::IcoPreset::Smallest}};
    for (const auto& [name, preset] : kPresets)
        presets->addAction(QCoreApplication::translate("Glimmerdraw", name),
                           [this, preset] { apply_storage_preset(preset); });
}

void Glimmerdraw::apply_storage_preset(glimmer::IcoPreset preset) {
    glimmer::StorageChoices choices;
    for (const auto& [size, image] : document.frames()) {
        if (size > glimmer::ICO_MAX_SIDE) continue;  // never written into an icon file
        std::vector<glimmer::EntryStorage> entries = glimmer::preset_storages(preset, size);
        glimmer::StorageChoice& choice = choices[size];
        choice.frame = entries.front();
        choice.variants.assign(entries.begin() + 1, entries.end());
    }
    document.set_storages(choices);
    save_encoding = glimmer::preset_encode_options(preset);
}
