// JPEG 2000 through OpenJPEG, read from memory.
#include "codecs/jpeg2000_decoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace glimmer {

// Named rather than anonymous: the codecs are compiled in unity batches.
namespace jp2 {

constexpr uchar kJp2Signature[12] = {0, 0, 0, 0x0c, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};
constexpr uchar kCodestreamStart[4] = {0xff, 0x4f, 0xff, 0x51};  // SOC, then SIZ

bool starts_with(const ByteView& data, const uchar* signature, qint64 size) {
    return data.has(0, size) && std::memcmp(data.data(), signature, size_t(size)) == 0;
}

// The bytes OpenJPEG reads, from memory.
struct Source {
    const uchar* data = nullptr;
    OPJ_SIZE_T size = 0;
    OPJ_SIZE_T at = 0;
    bool ran_out = false;  // OpenJPEG asked for bytes past the end, or the codestream lacks its end marker
    char message[160] = "";
};

OPJ_SIZE_T read_bytes(void* out, OPJ_SIZE_T n, void* user) {
    auto* src = static_cast<Source*>(user);
    if (src->at >= src->size) {
        src->ran_out = true;
        return OPJ_SIZE_T(-1);
    }
    const OPJ_SIZE_T take = std::min(n, src->size - src->at);
    std::memcpy(out, src->data + src->at, take);
    src->at += take;
    return take;
}

OPJ_OFF_T skip_bytes(OPJ_OFF_T n, void* user) {
    auto* src = static_cast<Source*>(user);
    if (n < 0) {
        const OPJ_SIZE_T back = std::min(OPJ_SIZE_T(-n), src->at);
        src->at -= back;
        return -OPJ_OFF_T(back);
    }
    const OPJ_SIZE_T ahead = std::min(OPJ_SIZE_T(n), src->size - std::min(src->at, src->size));
    src->at += ahead;
    if (ahead < OPJ_SIZE_T(n)) src->ran_out = true;
    return OPJ_OFF_T(ahead);
}

OPJ_BOOL seek_bytes(OPJ_OFF_T to, void* user) {
    auto* src = static_cast<Source*>(user);
    if (to < 0 || OPJ_SIZE_T(to) > src->size) {
        src->ran_out = true;
        return OPJ_FALSE;
    }
    src->at = OPJ_SIZE_T(to);
    return OPJ_TRUE;
}

// OpenJPEG's first error is kept for the sentence; warnings and notes stay off the console.
void on_error(const char* message, void* user) {
    auto* src = static_cast<Source*>(user);
    if (src->message[0] == '\0') std::snprintf(src->message, sizeof src->message, "%s", message ? message : "");
}
void on_quiet(const char*, void*) {}

// Owns the codec, the stream and the image.
struct Decoder {
    Source src;
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    ~Decoder() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

void jpeg2000_problem(DecodeProblem* problem) {
    *problem = {};
    problem->format = QStringLiteral("JPEG 2000");
}

bool stopped(const Source& src, DecodeProblem* problem) {
    const QString words = QString::fromLatin1(src.message).trimmed();
    if (src.ran_out) return problem->fail(DecodeProblem::Kind::EndsEarly);
    return problem->fail(DecodeProblem::Kind::Undecodable, words);
}

// What the codestream's SIZ marker claims, read by us before OpenJPEG sees anything: OpenJPEG
// sets up every tile as it reads the header, so a claim of a huge picture or of tens of thousands
// of tiles is refused first.
struct SizeClaim {
    qint64 width = 0, height = 0, tiles = 0;
    int components = 0;
};

// The codestream inside a JP2 file (the contents of its "jp2c" box), or the data itself.
ByteView codestream_of(const ByteView& data) {
    if (!starts_with(data, kJp2Signature, sizeof kJp2Signature)) return data;
    qint64 at = 0;
    // Boxes: a 4-byte length (1: an 8-byte one follows the type; 0: to the end), a 4-byte type.
    for (int boxes = 0; boxes < 1024 && data.has(at, 8); ++boxes) {
        quint32 length = 0, type = 0;
        data.u32_be(at, &length);
        data.u32_be(at + 4, &type);
        qint64 header = 8, size = length;
        if (length == 1) {
            quint32 high = 0, low = 0;
            if (!data.u32_be(at + 8, &high) || !data.u32_be(at + 12, &low)) return {};
            header = 16;
            size = (qint64(high) << 32) | low;
        } else if (length == 0) {
            size = data.size() - at;
        }
        if (size < header || !data.has(at, std::min(size, data.size() - at))) return {};
        if (type == 0x6a703263u) return data.sub(at + header, size - header);  // "jp2c"
        if (size > data.size() - at) return {};
        at += size;
    }
    return {};
}

bool read_size_claim(const ByteView& stream, SizeClaim* claim) {
    if (!starts_with(stream, kCodestreamStart, sizeof kCodestreamStart)) return false;
    // SIZ after SOC and its own marker: Lsiz, Rsiz, then the sizes, big-endian.
    quint32 x = 0, y = 0, x0 = 0, y0 = 0, tile_w = 0, tile_h = 0, tile_x0 = 0, tile_y0 = 0;
    if (!stream.u32_be(8, &x) || !stream.u32_be(12, &y) || !stream.u32_be(16, &x0) || !stream.u32_be(20, &y0) ||
        !stream.u32_be(24, &tile_w) || !stream.u32_be(28, &tile_h) || !stream.u32_be(32, &tile_x0) ||
        !stream.u32_be(36, &tile_y0) || !stream.has(40, 2))
        return false;
    claim->width = qint64(x) - x0;
    claim->height = qint64(y) - y0;
    claim->components = (stream.data()[40] << 8) | stream.data()[41];
    if (tile_w == 0 || tile_h == 0 || tile_x0 > x || tile_y0 > y) return false;
    claim->tiles = ((qint64(x) - tile_x0 + tile_w - 1) / tile_w) * ((qint64(y) - tile_y0 + tile_h - 1) / tile_h);
    return true;
}

// Every tile takes at least a tile-part header (SOT, 12 bytes) and its SOD marker in the data.
constexpr qint64 kTileBytes = 14;

// Sets up the codec and reads the main header: the picture's size and components.
bool open_header(const QByteArray& data, qint64 budget, Decoder* d, DecodeProblem* problem) {
    const bool jp2 = starts_with(ByteView(data), kJp2Signature, sizeof kJp2Signature);
    if (!jp2 && !starts_with(ByteView(data), kCodestreamStart, sizeof kCodestreamStart))
        return problem->fail(DecodeProblem::Kind::NotThisFormat);
    SizeClaim claim;
    const ByteView stream = codestream_of(ByteView(data));
    if (!read_size_claim(stream, &claim))
        return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("no size marker where the codestream starts"));
    problem->width = claim.width;
    problem->height = claim.height;
    if (!acceptable_size(claim.width, claim.height, std::min(budget, kMaxJpeg2000Pixels)))
        return problem->fail(DecodeProblem::Kind::TooLarge);
    if (claim.tiles > data.size() / kTileBytes + 1)
        return problem->fail(DecodeProblem::Kind::Damaged,
                             QStringLiteral("claims %1 tiles, more than its data can hold").arg(claim.tiles));
    // Every codestream ends in an EOC marker: one without it was cut short.
    d->src.ran_out = !(stream.size() >= 2 && stream.data()[stream.size() - 2] == 0xff &&
                       stream.data()[stream.size() - 1] == 0xd9);
    d->src.data = reinterpret_cast<const uchar*>(data.constData());
    d->src.size = OPJ_SIZE_T(data.size());
    d->codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    d->stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    if (!d->codec || !d->stream) return problem->fail(DecodeProblem::Kind::NotEnoughMemory);
    opj_set_error_handler(d->codec, on_error, &d->src);
    opj_set_warning_handler(d->codec, on_quiet, &d->src);
    opj_set_info_handler(d->codec, on_quiet, &d->src);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(d->codec, &parameters)) return stopped(d->src, problem);
    // A codestream cut short is an error, not a picture of which a part is grey.
    opj_decoder_set_strict_mode(d->codec, OPJ_TRUE);
    opj_stream_set_user_data(d->stream, &d->src, nullptr);
    opj_stream_set_user_data_length(d->stream, d->src.size);
    opj_stream_set_read_function(d->stream, read_bytes);
    opj_stream_set_skip_function(d->stream, skip_bytes);
    opj_stream_set_seek_function(d->stream, seek_bytes);
    if (!opj_read_header(d->stream, d->codec, &d->image) || !d->image) return stopped(d->src, problem);
    return true;
}

// What the header says, and whether we read such a picture at all.
bool header_info(const opj_image_t& image, qint64 data_size, qint64 budget, PictureInfo* info, DecodeProblem* problem) {
    if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps < 1)
        return problem->fail(DecodeProblem::Kind::Damaged, QStringLiteral("has no pixels"));
    const qint64 w = qint64(image.x1) - image.x0, h = qint64(image.y1) - image.y0;
    problem->width = w;
    problem->height = h;
    if (image.numcomps > 4)
        return problem->fail(DecodeProblem::Kind::UnsupportedFormat,
                             QStringLiteral("has %1 components").arg(image.numcomps));
    if (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC ||
        image.color_space == OPJ_CLRSPC_CMYK)
        return problem->fail(DecodeProblem::Kind::UnsupportedFormat,
                             QStringLiteral("is in a YCC or CMYK colour space"));
    int bits = 0;
    bool alpha = image.numcomps == 2 || image.numcomps == 4;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) {
        const opj_image_comp_t& comp = image.comps[c];
        if (comp.dx != 1 || comp.dy != 1)
            return problem->fail(DecodeProblem::Kind::UnsupportedFormat, QStringLiteral("has subsampled components"));
        if (comp.prec < 1 || comp.prec > 16)
            return problem->fail(DecodeProblem::Kind::UnsupportedFormat,
                                 QStringLiteral("has %1-bit components").arg(comp.prec));
        bits += int(comp.prec);
        alpha = alpha || comp.alpha != 0;
    }
    if (!acceptable_size(w, h, std::min(budget, kMaxJpeg2000Pixels)) || !plausible_pixels(w * h, data_size, bits))
        return problem->fail(DecodeProblem::Kind::TooLarge);
    info->width = int(w);
    info->height = int(h);
    info->layout = alpha ? RowLayout::Rgba8888 : RowLayout::Rgb888;
    info->bits_per_pixel = bits;
    return true;
}

// One component's samples as 8-bit values: unsigned, scaled from its precision.
struct Channel {
    const OPJ_INT32* data = nullptr;
    int offset = 0;  // added to a signed sample
    int max = 255;   // the largest sample
    uchar at(size_t i) const {
        const qint64 v = std::clamp<qint64>(qint64(data[i]) + offset, 0, max);
        return uchar(max == 255 ? v : (v * 255 + max / 2) / max);
    }
};

Channel channel(const opj_image_comp_t& comp) {
    return {comp.data, comp.sgnd ? 1 << (comp.prec - 1) : 0, (1 << comp.prec) - 1};
}

}  // namespace jp2

using jp2::Decoder;

bool starts_like_jpeg2000(const ByteView& data) {
    return jp2::starts_with(data, jp2::kJp2Signature, sizeof jp2::kJp2Signature) ||
           jp2::starts_with(data, jp2::kCodestreamStart, sizeof jp2::kCodestreamStart);
}

bool read_jpeg2000_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem) {
    jp2::jpeg2000_problem(problem);
    Decoder d;
    return jp2::open_header(data, MAX_DECODED_PIXELS, &d, problem) &&
           jp2::header_info(*d.image, data.size(), MAX_DECODED_PIXELS, info, problem);
}

bool decode_jpeg2000(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    jp2::jpeg2000_problem(problem);
    Decoder d;
    PictureInfo info;
    if (!jp2::open_header(data, budget, &d, problem) || !jp2::header_info(*d.image, data.size(), budget, &info, problem))
        return false;
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return jp2::stopped(d.src, problem);
    const opj_image_t& image = *d.image;
    const size_t pixels = size_t(info.width) * size_t(info.height);
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
        if (!image.comps[c].data || qint64(image.comps[c].w) * image.comps[c].h != qint64(pixels))
            return problem->fail(DecodeProblem::Kind::Undecodable, QStringLiteral("a component is missing"));
    // Grey (with alpha) or RGB (with alpha); the alpha is the component OpenJPEG marks so, else
    // the last of two or four.
    int alpha_at = -1;
    for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
        if (image.comps[c].alpha != 0) alpha_at = int(c);
    if (alpha_at < 0 && (image.numcomps == 2 || image.numcomps == 4)) alpha_at = int(image.numcomps) - 1;
    std::vector<jp2::Channel> colours;
    for (OPJ_UINT32 c = 0; c < image.numcomps && colours.size() < 3; ++c)
        if (int(c) != alpha_at) colours.push_back(jp2::channel(image.comps[c]));
    const bool premultiplied = alpha_at >= 0 && image.comps[alpha_at].alpha == 2;
    const jp2::Channel alpha = alpha_at >= 0 ? jp2::channel(image.comps[alpha_at]) : jp2::Channel{};
    const bool rgba = info.layout == RowLayout::Rgba8888;
    const int bytes = rgba ? 4 : 3;
    if (!sink.begin({info.width, info.height, info.layout})) return problem->fail(DecodeProblem::Kind::Declined);
    std::vector<uchar> row(size_t(info.width) * bytes);
    for (int y = 0; y < info.height; ++y) {
        if (sink.cancelled()) return problem->fail(DecodeProblem::Kind::Declined);
        for (int x = 0; x < info.width; ++x) {
            const size_t i = size_t(y) * size_t(info.width) + size_t(x);
            uchar* px = row.data() + size_t(x) * bytes;
            for (int c = 0; c < 3; ++c) px[c] = colours[colours.size() == 3 ? c : 0].at(i);
            if (!rgba) continue;
            px[3] = alpha.data ? alpha.at(i) : 255;
            if (premultiplied && px[3] != 0 && px[3] != 255)
                for (int c = 0; c < 3; ++c) px[c] = uchar(std::min(255, px[c] * 255 / px[3]));
        }
        sink.row(y, row.data());
    }
    return true;
}

}  // namespace glimmer
