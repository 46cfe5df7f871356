#pragma once

// The big PNG pictures of the common kind (8-bit RGB or RGBA, not interlaced, without tRNS),
// read from a file with their image data inflated on a thread of its own while the calling
// thread unfilters the rows and hands them to the sink: the inflate, which is most of the
// time, then runs beside everything else, and only a few hundred kilobytes of inflated data
// wait between the two. The rows, the refusals and the cancellation are libpng's (decode_png):
// every IDAT chunk's CRC is checked, zlib's Adler-32 is not; data ending early, a CRC that
// does not match, a damaged stream, a filter type that is none of PNG's are refused.

#include <QIODevice>

#include "codecs/decode_problem.h"
#include "resample/row_sink.h"

namespace glimmer {

// Pictures of at least this many pixels take the threaded path; tests and the fuzz target
// lower it to read small ones the same way.
qint64& png_threaded_pixels();

enum class ThreadedPng {
    Done,      // every row was delivered
    Failed,    // refused, declined or cancelled, with `problem` saying so
    NotForIt,  // another kind of PNG, or a header libpng should judge: nothing was delivered
};

// Reads `file` from its start (its size is the file's): see above.
ThreadedPng decode_png_threaded(QIODevice& file, RowSink& sink, DecodeProblem* problem);

}  // namespace glimmer
