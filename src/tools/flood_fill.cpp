#include "tools/flood_fill.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace glimmer {

namespace {
inline quint32 word(Rgba c) {
    quint32 w;
    const uchar bytes[4] = {c.r, c.g, c.b, c.a};
    std::memcpy(&w, bytes, 4);
    return w;
}

// The first index in [i, end) whose pixel is `color` (`equal`) or another colour (!`equal`); `end` when
// none is. Four pixels a step where the processor compares four at once.
inline int find_first(const quint32* row, int i, int end, quint32 color, bool equal) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(int(color));
    const int target_mask = equal ? 0 : 0xffff;  // the movemask while the run goes on
    for (; i + 4 <= end; i += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi32(four, wanted));
        if (mask != target_mask) break;
    }
#endif
    while (i < end && (row[i] == color) != equal) ++i;
    return i;
}

// The first index at or below `i`, down to `low`, of the run of `color` that holds `i`.
inline int find_run_start(const quint32* row, int i, int low, quint32 color) {
    while (i > low && row[i - 1] == color) --i;
    return i;
}
}  // namespace

int flood_fill(QImage& image, int x, int y, Rgba new_color) {
    const Rgba target = pixel_at(image, x, y);
    if (target == new_color) return 0;

    const int w = image.width();
    const int h = image.height();
    const quint32 from = word(target);
    const quint32 to = word(new_color);

    // Span filling: paints the whole run of target-coloured pixels through a seed, then seeds
    // each run of target-coloured pixels directly above and below it. The region is the same
    // 4-connected one a pixel-by-pixel breadth-first walk finds, at a fraction of the cost.
    // Painting marks a pixel visited, since the new colour differs from the target.
    struct Seed {
        int x, y;
    };
    std::vector<Seed> stack;
    stack.push_back({x, y});
    int painted = 0;
    auto seed_runs = [&](const quint32* row, int ny, int left, int right) {
        for (int i = find_first(row, left, right + 1, from, true); i <= right;
             i = find_first(row, i, right + 1, from, true)) {
            stack.push_back({i, ny});
            i = find_first(row, i, right + 1, from, false);
        }
    };
    while (!stack.empty()) {
        const Seed seed = stack.back();
        stack.pop_back();
        quint32* row = reinterpret_cast<quint32*>(image.scanLine(seed.y));
        if (row[seed.x] != from) continue;
        const int left = find_run_start(row, seed.x, 0, from);
        const int right = find_first(row, seed.x, w, from, false) - 1;
        std::fill(row + left, row + right + 1, to);
        painted += right - left + 1;
        if (seed.y > 0)
            seed_runs(reinterpret_cast<const quint32*>(image.constScanLine(seed.y - 1)), seed.y - 1, left, right);
        if (seed.y + 1 < h)
            seed_runs(reinterpret_cast<const quint32*>(image.constScanLine(seed.y + 1)), seed.y + 1, left, right);
    }
    return painted;
}

}  // namespace glimmer

namespace glimmer {

// The region is marked by filling a copy of `source` with a colour its seed lacks: the pixels
// that then differ from `source` are the region.
int fill_region_of(const QImage& source, QImage& image, int x, int y, Rgba new_color) {
    if (source.size() != image.size()) return 0;
    QImage marked = source.copy();
    Rgba mark = pixel_at(source, x, y);
    mark.r ^= 1;
    flood_fill(marked, x, y, mark);
    const quint32 to = word(new_color);
    int painted = 0;
    for (int row = 0; row < image.height(); ++row) {
        const quint32* a = reinterpret_cast<const quint32*>(source.constScanLine(row));
        const quint32* b = reinterpret_cast<const quint32*>(marked.constScanLine(row));
        quint32* out = nullptr;
        for (int col = 0; col < image.width(); ++col) {
            if (a[col] == b[col]) continue;
            if (!out) out = reinterpret_cast<quint32*>(image.scanLine(row));
            if (out[col] == to) continue;
            out[col] = to;
            ++painted;
        }
    }
    return painted;
}

}  // namespace glimmer
