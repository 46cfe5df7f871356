// Opening big pictures: File > Open of a 6000 x 4000 JPEG and of a 4096 x 4096 RGBA PNG into
// every frame, with the memory that the open adds at its peak.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "icofile/icon_io.h"
#include "icofile/lanczos.h"

namespace {

// A photograph-like picture: smooth gradients, soft discs, fine noise; with `alpha`, a
// transparent surround with a soft edge. Noise keeps the encoders honest (no huge flat runs).
QImage photo_like(int w, int h, bool alpha) {
    QImage img(w, h, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QRandomGenerator rng(7);
    const int channels = alpha ? 4 : 3;
    for (int y = 0; y < h; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < w; ++x, p += channels) {
            const double u = double(x) / w, v = double(y) / h;
            const double disc = std::hypot(u - 0.4, v - 0.55);
            const int noise = int(rng.bounded(9)) - 4;
            p[0] = uchar(std::clamp(int(255 * u * (1 - v)) + noise, 0, 255));
            p[1] = uchar(std::clamp(int(180 + 70 * std::sin(9 * u + 5 * v)) + noise, 0, 255));
            p[2] = uchar(std::clamp(disc < 0.25 ? 230 + noise : int(90 * v) + noise, 0, 255));
            if (alpha) {
                const double r = std::hypot(u - 0.5, v - 0.5);
                p[3] = uchar(r < 0.42 ? 255 : r < 0.48 ? int(255 * (0.48 - r) / 0.06) : 0);
            }
        }
    }
    return img;
}

// The inputs are made once per run, in a temporary folder.
QString large_input(bool jpeg) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(jpeg ? QStringLiteral("large.jpg") : QStringLiteral("large.png"));
    if (QFile::exists(path)) return path;
    const QImage picture = jpeg ? photo_like(6000, 4000, false) : photo_like(4096, 4096, true);
    QImageWriter writer(path, jpeg ? "jpeg" : "png");
    writer.setQuality(jpeg ? 90 : 50);
    return writer.write(picture) ? path : QString();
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
    const QImage picture = photo_like(6000, 64, false);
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
