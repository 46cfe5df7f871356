// The user's language as gettext reads it from the environment, the translators found for it
// beside the program, and the plural forms of texts that show a number.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <map>

#include "language/language.h"
#include "language/plural.h"

using namespace glimmer;

namespace {

EnvironmentLookup environment(std::map<std::string, QString> values) {
    return [values](const char* name) {
        const auto found = values.find(name);
        return found == values.end() ? QString() : found->second;
    };
}

// English again, whatever a test installed.
struct EnglishAfterwards {
    ~EnglishAfterwards() { install_translations({}); }
};

TEST(Language, TheEnvironmentNamesTheLanguagesInGettextsOrder) {
    struct Case {
        const char* name;
        std::map<std::string, QString> env;
        QStringList languages;
    };
    const Case cases[] = {
        {"nothing set", {}, {}},
        {"LANG alone, with its codeset", {{"LANG", "de_DE.UTF-8"}}, {"de_DE", "de"}},
        {"a modifier", {{"LANG", "de_DE.UTF-8@euro"}}, {"de_DE", "de"}},
        {"a language alone", {{"LANG", "de"}}, {"de"}},
        {"LC_MESSAGES over LANG", {{"LANG", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_AT.UTF-8"}}, {"de_AT", "de"}},
        {"LC_ALL over LC_MESSAGES",
         {{"LANG", "fr_FR"}, {"LC_MESSAGES", "it_IT"}, {"LC_ALL", "de_CH.UTF-8"}},
         {"de_CH", "de"}},
        {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LANG", "de_DE"}}, {"de_DE", "de"}},
        {"LANGUAGE first, then the locale",
         {{"LANGUAGE", "fr:de_AT"}, {"LANG", "en_GB.UTF-8"}},
         {"fr", "de_AT", "de", "en_GB", "en"}},
        {"each language once", {{"LANGUAGE", "de:de_DE:de"}, {"LANG", "de_DE.UTF-8"}}, {"de", "de_DE"}},
        {"empty entries of LANGUAGE", {{"LANGUAGE", "::de::"}, {"LANG", "en_US"}}, {"de", "en_US", "en"}},
        // gettext: the C locale means untranslated messages, whatever LANGUAGE asks.
        {"the C locale overrides LANGUAGE", {{"LANGUAGE", "de"}, {"LANG", "C"}}, {}},
        {"C.UTF-8 too", {{"LANGUAGE", "de"}, {"LC_ALL", "C.UTF-8"}}, {}},
        {"POSIX", {{"LANGUAGE", "de"}, {"LC_MESSAGES", "POSIX"}}, {}},
        {"LANGUAGE without a locale", {{"LANGUAGE", "de"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(user_languages(environment(c.env)), c.languages);
    }
}

// The build puts glimmerdraw_de.qm beside the programs; Qt's own German is the system's.
TEST(Language, TheFirstLanguageWithATranslationIsInstalledAndQtsOwnWithIt) {
    EnglishAfterwards english;
    const QStringList beside{QStringLiteral(GLIMMER_BINARY_DIR)};
    const InstalledLanguage german = install_translations({"fr_FR", "fr", "de_DE", "de"}, beside);
    EXPECT_EQ(german.language, "de_DE");  // glimmerdraw_de_DE.qm is not there: Qt takes glimmerdraw_de.qm
    EXPECT_EQ(QCoreApplication::translate("glimmer::CommandKeys", "Save As"), "Speichern unter");
    EXPECT_EQ(QCoreApplication::translate("glimmer::Problem", "Open Error"), "Fehler beim Öffnen");
    if (german.qt_translated) EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");

    // Installed again, the earlier translators go: English has no translation of its own.
    EXPECT_EQ(install_translations({"en_GB", "de"}, beside).language, "");
    EXPECT_EQ(QCoreApplication::translate("glimmer::CommandKeys", "Save As"), "Save As");

    // A language without a translation anywhere leaves English.
    QTemporaryDir empty;
    EXPECT_EQ(install_translations({"de"}, {empty.path()}).language, "");
    EXPECT_EQ(QCoreApplication::translate("glimmer::Problem", "Open Error"), "Open Error");
}

TEST(Language, AnInstalledProgramFindsItsTranslationsInShare) {
    const QStringList folders = translation_folders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], QCoreApplication::applicationDirPath());
    EXPECT_EQ(QDir::cleanPath(folders[1]),
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/glimmerdraw/translations"));
}

TEST(Language, PluralsAreEnglishUntranslatedAndEveryGermanFormTranslated) {
    EnglishAfterwards english;
    const char* const many = QT_TRANSLATE_N_NOOP("Glimmerdraw", "%n files");
    EXPECT_EQ(plural("Glimmerdraw", "1 file", many, 1), "1 file");
    EXPECT_EQ(plural("Glimmerdraw", "1 file", many, 0), "0 files");
    EXPECT_EQ(plural("Glimmerdraw", "1 file", many, 7), "7 files");
    install_translations({"de"}, {QStringLiteral(GLIMMER_BINARY_DIR)});
    EXPECT_EQ(plural("Glimmerdraw", "1 file", many, 1), "1 Datei");
    EXPECT_EQ(plural("Glimmerdraw", "1 file", many, 7), "7 Dateien");
}

}  // namespace
