#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QCoreApplication;

namespace glimmer {

// The value of an environment variable, empty when unset.
using EnvironmentLookup = std::function<QString(const char* name)>;
QString process_environment(const char* name);

// The languages the user asks for, most wanted first, as gettext reads them: the locale of
// messages is LC_ALL, else LC_MESSAGES, else LANG (the first that is set and not empty); the
// "C" and "POSIX" locales, or none, ask for English alone (an empty list) whatever LANGUAGE
// says; otherwise LANGUAGE's colon-separated list comes first, then that locale. Each entry
// loses its codeset and modifier ("de_DE.UTF-8@euro" is "de_DE") and is followed by its
// language alone ("de"); an entry is listed once.
QStringList user_languages(const EnvironmentLookup& environment = process_environment);

// The folders the translations are looked for in: beside the program (a build tree), then
// share/glimmerdraw/translations beside its bin/ (an installed program).
QStringList translation_folders();

// What install_translations found: the language of the program's own translation ("de"), or
// empty for English.
struct InstalledLanguage {
    QString language;
    bool qt_translated = false;  // Qt's own texts (qtbase) are in that language too
};

// Installs on the application the translator of the first of `languages` that has a
// glimmerdraw_LANG.qm in one of `folders`, and Qt's own qtbase translation of that language;
// none where no language has one: the texts stay English. The translators live as long as the
// application. Called again, it replaces what it installed before.
InstalledLanguage install_translations(const QStringList& languages,
                                       const QStringList& folders = translation_folders());

}  // namespace glimmer
