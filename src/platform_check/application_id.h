#pragma once

// What an application id is, as Flatpak, AppStream and the icon theme's lookups by id take it.

#include <QString>

namespace glimmer {

// A name that can be an application id as Flatpak and AppStream take them (and D-Bus names):
// three parts or more, separated by dots, of ASCII letters, digits and underscores, none
// beginning with a digit, a hyphen only in the last, at most 255 characters.
bool is_application_id(const QString& name);

}  // namespace glimmer
