// Process entry: the main window, the shared window icon, the editor, the file named on the
// command line, then the event loop.
#include <QApplication>
#include <QMainWindow>

#include "app/command_line.h"
#include "app/glimmerdraw.h"
#include "app/toolkit_messages.h"
#include "fileio/file_io.h"
#include "glimmer_version.h"

#include <cstdio>

int main(int argc, char** argv) {
    glimmer::ignore_file_size_signal();
    glimmer::route_toolkit_messages();

    // The arguments are the editor's alone: Qt would take its own options out of them
    // ("-reverse", "-style fusion") and act on them, so it is given the program's name only.
    const QStringList arguments = glimmer::arguments_from_argv(argc, argv);
    if (glimmer::asks_for_help(arguments) || glimmer::asks_for_version(arguments)) {
        std::fputs(glimmer::asks_for_help(arguments) ? glimmer::kEditorHelp : "glimmerdraw " GLIMMER_VERSION "\n",
                   stdout);
        return 0;
    }
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};

    // Every motion event paints one pixel: none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    QApplication app(qt_argc, qt_argv);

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
