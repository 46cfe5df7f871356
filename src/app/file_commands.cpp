// Open, Save and Save As, and the question before unsaved changes are dropped.
#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QStatusBar>

#include "app/glimmerdraw.h"
#include "app/modal_wait.h"
#include "app/recent_files.h"
#include "icnsfile/icns.h"
#include "open_save/animation_save.h"
#include "open_save/layered_open.h"
#include "open_save/open_save.h"
#include "open_save/open_worker.h"
#include "panels/findings_bar.h"

namespace {
// The first filter shows everything that opens; the file's content decides how it is read.
const QString kOpenFilters = QStringLiteral(
    "All Supported Files (*.glimmer *.ico *.cur *.ani *.icns *.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora *.exe "
    "*.dll *.icl *.cpl *.scr *.mun *.res);;"
    "Glimmerdraw Documents (*.glimmer);;"
    "Icons (*.ico *.cur *.icns);;Cursors (*.cur *.ani);;Images (*.png *.bmp *.jpg *.jpeg *.gif *.svg *.svgz *.ora);;"
    "Programs and Libraries (*.exe *.dll *.icl *.cpl *.scr *.mun *.res);;All Files (*)");
const QString kSaveFilters = QStringLiteral(
    "Glimmerdraw Document (*.glimmer);;Windows Icon (*.ico);;macOS Icon (*.icns);;Windows Cursor (*.cur);;"
    "Windows Animated Cursor (*.ani);;All Files "
    "(*)");

// A name ending in .icns saves the document as ICNS, one ending in .cur as a cursor; every other
// name as ICO.
glimmer::FileKind save_kind(const QString& path) {
    if (path.endsWith(QLatin1String(".glimmer"), Qt::CaseInsensitive)) return glimmer::FileKind::Layered;
    if (path.endsWith(QLatin1String(".icns"), Qt::CaseInsensitive)) return glimmer::FileKind::Icns;
    if (path.endsWith(QLatin1String(".ani"), Qt::CaseInsensitive)) return glimmer::FileKind::AnimatedCursor;
    return glimmer::is_cursor_name(path) ? glimmer::FileKind::Cursor : glimmer::FileKind::Icon;
}

// The frames written to `path`: as ICNS, or as ICO or CUR with `options`.
glimmer::Result<void> write_icon_file(const QString& path, const glimmer::FrameMap& frames, glimmer::FileKind kind,
                                      const glimmer::IconFileOptions& options) {
    QString error;
    const bool written = kind == glimmer::FileKind::Icns
                             ? glimmer::write_icns_file(path, frames, &error)
                             : glimmer::write_ico_file(path, frames, &error, glimmer::StreamTarget::Refuse, options);
    if (!written) return glimmer::Problem::of(glimmer::Problem::Kind::SaveFailed, error);
    return {};
}

// The frames a file of `kind` leaves out: those larger than an ICO or CUR file holds, the sides
// an ICNS file has no element for.
std::vector<int> left_out(const glimmer::FrameMap& frames, glimmer::FileKind kind) {
    std::vector<int> sizes;
    for (const auto& [size, image] : frames) {
        const bool held =
            kind == glimmer::FileKind::Icns ? !glimmer::icns_storages(size).isEmpty() : size <= glimmer::ICO_MAX_SIDE;
        if (!held) sizes.push_back(size);
    }
    return sizes;
}

// "Saved “icon.ico”.", and which frames it leaves out.
QString saved_message(const QString& path, const std::vector<int>& out, glimmer::FileKind kind) {
    const QString saved = QStringLiteral("Saved \u201c%1\u201d").arg(QFileInfo(path).fileName());
    if (out.empty()) return saved + QLatin1Char('.');
    // "a", "a and b", "a, b and c"
    const auto listed = [](const QStringList& items) {
        return items.size() == 1 ? items.front()
                                 : QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) +
                                       QStringLiteral(" and ") + items.back();
    };
    QStringList sides;
    for (int size : out) sides << QStringLiteral("%1 \u00d7 %1").arg(size);
    const QString frames =
        (sides.size() == 1 ? QStringLiteral("the %1 frame") : QStringLiteral("the %1 frames")).arg(listed(sides));
    QStringList held;
    for (auto it = glimmer::icns_sides().rbegin(); it != glimmer::icns_sides().rend(); ++it)
        held << QString::number(*it);
    const QString why = kind == glimmer::FileKind::Icns
                            ? QStringLiteral("an ICNS file holds only the sizes %1").arg(listed(held))
                            : QStringLiteral("an icon file holds sizes up to %1").arg(glimmer::ICO_MAX_SIDE);
    return QStringLiteral("%1 without %2: %3.").arg(saved, frames, why);
}

// Save writes over an icon or a cursor without asking; a picture would be replaced by icon
// data, so for that it asks for a name.
glimmer::FileKind file_kind(const glimmer::OpenResult& result) {
    if (result.is_vector) return glimmer::FileKind::Vector;
    if (result.is_ani) return glimmer::FileKind::AnimatedCursor;
    // An X11 cursor is saved under a new name, as a picture is.
    if (!result.animation.empty()) return glimmer::FileKind::Picture;
    if (result.is_cursor) return glimmer::FileKind::Cursor;
    if (result.is_ico) return glimmer::FileKind::Icon;
    if (result.is_icns) return glimmer::FileKind::Icns;
    return glimmer::FileKind::Picture;
}
}  // namespace

void Glimmerdraw::open_icon_dialog() {
    if (!_confirm_discard()) return;
    const QString path = dialogs.open_file(root, QStringLiteral("Open Icon"), kOpenFilters,
                                           glimmer::recent_files::start_folder(_document_file()));
    if (path.isEmpty()) return;
    glimmer::recent_files::remember_folder(path);
    open_icon(path);
}

void Glimmerdraw::open_recent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        glimmer::recent_files::remove(path);
        return _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::RecentFileMissing, path));
    }
    if (!_confirm_discard()) return;
    open_icon(path);
}

QString Glimmerdraw::_document_file() const {
    return document.file_kind() == glimmer::FileKind::None ? QString() : document.file_path();
}

void Glimmerdraw::open_icon(const QString& path) {
    if (_open_layered(path)) return;
    open_status->show_opening(QFileInfo(path).fileName());
    _open_wait->start();
    opener->start(path, [this, path](glimmer::OpenResult result) {
        _end_open_wait();
        _apply_open_result(path, std::move(result));
    });
}

void Glimmerdraw::_apply_open_result(const QString& path, glimmer::OpenResult result) {
    if (result.program) return _open_program_group(path, *result.program, result.error);
    if (!result.ok()) return _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::OpenFailed, result.error));
    findings_bar->show_findings(QFileInfo(path).fileName(), result.findings);
    // What the file held is kept as it is by the next save; only what it lacked is made anew.
    // (Every frame rendered from an SVG counts as held by it.)
    if (!result.note.isEmpty()) root->statusBar()->showMessage(result.note);
    glimmer::recent_files::add(path);
    if (!result.animation.empty())
        return document.replace_from_open_animation(std::move(result.animation), path, file_kind(result),
                                                    std::move(result.animation_source));
    document.replace_from_open(std::move(result.frames), std::move(result.locked), path, file_kind(result),
                               std::move(result.storage), std::move(result.hotspots), std::move(result.vector));
}

// A program's groups: the chosen one opens as the icon or cursor file it makes. The document keeps
// the program's name but counts as a picture of another format, so Save asks for a new name: we
// never write into a program.
void Glimmerdraw::_open_program_group(const QString& path, const glimmer::OpenedProgram& program,
                                      const QString& words) {
    const bool any = std::any_of(program.choices.begin(), program.choices.end(),
                                 [](const glimmer::ProgramGroupChoice& c) { return c.openable; });
    if (!any) return _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::OpenFailed, words));
    const std::optional<size_t> chosen = dialogs.choose_group(root, QFileInfo(path).fileName(), program.choices);
    if (!chosen || *chosen >= program.choices.size() || !program.choices[*chosen].openable) return;
    glimmer::OpenResult result =
        glimmer::open_program_group(program, program.choices[*chosen].group, glimmer::FrameScope::All);
    if (!result.ok())
        return _show_problem(
            glimmer::Problem::of(glimmer::Problem::Kind::OpenFailed, glimmer::name_open_error(path, result.error)));
    findings_bar->show_findings(QFileInfo(path).fileName(), result.findings);
    root->statusBar()->showMessage(
        QStringLiteral("Opened the %1 of %2").arg(program.choices[*chosen].label, QFileInfo(path).fileName()));
    document.replace_from_open(std::move(result.frames), std::move(result.locked), path, glimmer::FileKind::Picture,
                               std::move(result.storage), std::move(result.hotspots), std::move(result.vector));
}

bool Glimmerdraw::is_opening() const {
    return opener->busy();
}

void Glimmerdraw::cancel_open() {
    if (!opener->busy()) return;
    opener->cancel();
    _end_open_wait();
}

void Glimmerdraw::_end_open_wait() {
    _open_wait->end();
    open_status->hide();
}

// The open's place in the status bar, and the wait that goes with it.
void Glimmerdraw::_setup_open_status() {
    open_status = new glimmer::OpenStatus;
    open_status->on_cancel = [this] { cancel_open(); };
    root->statusBar()->addPermanentWidget(open_status);
    opener = std::make_unique<glimmer::OpenWorker>();
    _open_wait = std::make_unique<glimmer::ModalWait>(
        glimmer::ModalWait::Exits{open_status, [this] { cancel_open(); }, [this] { cancel_open(); }});
}

void Glimmerdraw::open_from_cli(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    open_icon(path);
}

bool Glimmerdraw::save_icon() {
    // Without a path, or when the path holds a picture of another format (a PNG or an SVG the
    // user opened), ask for a name rather than write icon data over it. An icon, a cursor or
    // an ICNS file is written again in its own format, where it is.
    const glimmer::FileKind kind = document.file_kind();
    if (kind == glimmer::FileKind::Layered && !document.file_path().isEmpty() && document.animation_count() == 1)
        return _save_layered(document.file_path());
    // A layered document saved to its icon file would lose its layers: Save asks where to keep
    // them.
    if (document.needs_layers() && kind != glimmer::FileKind::AnimatedCursor) return save_as_icon();
    if (document.file_path().isEmpty() ||
        (kind != glimmer::FileKind::Icon && kind != glimmer::FileKind::Cursor && kind != glimmer::FileKind::Icns &&
         kind != glimmer::FileKind::AnimatedCursor) ||
        (kind != glimmer::FileKind::AnimatedCursor && document.animation_count() > 1))
        return save_as_icon();
    return _save_multi_res_ico(document.file_path(), kind);
}

bool Glimmerdraw::save_as_icon() {
    // The document's name with the ending of what Save writes: an icon, a cursor and an ICNS
    // file keep theirs; a picture or an SVG becomes an icon (logo.svg -> logo.ico).
    const glimmer::FileKind kind = document.file_kind();
    // An animation becomes an animated cursor (a Glimmerdraw document keeps one animation frame);
    // a layered document is proposed as a Glimmerdraw document, which keeps its layers.
    const QString ending = kind == glimmer::FileKind::AnimatedCursor || document.animation_count() > 1
                               ? QStringLiteral("ani")
                           : document.needs_layers() || kind == glimmer::FileKind::Layered ? QStringLiteral("glimmer")
                           : kind == glimmer::FileKind::Cursor                             ? QStringLiteral("cur")
                           : kind == glimmer::FileKind::Icns                               ? QStringLiteral("icns")
                                                                                           : QStringLiteral("ico");
    const QString path = dialogs.save_file(root, QStringLiteral("Save Icon"), kSaveFilters, ending,
                                           glimmer::recent_files::proposed_path(_document_file(), ending));
    if (path.isEmpty()) return false;
    glimmer::recent_files::remember_folder(path);
    // A PNG name gets a picture of the active frame, not icon data under a picture's name. That
    // saves only one frame: the document stays unsaved, so an action waiting on this save
    // (New, Open, Quit after "Unsaved Changes") does not go on to drop it.
    if (is_png_name(path)) {
        export_frame_png(path);
        return false;
    }
    return _save_multi_res_ico(path, save_kind(path));
}

bool Glimmerdraw::_save_multi_res_ico(const QString& path, glimmer::FileKind kind) {
    if (kind == glimmer::FileKind::AnimatedCursor) return _save_animation(path);
    // Another file holds one frame of an animation: the others would be lost.
    if (document.animation_count() > 1) {
        _show_problem(glimmer::Problem::of(
            glimmer::Problem::Kind::SaveFailed,
            QStringLiteral("An animation of %1 frames is saved as a Windows Animated Cursor (.ani): an icon or "
                           "cursor file would keep only one of them.")
                .arg(document.animation_count())));
        return false;
    }
    if (kind == glimmer::FileKind::Layered) return _save_layered(path);
    // Regenerate into a copy; the document takes it, and becomes the icon file at `path`, only
    // once the file is safely written. A layered document's frames are its composites, each
    // layer made from its master already.
    QString left_out_of_flat;
    FrameMap regenerated;
    if (document.is_layered()) {
        const glimmer::LayeredDocument layered = _layered_record();
        left_out_of_flat = glimmer::flat_save_leaves_out(layered);
        regenerated = glimmer::flatten_document(layered).frames;
    } else {
        regenerated = glimmer::regenerate_frames(document.frames(), document.locked_frames());
    }
    // A cursor stays a cursor where it is; any file may become one under a ".cur" name.
    glimmer::IconFileOptions options;
    options.storage = document.storage_records();
    options.hotspots = document.hotspots();
    options.encode = save_encoding;
    options.cursor = glimmer::is_cursor_name(path) ||
                     (path == document.file_path() && document.file_kind() == glimmer::FileKind::Cursor);
    const glimmer::Result<void> written = write_icon_file(path, regenerated, kind, options);
    if (!written) {
        _show_problem(written.problem());
        return false;
    }
    const glimmer::FileKind written_kind = kind == glimmer::FileKind::Icns ? kind
                                           : options.cursor                ? glimmer::FileKind::Cursor
                                                                           : glimmer::FileKind::Icon;
    // Said after the save: which frames the file leaves out, until the next message.
    const std::vector<int> out = left_out(regenerated, written_kind);
    if (!left_out_of_flat.isEmpty()) {
        // The file holds the Default composite alone; the document stays unsaved until it is
        // saved where its layers are kept, and an action waiting on this save does not go on.
        root->statusBar()->showMessage(QCoreApplication::translate("Glimmerdraw", "Saved “%1”. %2")
                                           .arg(QFileInfo(path).fileName(), left_out_of_flat));
        return false;
    }
    document.mark_saved(path, std::move(regenerated), written_kind);
    glimmer::recent_files::add(path);
    if (out.empty())
        _show_message(saved_message(path, out, written_kind));
    else
        root->statusBar()->showMessage(saved_message(path, out, written_kind));
    return true;
}

// Every animation frame regenerated as Save regenerates a document's frames, then the ANI file.
bool Glimmerdraw::_save_animation(const QString& path) {
    const std::vector<glimmer::AnimationFrame> frames = glimmer::frames_to_save(document);
    std::vector<FrameMap> written;
    for (const glimmer::AnimationFrame& f : frames) written.push_back(f.frames);
    QString error;
    const QByteArray bytes = glimmer::encode_animation_ani(frames, document.animation_source(), save_encoding, &error);
    if (!bytes.isEmpty())
        if (const glimmer::FileResult<> written = glimmer::write_file_atomically(path, bytes); !written)
            error = written.problem().describe();
    if (!error.isEmpty()) {
        _show_problem(glimmer::Problem::of(glimmer::Problem::Kind::SaveFailed, error));
        return false;
    }
    document.mark_saved_animation(path, std::move(written), glimmer::FileKind::AnimatedCursor, bytes);
    glimmer::recent_files::add(path);
    _show_message(saved_message(path, left_out(document.frames(), glimmer::FileKind::AnimatedCursor),
                                glimmer::FileKind::AnimatedCursor));
    return true;
}

bool Glimmerdraw::_confirm_discard() {
    if (!document.is_modified()) return true;
    const glimmer::UnsavedAnswer answer = dialogs.ask_unsaved(
        root, QStringLiteral("Unsaved Changes"), QStringLiteral("Save changes to “%1” first?").arg(_document_name()));
    switch (answer) {
        case glimmer::UnsavedAnswer::Save:
            return save_icon();  // a cancelled or failed save stops the action
        case glimmer::UnsavedAnswer::Discard:
            return true;
        case glimmer::UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

QString Glimmerdraw::_document_name() const {
    if (document.file_path().isEmpty() || document.file_kind() == glimmer::FileKind::None)
        return QStringLiteral("Untitled");
    return QFileInfo(document.file_path()).fileName();
}

void Glimmerdraw::_update_file_status() {
    status->show_file(_document_name(), document.is_modified());
}
