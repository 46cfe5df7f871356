#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace glimmer {

// What `glimmerdraw --help` prints (the manual page is made from it), in English;
// editor_help() in the user's language.
inline const char* const kEditorHelp =
    QT_TRANSLATE_NOOP("glimmer::CommandLine",
                      "Usage: glimmerdraw [FILE]\n"
                      "       glimmerdraw --help | --version\n"
                      "\n"
                      "Glimmerdraw is an editor for multi-resolution icons, worked pixel by pixel: a document\n"
                      "holds square frames of every size an icon needs, from 1 to 1024 pixels; ICO and CUR\n"
                      "files hold those up to 256. File > Export... writes the icons of every platform at once.\n"
                      "\n"
                      "  FILE       Open FILE once the window is up: an ICO or CUR file, an ICNS file, a PNG,\n"
                      "             BMP, JPEG or GIF picture, or an SVG or SVGZ logo (the format is decided by\n"
                      "             the content). Double quotes around it are removed; further arguments are\n"
                      "             ignored.\n"
                      "  --help     Print this help and exit (alone on the command line).\n"
                      "  --version  Print the version and exit (alone on the command line).\n"
                      "\n"
                      "glimmerdraw-ico(1) converts and exports the same way without a window.\n");

inline QString editor_help() {
    return QCoreApplication::translate("glimmer::CommandLine", kEditorHelp);
}

// Whether the command line asks only for the help or the version: the one argument is
// --help or --version (a file of that name opens as ./--help).
inline bool asks_for_help(const QStringList& args) {
    return args.size() == 2 && args.at(1) == QLatin1String("--help");
}
inline bool asks_for_version(const QStringList& args) {
    return args.size() == 2 && args.at(1) == QLatin1String("--version");
}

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
