// The run-length packing of ICNS channels.
#include "icnsfile/icns_rle.h"

#include <algorithm>

namespace glimmer::icns {

namespace {
// Three is also the shortest run a control byte can state: 3 + 125 = 128, the first value with the
// high bit set. Pairs therefore go into literals.
constexpr int kMinRun = 3;
constexpr int kMaxRun = 130;
constexpr int kRunBias = 125;  // a run's control byte is its length + 125
}  // namespace

bool unpack_channel(const ByteView& in, qint64* at, qint64 count, uchar* out, int step) {
    qint64 made = 0;
    while (made < count) {
        quint8 control = 0;
        if (!in.u8(*at, &control)) return false;
        ++*at;
        if (control < 0x80) {
            const qint64 n = qint64(control) + 1;
            // Testing against the room left before copying keeps the writes within `count`
            // samples. On failure `out` may already be partly filled and `*at` moved.
            if (n > count - made || !in.has(*at, n)) return false;
            for (qint64 i = 0; i < n; ++i) out[(made + i) * step] = in.data()[*at + i];
            *at += n;
            made += n;
        } else {
            const qint64 n = qint64(control) - kRunBias;
            quint8 value = 0;
            if (n > count - made || !in.u8(*at, &value)) return false;
            ++*at;
            for (qint64 i = 0; i < n; ++i) out[(made + i) * step] = value;
            made += n;
        }
    }
    return true;
}

void pack_channel(const uchar* in, qint64 count, int step, QByteArray& out, int max_literal) {
    // A limit of 0 would leave the packing loop stuck on an empty literal; above 128, the control
    // byte n - 1 would read as a run.
    max_literal = std::clamp(max_literal, 1, 128);
    auto at = [&](qint64 i) { return in[i * step]; };
    auto run_at = [&](qint64 i) {
        qint64 n = 1;
        while (i + n < count && n < kMaxRun && at(i + n) == at(i)) ++n;
        return n;
    };
    qint64 i = 0;
    while (i < count) {
        const qint64 run = run_at(i);
        if (run >= kMinRun) {
            out.append(char(run + kRunBias));
            out.append(char(at(i)));
            i += run;
            continue;
        }
        // A literal: up to the next run worth packing.
        qint64 n = 0;
        while (i + n < count && n < max_literal && (n == 0 || run_at(i + n) < kMinRun)) ++n;
        // n is at least 1, since the first byte is taken untested. For A A B B B the literal stops
        // at n = 2: control 1, A, A, then the run 128, B.
        out.append(char(n - 1));
        for (qint64 k = 0; k < n; ++k) out.append(char(at(i + k)));
        i += n;
    }
}

}  // namespace glimmer::icns
