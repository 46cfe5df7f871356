#pragma once
// A stand-in system for the resource tests: a platform answer, an environment of our own
// and a home folder inside a temporary folder, so nothing touches the real home folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "mint_badge/mint_badge.h"
#include "resources/platform.h"
#include "support/files.h"

namespace glimmer::testing {

class FakeSystem {
public:
    explicit FakeSystem(Platform platform) {
        QDir(root_.path()).mkpath(QStringLiteral("home"));
        PlatformInfo info;
        info.platform = platform;
        info.env = [this](const QString& name) {
            const auto it = env.find(name);
            return it == env.end() ? QString() : it->second;
        };
        info.home = [this] { return home(); };
        scope_ = std::make_unique<ScopedPlatform>(std::move(info));
    }

    QString home() const { return root_.path() + QStringLiteral("/home"); }
    // A folder under the temporary root, created.
    QString folder(const QString& name) const {
        QDir(root_.path()).mkpath(name);
        return root_.path() + QLatin1Char('/') + name;
    }
    QString root() const { return root_.path(); }

    std::map<QString, QString> env;  // read live by the seam

private:
    QTemporaryDir root_;
    std::unique_ptr<ScopedPlatform> scope_;
};

using fixtures::read_all;
using fixtures::write_file;

// The files of a folder, sorted, hidden ones included (a leftover temporary file shows up).
inline QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The shared window icon exactly as the component carries it.
inline QByteArray carried_icon() {
    const auto text = mint_badge::ICON_BASE64();
    return QByteArray::fromBase64(QByteArray(text.data(), text.size()));
}

}  // namespace glimmer::testing
