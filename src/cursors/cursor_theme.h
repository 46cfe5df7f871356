#pragma once

// A cursor theme for Linux and Windows from a folder of cursors named by role (cursor_roles.h):
//
//   DIR/NAME/index.theme
//   DIR/NAME/cursors/left_ptr, hand2, ...       Xcursor files, every size and frame
//   DIR/NAME/cursors/default -> left_ptr, ...   the other X11 names, as symbolic links
//   DIR/NAME/windows/default.cur, wait.ani, ... the Windows set: .cur for a cursor of one frame
//   DIR/NAME/windows/install.inf                registers the set as a Windows pointer scheme
//
// The theme is made in a temporary folder inside DIR and moved into place as a whole: a theme
// of that name that was there before is replaced only once the new one is complete, and a
// failure leaves DIR as it was.

#include <QString>
#include <vector>

#include "cursors/cursor_problem.h"
#include "result/result.h"

namespace glimmer {

struct ThemeRequest {
    QString source;       // the folder of cursors (ANI, CUR, Xcursor files), named by role
    QString destination;  // DIR, created when missing (its parent must exist)
    QString name;         // the theme's name: a folder name on Linux and on Windows
};

struct ThemeResult {
    Result<void, CursorProblem> written;  // or the problem, which names the file or folder that failed
    std::vector<QString> notes;           // files of the source left out and roles without a cursor
    std::vector<QString> files;           // what was written, relative to DIR/NAME, links included
    bool ok() const { return written.ok(); }
};

// The most files of the source folder that a theme reads together, in bytes.
inline constexpr qint64 MAX_THEME_INPUT_BYTES = 256LL * 1024 * 1024;
// The most lines of notes about the source folder; further files are counted in one line.
inline constexpr int MAX_THEME_NOTES = 20;

ThemeResult write_cursor_theme(const ThemeRequest& request);

// The install.inf of a Windows set named `name`, whose slots (cursor_roles() order, Windows
// roles only) hold the file names in `files` (empty: the slot keeps Windows' own cursor).
QByteArray windows_scheme_inf(const QString& name, const std::vector<QString>& files);

// Nothing when `name` can name a theme, else why it cannot.
Result<void, CursorProblem> check_theme_name(const QString& name);

}  // namespace glimmer
