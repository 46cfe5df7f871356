#pragma once

#include <QString>
#include <functional>

namespace glimmer {

// Path of the per-user app-data folder (base folder, then "Quillfen", then "Glimmerdraw").
// Creates nothing and tests nothing.
QString get_app_dir();

// Creates the app-data folder, installs the four toolbar pictures when any is missing and
// returns the folder's path in every case. A failure is reported through `show_error`
// (title, text) and start-up goes on.
QString ensure_resources(const std::function<void(const QString&, const QString&)>& show_error);

}  // namespace glimmer
