// Process entry: the main window, the shared window icon, the editor, the file named on the
// command line, then the event loop.
#include <QApplication>
#include <QMainWindow>

#include "app/command_line.h"
#include "app/glimmerdraw.h"
#include "app/toolkit_messages.h"

int main(int argc, char** argv) {
    glimmer::route_toolkit_messages();
    // Every motion event paints one pixel: none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    QApplication app(argc, argv);

    QMainWindow root;
    addIcon(&root);
    Glimmerdraw editor(&root);
    root.show();

    if (QCoreApplication::arguments().size() > 1)
        editor.open_from_cli(glimmer::file_argument(QCoreApplication::arguments()));

    app.exec();
    return 0;
}
