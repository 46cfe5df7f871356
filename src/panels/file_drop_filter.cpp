/*
 * Answers drag and drop events in place of the watched object: a drag is judged by its data on
 * entering and on each move, the drop reads its data afresh, and other events pass through
 * untouched.
 */
#include "panels/file_drop_filter.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace glimmer {

namespace {
QString first_local_file(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    // Remote addresses are skipped, so a web link followed by a local file yields the file.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}
}  // namespace

bool FileDropFilter::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (first_local_file(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                // Copy, whatever the source proposed: a source told "move" may remove its own file
                // afterwards.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = first_local_file(drop->mimeData());
            if (path.isEmpty()) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (on_drop) on_drop(path);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace glimmer
