// glimmerdraw_editor_probe: the real editor window (offscreen) opening a file or pasting one
// from the clipboard, as a whole process for /usr/bin/time. Prints one line: the seconds from
// the command to its end (result applied, views refreshed), the longest time the GUI thread
// took no events (what the user sees as a frozen window), and what came of it.
// Usage: glimmerdraw_editor_probe open FILE
//        glimmerdraw_editor_probe paste FILE MIME-TYPE
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>

#include "app/glimmerdraw.h"
#include "panels/findings_bar.h"

int main(int argc, char** argv) {
    if (argc < 3 || (QByteArray(argv[1]) == "paste" && argc < 4)) {
        std::fprintf(stderr, "Usage: %s open FILE | paste FILE MIME-TYPE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    QMainWindow root;
    QString error;
    glimmer::Dialogs dialogs = glimmer::Dialogs::standard();
    dialogs.show_error = [&](QWidget*, const QString& title, const QString& text) { error = title + ": " + text; };
    dialogs.ask_unsaved = [](QWidget*, const QString&, const QString&) { return glimmer::UnsavedAnswer::Discard; };
    Glimmerdraw editor(&root, dialogs);
    root.resize(1280, 800);
    root.show();
    app.processEvents();

    // The longest gap between two turns of the event loop while the command runs.
    QElapsedTimer gap;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setInterval(2);
    QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, gap.restart()); });

    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer clock;
    gap.start();
    ticks.start();
    clock.start();
    if (command == QLatin1String("open")) {
        editor.open_icon(path);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return 2;
        auto* mime = new QMimeData;
        mime->setData(QString::fromLocal8Bit(argv[3]), file.readAll());
        QGuiApplication::clipboard()->setMimeData(mime);
        gap.restart();
        clock.restart();
        editor.paste();
    }
    // An open (and, where it runs beside the window, a paste) ends when the editor is idle.
    while (editor.is_opening()) app.processEvents(QEventLoop::WaitForMoreEvents, 5);
    editor.wait_for_regeneration();
    for (int i = 0; i < 3; ++i) app.processEvents();
    root.repaint();
    longest = std::max(longest, gap.elapsed());
    const double seconds = double(clock.nsecsElapsed()) / 1e9;

    QString result;
    if (!error.isEmpty()) {
        result = error;
    } else if (command == QLatin1String("open")) {
        QStringList sizes;
        for (const auto& [size, image] : editor.document.frames()) sizes << QString::number(size);
        result = QStringLiteral("frames %1").arg(sizes.join(QLatin1Char(',')));
        if (editor.findings_bar->isVisible())
            result +=
                QStringLiteral("; findings box: %1 lines").arg(editor.findings_bar->list->document()->blockCount());
    } else {
        result = editor.tools.context().selection.floating
                     ? QStringLiteral("floating %1 x %2")
                           .arg(editor.tools.context().selection.floating->image.width())
                           .arg(editor.tools.context().selection.floating->image.height())
                     : QStringLiteral("nothing pasted");
    }
    std::printf("%.2f s, longest freeze %lld ms: %s\n", seconds, longest, result.left(160).toLocal8Bit().constData());
    return 0;
}
