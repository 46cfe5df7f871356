// Stand-in until the resource components land.
#include "resources/app_dir.h"

#include <QDir>

namespace glimmer {

QString get_app_dir() {
    return QDir::homePath() + QStringLiteral("/.local/share/Quillfen/Glimmerdraw");
}

QString ensure_resources(const std::function<void(const QString&, const QString&)>&) {
    return get_app_dir();
}

}  // namespace glimmer
