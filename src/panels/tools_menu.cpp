// The Tools menu: every tool with its key. The keys are the editor's own (the shortcut
// filter, which leaves them to a text field that has the focus); the menu shows them and
// takes them only while it is open.
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include "app/glimmerdraw.h"

void Glimmerdraw::_setup_tools_menu() {
    tools_menu = root->menuBar()->addMenu(QStringLiteral("&Tools"));
    auto* group = new QActionGroup(tools_menu);
    struct Tool {
        const char* id;
        const char* text;
        Qt::Key key;
    };
    static constexpr Tool tools[] = {
        {"pencil", "Pencil", Qt::Key_P},   {"eraser", "Eraser", Qt::Key_E}, {"fill", "Fill", Qt::Key_F},
        {"dropper", "Dropper", Qt::Key_D}, {"line", "Line", Qt::Key_L},     {"rectangle", "Rectangle", Qt::Key_R},
        {"ellipse", "Ellipse", Qt::Key_O}, {"select", "Select", Qt::Key_M}, {"hotspot", "Hotspot", Qt::Key_H}};
    for (const Tool& tool : tools) {
        const QString id = QString::fromLatin1(tool.id);
        QAction* action = tools_menu->addAction(QString::fromLatin1(tool.text), [this, id] { _set_tool(id); });
        action->setShortcut(QKeySequence(tool.key));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setCheckable(true);
        action->setData(id);
        group->addAction(action);
    }
    QObject::connect(tools_menu, &QMenu::aboutToShow, [this] {
        for (QAction* action : tools_menu->actions()) action->setChecked(action->data().toString() == current_tool);
    });
}
