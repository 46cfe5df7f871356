// The Help menu: Keyboard Shortcuts, made from the tables the keys come from (the tool registry
// and the commands' keys), and About Glimmerdraw.
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>

#include "editor_fixture.h"
#include "glimmer_version.h"
#include "panels/command_keys.h"
#include "panels/shortcut_filter.h"
#include "tools/tool_registry.h"

using namespace glimmer;
using namespace glimmer::testing;

namespace {

using HelpMenu = EditorTest;

QMenu* menu_named(QMainWindow& root, const QString& text) {
    for (QAction* action : root.menuBar()->actions())
        if (action->text() == text) return action->menu();
    return nullptr;
}

QAction* action_named(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

}  // namespace

TEST_F(HelpMenu, ComesLastWithItsTwoEntries) {
    const QList<QAction*> menus = root->menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    EXPECT_EQ(menus.back()->text(), "&Help");
    QStringList entries;
    for (QAction* a : menus.back()->menu()->actions()) entries << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(entries, (QStringList{"Keyboard Shortcuts", "-", "About Glimmerdraw"}));
}

// Every tool and every command is listed with its keys, as the keys really are.
TEST_F(HelpMenu, KeyboardShortcutsListEveryToolAndCommandWithItsKeys) {
    action_named(menu_named(*root, "&Help"), "Keyboard Shortcuts")->trigger();
    ASSERT_EQ(script.count("text"), 1u);
    EXPECT_EQ(script.asked.back().title, "Keyboard Shortcuts");
    const QString html = script.asked.back().text;
    const auto row = [](const QString& name, const QString& keys) {
        return QStringLiteral("<tr><td>%1</td><td><b>%2</b></td>").arg(name.toHtmlEscaped(), keys.toHtmlEscaped());
    };
    for (const ToolInfo& tool : tool_registry())
        EXPECT_TRUE(html.contains(row(tool.tool_name(), tool.letter()))) << tool.id;
    EXPECT_TRUE(html.contains("Ctrl to fill"));
    for (const CommandKeys& command : command_keys()) {
        QStringList keys;
        for (const QKeySequence& k : command.sequences()) keys << k.toString(QKeySequence::NativeText);
        EXPECT_TRUE(html.contains(row(command.command_name(), keys.join(", ")))) << command.name;
        if (command.gesture) EXPECT_TRUE(html.contains(QString::fromUtf8(command.gesture).toHtmlEscaped()));
    }
    EXPECT_TRUE(html.contains(row("Save As", "Ctrl+Shift+S")));
    EXPECT_TRUE(html.contains(row("Select None", "Ctrl+Shift+A, Esc")));
    EXPECT_TRUE(html.contains("the right button on the canvas"));
}

// The table is the keys: each menu entry has the keys of its row, and each key of the rows
// without a menu does what its row says.
TEST_F(HelpMenu, TheCommandTableIsWhatTheKeysDo) {
    for (int c = 0; c <= int(Command::SmallerFrame); ++c) EXPECT_EQ(int(keys_of(Command(c)).command), c);
    std::set<int> keys;
    for (const CommandKeys& command : command_keys()) {
        for (const QKeySequence& k : command.sequences()) {
            EXPECT_TRUE(keys.insert(k[0].toCombined()).second) << "twice: " << k.toString().toStdString();
            EXPECT_EQ(command_for(k[0]), command.command) << command.name;
        }
        const QString group = command.group_name();
        // A row of the menus with keys is a menu entry (Pan, a gesture alone, is none).
        if (!command.sequences().isEmpty() && (group == "File" || group == "Edit" || group == "View")) {
            QMenu* menu = menu_named(*root, "&" + group);
            ASSERT_NE(menu, nullptr) << command.group;
            QAction* action = action_named(menu, command.command_name());
            ASSERT_NE(action, nullptr) << command.name;
            EXPECT_EQ(action->shortcuts(), command.sequences()) << command.name;
        }
    }
    // The keys alone: the selection's and the frames'.
    struct Case {
        Command command;
        ShortcutFilter::Action::Kind kind;
    };
    const Case cases[] = {{Command::Drop, ShortcutFilter::Action::Kind::Edit},
                          {Command::MoveLeft8, ShortcutFilter::Action::Kind::Edit},
                          {Command::LargerFrame, ShortcutFilter::Action::Kind::Larger},
                          {Command::SmallerFrame, ShortcutFilter::Action::Kind::Smaller},
                          {Command::Undo, ShortcutFilter::Action::Kind::Undo}};
    for (const Case& c : cases)
        for (const QKeySequence& k : keys_of(c.command).sequences()) {
            const QKeyEvent event(QEvent::KeyPress, k[0].key(), k[0].keyboardModifiers());
            EXPECT_EQ(ShortcutFilter::action_for(event).kind, c.kind) << keys_of(c.command).name;
        }
    // No key of a tool is a command's.
    for (const ToolInfo& tool : tool_registry()) EXPECT_FALSE(command_for(QKeyCombination(tool.key))) << tool.id;
}

TEST_F(HelpMenu, AboutGivesTheVersionTheLicenceAndWhereTheDocumentationIs) {
    action_named(menu_named(*root, "&Help"), "About Glimmerdraw")->trigger();
    ASSERT_EQ(script.count("text"), 1u);
    EXPECT_EQ(script.asked.back().title, "About Glimmerdraw");
    const QString html = script.asked.back().text;
    EXPECT_TRUE(html.contains("Glimmerdraw " GLIMMER_VERSION));
    EXPECT_TRUE(html.contains("GPL-3.0-or-later"));
    EXPECT_TRUE(html.contains("README.md"));
    EXPECT_TRUE(html.contains("glimmerdraw-ico --help"));
}

// The real window of text fits the screen, scrolling what does not fit, and closes.
TEST_F(HelpMenu, TheRealTextWindowFitsTheScreen) {
    QSize shown;
    QSize room;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        shown = modal->frameGeometry().size();
        room = modal->screen()->availableGeometry().size();
        EXPECT_NE(modal->findChild<QTextBrowser*>(), nullptr);
        static_cast<QDialog*>(modal)->reject();
    });
    Dialogs::standard().show_text(root.get(), "Keyboard Shortcuts", keyboard_shortcuts_html());
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
}
