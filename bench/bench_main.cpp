// Benchmark entry: the editor's code runs on the offscreen platform, as in the tests.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "large_inputs.h"

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    QApplication app(argc, argv);
    // --write-inputs DIR: only writes the big pictures of the open benchmarks into DIR (for
    // the whole-process comparisons of bench/bm_cli.sh) and prints their paths.
    if (argc == 3 && std::strcmp(argv[1], "--write-inputs") == 0) {
        for (const bool jpeg : {true, false}) {
            const QString path = bench::large_input(QString::fromLocal8Bit(argv[2]), jpeg);
            if (path.isEmpty()) return 1;
            std::printf("%s\n", qPrintable(path));
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
