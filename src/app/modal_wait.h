#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace glimmer {

// While started, the application shows the busy cursor and takes no input, as while a modal
// dialog is open: mouse, keyboard, wheel and drag-and-drop events to every window are dropped,
// and painting, resizing and timers go on. For work that runs elsewhere (an open on its
// thread) without freezing the window. The ways out of the wait stay open:
// - `exempt` and the widgets in it (a Cancel button) take the mouse as usual;
// - Escape calls `on_escape`;
// - a close request to a window calls `on_close` and then goes its usual way; without
//   `on_close` it is refused, as behind a modal dialog.
class ModalWait : public QObject {
public:
    struct Exits {
        QWidget* exempt = nullptr;
        std::function<void()> on_escape;
        std::function<void()> on_close;
    };
    explicit ModalWait(Exits exits);
    ~ModalWait() override;
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;

    // Both may be called again; the exits may end the wait from within their calls.
    void start();
    void end();
    bool active() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool exempted(QObject* receiver, QEvent* event) const;
    Exits exits_;
    bool active_ = false;
};

}  // namespace glimmer
