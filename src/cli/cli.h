#pragma once

#include <QStringList>
#include <QTextStream>
#include <vector>

namespace glimmer {

struct OpenResult;

// Exit statuses of glimmerdraw-ico.
inline constexpr int kCliOk = 0;
inline constexpr int kCliFailure = 1;  // the input could not be opened or the output not written
inline constexpr int kCliUsage = 2;    // the command line itself is wrong

// The whole of glimmerdraw-ico, without the process around it: `args` are the arguments
// after the program name. Normal output goes to `out`, messages to `err`; the result is the
// exit status. Needs a Q(Gui|Core)Application for the image plug-ins.
int run_cli(const QStringList& args, QTextStream& out, QTextStream& err);

// What an open of `path` left out or made anew (OpenResult::left_out, ::remade), a line each
// on `err`: "glimmerdraw-ico: in.ico: left out: The file is truncated: image 5 of 5 ...".
void report_open_notes(QTextStream& err, const QString& path, const OpenResult& opened);

// What a size larger than the input's largest image costs, in one line: "512 and 1024 are
// larger than its largest image (48 × 48): made by enlarging it". `sides` is not empty.
QString enlargement_words(const std::vector<int>& sides, int largest);

}  // namespace glimmer
