#pragma once

// glimmerdraw-ico and the icons inside Windows programs, libraries and resource files: their
// listing, the extraction of every group, and the open of one group for a conversion.

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>
#include <vector>

#include "fileio/file_io.h"
#include "open_save/open_save.h"

namespace glimmer {

// Which group a conversion of a program opens: `--group ID` and `--language LANG`.
struct GroupChoice {
    std::optional<QString> group;
    std::optional<quint16> language;
};

// "1033" -> 1033; std::nullopt on anything but a number from 0 to 65535.
std::optional<quint16> parse_language(const QString& text);

// True when `file`'s first bytes are those of a program, library or resource file.
bool is_program_input(InputFile& file);

// One line per group of the program `file`: index (from 1), kind (icon, cursor, animated
// cursor, animated icon), id or name (a name in double quotes), language, images, and the
// images' sizes and depths ("48x48/32 32x32/8", "missing" for one the file lacks). Problems
// with the file's resources go to `err` as warnings. Returns the exit status.
int list_program(InputFile& file, QTextStream& out, QTextStream& err);

// `glimmerdraw-ico --extract FILE -o DIR`.
bool is_extract_command(const QStringList& args);
int run_extract_command(const QStringList& args, QTextStream& out, QTextStream& err);

// The open of a conversion's input: a program's group as `choice` names it (or its only icon or
// cursor group), any other file as open_frames opens it. `*usage` is set instead when the
// command line must say more (or less): a program of several groups without --group, --group
// for a file that is no program.
OpenResult open_converter_input(const QString& path, const GroupChoice& choice, const std::vector<int>& vector_sizes,
                                QString* usage);

}  // namespace glimmer
