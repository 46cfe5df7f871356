// What an application id is.
#include "platform_check/application_id.h"

#include <QStringList>

namespace glimmer {

bool is_application_id(const QString& name) {
    if (name.isEmpty() || name.size() > 255) return false;
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 3) return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.front().isDigit()) return false;
        for (const QChar c : part) {
            const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                               (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                               (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
            // D-Bus names and Flatpak allow a hyphen in the last part alone.
            if (!plain && !(c == QLatin1Char('-') && i == parts.size() - 1)) return false;
        }
    }
    return true;
}

}  // namespace glimmer
