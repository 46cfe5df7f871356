#include "app/modal_wait.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace glimmer {

ModalWait::ModalWait(Exits exits) : exits_(std::move(exits)) {}

ModalWait::~ModalWait() {
    end();
}

void ModalWait::start() {
    if (active_) return;
    active_ = true;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);
}

void ModalWait::end() {
    if (!active_) return;
    active_ = false;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

// Pointer events reach a window before its widgets. Of those to a window, a press passes when
// it is over the exempt widget, and moves and releases pass (the widget that they go to is
// judged next): a press elsewhere never reaches the window, which would move the focus.
bool ModalWait::exempted(QObject* receiver, QEvent* event) const {
    if (!exits_.exempt) return false;
    const QWidget* widget = nullptr;
    if (receiver->isWidgetType())
        widget = static_cast<QWidget*>(receiver);
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        widget = QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    else
        return true;
    return widget && (widget == exits_.exempt || exits_.exempt->isAncestorOf(widget));
}

bool ModalWait::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && exits_.on_escape) exits_.on_escape();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return !exempted(watched, event);
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            if (exits_.on_close) {
                // A window manager's request comes to the native window first, then to the
                // widget: the exit is taken once, at the widget.
                if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) exits_.on_close();
                return false;
            }
            event->ignore();  // the window stays, as it does behind a modal dialog
            return true;
        default:
            return false;
    }
}

}  // namespace glimmer
