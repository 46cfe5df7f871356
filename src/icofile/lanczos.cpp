// Resampling: Lanczos (a = 3) in the reference fixed-point form, and nearest neighbour.
//
// The Lanczos path reproduces the widely used reference (Pillow's LANCZOS) bit for bit:
// - per axis, scale = in / out, filterscale = max(scale, 1), support = 3 * filterscale;
// - output i has its centre at (i + 0.5) * scale and taps xmin..xmax-1 with
//   xmin = max(int(centre - support + 0.5), 0), xmax = min(int(centre + support + 0.5), in);
// - tap weights L((x - centre + 0.5) / filterscale), normalised in double precision, then
//   turned into 22-bit fixed point rounded half away from zero;
// - sums start at 1 << 21 and end as sum >> 22 clamped to 0..255;
// - the horizontal pass first, into an 8-bit image, then the vertical pass; an axis whose
//   length does not change is not resampled;
// - RGBA is premultiplied before and un-premultiplied after, with 8-bit rounding rules.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "document/rgba.h"
#include "icofile/icon_io.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace glimmer {

namespace {

// The passes multiply 32-bit integers, which x86-64's baseline instruction set cannot do in
// vector registers; where the processor has AVX2, a second copy of each pass uses it
// (chosen once at load time). The arithmetic, and so the result, is the same.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define GLIMMER_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define GLIMMER_VECTOR_CLONES
#endif

constexpr int kPrecisionBits = 32 - 8 - 2;
constexpr double kSupport = 3.0;

double sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos(double x) {
    if (-kSupport <= x && x < kSupport) return sinc(x) * sinc(x / kSupport);
    return 0.0;
}

// Fixed-point taps for resampling one axis from `in` to `out` samples.
struct Taps {
    int ksize = 0;
    std::vector<int> first;   // first input index per output index
    std::vector<int> count;   // taps per output index
    std::vector<int> weight;  // out * ksize fixed-point weights
};

Taps make_taps(int in, int out) {
    const double scale = double(in) / out;
    const double filterscale = std::max(scale, 1.0);
    const double support = kSupport * filterscale;
    Taps t;
    t.ksize = int(std::ceil(support)) * 2 + 1;
    t.first.resize(out);
    t.count.resize(out);
    t.weight.assign(size_t(out) * t.ksize, 0);
    std::vector<double> k(t.ksize);
    const double ss = 1.0 / filterscale;
    for (int i = 0; i < out; ++i) {
        const double center = (i + 0.5) * scale;
        int xmin = int(center - support + 0.5);  // truncation, as in the reference
        if (xmin < 0) xmin = 0;
        int xmax = int(center + support + 0.5);
        if (xmax > in) xmax = in;
        xmax -= xmin;
        double sum = 0.0;
        for (int x = 0; x < xmax; ++x) {
            const double w = lanczos((x + xmin - center + 0.5) * ss);
            k[x] = w;
            sum += w;
        }
        for (int x = 0; x < xmax; ++x) {
            if (sum != 0.0) k[x] /= sum;
            // Rounded half away from zero.
            const double f = k[x] * (1 << kPrecisionBits);
            t.weight[size_t(i) * t.ksize + x] = f < 0 ? int(-0.5 + f) : int(0.5 + f);
        }
        t.first[i] = xmin;
        t.count[i] = xmax;
    }
    return t;
}

inline uchar clip8(int sum) {
    if (sum >= (1 << kPrecisionBits << 8)) return 255;
    if (sum <= 0) return 0;
    return uchar(sum >> kPrecisionBits);
}

// One output row of the horizontal pass: every output pixel sums its taps, four channels at
// a time.
void horizontal_row(const uchar* in, uchar* out, const Taps& t, int out_width) {
    for (int i = 0; i < out_width; ++i) {
        const int* w = &t.weight[size_t(i) * t.ksize];
        const uchar* p = in + 4 * t.first[i];
        int sum[4] = {1 << (kPrecisionBits - 1), 1 << (kPrecisionBits - 1), 1 << (kPrecisionBits - 1),
                      1 << (kPrecisionBits - 1)};
        for (int x = 0; x < t.count[i]; ++x, p += 4) {
            const int wx = w[x];
            for (int c = 0; c < 4; ++c) sum[c] += p[c] * wx;
        }
        for (int c = 0; c < 4; ++c) out[4 * i + c] = clip8(sum[c]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with the four channels in one SSE4.1 register (same integer arithmetic).
__attribute__((target("sse4.1"))) void horizontal_row_sse41(const uchar* in, uchar* out, const Taps& t, int out_width) {
    for (int i = 0; i < out_width; ++i) {
        const int* w = &t.weight[size_t(i) * t.ksize];
        const uchar* p = in + 4 * t.first[i];
        __m128i acc = _mm_set1_epi32(1 << (kPrecisionBits - 1));
        for (int x = 0; x < t.count[i]; ++x, p += 4) {
            int bytes;
            std::memcpy(&bytes, p, 4);
            const __m128i px = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
            acc = _mm_add_epi32(acc, _mm_mullo_epi32(px, _mm_set1_epi32(w[x])));
        }
        alignas(16) int sum[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sum), acc);
        for (int c = 0; c < 4; ++c) out[4 * i + c] = clip8(sum[c]);
    }
}

bool has_sse41() {
    static const bool supported = __builtin_cpu_supports("sse4.1");
    return supported;
}
#endif

QImage horizontal_pass(const QImage& src, int out_width) {
    const Taps t = make_taps(src.width(), out_width);
    const int height = src.height();
    QImage dst(out_width, height, QImage::Format_RGBA8888);
#if defined(__x86_64__) && defined(__GNUC__)
    const bool vector = has_sse41();
#else
    const bool vector = false;
#endif
    for (int y = 0; y < height; ++y) {
#if defined(__x86_64__) && defined(__GNUC__)
        if (vector) {
            horizontal_row_sse41(src.constScanLine(y), dst.scanLine(y), t, out_width);
            continue;
        }
#endif
        horizontal_row(src.constScanLine(y), dst.scanLine(y), t, out_width);
    }
    return dst;
}

GLIMMER_VECTOR_CLONES QImage vertical_pass(const QImage& src, int out_height) {
    const Taps t = make_taps(src.height(), out_height);
    const int width = src.width();
    QImage dst(width, out_height, QImage::Format_RGBA8888);
    std::vector<int> sums(size_t(width) * 4);
    for (int j = 0; j < out_height; ++j) {
        std::fill(sums.begin(), sums.end(), 1 << (kPrecisionBits - 1));
        const int* w = &t.weight[size_t(j) * t.ksize];
        for (int y = 0; y < t.count[j]; ++y) {
            const uchar* row = src.constScanLine(t.first[j] + y);
            const int wy = w[y];
            for (int x = 0; x < width * 4; ++x) sums[x] += row[x] * wy;
        }
        uchar* o = dst.scanLine(j);
        for (int x = 0; x < width * 4; ++x) o[x] = clip8(sums[x]);
    }
    return dst;
}

// c' = ((t >> 8) + t) >> 8 with t = c * a + 128.
QImage premultiplied(const QImage& src) {
    const int width = src.width(), height = src.height();
    QImage dst(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        const uchar* in = src.constScanLine(y);
        uchar* out = dst.scanLine(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4) {
            const int a = in[3];
            for (int c = 0; c < 3; ++c) {
                const int t = in[c] * a + 128;
                out[c] = uchar(((t >> 8) + t) >> 8);
            }
            out[3] = uchar(a);
        }
    }
    return dst;
}

// Alpha 0 and 255 leave the channels as they are; otherwise c = min(255, 255 * c' / a).
void unpremultiply(QImage& image) {
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < width; ++x, p += 4) {
            const int a = p[3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c) p[c] = uchar(std::min(255, (255 * p[c]) / a));
        }
    }
}

}  // namespace

QImage resize_lanczos(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage src = to_rgba(source);
    if (src.width() == width && src.height() == height) return src;
    QImage work = premultiplied(src);
    if (width != work.width()) work = horizontal_pass(work, width);
    if (height != work.height()) work = vertical_pass(work, height);
    unpremultiply(work);
    return work;
}

QImage resize_nearest(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    const QImage src = to_rgba(source);
    if (src.width() == width && src.height() == height) return src;
    const double sx = double(src.width()) / width;
    const double sy = double(src.height()) / height;
    std::vector<int> xs(width);
    for (int i = 0; i < width; ++i) xs[i] = std::min(src.width() - 1, int((i + 0.5) * sx));
    QImage dst(width, height, QImage::Format_RGBA8888);
    for (int j = 0; j < height; ++j) {
        const int sy_index = std::min(src.height() - 1, int((j + 0.5) * sy));
        const quint32* in = reinterpret_cast<const quint32*>(src.constScanLine(sy_index));
        quint32* out = reinterpret_cast<quint32*>(dst.scanLine(j));
        for (int i = 0; i < width; ++i) out[i] = in[xs[i]];
    }
    return dst;
}

}  // namespace glimmer
