#pragma once

// JPEG 2000 pictures for the tests, made with OpenJPEG's encoder (the project only decodes):
// lossless, so that a decoder must give back exactly the samples put in.

#include <openjpeg.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <vector>

namespace glimmer::fixtures {

struct Jpeg2000Options {
    bool jp2 = true;     // a JP2 file; else a bare codestream
    int components = 4;  // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    int precision = 8;   // bits per sample
    bool is_signed = false;
    int subsampling = 1;  // of every component but the first
};

namespace jpeg2000_detail {
struct Sink {
    QByteArray bytes;
    qsizetype at = 0;
};
inline OPJ_SIZE_T write(void* data, OPJ_SIZE_T n, void* user) {
    auto* s = static_cast<Sink*>(user);
    if (s->at + qsizetype(n) > s->bytes.size()) s->bytes.resize(s->at + qsizetype(n));
    std::memcpy(s->bytes.data() + s->at, data, n);
    s->at += qsizetype(n);
    return n;
}
inline OPJ_OFF_T skip(OPJ_OFF_T n, void* user) {
    auto* s = static_cast<Sink*>(user);
    s->at += qsizetype(n);
    if (s->at > s->bytes.size()) s->bytes.resize(s->at);
    return n;
}
inline OPJ_BOOL seek(OPJ_OFF_T to, void* user) {
    static_cast<Sink*>(user)->at = qsizetype(to);
    return OPJ_TRUE;
}
}  // namespace jpeg2000_detail

// The sample that a value of 0..255 becomes at `precision` bits (rounded), signed or not.
inline int jpeg2000_sample(int v, int precision, bool is_signed) {
    const int max = (1 << precision) - 1;
    const int u = (v * max + 127) / 255;
    return is_signed ? u - (1 << (precision - 1)) : u;
}

// `rgba` (Format_RGBA8888) as JPEG 2000: R, G, B, A for four components, R, G, B for three,
// the red channel as grey (and A) for one (two).
inline QByteArray encode_jpeg2000(const QImage& rgba, const Jpeg2000Options& o = {}) {
    const int w = rgba.width(), h = rgba.height();
    std::vector<opj_image_cmptparm_t> parms(size_t(o.components));
    for (int c = 0; c < o.components; ++c) {
        opj_image_cmptparm_t& p = parms[size_t(c)];
        std::memset(&p, 0, sizeof p);
        const int sub = c == 0 ? 1 : o.subsampling;
        p.dx = OPJ_UINT32(sub);
        p.dy = OPJ_UINT32(sub);
        p.w = OPJ_UINT32((w + sub - 1) / sub);
        p.h = OPJ_UINT32((h + sub - 1) / sub);
        p.prec = OPJ_UINT32(o.precision);
        p.sgnd = o.is_signed ? 1 : 0;
    }
    opj_image_t* image =
        opj_image_create(OPJ_UINT32(o.components), parms.data(), o.components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(w);
    image->y1 = OPJ_UINT32(h);
    const bool alpha = o.components == 2 || o.components == 4;
    if (alpha) image->comps[o.components - 1].alpha = 1;
    for (int c = 0; c < o.components; ++c) {
        const int source = alpha && c == o.components - 1 ? 3 : (o.components <= 2 ? 0 : c);
        const int sub = c == 0 ? 1 : o.subsampling;
        for (OPJ_UINT32 y = 0; y < image->comps[c].h; ++y)
            for (OPJ_UINT32 x = 0; x < image->comps[c].w; ++x)
                image->comps[c].data[y * image->comps[c].w + x] = jpeg2000_sample(
                    rgba.constScanLine(int(y) * sub)[4 * int(x) * sub + source], o.precision, o.is_signed);
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;  // lossless
    parameters.cp_disto_alloc = 1;
    int levels = 1;
    while ((2 << levels) <= std::min(w, h) && levels < 5) ++levels;
    parameters.numresolution = levels;
    opj_codec_t* codec = opj_create_compress(o.jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    jpeg2000_detail::Sink sink;
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, jpeg2000_detail::write);
    opj_stream_set_skip_function(stream, jpeg2000_detail::skip);
    opj_stream_set_seek_function(stream, jpeg2000_detail::seek);
    const bool ok = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : QByteArray();
}

}  // namespace glimmer::fixtures
