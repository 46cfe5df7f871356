#pragma once

#include <QtGlobal>

namespace glimmer {

// The variable that lets Qt's own messages (and the image plug-ins', such as libpng's
// warnings, which reach us through Qt) through to standard error: any non-empty value.
inline constexpr const char* kToolkitMessagesVariable = "GLIMMERDRAW_QT_MESSAGES";

// Keeps Qt's messages off the console in normal use: they mean nothing to the user, and the
// editor reports what matters in its own boxes. Fatal messages still print, and the process
// still ends on them. When kToolkitMessagesVariable is set, nothing changes and Qt prints as
// usual. Returns the handler installed before, or nullptr when nothing changed (tests put
// the earlier one back).
QtMessageHandler route_toolkit_messages();

}  // namespace glimmer
