// Process entry: the main window, the shared window icon, the editor, the file named on the
// command line, then the event loop.
#include <QApplication>
#include <QMainWindow>

#include "app/command_line.h"
#include "app/glimmerdraw.h"
#include "app/toolkit_messages.h"
#include "fileio/file_io.h"
#include "glimmer_version.h"
#include "language/language.h"

#include <cstdio>

int main(int argc, char** argv) {
    glimmer::ignore_file_size_signal();
    glimmer::route_toolkit_messages();

    // The arguments are the editor's alone: Qt would take its own options out of them
    // ("-reverse", "-style fusion") and act on them, so it is given the program's name only.
    const QStringList arguments = glimmer::arguments_from_argv(argc, argv);
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    if (glimmer::asks_for_help(arguments) || glimmer::asks_for_version(arguments)) {
        // No window: a core application is enough to find the translation of the help.
        QCoreApplication core(qt_argc, qt_argv);
        glimmer::install_translations(glimmer::user_languages());
        const QByteArray text = glimmer::asks_for_help(arguments) ? glimmer::editor_help().toLocal8Bit()
                                                                  : QByteArray("glimmerdraw " GLIMMER_VERSION "\n");
        std::fputs(text.constData(), stdout);
        return 0;
    }

    // Every motion event paints one pixel: none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    QApplication app(qt_argc, qt_argv);
    // The user's language (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), else English.
    glimmer::install_translations(glimmer::user_languages());

    QMainWindow root;
    addIcon(&root);
    Glimmerdraw editor(&root);
    root.resize(initial_window_size(root));
    root.show();
    name_native_windows(&root);

    // The open runs on its own thread: the window paints meanwhile.
    if (arguments.size() > 1) editor.open_from_cli(glimmer::file_argument(arguments));

    app.exec();
    return 0;
}
