// The per-user app-data folder and the toolbar pictures in it.
#include "resources/app_dir.h"

#include "Resource_installer/resource_installer.h"
#include "resources/platform.h"

namespace glimmer {

namespace {

QString base_folder() {
    const PlatformInfo& system = current_platform();
    const QString home = system.home ? system.home() : QString();
    switch (system.platform) {
        case Platform::Windows: {
            const QString local = env_value(QStringLiteral("LOCALAPPDATA"));
            return local.isEmpty() ? home : local;
        }
        case Platform::MacOS:
            return join_path(home, {QStringLiteral("Library"), QStringLiteral("Application Support")});
        case Platform::Other:
            break;
    }
    const QString xdg = env_value(QStringLiteral("XDG_DATA_HOME"));
    return xdg.isEmpty() ? join_path(home, {QStringLiteral(".local"), QStringLiteral("share")}) : xdg;
}

}  // namespace

QString get_app_dir() {
    return to_display_path(join_path(base_folder(), {QStringLiteral("Quillfen"), QStringLiteral("Glimmerdraw")}));
}

QString ensure_resources(const std::function<void(const QString&, const QString&)>& show_error) {
    const QString folder = get_app_dir();
    try {
        // The missing pictures go into this folder, whatever the platform.
        resource_installer::install_into(folder);
    } catch (const ResourceError& e) {
        if (show_error) {
            show_error(QStringLiteral("Resource Install Failed"),
                       QStringLiteral("Unable to install resources:\n") + e.text());
        }
    }
    return folder;
}

}  // namespace glimmer
