// The layer stack's own costs, before the editor is wired to it: a frame's composite of three
// layers made whole (a change of appearance, a layer shown or hidden), the rectangle a pencil
// event paints brought up to date through the cache, Mono derived, and a .glimmer of three
// layers at seven sizes written and read.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cmath>

#include "document/composite.h"
#include "document/derive.h"
#include "fileio/file_io.h"
#include "layerfile/glimmer_file.h"
#include "support/patterns.h"

namespace {

using namespace glimmer;

// A plate, the art (every alpha) and a touch-up layer at 70 % opacity.
LayerStack three_layers(const std::vector<int>& sizes) {
    FrameMap art;
    PictureMap touch;
    for (int s : sizes) {
        art[s] = fixtures::gradient_pattern(s, s, 1);
        touch[s] = fixtures::random_rgba(s, s, quint32(s));
    }
    LayerStack stack = LayerStack::single(art, "Art");
    stack.insert(0, colour_layer("Plate", Rgba{250, 250, 250, 255}));
    Layer t = raster_layer("Touch-ups", touch);
    t.opacity = 180;
    stack.append(t);
    return stack;
}

void BM_CompositeFrame(benchmark::State& state) {
    const int side = int(state.range(0));
    const LayerStack stack = three_layers({side});
    for (auto _ : state) benchmark::DoNotOptimize(composite(stack, side));
    state.SetLabel("3 layers");
}
BENCHMARK(BM_CompositeFrame)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// One motion event of a stroke: a 16 x 16 square painted on the art, then the cached
// composite brought up to date in that square alone.
void BM_CompositePaintedRect(benchmark::State& state) {
    const int side = int(state.range(0));
    LayerStack stack = three_layers({side});
    const LayerId art = stack.at(1).id;
    CompositeCache cache;
    cache.get(stack, side);
    int step = 0;
    for (auto _ : state) {
        const QRect rect((step * 16) % (side - 16), (step * 7) % (side - 16), 16, 16);
        QImage* picture = stack.picture_for_edit(art, side);
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) set_pixel(*picture, x, y, Rgba{uchar(step), 0, 0, 255});
        cache.painted(stack, side, rect);
        benchmark::DoNotOptimize(cache.get(stack, side).constBits());
        ++step;
    }
}
BENCHMARK(BM_CompositePaintedRect)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Art as icons have it: a disc with a soft edge and a ring inside, a faint glow around it; and
// the worst case, a pattern whose alpha breaks the silhouette into a part or hole at almost
// every other pixel.
QImage drawn_art(int side) {
    QImage art(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double dx = x - side / 2.0, dy = y - side / 2.0, r = std::sqrt(dx * dx + dy * dy) / side;
            const int alpha = r < 0.38 ? (std::abs(r - 0.2) < 0.02 ? 90 : 255) : r < 0.4 ? 140 : r < 0.5 ? 40 : 0;
            set_pixel(art, x, y, Rgba{uchar(x), uchar(y), 99, uchar(alpha)});
        }
    }
    return art;
}

void BM_DeriveMono(benchmark::State& state) {
    const int side = int(state.range(0));
    const bool worst = state.range(1) != 0;
    const QImage art = worst ? fixtures::gradient_pattern(side, side, 3) : drawn_art(side);
    for (auto _ : state) benchmark::DoNotOptimize(derive_mono(art, 128, Rgba{0, 0, 0, 255}));
    state.SetLabel(worst ? "fragmented" : "drawn");
}
BENCHMARK(BM_DeriveMono)->Args({256, 0})->Args({1024, 0})->Args({1024, 1})->Unit(benchmark::kMillisecond);

const std::vector<int> kSevenSizes{1024, 512, 256, 128, 64, 32, 16};

void BM_SaveGlimmer(benchmark::State& state) {
    const LayeredDocument doc = layered_document(three_layers(kSevenSizes));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.glimmer");
    for (auto _ : state) {
        QString error;
        if (!write_glimmer_document(path, doc, &error)) state.SkipWithError(qPrintable(error));
    }
    state.SetLabel("3 layers, 1024 to 16");
}
BENCHMARK(BM_SaveGlimmer)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenGlimmer(benchmark::State& state) {
    QString error;
    const QByteArray bytes = encode_glimmer_document(layered_document(three_layers(kSevenSizes)), &error);
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.glimmer");
    if (const FileResult<> written = write_file_atomically(path, bytes); !written)
        state.SkipWithError(qPrintable(written.problem().describe()));
    for (auto _ : state) {
        LayeredDocument doc;
        LayerFileProblem problem;
        const FileResult<QByteArray> data = read_input_file(path);
        if (!data || !read_glimmer_document(*data, &doc, &problem)) state.SkipWithError("cannot read the document");
        benchmark::DoNotOptimize(doc.layers.count());
    }
    state.SetLabel(QString("3 layers, 1024 to 16, %1 kB").arg(bytes.size() / 1024).toStdString());
}
BENCHMARK(BM_OpenGlimmer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
