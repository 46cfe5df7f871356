// Opening and saving icon files: the user-visible costs of File > Open and File > Save.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "codecs/png_encoder.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"

namespace {

// A drawn icon: gradients, a disc with a soft edge, stripes and a transparent surround.
// With `noisy`, one channel is random in every pixel: the worst case for PNG compression,
// as from a photograph.
QImage icon_like(int size, bool noisy) {
    QImage img(size, size, QImage::Format_RGBA8888);
    QRandomGenerator rng{quint32(size)};
    for (int y = 0; y < size; ++y) {
        uchar* p = img.scanLine(y);
        for (int x = 0; x < size; ++x, p += 4) {
            const int dx = x - size / 2, dy = y - size / 2;
            const int d2 = dx * dx + dy * dy, r2 = size * size / 5;
            p[0] = uchar(x * 255 / size);
            p[1] = uchar(y * 255 / size);
            p[2] = noisy ? uchar(rng.bounded(256)) : uchar(((x + y) / 8) % 2 ? 200 : 60);
            p[3] = d2 < r2 - size ? 255 : d2 < r2 + size ? 128 : 0;
        }
    }
    return img;
}

// Save: regenerate the four smaller frames from the 256 frame, encode, write a file in a
// temporary folder (atomically, including the flush to disk that makes it durable).
void BM_Save(benchmark::State& state) {
    const bool noisy = state.range(0) != 0;
    glimmer::FrameMap frames;
    for (int s : glimmer::ALL_SIZES) frames[s] = icon_like(s, noisy);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.ico");
    for (auto _ : state) {
        const glimmer::FrameMap regenerated = glimmer::regenerate_frames(frames, {});
        QString error;
        if (!glimmer::write_ico_file(path, regenerated, &error)) state.SkipWithError(qPrintable(error));
    }
    state.SetLabel(noisy ? "photographic" : "drawn icon");
}
BENCHMARK(BM_Save)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open: an ICO of six entries (256 as PNG; 48, 32, 24, 20 and 16 as bitmaps) in which 128
// and 64 are missing: read, decode all six and build the five frames.
void BM_Open(benchmark::State& state) {
    std::vector<QImage> images;
    for (int s : {256, 48, 32, 24, 20, 16}) images.push_back(icon_like(s, false));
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
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open of an SVG logo: read the file, check it, start the renderer process, render the five
// frames there and read them back. The logo is the median-sized one of the 150 real logos of
// the shared SVG corpus (../shared/svg-corpus), which must be present.
void BM_OpenSvgLogo(benchmark::State& state) {
    QString path;
    for (const QString& dir :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/svg-corpus"), QStringLiteral("/work/shared/svg-corpus")})
        if (QFile::exists(dir + "/logos_skype.svg")) path = dir + "/logos_skype.svg";
    if (path.isEmpty()) {
        state.SkipWithError("the shared SVG corpus is not present");
        return;
    }
    for (auto _ : state) {
        const glimmer::OpenResult result = glimmer::open_frames(path);
        if (!result.ok() || result.frames.size() != 5) state.SkipWithError(qPrintable(result.error));
        benchmark::DoNotOptimize(result.frames);
    }
    state.SetLabel("logos_skype.svg, five frames");
}
BENCHMARK(BM_OpenSvgLogo)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG encoding that every export spends most of its time in: an SVG logo's 1024, 512 and
// 256 frames (art with transparency and gradients, as the targets write them), each encoded
// as a PNG stream. The label says how many bytes the three streams take.
void BM_EncodePngLogo(benchmark::State& state) {
    QString path;
    for (const QString& dir :
         {QStringLiteral(GLIMMER_SOURCE_DIR "/../shared/svg-corpus"), QStringLiteral("/work/shared/svg-corpus")})
        if (QFile::exists(dir + "/logos_emacs.svg")) path = dir + "/logos_emacs.svg";
    if (path.isEmpty()) {
        state.SkipWithError("the shared SVG corpus is not present");
        return;
    }
    const glimmer::OpenResult opened = glimmer::open_frames(path, glimmer::FrameScope::All, {1024, 512, 256});
    if (!opened.ok() || !opened.frames.count(1024)) {
        state.SkipWithError(qPrintable(opened.error));
        return;
    }
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int side : {1024, 512, 256}) bytes += glimmer::encode_png(opened.frames.at(side)).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetLabel(QStringLiteral("logos_emacs.svg at 1024, 512, 256: %1 bytes").arg(bytes).toStdString());
}
BENCHMARK(BM_EncodePngLogo)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
