#pragma once

// A sink for the decoder fuzz targets that checks the decoders' contract while it takes the
// rows: begin() once with a picture within the limits, then every row once, top to bottom,
// each read whole (so that ASan sees a row shorter than announced). Aborts on a breach.

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "resample/row_sink.h"

namespace glimmer::fuzzing {

class CheckingSink final : public RowSink {
public:
    bool begin(const RowFormat& f) override {
        if (begins_++ != 0) std::abort();
        if (!acceptable_size(f.width, f.height)) std::abort();
        format_ = f;
        bytes_ = size_t(f.width) * (f.layout == RowLayout::Rgba8888 ? 4 : 3);
        copy_.resize(bytes_);
        return true;
    }
    void row(int y, const uchar* pixels) override {
        if (begins_ != 1 || y != next_ || y >= format_.height) std::abort();
        std::memcpy(copy_.data(), pixels, bytes_);
        for (size_t i = 0; i < bytes_; ++i) digest_ = (digest_ ^ copy_[i]) * 0x100000001b3ull;
        ++next_;
    }
    // After a decoder's answer: success means every row arrived.
    void check(bool ok) const {
        if (ok && (begins_ != 1 || next_ != format_.height)) std::abort();
    }
    const RowFormat& format() const { return format_; }
    // Of every pixel delivered, in order (FNV-1a).
    uint64_t digest() const { return digest_; }

private:
    RowFormat format_;
    int begins_ = 0;
    int next_ = 0;
    size_t bytes_ = 0;
    std::vector<uchar> copy_;
    uint64_t digest_ = 0xcbf29ce484222325ull;
};

// A failure always comes with a reason that makes a sentence for "Open Error", and never with
// Declined (the sink above never declines); a success with none.
inline void check_problem(bool ok, const DecodeProblem& problem) {
    if (ok != problem.ok()) std::abort();
    if (ok) return;
    if (problem.kind == DecodeProblem::Kind::Declined || !describe(problem).endsWith(QLatin1Char('.'))) std::abort();
}

// One picture decoder by itself: the rows it delivers, a reason whenever it fails, and the
// header it reported beforehand matching what arrives.
inline int check_decoder(const uint8_t* data, size_t size,
                         bool (*read_info)(const QByteArray&, PictureInfo*, DecodeProblem*), PictureDecoder decode) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PictureInfo info;
    DecodeProblem info_problem;
    const bool has_info = read_info(bytes, &info, &info_problem);
    CheckingSink sink;
    DecodeProblem problem;
    const bool ok = decode(bytes, sink, &problem, MAX_DECODED_PIXELS);
    sink.check(ok);
    check_problem(ok, problem);
    if (ok && (!has_info || info.width != sink.format().width || info.height != sink.format().height ||
               info.layout != sink.format().layout))
        std::abort();
    return 0;
}

}  // namespace glimmer::fuzzing
