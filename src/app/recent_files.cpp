/*
 * Reads and writes two settings values, the recent list and the last dialog folder, and derives a
 * menu, a starting folder and a proposed file name from them. Nothing is cached: list() filters
 * the stored paths on every call, and add() and remove() edit that copy and write it back whole.
 * Paths are compared as text, so both pass theirs through absolute() first.
 */
#include "app/recent_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace glimmer::recent_files {

namespace {

const QString kRecentKey = QStringLiteral("files/recent");
const QString kFolderKey = QStringLiteral("files/last_folder");

QSettings settings() {
    return QSettings(QStringLiteral("Glimmerdraw"), QStringLiteral("Glimmerdraw"));
}

// Needs no existing file and follows no links: with /home as the working folder, "a/../b.ico"
// becomes "/home/b.ico".
QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void store(const QStringList& paths) {
    settings().setValue(kRecentKey, paths);
}

}  // namespace

QStringList list() {
    QStringList paths;
    // The first of equal entries wins, so a path keeps its newest place.
    for (const QString& path : settings().value(kRecentKey).toStringList())
        if (!path.isEmpty() && !paths.contains(path) && paths.size() < kCount) paths << path;
    return paths;
}

void add(const QString& path) {
    const QString entry = absolute(path);
    QStringList paths = list();
    // A known path moves to the front instead of being listed twice; with ten stored, only a new
    // path makes eleven and pushes the last one out.
    paths.removeAll(entry);
    paths.prepend(entry);
    while (paths.size() > kCount) paths.removeLast();
    store(paths);
}

void remove(const QString& path) {
    QStringList paths = list();
    paths.removeAll(absolute(path));
    store(paths);
}

void clear() {
    store({});
}

void fill_menu(QMenu* menu, const std::function<void(const QString& path)>& open) {
    menu->clear();
    const QStringList paths = list();
    if (paths.isEmpty()) {
        menu->addAction(QCoreApplication::translate("glimmer::recent_files", "No Recent Files"))->setEnabled(false);
        return;
    }
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString path = paths[i];
        // "&1" .. "&9", then "1&0": each entry has a key of its own while the menu is open.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QString name = QFileInfo(path).fileName();
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));  // a name's own "&" is no key
        // One arg() call fills both places, so a name that holds "%1" is left as it is. `open` is
        // captured by copy because the action outlives this call.
        QAction* action = menu->addAction(QStringLiteral("%1 %2").arg(number, name), [open, path] { open(path); });
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setStatusTip(QDir::toNativeSeparators(path));
        action->setData(path);
    }
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    // Empties the stored list only: the entries in `menu` stay until fill_menu() runs again.
    menu->addAction(QCoreApplication::translate("glimmer::recent_files", "Clear Menu"), [] { clear(); });
}

QString start_folder(const QString& document_path) {
    if (!document_path.isEmpty()) {
        const QFileInfo file(document_path);
        if (file.isFile()) return file.absolutePath();
    }
    const QString last = settings().value(kFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    return QDir::homePath();
}

void remember_folder(const QString& path, bool is_folder) {
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    settings().setValue(kFolderKey, QDir::cleanPath(is_folder ? info.absoluteFilePath() : info.absolutePath()));
}

QString proposed_path(const QString& document_path, const QString& suffix) {
    // Only the last ending goes: "logo.v2.svg" gives "logo.v2". A name such as ".svg" has no base
    // and falls back to "icon".
    const QString base = document_path.isEmpty() ? QString() : QFileInfo(document_path).completeBaseName();
    const QString name = (base.isEmpty() ? QStringLiteral("icon") : base) + QLatin1Char('.') + suffix;
    return QDir(start_folder(document_path)).filePath(name);
}

}  // namespace glimmer::recent_files
