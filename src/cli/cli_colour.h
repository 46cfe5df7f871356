#pragma once

// glimmerdraw-ico --list of a picture: its size and what the open does to its colours.

#include <QTextStream>

#include "fileio/file_io.h"

namespace glimmer {

// True when `file` starts like a PNG, JPEG, BMP or GIF picture.
bool is_picture_input(InputFile& file);

// One line: 1, width x height, the format, and "sRGB" or what the open does to the picture's
// colours ("Converted from Display P3 to sRGB", or why its profile cannot be used). Returns the
// exit status.
int list_picture(InputFile& file, QTextStream& out, QTextStream& err);

}  // namespace glimmer
