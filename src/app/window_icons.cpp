// Window icons: the maker's shared icon (addIcon) and the override icon in the app-data
// folder (_set_window_icon).
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <cstdio>

#include "app/glimmerdraw.h"
#include "mint_badge/mint_badge.h"
#include "open_save/open_save.h"
#include "resample/resample.h"
#include "resources/platform.h"

namespace {

// Every image of the data, read strictly as an icon (or cursor) by the same decoder as Open;
// a null icon when it is not one or is damaged.
QIcon icon_from_ico_data(const QByteArray& bytes) {
    const glimmer::DecodedImages decoded = glimmer::decode_image_data(bytes);
    QIcon icon;
    if (!decoded.is_ico || !decoded.error.isEmpty()) return icon;
    for (const QImage& image : decoded.images)
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

// The same from a file; a null icon too when it cannot be read (missing, a folder, a FIFO).
QIcon icon_from_ico_file(const QString& path) {
    const glimmer::FileResult<QByteArray> bytes = glimmer::read_input_file(path);  // why is no matter here
    if (!bytes) return QIcon();
    return icon_from_ico_data(*bytes);
}

void print_line(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Makes the ICO file the icon of `root` and the default of every window created later;
// a file the toolkit refuses leaves both as they were.
void install_shared_icon(QMainWindow* root, const QString& icon_path) {
    const QIcon icon = icon_from_ico_file(icon_path);
    if (icon.isNull()) return;
    root->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
}

}  // namespace

void addIcon(QMainWindow* root) {
    if (glimmer::current_platform().platform != glimmer::Platform::Windows) return;
    const QString local = glimmer::env_value(QStringLiteral("LOCALAPPDATA"));
    if (local.isEmpty()) {
        print_line(QStringLiteral("ERROR: LOCALAPPDATA environment variable not found."));
        return;
    }
    // The component's own file name: Windows ignores the case of names, other file systems
    // do not, and the two must denote the same file.
    const QString icon_path = glimmer::join_path(
        local, {QString::fromLatin1(glimmer::mint_badge::APP_NAME), QString::fromLatin1(glimmer::mint_badge::TITLE),
                QString::fromLatin1(glimmer::mint_badge::TITLE) + QString::fromLatin1(glimmer::mint_badge::EXT)});
    if (QFileInfo::exists(icon_path)) {
        install_shared_icon(root, icon_path);
        return;
    }
    try {
        glimmer::mint_badge::load();
    } catch (const std::exception& e) {
        print_line(QStringLiteral("ERROR: Icon creation failed: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    if (QFileInfo::exists(icon_path)) {
        install_shared_icon(root, icon_path);
        return;
    }
    print_line(QStringLiteral("ERROR: Icon file was not created as expected."));
}

void Glimmerdraw::_set_window_icon() {
    const QString icon_path = QDir(resource_dir).filePath(QStringLiteral("icon.ico"));
    const glimmer::FileResult<QByteArray> bytes = glimmer::read_input_file(icon_path);
    if (!bytes) return;  // no icon of the user's: the default stays
    const QIcon icon = icon_from_ico_data(*bytes);
    if (!icon.isNull()) {
        root->setWindowIcon(icon);  // this window only; later windows keep the default
        return;
    }
    // Not an icon that can be read: decode whatever image it is with Open's readers and use
    // it at 32 x 32.
    const glimmer::DecodedImages decoded = glimmer::decode_image_data(*bytes);
    if (decoded.images.empty()) return;
    const QImage resized = glimmer::resize_lanczos(decoded.images.front(), 32, 32);
    if (resized.isNull()) return;
    _window_icon_ref = QPixmap::fromImage(resized);
    const QIcon fallback(*_window_icon_ref);
    root->setWindowIcon(fallback);
    QApplication::setWindowIcon(fallback);
}
