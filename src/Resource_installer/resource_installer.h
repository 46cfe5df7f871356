#pragma once

#include <QString>
#include <array>
#include <string_view>

namespace glimmer::resource_installer {

// One carried toolbar picture: its file name and its PNG content as standard base64 text.
struct CarriedFile {
    const char* name;
    std::string_view base64;
};

// The four pictures in the order they are written.
extern const std::array<CarriedFile, 4> ICONS;

// LOCALAPPDATA, then "Quillfen", then "Glimmerdraw". Throws ResourceError("LOCALAPPDATA not
// found") when the variable is unset or empty.
QString TARGET_DIR();

// Writes the missing pictures into TARGET_DIR(), creating it as needed. Throws ResourceError
// with the failure's text; nothing is created when LOCALAPPDATA is missing.
void install();

// Writes each of the four pictures that `folder` lacks, creating the folder as needed; a
// picture already there (a regular file, or a link to one) is left as it is. Each file is
// written atomically; a failure stops at that file and those written before it remain.
void install_into(const QString& folder);

}  // namespace glimmer::resource_installer
