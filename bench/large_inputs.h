// The big pictures that the open benchmarks and bench/bm_cli.sh share: a 6000 x 4000 JPEG and
// a 4096 x 4096 RGBA PNG, made the same way on every run.
#pragma once

#include <QImage>
#include <QString>

namespace bench {

// A photograph-like picture: smooth gradients, soft discs, fine noise; with `alpha`, a
// transparent surround with a soft edge.
QImage photo_like(int w, int h, bool alpha);

// Writes the picture (JPEG when `jpeg`, PNG otherwise) into `dir` unless it is there already;
// returns its path, or an empty string when it cannot be written.
QString large_input(const QString& dir, bool jpeg);

}  // namespace bench
