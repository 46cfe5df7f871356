#pragma once
// Running glimmerdraw-ico in-process, and what it says. The inputs come from support/
// (patterns.h, ico_builder.h), made by code so that none depends on the codec under test.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "cli/cli.h"
#include "open_save/open_save.h"
#include "support/files.h"
#include "support/ico_builder.h"
#include "support/patterns.h"

namespace glimmer::testing {

using namespace glimmer::fixtures;

// What the converter says about a file it could not open or write:
// "glimmerdraw-ico: Cannot open “PATH”: description", or the description as it is when it
// names the file already ("Cannot write “PATH”: ...").
inline QString cli_message(const QString& path, const QString& description) {
    return "glimmerdraw-ico: " + glimmer::name_open_error(path, description) + "\n";
}

struct CliRun {
    int status = -1;
    QString out;
    QString err;
};

inline CliRun cli_run(const QStringList& args) {
    CliRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.status = glimmer::run_cli(args, out, err);
    out.flush();
    err.flush();
    return run;
}

}  // namespace glimmer::testing
