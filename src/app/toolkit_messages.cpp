#include "app/toolkit_messages.h"

#include <QString>

#include "resources/platform.h"

namespace glimmer {

namespace {
QtMessageHandler g_printing = nullptr;  // the handler that printed before ours

void quiet_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Qt aborts after a fatal message: its text is the only trace left, so it goes out.
    if (type == QtFatalMsg && g_printing) g_printing(type, context, message);
}
}  // namespace

QtMessageHandler route_toolkit_messages() {
    if (!env_value(QString::fromLatin1(kToolkitMessagesVariable)).isEmpty()) return nullptr;
    const QtMessageHandler previous = qInstallMessageHandler(quiet_handler);
    if (previous != quiet_handler) g_printing = previous;
    return previous;
}

}  // namespace glimmer
