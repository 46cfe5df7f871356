// Opening big pictures: File > Open of a 6000 x 4000 JPEG and of a 4096 x 4096 RGBA PNG into
// every frame, with the memory that the open adds at its peak.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "large_inputs.h"
#include "open_save/open_save.h"
#include "resample/lanczos.h"

namespace {

// The inputs are made once per run, in a temporary folder.
QString large_input(bool jpeg) {
    static QTemporaryDir dir;
    return bench::large_input(dir.path(), jpeg);
}

// Resident memory of the process in KiB, now or at its peak since the last reset.
qint64 status_kib(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').front().toLongLong();
    return -1;
}

bool reset_peak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void open_large(benchmark::State& state, bool jpeg) {
    const QString path = large_input(jpeg);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the input");
        return;
    }
    double peak_added_mib = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool measured = reset_peak();
        const qint64 before = status_kib("VmRSS:");
        state.ResumeTiming();
        glimmer::OpenResult result = glimmer::open_frames(path);
        state.PauseTiming();
        if (!result.ok()) state.SkipWithError(qPrintable(result.error));
        if (measured) peak_added_mib = std::max(peak_added_mib, (status_kib("VmHWM:") - before) / 1024.0);
        result = {};
        state.ResumeTiming();
    }
    state.counters["peak_added_MiB"] = peak_added_mib;
    state.counters["file_MiB"] = QFile(path).size() / (1024.0 * 1024.0);
}

void BM_OpenLargeJpeg(benchmark::State& state) {
    open_large(state, true);
}
void BM_OpenLargePng(benchmark::State& state) {
    open_large(state, false);
}
BENCHMARK(BM_OpenLargeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_OpenLargePng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace

namespace {

// The resampling alone: the rows of a 6000 x 4000 RGB picture, centred on its square, into
// the five standard sizes at once (what the JPEG's Open does after decoding).
void BM_ResampleLargeRows(benchmark::State& state) {
    const QImage picture = bench::photo_like(6000, 64, false);
    for (auto _ : state) {
        glimmer::LanczosSink sink(std::vector<QSize>{{256, 256}, {128, 128}, {64, 64}, {32, 32}, {16, 16}}, true);
        if (!sink.begin({6000, 4000, glimmer::RowLayout::Rgb888})) state.SkipWithError("declined");
        for (int y = 0; y < 4000; ++y) sink.row(y, picture.constScanLine(y % 64));
        benchmark::DoNotOptimize(sink.finish().size());
    }
    state.SetLabel(glimmer::lanczos_kernel_choices().front());
}
BENCHMARK(BM_ResampleLargeRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5);

}  // namespace
