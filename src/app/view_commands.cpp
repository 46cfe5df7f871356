// The View menu, the background that shows through transparent pixels, and the window's title.
#include <QActionGroup>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>

#include "app/glimmerdraw.h"
#include "glimmer_version.h"
#include "panels/command_keys.h"
#include "panels/preview_strip.h"
#include "panels/timeline_strip.h"

namespace {

const QString kBackdropKey = QStringLiteral("view/background");

QSettings view_settings() {
    return QSettings(QStringLiteral("Glimmerdraw"), QStringLiteral("Glimmerdraw"));
}

// The Background menu's choices; "custom" is any other colour.
const QString kCustom = QStringLiteral("custom");

QString choice_of(const glimmer::Backdrop& backdrop) {
    const QString text = backdrop.to_text();
    return text == QLatin1String("checkerboard") || text == QLatin1String("#ffffff") || text == QLatin1String("#000000")
               ? text
               : kCustom;
}

}  // namespace

glimmer::Backdrop Glimmerdraw::_remembered_backdrop() {
    return glimmer::Backdrop::from_text(view_settings().value(kBackdropKey).toString());
}

// Zoom keys, in the main window only: Control+plus and Control+minus step around the view's
// centre (the keypad's keys match too; Control+= zooms in as well: on keyboards where plus is
// Shift+=, it is the same key), Control+0 fits the frame to the canvas, Control+1 shows it at
// its true size. (Page Up and Page Down, which go to the next larger and smaller frame, are the
// shortcut filter's.)
void Glimmerdraw::_setup_view_menu() {
    view_menu = root->menuBar()->addMenu(QCoreApplication::translate("Glimmerdraw", "&View"));
    auto add = [this](QMenu* menu, const QString& text, const QList<QKeySequence>& keys, std::function<void()> act) {
        QAction* action = menu->addAction(text, std::move(act));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        return action;
    };
    using glimmer::Command;
    auto command = [this](Command c, std::function<void()> act) {
        glimmer::add_command(view_menu, c, Qt::WindowShortcut, std::move(act));
    };
    command(Command::ZoomIn, [this] { canvas->_zoom(+1); });
    command(Command::ZoomOut, [this] { canvas->_zoom(-1); });
    command(Command::Fit, [this] { canvas->_zoom_to_fit(); });
    command(Command::ActualSize, [this] { canvas->_zoom_actual_size(); });
    view_menu->addSeparator();

    background_menu = view_menu->addMenu(QCoreApplication::translate("Glimmerdraw", "Background"));
    auto* group = new QActionGroup(background_menu);
    auto add_choice = [&](const QString& text, const QString& choice, std::function<void()> act) {
        QAction* action = add(background_menu, text, {}, std::move(act));
        action->setCheckable(true);
        action->setData(choice);
        group->addAction(action);
    };
    add_choice(QCoreApplication::translate("Glimmerdraw", "Checkerboard"), QStringLiteral("checkerboard"),
               [this] { _set_backdrop(glimmer::Backdrop::checkerboard()); });
    add_choice(QCoreApplication::translate("Glimmerdraw", "White"), QStringLiteral("#ffffff"),
               [this] { _set_backdrop(glimmer::Backdrop::solid(Qt::white)); });
    add_choice(QCoreApplication::translate("Glimmerdraw", "Black"), QStringLiteral("#000000"),
               [this] { _set_backdrop(glimmer::Backdrop::solid(Qt::black)); });
    add_choice(QCoreApplication::translate("Glimmerdraw", "Custom Color..."), kCustom,
               [this] { _choose_backdrop_color(); });
    _show_backdrop_choice();

    QAction* grid = add(view_menu, QCoreApplication::translate("Glimmerdraw", "Show Grid"), {}, [] {});
    grid->setCheckable(true);
    grid->setChecked(true);
    QObject::connect(grid, &QAction::toggled, [this](bool on) { _set_grid_shown(on); });
    _setup_appearance_menu();

    // The animation frames: the strip (always there for an animation) and the previous frame
    // faint under the canvas.
    view_menu->addSeparator();
    QAction* timeline = add(view_menu, QCoreApplication::translate("Glimmerdraw", "Timeline"), {}, [] {});
    timeline->setObjectName(QStringLiteral("view_timeline"));
    timeline->setCheckable(true);
    QObject::connect(timeline, &QAction::toggled, [this](bool on) {
        _timeline()->wanted = on;
        _show_timeline();
    });
    QAction* onion = add(view_menu, QCoreApplication::translate("Glimmerdraw", "Onion Skin"), {}, [] {});
    onion->setObjectName(QStringLiteral("view_onion_skin"));
    onion->setCheckable(true);
    QObject::connect(onion, &QAction::toggled, [this](bool on) { _timeline()->set_onion_skin(on); });
}

void Glimmerdraw::_show_backdrop_choice() {
    const QString choice = choice_of(backdrop);
    for (QAction* action : background_menu->actions()) action->setChecked(action->data().toString() == choice);
}

void Glimmerdraw::_set_backdrop(const glimmer::Backdrop& chosen) {
    backdrop = chosen;
    view_settings().setValue(kBackdropKey, backdrop.to_text());
    canvas->set_backdrop(backdrop);
    preview_strip->set_backdrop(backdrop);
    _timeline()->set_backdrop(backdrop);
    sidebar->set_backdrop(backdrop);
    frame_manager->forget_thumbnails();  // every thumbnail is made again
    _refresh_thumbnails();
    _show_backdrop_choice();
}

void Glimmerdraw::_choose_backdrop_color() {
    if (const std::optional<QColor> chosen = dialogs.choose_color(root))
        _set_backdrop(glimmer::Backdrop::solid(*chosen));
    else
        _show_backdrop_choice();  // the choice stays what it was
}

void Glimmerdraw::_set_grid_shown(bool shown) {
    canvas->set_grid_on(shown);
    update_canvas();
}

void Glimmerdraw::_update_title() {
    const QString program = QStringLiteral("Glimmerdraw v" GLIMMER_VERSION);
    const bool has_file = !document.file_path().isEmpty() && document.file_kind() != glimmer::FileKind::None;
    if (!has_file && !document.is_modified()) {
        root->setWindowTitle(program);
        return;
    }
    // "[*]" in a title is Qt's place for the modified mark; a name that holds it is shown as
    // it is.
    QString name = _document_name();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    root->setWindowTitle(QStringLiteral("%1%2 \u2013 %3")
                             .arg(document.is_modified() ? QStringLiteral("\u2022") : QString(), name, program));
}
