#pragma once

#include <QObject>

namespace glimmer {

// While an instance lives, the application shows the busy cursor and takes no input, as
// while a modal dialog is open: mouse, keyboard, wheel, drag-and-drop and close requests to
// every window are dropped, and painting, resizing and timers go on. For work that waits in
// a local event loop (rendering an SVG in the renderer process) without freezing the window.
class ModalWait : public QObject {
public:
    ModalWait();
    ~ModalWait() override;
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace glimmer
