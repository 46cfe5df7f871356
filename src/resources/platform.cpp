#include "resources/platform.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "fileio/file_io.h"

namespace glimmer {

namespace {

PlatformInfo& installed() {
    static PlatformInfo info = PlatformInfo::system();
    return info;
}

std::filesystem::path fs_path(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace

PlatformInfo PlatformInfo::system() {
    PlatformInfo info;
#if defined(Q_OS_WIN)
    info.platform = Platform::Windows;
#elif defined(Q_OS_MACOS)
    info.platform = Platform::MacOS;
#else
    info.platform = Platform::Other;
#endif
    info.env = [](const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
    info.home = [] { return QDir::homePath(); };
    return info;
}

const PlatformInfo& current_platform() {
    return installed();
}

ScopedPlatform::ScopedPlatform(PlatformInfo info) : previous_(installed()) {
    installed() = std::move(info);
}

ScopedPlatform::~ScopedPlatform() {
    installed() = std::move(previous_);
}

QString env_value(const QString& name) {
    const auto& env = current_platform().env;
    return env ? env(name) : QString();
}

QString join_path(const QString& base, std::initializer_list<QString> parts) {
    QString path = base;
    for (const QString& part : parts) {
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('/');
        path += part;
    }
    return path;
}

QString to_display_path(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void make_folders(const QString& folder) {
    std::error_code ec;
    std::filesystem::create_directories(fs_path(folder), ec);
    if (ec) {
        throw ResourceError(QStringLiteral("Cannot create folder \"%1\": %2")
                                .arg(to_display_path(folder), QString::fromLocal8Bit(ec.message().c_str())));
    }
    // Some standard libraries report success when the last component exists as a file.
    if (!QFileInfo(folder).isDir()) {
        throw ResourceError(QStringLiteral("Cannot create folder \"%1\": a file of that name is in the way")
                                .arg(to_display_path(folder)));
    }
}

void write_resource_file(const QString& path, const QByteArray& data) {
    if (const FileResult<> written = write_file_atomically(path, data); !written)
        throw ResourceError(written.problem().describe());
}

}  // namespace glimmer
