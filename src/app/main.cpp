// Process entry: the main window, the shared window icon, the editor, the file named on the
// command line, then the event loop.
#include <QApplication>
#include <QMainWindow>

#include "app/glimmerdraw.h"

namespace {
// Double quotes are removed from both ends of the argument, however many there are.
QString strip_outer_quotes(QString arg) {
    while (arg.startsWith(QLatin1Char('"'))) arg.remove(0, 1);
    while (arg.endsWith(QLatin1Char('"'))) arg.chop(1);
    return arg;
}
}  // namespace

int main(int argc, char** argv) {
    // Every motion event paints one pixel: none may be merged away.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QCoreApplication::setAttribute(Qt::AA_CompressTabletEvents, false);
    QApplication app(argc, argv);

    QMainWindow root;
    addIcon(&root);
    Glimmerdraw editor(&root);
    root.show();

    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1) editor.open_from_cli(strip_outer_quotes(args.at(1)));

    app.exec();
    return 0;
}
