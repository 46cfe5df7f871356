// glimmerdraw-ico: process entry. No window and no display: the image plug-ins need only a
// core application.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "cli/cli.h"
#include "fileio/file_io.h"

namespace {
// Image plug-ins warn about what they cannot read ("libpng error: ..."); the tool's own
// message already says it, in one line. Only critical and fatal messages get through.
void quiet_message_handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}
}  // namespace

int main(int argc, char** argv) {
    glimmer::ignore_file_size_signal();
    qInstallMessageHandler(quiet_message_handler);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    QTextStream out(stdout);
    QTextStream err(stderr);
    int status = glimmer::run_cli(args, out, err);
    out.flush();
    err.flush();
    // A listing that could not be written (a full disk, a closed pipe) is no success.
    if (status == glimmer::kCliOk && (out.status() != QTextStream::Ok || std::fflush(stdout) != 0)) {
        std::fputs("glimmerdraw-ico: error writing standard output\n", stderr);
        status = glimmer::kCliFailure;
    }
    std::fflush(stderr);
    // Everything is written and closed by now. Leaving without Qt's teardown (unloading the
    // image plug-ins, destroying its globals) is a measurable part of a run this short.
    std::_Exit(status);
}
