#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>
#include <functional>
#include <map>

#include "document/layer.h"

class QAction;
class QCheckBox;
class QToolButton;

namespace glimmer {

// The raised strip across the top of the window: a button for every tool of the registry, in
// its order, and "Fill shapes". The four tools that bring picture files show them from the
// per-user data folder `resource_dir` (a lettered placeholder for any that cannot be read);
// the others show their drawn pictures. The current tool's button shows as pressed. Under
// "Fill shapes", the appearance switch: a button naming the appearance shown, whose menu chooses another.
class ToolBar : public QFrame {
public:
    explicit ToolBar(const QString& resource_dir);

    // Tool identifier -> the picture of its button, and the button.
    std::map<QString, QPixmap> toolbar_images;
    std::map<QString, QToolButton*> tool_buttons;
    QCheckBox* shape_fill_box = nullptr;
    QToolButton* appearance_button = nullptr;
    std::map<Appearance, QAction*> appearance_actions;

    std::function<void(const QString& id)> on_tool;  // a button was pressed
    std::function<void(bool on)> on_fill_shapes;     // "Fill shapes" was switched
    std::function<void(Appearance)> on_appearance;   // an appearance was chosen in the switch

    // The chosen tool's button shows as pressed, whether a button or a key chose it.
    void show_tool(const QString& id);
    // The switch names and checks the appearance shown, whichever view chose it.
    void show_appearance(Appearance appearance);
};

}  // namespace glimmer

// Free functions of the entry: a picture file at `size` x `size` pixels, or the placeholder
// (a grey square with `label`) for anything that cannot be read.
QPixmap load_icon_safe(const QString& path, int size = 32, const QString& label = QStringLiteral("?"));
QPixmap generate_placeholder_icon(int size = 32, const QString& label = QStringLiteral("?"));
