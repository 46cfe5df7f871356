// Writes the layered logo of layered_fixtures.h as a .glimmer document, for the scripts that
// check the targets with the platforms' own readers.
// Usage: layered_logo OUT.glimmer [raster|vector]
#include <QCoreApplication>
#include <cstdio>

#include "layerfile/glimmer_file.h"
#include "support/layered_fixtures.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: layered_logo OUT.glimmer [raster|vector]\n");
        return 2;
    }
    const bool vector = argc > 2 && QByteArray(argv[2]) == "vector";
    const glimmer::LayeredDocument document = glimmer::layered_document(
        vector ? glimmer::fixtures::vector_logo_stack() : glimmer::fixtures::layered_logo_stack());
    QString error;
    if (!glimmer::write_glimmer_document(QString::fromLocal8Bit(argv[1]), document, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
