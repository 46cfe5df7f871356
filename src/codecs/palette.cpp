// Colour tables: the Windows palette, libimagequant's optimal palettes, and our own mapping of
// pixels onto a palette (nearest colour, optional Floyd-Steinberg).
#include "codecs/palette.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>

namespace glimmer {

namespace {

int squared_distance(int r, int g, int b, QRgb c) {
    const int dr = r - qRed(c), dg = g - qGreen(c), db = b - qBlue(c);
    return dr * dr + dg * dg + db * db;
}

int nearest_index(int r, int g, int b, const std::vector<QRgb>& palette) {
    int best = 0;
    int best_distance = squared_distance(r, g, b, palette[0]);
    for (size_t i = 1; i < palette.size() && best_distance > 0; ++i) {
        const int d = squared_distance(r, g, b, palette[i]);
        if (d < best_distance) {
            best_distance = d;
            best = int(i);
        }
    }
    return best;
}

int darkest_index(const std::vector<QRgb>& palette) {
    const auto darkest = std::min_element(palette.begin(), palette.end(), [](QRgb a, QRgb b) {
        return qRed(a) + qGreen(a) + qBlue(a) < qRed(b) + qGreen(b) + qBlue(b);
    });
    return int(darkest - palette.begin());
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

const std::vector<QRgb>& windows_16_palette() {
    static const std::vector<QRgb> palette = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
    };
    return palette;
}

const std::vector<QRgb>& black_and_white_palette() {
    static const std::vector<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    return palette;
}

std::vector<QRgb> optimal_palette(const QImage& rgba, int max_colours, bool with_black) {
    // The histogram of the opaque pixels alone: transparent pixels take no colour from it.
    std::unordered_map<QRgb, unsigned> counts;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4)
            if (p[3] >= kOpaqueAlpha) ++counts[qRgb(p[0], p[1], p[2])];
    }
    std::vector<liq_histogram_entry> entries;
    entries.reserve(counts.size());
    for (const auto& [colour, count] : counts)
        entries.push_back({{uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)), 255}, count});

    std::vector<QRgb> palette;
    const std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (attr && liq_set_max_colors(attr.get(), std::clamp(max_colours, 2, 256)) == LIQ_OK) {
        const std::unique_ptr<liq_histogram, LiqDeleter> histogram(liq_histogram_create(attr.get()));
        liq_result* raw = nullptr;
        if (histogram &&
            (entries.empty() ||
             liq_histogram_add_colors(histogram.get(), attr.get(), entries.data(), int(entries.size()), 0) == LIQ_OK) &&
            (!with_black || liq_histogram_add_fixed_color(histogram.get(), {0, 0, 0, 255}, 0) == LIQ_OK) &&
            liq_histogram_quantize(histogram.get(), attr.get(), &raw) == LIQ_OK) {
            const std::unique_ptr<liq_result, LiqDeleter> result(raw);
            const liq_palette* p = liq_get_palette(result.get());
            for (unsigned i = 0; i < p->count; ++i)
                palette.push_back(qRgb(p->entries[i].r, p->entries[i].g, p->entries[i].b));
        }
    }
    // No opaque pixel (or a quantiser that failed): black alone still masks every pixel.
    if (palette.empty()) palette.push_back(qRgb(0, 0, 0));
    return palette;
}

std::vector<uchar> map_to_palette(const QImage& rgba, const std::vector<QRgb>& palette, bool dither) {
    const int w = rgba.width(), h = rgba.height();
    const uchar masked = uchar(darkest_index(palette));
    std::vector<uchar> indices(size_t(w) * size_t(h), masked);
    std::unordered_map<QRgb, uchar> cache;
    // Floyd-Steinberg: the error of this row and of the next, per channel, one pixel of margin
    // on either side. Transparent pixels neither take nor pass on error.
    using Error = std::array<int, 3>;
    std::vector<Error> here(dither ? size_t(w) + 2 : 0, Error{}), next(here.size(), Error{});
    for (int y = 0; y < h; ++y) {
        const uchar* p = rgba.constScanLine(y);
        uchar* out = indices.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x, p += 4) {
            if (p[3] < kOpaqueAlpha) continue;
            if (!dither) {
                const QRgb colour = qRgb(p[0], p[1], p[2]);
                const auto found = cache.find(colour);
                out[x] = found != cache.end() ? found->second
                                              : (cache[colour] = uchar(nearest_index(p[0], p[1], p[2], palette)));
                continue;
            }
            // Error is carried in 1/16ths of a channel step.
            const Error& e = here[size_t(x) + 1];
            const int want[3] = {std::clamp(p[0] + e[0] / 16, 0, 255), std::clamp(p[1] + e[1] / 16, 0, 255),
                                 std::clamp(p[2] + e[2] / 16, 0, 255)};
            const int index = nearest_index(want[0], want[1], want[2], palette);
            out[x] = uchar(index);
            const QRgb got = palette[size_t(index)];
            const int error[3] = {want[0] - qRed(got), want[1] - qGreen(got), want[2] - qBlue(got)};
            const bool right_opaque = x + 1 < w && p[7] >= kOpaqueAlpha;
            for (int c = 0; c < 3; ++c) {
                if (right_opaque) here[size_t(x) + 2][c] += error[c] * 7;
                next[size_t(x)][c] += error[c] * 3;
                next[size_t(x) + 1][c] += error[c] * 5;
                next[size_t(x) + 2][c] += error[c] * 1;
            }
        }
        if (dither) {
            std::swap(here, next);
            std::fill(next.begin(), next.end(), Error{});
        }
    }
    return indices;
}

}  // namespace glimmer
