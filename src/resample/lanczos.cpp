// Lanczos (a = 3) resampling in the reference fixed-point form, streamed row by row.
//
// The arithmetic reproduces the widely used reference (Pillow's LANCZOS) bit for bit:
// - per axis, scale = in / out, filterscale = max(scale, 1), support = 3 * filterscale;
// - output i has its centre at (i + 0.5) * scale and taps xmin..xmax-1 with
//   xmin = max(int(centre - support + 0.5), 0), xmax = min(int(centre + support + 0.5), in);
// - tap weights L((x - centre + 0.5) / filterscale), normalised in double precision, then
//   turned into 22-bit fixed point rounded half away from zero;
// - sums start at 1 << 21 and end as sum >> 22 clamped to 0..255;
// - the horizontal pass first, into 8-bit rows, then the vertical pass; an axis whose length
//   does not change is not resampled;
// - RGBA is premultiplied before and un-premultiplied after, with 8-bit rounding rules.
//
// Streaming changes the order of the work, never a sum: every output row of the vertical pass
// adds the same products of the same 8-bit horizontal rows, and integer addition does not
// care in which order or on which thread the rows were made.
#include "resample/lanczos.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>

#include "resample/resample.h"
#include "resample/square.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define GLIMMER_X86_KERNELS 1
#endif

namespace glimmer {

namespace {

constexpr int kPrecisionBits = 32 - 8 - 2;
constexpr int kHalf = 1 << (kPrecisionBits - 1);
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

// Fixed-point taps for resampling one axis from `in` to `out` samples. Both `first` and
// `first + count` never decrease from one output to the next.
struct Taps {
    int ksize = 0;
    std::vector<int> first;   // first input index per output index
    std::vector<int> count;   // taps per output index
    std::vector<int> weight;  // out * ksize fixed-point weights
    // The same weights split for 16-bit multiplies, w = high * 256 + low (low 0..255, high
    // within +-2^14), four taps to a group of 32 values: high of taps 0 and 1 alternating four
    // times, high of taps 2 and 3 alike, then the same of low. Taps past `count` weigh 0.
    int groups = 0;             // per output index
    std::vector<qint16> split;  // out * groups * 32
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
    t.groups = (t.ksize + 3) / 4;
    t.split.assign(size_t(out) * t.groups * 32, 0);
    for (int i = 0; i < out; ++i) {
        for (int x = 0; x < t.count[i]; ++x) {
            const int w = t.weight[size_t(i) * t.ksize + x];
            qint16* group = &t.split[(size_t(i) * t.groups + x / 4) * 32];
            const int lane = (x % 4 / 2) * 8 + x % 2;  // taps 0, 1 in the lower half, 2, 3 in the upper
            for (int c = 0; c < 4; ++c) {
                group[lane + 2 * c] = qint16(w >> 8);
                group[16 + lane + 2 * c] = qint16(w & 255);
            }
        }
    }
    return t;
}

inline uchar clip8(int sum) {
    if (sum >= (1 << kPrecisionBits << 8)) return 255;
    if (sum <= 0) return 0;
    return uchar(sum >> kPrecisionBits);
}

// ---- Kernels ------------------------------------------------------------------------------
//
// One portable version of each pass and, on x86-64, versions for the vector units, chosen
// once by what the processor reports (kernels() below). All of them do the same integer
// arithmetic, so the choice never changes a result.

// Horizontal pass over output pixels [i0, i1) of one row of RGBA pixels; output pixel i goes
// to out[4 * (i - i0)].
using HorizontalKernel = void (*)(const uchar* in, uchar* out, const Taps& t, int i0, int i1);
// One output row of the vertical pass: `bytes` bytes, each the weighted sum of the same byte
// of `count` rows. `sums` is scratch space of `bytes` ints.
using VerticalKernel = void (*)(const uchar* const* rows, const int* weights, int count, int bytes, int* sums,
                                uchar* out);

void horizontal_portable(const uchar* in, uchar* out, const Taps& t, int i0, int i1) {
    for (int i = i0; i < i1; ++i, out += 4) {
        const int* w = &t.weight[size_t(i) * t.ksize];
        const uchar* p = in + 4 * t.first[i];
        int sum[4] = {kHalf, kHalf, kHalf, kHalf};
        for (int x = 0; x < t.count[i]; ++x, p += 4) {
            const int wx = w[x];
            for (int c = 0; c < 4; ++c) sum[c] += p[c] * wx;
        }
        for (int c = 0; c < 4; ++c) out[c] = clip8(sum[c]);
    }
}

// Written so that compilers vectorise it for whichever unit the caller is compiled for.
inline __attribute__((always_inline)) void vertical_body(const uchar* const* rows, const int* weights, int count,
                                                         int bytes, int* sums, uchar* out) {
    for (int x = 0; x < bytes; ++x) sums[x] = kHalf;
    for (int k = 0; k < count; ++k) {
        const uchar* row = rows[k];
        const int w = weights[k];
        for (int x = 0; x < bytes; ++x) sums[x] += row[x] * w;
    }
    for (int x = 0; x < bytes; ++x) out[x] = clip8(sums[x]);
}

void vertical_portable(const uchar* const* rows, const int* weights, int count, int bytes, int* sums, uchar* out) {
    vertical_body(rows, weights, count, bytes, sums, out);
}

#if GLIMMER_X86_KERNELS
// Four sums (R, G, B, A) to four clamped bytes: sum >> 22, saturated to 0..255.
__attribute__((target("sse4.1"))) inline void store_clipped(__m128i acc, uchar* out) {
    const __m128i v = _mm_srai_epi32(acc, kPrecisionBits);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &packed, 4);
}

// The four channels of a pixel in one register.
__attribute__((target("sse4.1"))) void horizontal_sse41(const uchar* in, uchar* out, const Taps& t, int i0, int i1) {
    for (int i = i0; i < i1; ++i, out += 4) {
        const int* w = &t.weight[size_t(i) * t.ksize];
        const uchar* p = in + 4 * t.first[i];
        __m128i acc = _mm_set1_epi32(kHalf);
        for (int x = 0; x < t.count[i]; ++x, p += 4) {
            int bytes;
            std::memcpy(&bytes, p, 4);
            const __m128i px = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
            acc = _mm_add_epi32(acc, _mm_mullo_epi32(px, _mm_set1_epi32(w[x])));
        }
        store_clipped(acc, out);
    }
}

// Four taps per step with 16-bit multiplies that add pairs (vpmaddwd): the pixels of taps 0
// and 1 interleaved channel by channel in the lower half, of taps 2 and 3 in the upper, times
// the high and the low parts of the weights (Taps::split). The sum is high * 256 + low, the
// same integer as with whole weights. May read up to three pixels past a row's last tap:
// callers leave 16 readable bytes after every row.
__attribute__((target("avx2"))) void horizontal_avx2(const uchar* in, uchar* out, const Taps& t, int i0, int i1) {
    const __m128i interleave = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    for (int i = i0; i < i1; ++i, out += 4) {
        const qint16* w = &t.split[size_t(i) * t.groups * 32];
        const uchar* p = in + 4 * t.first[i];
        const int steps = (t.count[i] + 3) / 4;
        __m256i high = _mm256_setzero_si256(), low = _mm256_setzero_si256();
        for (int g = 0; g < steps; ++g, p += 16, w += 32) {
            const __m128i four = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), interleave);
            const __m256i px = _mm256_cvtepu8_epi16(four);
            high =
                _mm256_add_epi32(high, _mm256_madd_epi16(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w))));
            low = _mm256_add_epi32(low,
                                   _mm256_madd_epi16(px, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16))));
        }
        const __m128i h = _mm_add_epi32(_mm256_castsi256_si128(high), _mm256_extracti128_si256(high, 1));
        const __m128i l = _mm_add_epi32(_mm256_castsi256_si128(low), _mm256_extracti128_si256(low, 1));
        store_clipped(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(h, 8), l), _mm_set1_epi32(kHalf)), out);
    }
}

__attribute__((target("avx2"))) void vertical_avx2(const uchar* const* rows, const int* weights, int count, int bytes,
                                                   int* sums, uchar* out) {
    vertical_body(rows, weights, count, bytes, sums, out);
}
#endif

struct Kernels {
    const char* name = "portable";
    HorizontalKernel horizontal = horizontal_portable;
    VerticalKernel vertical = vertical_portable;
};

// What this processor can run, best first.
std::vector<Kernels> available_kernels() {
    std::vector<Kernels> list;
#if GLIMMER_X86_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) list.push_back({"avx2", horizontal_avx2, vertical_avx2});
    if (__builtin_cpu_supports("sse4.1")) list.push_back({"sse4.1", horizontal_sse41, vertical_portable});
#endif
    list.push_back(Kernels{});
    return list;
}

std::atomic<const Kernels*> g_kernels{nullptr};

const Kernels& kernels() {
    static const std::vector<Kernels> all = available_kernels();
    const Kernels* k = g_kernels.load(std::memory_order_acquire);
    return k ? *k : all.front();
}

// ---- Row conversion -----------------------------------------------------------------------

// c' = ((t >> 8) + t) >> 8 with t = c * a + 128. Alpha 255 leaves the channels as they are,
// alpha 0 makes them 0.
void premultiply_row(const uchar* in, uchar* out, int width) {
    for (int x = 0; x < width; ++x, in += 4, out += 4) {
        const int a = in[3];
        if (a == 255) {
            std::memcpy(out, in, 4);
            continue;
        }
        if (a == 0) {
            std::memset(out, 0, 4);
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const int t = in[c] * a + 128;
            out[c] = uchar(((t >> 8) + t) >> 8);
        }
        out[3] = uchar(a);
    }
}

void widen_row(const uchar* in, uchar* out, int width) {
    for (int x = 0; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
    }
}

// Alpha 0 and 255 leave the channels as they are; otherwise c = min(255, 255 * c' / a).
void unpremultiply_row(uchar* p, int width) {
    for (int x = 0; x < width; ++x, p += 4) {
        const int a = p[3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) p[c] = uchar(std::min(255, (255 * p[c]) / a));
    }
}

// Pictures of at least this many canvas pixels are resampled by two threads.
constexpr qint64 kThreadedPixels = 1 << 20;
// Canvas rows handed to the resampling threads at a time, and how many such batches exist.
constexpr int kBatchRows = 8;
constexpr int kBatches = 4;

// ---- The plan: what each target needs, and which thread makes which columns -----------------

struct Target {
    QSize size;
    bool copy = false;  // as large as the canvas: the canvas itself
    bool h_pass = false, v_pass = false;
    Taps h, v;
    int rows_first = 0, rows_end = 0;  // canvas rows that the vertical pass reads
    int live_first = 0, live_end = 0;  // output columns whose taps reach the picture
    QImage image;
    uchar* bits = nullptr;
    qsizetype stride = 0;
};

// A target of `size` made from `canvas`, on which the picture covers the columns from `left`
// for `picture_width`.
Target plan_target(QSize size, QSize canvas, int left, int picture_width) {
    Target t;
    t.size = size;
    t.image = QImage(size, QImage::Format_RGBA8888);
    t.image.fill(0);
    t.bits = t.image.bits();
    t.stride = t.image.bytesPerLine();
    t.copy = size == canvas;
    t.h_pass = size.width() != canvas.width();
    t.v_pass = size.height() != canvas.height();
    if (t.copy) return t;
    if (t.h_pass) t.h = make_taps(canvas.width(), size.width());
    if (t.v_pass) t.v = make_taps(canvas.height(), size.height());
    t.rows_first = t.v_pass ? t.v.first.front() : 0;
    t.rows_end = t.v_pass ? t.v.first.back() + t.v.count.back() : canvas.height();
    t.live_first = 0;
    t.live_end = size.width();
    if (t.h_pass) {
        // Output columns whose taps all fall on the transparent margins are 0.
        const int pic_end = left + picture_width;
        while (t.live_first < t.live_end && t.h.first[t.live_first] + t.h.count[t.live_first] <= left) ++t.live_first;
        while (t.live_end > t.live_first && t.h.first[t.live_end - 1] >= pic_end) --t.live_end;
    }
    return t;
}

// One thread's share of one target: output columns [x0, x1).
struct Part {
    int x0 = 0, x1 = 0;
    std::vector<uchar> ring;  // v.ksize horizontal rows of the part, canvas row y in slot y % ksize
    int next_out = 0;         // next output row of the vertical pass
    std::vector<int> sums;
    std::vector<const uchar*> rows;
};

// Per worker, per target: the columns of each target split evenly among the workers.
std::vector<std::vector<Part>> share_targets(const std::vector<Target>& targets, int worker_count) {
    std::vector<std::vector<Part>> parts(worker_count);
    for (int w = 0; w < worker_count; ++w) {
        for (const Target& t : targets) {
            Part p;
            const int width = t.size.width();
            p.x0 = int(qint64(width) * w / worker_count);
            p.x1 = int(qint64(width) * (w + 1) / worker_count);
            if (!t.copy && t.v_pass && p.x1 > p.x0) {
                p.ring.resize(size_t(t.v.ksize) * (p.x1 - p.x0) * 4);
                p.sums.resize(size_t(p.x1 - p.x0) * 4);
                p.rows.resize(t.v.ksize);
            }
            parts[w].push_back(std::move(p));
        }
    }
    return parts;
}

// ---- The passes: one batch of canvas rows through one thread's parts ------------------------

struct Batch {
    int first_y = 0;
    int rows = 0;
    std::vector<uchar> pixels;  // rows of the premultiplied canvas
    std::vector<char> blank;    // per row: wholly transparent (not stored in `pixels`)
};

// The horizontal pass of canvas row `y` (`in`, or blank) into part `p` of target `t`: its ring
// slot, or the target's own row when the height does not change. Returns where the row went.
uchar* horizontal_pass(const Kernels& k, const Target& t, Part& p, int y, const uchar* in, bool blank) {
    const int part_bytes = (p.x1 - p.x0) * 4;
    uchar* h =
        t.v_pass ? p.ring.data() + qsizetype(y % t.v.ksize) * part_bytes : t.bits + qsizetype(y) * t.stride + p.x0 * 4;
    if (blank) {
        std::memset(h, 0, size_t(part_bytes));
    } else if (!t.h_pass) {
        std::memcpy(h, in + p.x0 * 4, size_t(part_bytes));
    } else {
        const int a = std::clamp(t.live_first, p.x0, p.x1);
        const int e = std::clamp(t.live_end, a, p.x1);
        std::memset(h, 0, size_t(a - p.x0) * 4);
        k.horizontal(in, h + (a - p.x0) * 4, t.h, a, e);
        std::memset(h + (e - p.x0) * 4, 0, size_t(p.x1 - e) * 4);
    }
    return h;
}

// Every output row of part `p` whose last tap is canvas row `y`: the vertical pass over the ring.
void vertical_pass(const Kernels& k, const Target& t, Part& p, int y) {
    const int part_bytes = (p.x1 - p.x0) * 4;
    const int out_h = t.size.height();
    while (p.next_out < out_h && t.v.first[p.next_out] + t.v.count[p.next_out] - 1 <= y) {
        const int j = p.next_out++;
        const int first = t.v.first[j], count = t.v.count[j];
        for (int c = 0; c < count; ++c) p.rows[c] = p.ring.data() + qsizetype((first + c) % t.v.ksize) * part_bytes;
        uchar* out = t.bits + qsizetype(j) * t.stride + p.x0 * 4;
        k.vertical(p.rows.data(), &t.v.weight[size_t(j) * t.v.ksize], count, part_bytes, p.sums.data(), out);
        unpremultiply_row(out, p.x1 - p.x0);
    }
}

// One thread's share (`parts`) of every resampled target for the rows of one batch.
void resample_batch(const std::vector<Target>& targets, std::vector<Part>& parts, const Batch& b, qsizetype row_bytes) {
    const Kernels& k = kernels();
    for (size_t ti = 0; ti < targets.size(); ++ti) {
        const Target& t = targets[ti];
        Part& p = parts[ti];
        if (t.copy || p.x1 <= p.x0) continue;
        for (int r = 0; r < b.rows; ++r) {
            const int y = b.first_y + r;
            if (y < t.rows_first || y >= t.rows_end) continue;
            uchar* h = horizontal_pass(k, t, p, y, b.pixels.data() + qsizetype(r) * row_bytes, b.blank[r]);
            if (t.v_pass)
                vertical_pass(k, t, p, y);
            else
                unpremultiply_row(h, p.x1 - p.x0);
        }
    }
}

// ---- The threads ----------------------------------------------------------------------------

// Worker threads that each run `job(w, n)` for every batch n published, in order. Everything
// here is under `mutex_` but the threads themselves, which only start() and stop() touch.
class Workers {
public:
    using Job = std::function<void(int worker, int batch)>;
    ~Workers() { stop(); }

    void start(int count, Job job) {
        job_ = std::move(job);
        done_.assign(count, 0);
        for (int w = 0; w < count; ++w) threads_.emplace_back([this, w] { work(w); });
    }
    bool running() const { return !threads_.empty(); }

    // Batches [0, n) may be processed.
    void publish(int n) {
        {
            std::lock_guard lock(mutex_);
            published_ = n;
        }
        work_ready_.notify_all();
    }

    // Waits until every worker has processed batches [0, n).
    void wait_for(int n) {
        std::unique_lock lock(mutex_);
        work_done_.wait(lock, [&] { return *std::min_element(done_.begin(), done_.end()) >= n; });
    }

    // Lets the workers finish what is published, and joins them.
    void stop() {
        if (threads_.empty()) return;
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        work_ready_.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

private:
    void work(int w) {
        int mine = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                work_ready_.wait(lock, [&] { return published_ > mine || closing_; });
                if (published_ == mine) return;
            }
            job_(w, mine);
            {
                std::lock_guard lock(mutex_);
                done_[w] = ++mine;
            }
            work_done_.notify_all();
        }
    }

    Job job_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable work_ready_, work_done_;
    int published_ = 0;
    bool closing_ = false;
    std::vector<int> done_;  // per worker: batches processed
};

}  // namespace

// ---- The sink -------------------------------------------------------------------------------

// What may touch what. begin(), row() and finish() run on the caller's thread; with threads,
// worker w runs resample_batch on the batches in turn. The fields say who owns them.
struct LanczosSink::State {
    // The caller's thread alone.
    RowFormat format;
    QSize canvas;
    int left = 0, top = 0;
    qsizetype row_bytes = 0;
    int next_source_row = 0;
    int next_canvas_row = 0;
    bool broken = false;
    bool finished = false;
    int filling = 0;    // batches published so far; the one being filled is filling % kBatches
    int fill_rows = 0;  // rows in the batch being filled

    // Made by start() before any worker runs and never resized after. Workers read the taps of
    // `targets` and write the pixels of resampled targets, each only in the columns of its own
    // parts; the caller's thread writes the pixels of copy targets, which no worker touches.
    // parts[w] belongs to worker w alone (to the caller's thread when there are no workers).
    std::vector<Target> targets;
    std::vector<std::vector<Part>> parts;

    // The caller's thread fills a batch, then publishes it; from then on the workers read it
    // and nobody writes it, until every worker has processed it: only then does next_row()
    // hand out its slot again.
    std::vector<Batch> batches;

    // Declared last, so that its threads are joined before anything above goes away.
    Workers workers;

    void start(const std::vector<QSize>& sizes, int worker_count) {
        for (const QSize& size : sizes) targets.push_back(plan_target(size, canvas, left, format.width));
        parts = share_targets(targets, worker_count);
        row_bytes = qsizetype(canvas.width()) * 4;
        batches.resize(worker_count > 1 ? kBatches : 1);
        for (Batch& b : batches) {
            b.pixels.resize(size_t(row_bytes) * kBatchRows + 16);  // the kernels' over-read
            b.blank.resize(kBatchRows);
        }
        if (worker_count > 1)
            workers.start(worker_count, [this](int w, int batch) {
                resample_batch(targets, parts[w], batches[batch % batches.size()], row_bytes);
            });
    }

    bool threaded() const { return workers.running(); }

    Batch& current() { return batches[filling % batches.size()]; }

    // A canvas row to fill in the current batch; `blank` rows carry no pixels.
    uchar* next_row(bool blank) {
        Batch& b = current();
        if (fill_rows == 0) {
            // The batch that used this slot kBatches ago must be finished by every thread.
            if (threaded() && filling >= kBatches) workers.wait_for(filling - kBatches + 1);
            b.first_y = next_canvas_row;
        }
        b.blank[fill_rows] = blank;
        uchar* out = b.pixels.data() + qsizetype(fill_rows) * row_bytes;
        ++fill_rows;
        ++next_canvas_row;
        return out;
    }

    void row_done() {
        if (fill_rows == kBatchRows) publish();
    }

    void publish() {
        if (fill_rows == 0) return;
        Batch& b = current();
        b.rows = fill_rows;
        fill_rows = 0;
        ++filling;
        if (!threaded()) {
            resample_batch(targets, parts[0], b, row_bytes);
            return;
        }
        workers.publish(filling);
    }

    void blank_rows(int n) {
        for (int i = 0; i < n; ++i) {
            next_row(true);
            row_done();
        }
    }

    void add_source_row(const uchar* pixels) {
        const int y = next_canvas_row;
        // Targets as large as the canvas take the row as it is (straight alpha).
        for (Target& t : targets) {
            if (!t.copy) continue;
            uchar* out = t.bits + qsizetype(y) * t.stride + qsizetype(left) * 4;
            if (format.layout == RowLayout::Rgba8888)
                std::memcpy(out, pixels, size_t(format.width) * 4);
            else
                widen_row(pixels, out, format.width);
        }
        uchar* row = next_row(false);
        std::memset(row, 0, size_t(left) * 4);
        uchar* pic = row + qsizetype(left) * 4;
        if (format.layout == RowLayout::Rgba8888)
            premultiply_row(pixels, pic, format.width);
        else
            widen_row(pixels, pic, format.width);
        const int right = canvas.width() - left - format.width;
        std::memset(pic + qsizetype(format.width) * 4, 0, size_t(right) * 4);
        row_done();
    }
};

LanczosSink::LanczosSink(Plan plan, bool centre_on_square) : plan_(std::move(plan)), centre_(centre_on_square) {}

LanczosSink::LanczosSink(std::vector<QSize> targets, bool centre_on_square)
    : LanczosSink([targets = std::move(targets)](QSize) { return targets; }, centre_on_square) {}

LanczosSink::~LanczosSink() = default;

bool LanczosSink::begin(const RowFormat& format) {
    d_.reset();
    if (format.width <= 0 || format.height <= 0) return false;
    auto d = std::make_unique<State>();
    d->format = format;
    if (centre_) {
        const SquarePlacement p = centred_on_square(format.width, format.height);
        d->canvas = QSize(p.side, p.side);
        d->left = p.left;
        d->top = p.top;
    } else {
        d->canvas = QSize(format.width, format.height);
    }
    std::vector<QSize> sizes = plan_ ? plan_(d->canvas) : std::vector<QSize>{};
    if (sizes.empty()) return false;
    for (const QSize& s : sizes)
        if (s.width() <= 0 || s.height() <= 0) return false;
    const bool big = qint64(d->canvas.width()) * d->canvas.height() >= kThreadedPixels;
    const int workers = big && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    d->start(sizes, workers);
    d->blank_rows(d->top);
    d_ = std::move(d);
    return true;
}

void LanczosSink::row(int y, const uchar* pixels) {
    if (!d_ || d_->broken || d_->finished) return;
    if (y != d_->next_source_row || y >= d_->format.height) {
        d_->broken = true;  // rows come once each, top to bottom
        return;
    }
    ++d_->next_source_row;
    d_->add_source_row(pixels);
}

std::vector<QImage> LanczosSink::finish() {
    std::vector<QImage> out;
    if (!d_ || d_->finished) return out;
    State& d = *d_;
    d.finished = true;
    const bool complete = !d.broken && d.next_source_row == d.format.height;
    if (complete) d.blank_rows(d.canvas.height() - d.next_canvas_row);
    d.publish();
    d.workers.stop();
    if (!complete) return out;
    for (Target& t : d.targets) out.push_back(std::move(t.image));
    return out;
}

QSize LanczosSink::canvas_size() const {
    return d_ ? d_->canvas : QSize();
}

bool feed_image(const QImage& image, RowSink& sink) {
    if (image.isNull()) return false;
    const bool rgb = image.format() == QImage::Format_RGB888;
    const bool direct = rgb || image.format() == QImage::Format_RGBA8888;
    if (!sink.begin({image.width(), image.height(), rgb ? RowLayout::Rgb888 : RowLayout::Rgba8888})) return false;
    for (int y = 0; y < image.height(); ++y) {
        if (direct) {
            sink.row(y, image.constScanLine(y));
        } else {
            const QImage line = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_RGBA8888);
            sink.row(y, line.constBits());
        }
    }
    return true;
}

std::vector<std::string> lanczos_kernel_choices() {
    std::vector<std::string> names;
    for (const Kernels& k : available_kernels()) names.push_back(k.name);
    return names;
}

bool use_lanczos_kernels(const std::string& name) {
    static const std::vector<Kernels> all = available_kernels();
    if (name.empty()) {
        g_kernels.store(nullptr, std::memory_order_release);
        return true;
    }
    for (const Kernels& k : all)
        if (name == k.name) {
            g_kernels.store(&k, std::memory_order_release);
            return true;
        }
    return false;
}

namespace {

// The taps of the axes that regions are made for, kept: a change reaches few outputs, and
// working out every output's taps again would cost more than making those outputs. Shared by
// the threads that make regions; a handful of axis lengths is all an editor uses.
std::shared_ptr<const Taps> kept_taps(int in, int out) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const Taps>> kept;
    std::lock_guard lock(mutex);
    if (kept.size() >= 64 && !kept.count({in, out})) kept.clear();  // the lengths of other documents
    std::shared_ptr<const Taps>& taps = kept[{in, out}];
    if (!taps) taps = std::make_shared<const Taps>(make_taps(in, out));
    return taps;
}

// The outputs [first, last] whose taps reach the inputs [a, b] of an axis, when the axis is
// resampled; otherwise the same indices.
std::pair<int, int> outputs_reaching(bool resampled, const Taps& t, int outputs, int a, int b) {
    if (!resampled) return {a, b};
    int first = 0;
    while (first < outputs && t.first[first] + t.count[first] <= a) ++first;
    int last = outputs - 1;
    while (last >= first && t.first[last] > b) --last;
    return {first, last};
}

}  // namespace

// The passes of the whole picture's resampling for the outputs that the change reaches: the
// same rows premultiplied, the same horizontal rows (for those columns alone), the same
// vertical sums, hence the same bytes.
QRect resample_lanczos_region(const QImage& source, const QRect& changed, QImage& target) {
    if (source.format() != QImage::Format_RGBA8888 || target.format() != QImage::Format_RGBA8888) return {};
    const QRect area = changed & source.rect();
    if (area.isEmpty() || target.isNull()) return {};
    const int in_w = source.width(), in_h = source.height();
    const int out_w = target.width(), out_h = target.height();
    if (in_w == out_w && in_h == out_h) {  // the picture itself, straight alpha
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(target.scanLine(y) + area.left() * 4, source.constScanLine(y) + area.left() * 4,
                        size_t(area.width()) * 4);
        return area;
    }
    const bool h_pass = out_w != in_w, v_pass = out_h != in_h;
    static const Taps none;
    const std::shared_ptr<const Taps> h_taps = h_pass ? kept_taps(in_w, out_w) : nullptr;
    const std::shared_ptr<const Taps> v_taps = v_pass ? kept_taps(in_h, out_h) : nullptr;
    const Taps& h = h_taps ? *h_taps : none;
    const Taps& v = v_taps ? *v_taps : none;
    const auto [i0, i1] = outputs_reaching(h_pass, h, out_w, area.left(), area.right());
    const auto [j0, j1] = outputs_reaching(v_pass, v, out_h, area.top(), area.bottom());
    if (i1 < i0 || j1 < j0) return {};
    // The inputs those outputs read; the ends of the taps never decrease along an axis.
    const int x0 = h_pass ? h.first[i0] : i0, x1 = h_pass ? h.first[i1] + h.count[i1] : i1 + 1;
    const int y0 = v_pass ? v.first[j0] : j0, y1 = v_pass ? v.first[j1] + v.count[j1] : j1 + 1;
    const int columns = i1 - i0 + 1;
    const qsizetype part_bytes = qsizetype(columns) * 4;
    const Kernels& k = kernels();

    // The horizontal rows of the outputs' columns, one per input row they need.
    std::vector<uchar> row(size_t(in_w) * 4 + 16);  // 16: the kernels' reading past a row's last tap
    std::vector<uchar> rows(size_t(y1 - y0) * size_t(part_bytes));
    for (int y = y0; y < y1; ++y) {
        premultiply_row(source.constScanLine(y) + qsizetype(x0) * 4, row.data() + qsizetype(x0) * 4, x1 - x0);
        uchar* out = rows.data() + qsizetype(y - y0) * part_bytes;
        if (h_pass)
            k.horizontal(row.data(), out, h, i0, i1 + 1);
        else
            std::memcpy(out, row.data() + qsizetype(i0) * 4, size_t(part_bytes));
    }
    std::vector<int> sums(size_t(columns) * 4);
    std::vector<const uchar*> taps(v_pass ? size_t(v.ksize) : 1);
    for (int j = j0; j <= j1; ++j) {
        uchar* out = target.scanLine(j) + qsizetype(i0) * 4;
        if (v_pass) {
            const int first = v.first[j], count = v.count[j];
            for (int c = 0; c < count; ++c) taps[c] = rows.data() + qsizetype(first + c - y0) * part_bytes;
            k.vertical(taps.data(), &v.weight[size_t(j) * v.ksize], count, int(part_bytes), sums.data(), out);
        } else {
            std::memcpy(out, rows.data() + qsizetype(j - y0) * part_bytes, size_t(part_bytes));
        }
        unpremultiply_row(out, columns);
    }
    return QRect(i0, j0, columns, j1 - j0 + 1);
}

QImage resize_lanczos(const QImage& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0) return {};
    if (source.width() == width && source.height() == height) return source.convertToFormat(QImage::Format_RGBA8888);
    LanczosSink sink(std::vector<QSize>{QSize(width, height)});
    if (!feed_image(source, sink)) return {};
    std::vector<QImage> out = sink.finish();
    return out.empty() ? QImage() : std::move(out.front());
}

}  // namespace glimmer
