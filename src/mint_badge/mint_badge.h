#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>

// The maker's shared window icon: an ICO file kept once per user under LOCALAPPDATA,
// "Quillfen", "Icon", written from data that this component carries.
namespace glimmer::mint_badge {

inline constexpr const char* VERSION = "0.5.3";
inline constexpr const char* APP_NAME = "Quillfen";
inline constexpr const char* TITLE = "Icon";
inline constexpr const char* EXT = ".ico";

// The carried ICO file as standard base64 text on one line.
std::string_view ICON_BASE64();

// Makes sure the icon file exists and returns its path. `force` rewrites an existing file;
// unless `quiet`, "Icon written to: {path}" goes to standard output after a write. An
// existing file is not read, checked or repaired. Throws ResourceError when the folder or
// the file cannot be written, or when the carried text is not valid base64.
QString mint_badge(bool force = false, bool quiet = false);

// The icon file's path, without touching the disk: base folder, APP_NAME, TITLE, TITLE + EXT.
QString get_icon_path();

// LOCALAPPDATA when set and not empty, the user's home folder otherwise.
QString _get_base_dir();

// Decodes `text` strictly; throws ResourceError("ICON_BASE64 data is invalid: ...").
QByteArray _decode_icon_base64(std::string_view text);

// The component's one-time initialisation: the first call in a process runs
// mint_badge(false, true) and ignores its failure; later calls do nothing. Throws only when
// the component itself cannot be made ready.
void load();

// Test seam: for its lifetime, load() runs `step` in place of the real initialisation (the
// real one when `step` is empty), and the once-per-process state starts afresh.
class ScopedLoadStep {
public:
    explicit ScopedLoadStep(std::function<void()> step = {});
    ~ScopedLoadStep();
    ScopedLoadStep(const ScopedLoadStep&) = delete;
    ScopedLoadStep& operator=(const ScopedLoadStep&) = delete;
};

}  // namespace glimmer::mint_badge
