#include "panels/tools_menu.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "tools/tool_registry.h"

namespace glimmer {

QMenu* add_tools_menu(QMenuBar* bar, std::function<void(const QString& id)> choose, std::function<QString()> current) {
    QMenu* menu = bar->addMenu(QCoreApplication::translate("glimmer::ToolsMenu", "&Tools"));
    auto* group = new QActionGroup(menu);
    for (const ToolInfo& tool : tool_registry()) {
        const QString id = tool.tool_id();
        QAction* action = menu->addAction(tool.tool_name(), [choose, id] { choose(id); });
        action->setShortcut(QKeySequence(tool.key));
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setCheckable(true);
        action->setData(id);
        group->addAction(action);
    }
    QObject::connect(menu, &QMenu::aboutToShow, [menu, current] {
        const QString id = current();
        for (QAction* action : menu->actions()) action->setChecked(action->data().toString() == id);
    });
    return menu;
}

}  // namespace glimmer
