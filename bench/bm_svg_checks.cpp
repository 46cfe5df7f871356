// The checks that the SVG renderer process runs before librsvg: one pass over the text, so
// that 8 MB of any hostile shape costs about 8 times what 1 MB does.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <string_view>

#include "support/svg_hostile.h"
#include "svg/common/svg_checks.h"

namespace {

using glimmer::testing::kHostileSvgShapes;

// Arguments: the shape (an index into kHostileSvgShapes) and the size in MB. As in the
// renderer process, which checks one document and ends, every run starts on memory that the
// allocator has handed back to the system, so that small and large inputs pay alike for it.
void BM_SvgChecks(benchmark::State& state) {
    const auto& shape = kHostileSvgShapes[state.range(0)];
    const QByteArray svg = shape.make(qsizetype(state.range(1)) << 20);
    const std::string_view text(svg.constData(), size_t(svg.size()));
    for (auto _ : state) {
        std::string inflated;
        std::string_view checked;
        const glimmer::svg_checks::Verdict verdict = glimmer::svg_checks::prepare(text, &inflated, &checked);
        benchmark::DoNotOptimize(verdict);
        state.PauseTiming();
        inflated = {};
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * svg.size());
    state.SetLabel(shape.name);
}

void svg_check_args(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < int(std::size(kHostileSvgShapes)); ++shape)
        for (int megabytes : {1, 8}) b->Args({shape, megabytes});
}

}  // namespace

BENCHMARK(BM_SvgChecks)->Apply(svg_check_args)->Unit(benchmark::kMillisecond);
