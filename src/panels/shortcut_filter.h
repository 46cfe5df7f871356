#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;

namespace glimmer {

// The editor's keys, bound for the whole application: Control+z, Control+y and the lower-case
// tool letters p, e, f, d. It watches key presses on their way to the focused widget and never
// stops them, so a letter typed into a text field is entered there too.
class ShortcutFilter : public QObject {
public:
    std::function<void()> on_undo;
    std::function<void()> on_redo;
    std::function<void(const QString& tool)> on_tool;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // What a key press means: "undo", "redo", "pencil", "eraser", "fill", "dropper" or "".
    static QString action_for(const QKeyEvent& event);
};

}  // namespace glimmer
