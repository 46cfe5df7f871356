// The Help menu: the keyboard shortcuts, and what the program is.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QUrl>

#include "app/glimmerdraw.h"
#include "glimmer_version.h"
#include "panels/command_keys.h"

namespace {

// README.md where an install puts it (share/doc/glimmerdraw beside bin/), or in the source
// tree a build folder lies in; empty when neither is there.
QString readme_path() {
    // Both candidates are resolved against the program's own folder, not the working directory,
    // and the first that is a regular file wins: a program in /usr/bin finds
    // /usr/share/doc/glimmerdraw/README.md before /usr/README.md.
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {QStringLiteral("../share/doc/glimmerdraw/README.md"), QStringLiteral("../README.md")})
        if (QFileInfo(program.filePath(candidate)).isFile())
            return QDir::cleanPath(program.absoluteFilePath(candidate));
    // show_about() tests for this empty path and then names the README in words instead of linking
    // to it.
    return {};
}

}  // namespace

void Glimmerdraw::_setup_help_menu() {
    QMenu* help = root->menuBar()->addMenu(QCoreApplication::translate("Glimmerdraw", "&Help"));
    help->addAction(QCoreApplication::translate("Glimmerdraw", "Keyboard Shortcuts"),
                    [this] { show_keyboard_shortcuts(); });
    help->addSeparator();
    help->addAction(QCoreApplication::translate("Glimmerdraw", "About Glimmerdraw"), [this] { show_about(); });
}

void Glimmerdraw::show_keyboard_shortcuts() {
    dialogs.show_text(root, QCoreApplication::translate("Glimmerdraw", "Keyboard Shortcuts"),
                      glimmer::keyboard_shortcuts_html());
}

void Glimmerdraw::show_about() {
    const QString readme = readme_path();
    // The path is percent-encoded for the link and then HTML-escaped, since an & may stand in a
    // URL as in a folder's name. One arg() call fills both markers in a single pass, so a sequence
    // such as %20 in the encoded path is not taken for a marker.
    const QString documentation =
        readme.isEmpty() ? QCoreApplication::translate("Glimmerdraw", "README.md, in Glimmerdraw's source beside docs/")
                         : QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(QUrl::fromLocalFile(readme).toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                    QDir::toNativeSeparators(readme).toHtmlEscaped());
    // The text is HTML, so what goes in for %2 must be HTML already. The whole English string is
    // the key to its translation: reworded, it shows in English until the translations follow.
    const QString html =
        QCoreApplication::translate(
            "Glimmerdraw",
            "<h2>Glimmerdraw %1</h2>"
            "<p>An editor for multi-resolution icons and cursors (ICO, CUR and ICNS files), drawn pixel by "
            "pixel, with <tt>glimmerdraw-ico</tt>, its converter for build scripts.</p>"
            "<p>Licence: GNU General Public License, version 3 or later (GPL-3.0-or-later). "
            "Glimmerdraw comes with no warranty.</p>"
            "<p>Documentation: %2. The keys: Help › Keyboard Shortcuts; the converter: "
            "<tt>glimmerdraw-ico --help</tt>.</p>")
            .arg(QStringLiteral(GLIMMER_VERSION), documentation);
    dialogs.show_text(root, QCoreApplication::translate("Glimmerdraw", "About Glimmerdraw"), html);
}
