#pragma once

#include <QString>
#include <QStringList>

namespace glimmer {

// The process's arguments, the program's name first, decoded as Qt decodes them: read
// before the application object exists, so that Qt never sees (or takes) any of them.
inline QStringList arguments_from_argv(int argc, const char* const* argv) {
    QStringList args;
    for (int i = 0; i < argc && argv[i]; ++i) args.append(QString::fromLocal8Bit(argv[i]));
    return args;
}

// The file to open from the command line: the first argument after the program name, with
// every double quote removed from its start and from its end (paired or not, however many);
// quotes inside it stay. Further arguments are ignored. Empty when there is none.
inline QString file_argument(const QStringList& args) {
    if (args.size() < 2) return {};
    QString arg = args.at(1);
    qsizetype begin = 0;
    qsizetype end = arg.size();
    while (begin < end && arg.at(begin) == QLatin1Char('"')) ++begin;
    while (end > begin && arg.at(end - 1) == QLatin1Char('"')) --end;
    return arg.mid(begin, end - begin);
}

}  // namespace glimmer
