#include "language/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>
#include <vector>

namespace glimmer {

QString process_environment(const char* name) {
    return qEnvironmentVariable(name);
}

namespace {

// "de_DE.UTF-8@euro" -> "de_DE": the codeset and the modifier say nothing of the language.
QString without_codeset(QString entry) {
    const qsizetype at = entry.indexOf(QLatin1Char('@'));
    if (at >= 0) entry.truncate(at);
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (dot >= 0) entry.truncate(dot);
    return entry.trimmed();
}

void add_language(QStringList& out, const QString& raw) {
    const QString entry = without_codeset(raw);
    if (entry.isEmpty() || entry == QLatin1String("C") || entry == QLatin1String("POSIX")) return;
    if (!out.contains(entry)) out << entry;
    const qsizetype under = entry.indexOf(QLatin1Char('_'));
    if (under > 0 && !out.contains(entry.left(under))) out << entry.left(under);
}

}  // namespace

QStringList user_languages(const EnvironmentLookup& environment) {
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment(name);
        if (!locale.isEmpty()) break;
    }
    const QString plain = without_codeset(locale);
    if (plain.isEmpty() || plain == QLatin1String("C") || plain == QLatin1String("POSIX")) return {};
    QStringList out;
    for (const QString& entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        add_language(out, entry);
    add_language(out, locale);
    return out;
}

QStringList translation_folders() {
    const QString bin = QCoreApplication::applicationDirPath();
    return {bin, QDir(bin).filePath(QStringLiteral("../share/glimmerdraw/translations"))};
}

namespace {

// The translators installed, for as long as the process runs.
std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

}  // namespace

InstalledLanguage install_translations(const QStringList& languages, const QStringList& folders) {
    for (const auto& translator : installed()) QCoreApplication::removeTranslator(translator.get());
    installed().clear();
    for (const QString& language : languages) {
        // English is the source language: it has no translation of its own to find.
        if (language == QLatin1String("en") || language.startsWith(QLatin1String("en_"))) return {};
        auto own = std::make_unique<QTranslator>();
        bool found = false;
        for (const QString& folder : folders) {
            if (own->load(QStringLiteral("glimmerdraw_") + language, folder)) {
                found = true;
                break;
            }
        }
        if (!found) continue;
        InstalledLanguage result{language};
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            installed().push_back(std::move(qt));
            result.qt_translated = true;
        }
        // The last installed is asked first: the program's own texts over Qt's.
        QCoreApplication::installTranslator(own.get());
        installed().push_back(std::move(own));
        return result;
    }
    return {};
}

}  // namespace glimmer
