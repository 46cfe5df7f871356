#pragma once

#include <QString>
#include <functional>
#include <initializer_list>
#include <stdexcept>

namespace glimmer {

enum class Platform { Windows, MacOS, Other };

// What the resource code asks of the system: which platform it runs on, the environment
// and the user's home folder. Everything under resources/, Resource_installer/, mint_badge/
// and the window icon code reads through current_platform(), so tests can answer for
// Windows, macOS or any other system on this machine.
struct PlatformInfo {
    Platform platform = Platform::Other;
    // The variable's value; an empty string when it is unset.
    std::function<QString(const QString& name)> env;
    std::function<QString()> home;

    // The real answers of this system.
    static PlatformInfo system();
};

const PlatformInfo& current_platform();

// Replaces the platform answers for the lifetime of the object (tests).
class ScopedPlatform {
public:
    explicit ScopedPlatform(PlatformInfo info);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    PlatformInfo previous_;
};

// The variable's value through the seam; unset and empty are the same.
QString env_value(const QString& name);

// `base` followed by each of `parts`, separated by '/'. Qt accepts '/' on every system;
// to_display_path() turns it into the system's own separators for messages.
QString join_path(const QString& base, std::initializer_list<QString> parts);
QString to_display_path(const QString& path);

// A failure of the resource components, carrying the text that the user is shown.
class ResourceError : public std::runtime_error {
public:
    explicit ResourceError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Creates `folder` with every missing parent; a folder that exists already is no failure.
// Throws ResourceError with the system's description otherwise.
void make_folders(const QString& folder);

// Writes `data` as the whole content of `path` with write_file_atomically (a complete file
// or the old one untouched; regular files only). Throws ResourceError with its message.
void write_resource_file(const QString& path, const QByteArray& data);

}  // namespace glimmer
