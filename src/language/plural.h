#pragma once

#include <QCoreApplication>
#include <QString>

namespace glimmer {

// A text that shows a number, `many` with "%n" for it ("%n files"), marked where it is written
// with QT_TRANSLATE_N_NOOP(context, ...) so that a translation gives every plural form of its
// language. Untranslated, it is English: `one` for 1 ("1 file"), else `many`.
inline QString plural(const char* context, const char* one, const char* many, int n) {
    const QString english = QString::fromUtf8(n == 1 ? one : many).replace(QStringLiteral("%n"), QString::number(n));
    const QString translated = QCoreApplication::translate(context, many, nullptr, n);
    const QString untranslated = QString::fromUtf8(many).replace(QStringLiteral("%n"), QString::number(n));
    return translated == untranslated ? english : translated;
}

}  // namespace glimmer
