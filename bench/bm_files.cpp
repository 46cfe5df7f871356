// Opening and saving icon files: the user-visible costs of File > Open and File > Save.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "icofile/icon_io.h"

namespace {

// A picture with smooth regions, edges and partial transparency, like a drawn icon.
QImage icon_like(int size, quint32 seed) {
    QImage img(size, size, QImage::Format_RGBA8888);
    QRandomGenerator rng(seed);
    for (int y = 0; y < size; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < size; ++x, p += 4) {
            const int dx = x - size / 2, dy = y - size / 2;
            const bool inside = dx * dx + dy * dy < size * size / 5;
            p[0] = uchar(x * 255 / size);
            p[1] = uchar(y * 255 / size);
            p[2] = uchar(rng.bounded(256));
            p[3] = inside ? 255 : uchar(rng.bounded(3) == 0 ? 0 : 128);
        }
    }
    return img;
}

// Save: regenerate the four smaller frames from the 256 frame, encode, write a file.
void BM_Save(benchmark::State& state) {
    glimmer::FrameMap frames;
    for (int s : glimmer::ALL_SIZES) frames[s] = icon_like(s, quint32(s));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.ico");
    for (auto _ : state) {
        const glimmer::FrameMap regenerated = glimmer::regenerate_frames(frames, {});
        QString error;
        if (!glimmer::write_ico_file(path, regenerated, &error)) state.SkipWithError(qPrintable(error));
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// Open: an ICO of six entries (256 as PNG; 48, 32, 24, 20 and 16 as bitmaps) in which 128
// and 64 are missing: decode all six and build the five frames.
void BM_Open(benchmark::State& state) {
    std::vector<QImage> images;
    for (int s : {256, 48, 32, 24, 20, 16}) images.push_back(icon_like(s, quint32(s)));
    QTemporaryDir dir;
    const QString path = dir.filePath("six.ico");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(glimmer::encode_ico(images)) <= 0) {
        state.SkipWithError("cannot write the fixture");
        return;
    }
    file.close();
    for (auto _ : state) {
        const glimmer::OpenResult result = glimmer::open_frames(path);
        if (!result.ok()) state.SkipWithError(qPrintable(result.error));
        benchmark::DoNotOptimize(result.frames.size());
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

}  // namespace
