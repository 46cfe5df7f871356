#pragma once

#include <QStringList>
#include <QTextStream>

namespace glimmer {

// Whether the command line asks for the checker (--check before any "--").
bool is_check_command(const QStringList& args);

// glimmerdraw-ico --check FILE... [--fix -o OUT]: one line per finding on `out`
// ("PATH: error: ..." / "PATH: warning: ..."); the exit status: 0 with no error, 1 with an
// error (or, with --fix, when OUT could not be written or still has an error), 2 on a wrong
// command line.
int run_check_command(const QStringList& args, QTextStream& out, QTextStream& err);

}  // namespace glimmer
