#include "Resource_installer/resource_installer.h"

#include <QByteArray>
#include <QFileInfo>

#include "Resource_installer/carried_images.h"
#include "resources/platform.h"

namespace glimmer::resource_installer {

const std::array<CarriedFile, 4> ICONS = {{
    {"pencil.png", {carried::PENCIL_PNG, carried::PENCIL_PNG_size}},
    {"eraser.png", {carried::ERASER_PNG, carried::ERASER_PNG_size}},
    {"dropper.png", {carried::DROPPER_PNG, carried::DROPPER_PNG_size}},
    {"fill.png", {carried::FILL_PNG, carried::FILL_PNG_size}},
}};

QString TARGET_DIR() {
    const QString local = env_value(QStringLiteral("LOCALAPPDATA"));
    if (local.isEmpty()) throw ResourceError(QStringLiteral("LOCALAPPDATA not found"));
    return join_path(local, {QStringLiteral("Quillfen"), QStringLiteral("Glimmerdraw")});
}

void install() {
    install_into(TARGET_DIR());
}

void install_into(const QString& folder) {
    make_folders(folder);
    for (const CarriedFile& icon : ICONS) {
        const QString path = join_path(folder, {QString::fromLatin1(icon.name)});
        // A picture already there may be one the user put in its place: it is kept.
        // isFile() follows links, so a link to a regular file counts; a folder does not.
        if (QFileInfo(path).isFile()) continue;
        const auto decoded = QByteArray::fromBase64Encoding(
            QByteArray::fromRawData(icon.base64.data(), static_cast<qsizetype>(icon.base64.size())),
            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            throw ResourceError(QStringLiteral("The carried data of \"%1\" is not valid base64").arg(icon.name));
        }
        write_resource_file(path, *decoded);
    }
}

}  // namespace glimmer::resource_installer
