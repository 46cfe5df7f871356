#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <span>

#include "app/dialogs.h"
#include "document/frame_set.h"
#include "document/icon_document.h"
#include "document/rgba.h"
#include "editing/backdrop.h"
#include "editing/editor_canvas.h"
#include "export/export.h"
#include "icofile/ico_storage.h"
#include "layerfile/layered_document.h"
#include "open_save/vector_renderer.h"
#include "panels/color_sidebar.h"
#include "panels/frame_manager.h"
#include "panels/open_status.h"
#include "panels/status_fields.h"
#include "panels/tool_bar.h"
#include "result/result.h"
#include "tools/tool_box.h"

class QBoxLayout;
class QMainWindow;
class QMenu;
class QObject;

namespace glimmer {
class PreviewStrip;
class TimelineStrip;
class ShortcutFilter;
class FileDropFilter;
class FindingsBar;
class FrameRegenerator;
class ModalWait;
class OpenWorker;
class CloseGuard;
struct OpenResult;
enum class IcoPreset;
}  // namespace glimmer

// The editor: owns the document, the tools and every widget it creates, wires them together
// and refreshes the views from the document's one change report. One object per process.
// State lives where it is shown or used: the tools' in the ToolBox, the view's in the canvas,
// the panels' in the panels; the methods here are the commands of the menus and keys.
class Glimmerdraw {
public:
    static constexpr std::array<int, 5> ALL_SIZES = glimmer::ALL_SIZES;
    static constexpr int MAX_UNDO = glimmer::IconDocument::MAX_UNDO;
    using Rgba = glimmer::Rgba;
    using FrameMap = glimmer::FrameMap;

    explicit Glimmerdraw(QMainWindow* root, glimmer::Dialogs dialogs = glimmer::Dialogs::standard());
    ~Glimmerdraw();
    Glimmerdraw(const Glimmerdraw&) = delete;
    Glimmerdraw& operator=(const Glimmerdraw&) = delete;

    // ---- Start-up (app/) -------------------------------------------------------------------
    QMainWindow* root;
    glimmer::Dialogs dialogs;
    QString resource_dir;
    std::optional<QPixmap> _window_icon_ref;  // set only when the override icon's fallback ran
    void _set_window_icon();
    glimmer::CloseGuard* _close_guard = nullptr;  // asks before the main window closes

    // ---- Document (document/) ----------------------------------------------------------------
    // The frames, locks, active frame, file and history. Every change it reports reaches the
    // views through _on_document_changed, the one place that refreshes them.
    glimmer::IconDocument document;
    void _on_document_changed(const glimmer::DocumentChange& change);
    // Makes the frames that Save makes from the master, off the GUI thread, whenever the
    // document reports that they may have changed; the document takes them when they come.
    std::unique_ptr<glimmer::FrameRegenerator> regenerator;
    std::unique_ptr<glimmer::VectorRenderer> vector_renderer;  // a layered document's vector layers
    // Blocks until the newest of those frames have reached the document (tests, benchmarks).
    void wait_for_regeneration();
    // Records the frames before an edit; the step is settled when the edit ends.
    void _push_undo();
    // What a tool has under way ends first (floating pixels go back instead of an undo).
    void undo();
    void redo();
    // A frame of `size` (1 to 1024) that the document lacks, made from the largest frame with
    // Lanczos, unlocked; and the removal of any frame but the last. One undo step each.
    void add_frame(int size);
    void remove_frame(int size);
    void _add_size_dialog();
    void _select_frame(int size);
    // Page Up and Page Down: the next larger (step > 0) or smaller frame becomes the active one.
    void _select_next_frame(int step);

    // ---- Tools and canvas (tools/, editing/) ---------------------------------------------------
    // Every tool, the current one and the context they work through: the current colour, the
    // options, the selection and the stroke under way.
    glimmer::ToolBox tools;
    void _set_tool(const QString& tool);
    // The current colour (the tools' context) and every view of it.
    void _set_color(Rgba color);
    void _choose_color();
    // The canvas with its view of each frame (scale_factor, ...) and the tools' overlay.
    glimmer::EditorCanvas* canvas = nullptr;
    void update_canvas();
    // The active frame with the floating pixels over it, as the canvas shows it.
    QImage _frame_as_shown() const;
    // Every frame at 1x and 2x under the canvas; a click on one selects it.
    glimmer::PreviewStrip* preview_strip = nullptr;
    // The timeline of animation frames under the canvas (found by its object name, "timeline",
    // in the canvas's column).
    glimmer::TimelineStrip* _timeline() const;
    // The strip shows for an animation, or when asked for; the canvas shows the onion skin.
    void _show_timeline();
    // Above the canvas: what the checker found in the icon file last opened, until closed.
    glimmer::FindingsBar* findings_bar = nullptr;
    // What shows through transparent pixels everywhere; remembered between runs.
    glimmer::Backdrop backdrop;
    static glimmer::Backdrop _remembered_backdrop();
    void _set_backdrop(const glimmer::Backdrop& chosen);
    void _choose_backdrop_color();
    void _show_backdrop_choice();  // the Background menu checks the current choice
    void _set_grid_shown(bool shown);
    // The clipboard (clipboard_tools.cpp). Copy takes the floating pixels as they float, else
    // the selected ones, else the whole frame, as a picture with its alpha; Cut copies and then
    // clears what it copied, one undo step. Paste floats the clipboard's picture at the
    // top-left of the visible part of the frame, at its own size, cut where it passes the
    // frame's edge, with the select tool chosen. Paste as New Frame makes a frame of the
    // picture (frame_from_picture), the active one; where a frame of that side exists, the
    // status bar says so and the picture floats at that frame's top-left corner instead.
    // With no picture on the clipboard, the status bar says so and nothing changes. The picture
    // is decoded on the opener's thread as an open is (is_opening() meanwhile, cancel_open()).
    void copy_selection();
    void cut_selection();
    void paste();
    void paste_as_new_frame();
    void _paste_in_background(bool as_new_frame);
    void _show_message(const QString& text);
    // Copy, Cut, Paste and Paste as New Frame: true when the key was one of them.
    bool _on_clipboard_key(glimmer::ToolKey key);

    // ---- Files (file_commands.cpp, export_commands.cpp) ---------------------------------------
    // Open starts in the document's folder (else the one a dialog last went to).
    void open_icon_dialog();
    // File › Open Recent: `path` opens as Open opens it; one that is no longer there is said
    // ("Open Error") and taken off the menu.
    void open_recent(const QString& path);
    // The document's file, or empty when the document is no file's (at start, after New).
    QString _document_file() const;
    // Starts opening `path` on the opener's thread and returns. Meanwhile the window paints and
    // takes no input but Escape and the status bar's Cancel (cancel_open), and a close request,
    // which cancels too; the result is applied when it arrives.
    void open_icon(const QString& path);
    void open_from_cli(const QString& path);
    // The end of an open of `path`: "Open Error", or the document becomes the file's.
    void _apply_open_result(const QString& path, glimmer::OpenResult result);
    void _open_program_group(const QString& path, const glimmer::OpenedProgram& program, const QString& words);
    bool is_opening() const;
    // The open's result is dropped and its work stopped; the document stays as it was.
    void cancel_open();
    std::unique_ptr<glimmer::OpenWorker> opener;
    std::unique_ptr<glimmer::ModalWait> _open_wait;
    glimmer::OpenStatus* open_status = nullptr;  // "Opening NAME…", a busy bar and Cancel
    void _setup_open_status();
    void _end_open_wait();
    // Both return true when the file was written.
    bool save_icon();
    bool save_as_icon();
    // Writes the document to `path` as an ICO file, or as an ICNS file when `kind` is Icns.
    bool _save_multi_res_ico(const QString& path, glimmer::FileKind kind);
    bool _save_animation(const QString& path);
    // File › Export... (export_commands.cpp): the Export dialog, starting from the last choice
    // (the document's name and, at first, its folder), with the plan of every choice shown in
    // it; then every file of the chosen targets, written as one set. True when written; a
    // failure is shown as "Export Error".
    bool export_dialog();
    glimmer::ExportSource _export_source() const;
    glimmer::ExportChoice _initial_export_choice() const;
    // Export Frame as PNG (export_commands.cpp): the active frame as the canvas shows it, an
    // 8-bit RGBA PNG picture at `path`. The document and its file stay as they were. True when
    // the file was written; a failure is shown as "Export Error".
    bool export_frame_png_dialog();
    bool export_frame_png(const QString& path);
    // Export Frame as OpenRaster (layered_files.cpp): the active frame's layers as a .ora file.
    bool export_frame_ora_dialog();
    bool export_frame_ora(const QString& path);
    // Open of a Glimmerdraw document or an OpenRaster image into the document's layers: false
    // when the file at `path` is neither (the usual open takes it); true when it was opened or
    // its refusal shown.
    bool _open_layered(const QString& path);
    // Save as a Glimmerdraw document, which keeps the layers. True when written.
    bool _save_layered(const QString& path);
    glimmer::LayeredDocument _layered_record() const;
    // A name Save takes for a picture of the active frame rather than an icon: it ends in ".png".
    static bool is_png_name(const QString& path);
    // The error box of `problem`: its title and its sentence.
    void _show_problem(const glimmer::Problem& problem);
    // Asks "Unsaved Changes" when the document is modified; true when the action that is
    // about to drop the document (Quit, close, New, Open, a dropped file) may go on.
    bool _confirm_discard();
    QString _document_name() const;  // the file's name, or "Untitled"
    void _update_file_status();
    void _quit();

    // ---- Menus and panels (menus.cpp, view_commands.cpp) ---------------------------------------
    QMenu* file_menu = nullptr;
    QMenu* edit_menu = nullptr;
    QMenu* view_menu = nullptr;
    QMenu* background_menu = nullptr;
    QMenu* tools_menu = nullptr;
    QMenu* storage_menu = nullptr;
    void _setup_menu();
    void _setup_edit_menu();
    void _setup_view_menu();
    void _setup_storage_menu();
    void _setup_recent_menu();
    void _setup_help_menu();  // after the Tools menu: the last
    // Help › Keyboard Shortcuts (made from the tool registry and the commands' keys) and
    // Help › About Glimmerdraw (the version, the licence, where the documentation is).
    void show_keyboard_shortcuts();
    void show_about();
    // "NAME – Glimmerdraw v6.2", with "•" before NAME while modified; without a file and
    // unmodified, "Glimmerdraw v6.2".
    void _update_title();
    void new_icon();
    void _bind_shortcuts();
    glimmer::ShortcutFilter* _shortcut_filter = nullptr;
    glimmer::FileDropFilter* _drop_filter = nullptr;
    void _accept_dropped_files();
    glimmer::ToolBar* toolbar = nullptr;
    glimmer::ColorSidebar* sidebar = nullptr;
    glimmer::FrameManager* frame_manager = nullptr;
    std::unique_ptr<glimmer::StatusFields> status;
    // File › Storage › Presets: every size's storage, one undo step; and how Save encodes the
    // entries it makes: the last preset's (Smallest: PNGs by zopfli).
    void apply_storage_preset(glimmer::IcoPreset preset);
    glimmer::EntryEncodeOptions save_encoding;

private:
    // The steps of construction: each builds its part of the window and wires it.
    void _setup_toolbar(QBoxLayout* outer);
    void _setup_sidebar(QBoxLayout* body);
    void _setup_canvas(QBoxLayout* body);
    void _setup_frame_manager(QBoxLayout* body);
    // The Layers panel (layer_commands.cpp), found among the window's children.
    void _setup_layers_panel(QBoxLayout* body);
    void _show_layers(const glimmer::DocumentChange& change);
    void _setup_appearance_menu();
    // A layered document's frames made from each layer's master.
    void _regenerate_layers();
    void _setup_status_bar();
    void _setup_tools();
    void _setup_tools_menu();
    // The steps of the one refresh (_on_document_changed).
    void _forget_selection();
    void _forget_frame_views();
    void _set_frame_select_var(int size);
    void _rebuild_frame_rows();
    void _show_locks();
    void _show_storage();
    void _show_hotspot();
    // The thumbnails and the strip follow the frames; `changed` may say where they changed.
    void _refresh_thumbnails(std::span<const glimmer::ChangedArea> changed = {});
    // The canvas follows changed pixels of the active frame: exactly these, or all within a
    // rectangle of the frame.
    void _show_changed_pixels(std::span<const glimmer::PixelPos> pixels);
    void _show_changed_area(const QRect& area);
};

// The heading font of the panels: "Segoe UI" 10 pt bold, or the platform's UI family.
class QFont;
QFont panel_heading_font();

// Free functions of the entry (the others, load_icon_safe and generate_placeholder_icon, are
// the tool bar's: panels/tool_bar.h).
void addIcon(QMainWindow* root);
// The size the main window opens at: what its regions ask for, within nine tenths of the free
// area of its screen (the rest leaves room for the window manager's frame), and never below
// what its regions need, which fits a 1280 x 800 screen at scale 1 and 2.
class QWidget;
QSize initial_window_size(const QWidget& window);
// Where the widgets have windows of their own (QT_USE_NATIVE_WINDOWS=1), the window of each
// widget with an object name is titled with it, so that tools outside the program (xwininfo)
// can find the controls on the screen. Nothing otherwise.
void name_native_windows(QWidget* window);
