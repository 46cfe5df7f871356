#pragma once

// Colour profiles and tagged pictures for the tests: ICC profiles made with Little CMS (Display
// P3, Adobe RGB, a grey one), their colours converted to sRGB by Little CMS itself as the
// reference, and PNG and JPEG files that carry them, made by inserting the chunks and markers
// into untagged files byte by byte.

#include <lcms2.h>
#include <zlib.h>

#include <QByteArray>
#include <QImage>
#include <cmath>
#include <cstring>
#include <vector>

#include "support/bytes.h"

namespace glimmer::fixtures {

inline QByteArray saved_profile(cmsHPROFILE p, const char* description) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray out(qsizetype(size), '\0');
    cmsSaveProfileToMem(p, out.data(), &size);
    cmsCloseProfile(p);
    return out;
}

inline QByteArray rgb_profile_bytes(const double white[2], const double primaries[3][2], cmsToneCurve* curve,
                                    const char* description) {
    const cmsCIExyY w{white[0], white[1], 1.0};
    const cmsCIExyYTRIPLE p{{primaries[0][0], primaries[0][1], 1.0},
                            {primaries[1][0], primaries[1][1], 1.0},
                            {primaries[2][0], primaries[2][1], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const QByteArray bytes = saved_profile(cmsCreateRGBProfile(&w, &p, curves), description);
    cmsFreeToneCurve(curve);
    return bytes;
}

inline constexpr double kD65[2] = {0.3127, 0.3290};

inline QByteArray display_p3_icc() {
    const double primaries[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};
    const cmsFloat64Number srgb[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return rgb_profile_bytes(kD65, primaries, cmsBuildParametricToneCurve(nullptr, 4, srgb), "Display P3");
}

inline QByteArray adobe_rgb_icc() {
    const double primaries[3][2] = {{0.64, 0.33}, {0.21, 0.71}, {0.15, 0.06}};
    return rgb_profile_bytes(kD65, primaries, cmsBuildGamma(nullptr, 563.0 / 256.0), "Adobe RGB (1998)");
}

inline QByteArray srgb_icc() {
    return saved_profile(cmsCreate_sRGBProfile(), "sRGB IEC61966-2.1");
}

inline QByteArray grey_icc(double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    const QByteArray bytes = saved_profile(cmsCreateGrayProfile(cmsD50_xyY(), curve), "Linear grey");
    cmsFreeToneCurve(curve);
    return bytes;
}

// Little CMS's sRGB of `rgba` from the colours of `profile` (perceptual, computed in floating point
// without the optimisations of an 8-bit transform), alpha as it is.
inline QImage lcms_srgb(const QImage& rgba, cmsHPROFILE profile, bool grey = false) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(profile, grey ? TYPE_GRAY_DBL : TYPE_RGB_DBL, srgb, TYPE_RGB_DBL,
                                         INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    QImage out = rgba.copy();
    for (int y = 0; y < out.height(); ++y) {
        uchar* px = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x, px += 4) {
            double in[3] = {px[0] / 255.0, px[1] / 255.0, px[2] / 255.0};
            double res[3];
            cmsDoTransform(t, in, res, 1);
            for (int c = 0; c < 3; ++c) px[c] = uchar(std::lround(std::clamp(res[c], 0.0, 1.0) * 255.0));
        }
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(profile);
    return out;
}

inline QImage lcms_srgb(const QImage& rgba, const QByteArray& icc, bool grey = false) {
    return lcms_srgb(rgba, cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())), grey);
}

// A PNG chunk: length, type, data, CRC.
inline QByteArray png_chunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray out;
    const quint32 n = quint32(data.size());
    for (int s = 24; s >= 0; s -= 8) out.append(char((n >> s) & 0xff));
    out.append(body);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    for (int s = 24; s >= 0; s -= 8) out.append(char((crc >> s) & 0xff));
    return out;
}

inline QByteArray be32_bytes(quint32 v) {
    QByteArray out;
    for (int s = 24; s >= 0; s -= 8) out.append(char((v >> s) & 0xff));
    return out;
}

// `png` with `chunks` inserted after IHDR.
inline QByteArray with_png_chunks(const QByteArray& png, const QByteArray& chunks) {
    const qsizetype after_ihdr = 8 + 8 + 13 + 4;
    return png.left(after_ihdr) + chunks + png.mid(after_ihdr);
}

inline QByteArray iccp_chunk(const QByteArray& icc, const char* name = "ICC profile") {
    uLongf size = compressBound(uLong(icc.size()));
    QByteArray z(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(icc.constData()),
             uLong(icc.size()));
    z.resize(qsizetype(size));
    return png_chunk("iCCP", QByteArray(name) + QByteArray(2, '\0') + z);
}

inline QByteArray gama_chunk(double gamma) {
    return png_chunk("gAMA", be32_bytes(quint32(std::lround(gamma * 100000))));
}

inline QByteArray chrm_chunk(const double white[2], const double primaries[3][2]) {
    QByteArray d;
    for (double v : {white[0], white[1], primaries[0][0], primaries[0][1], primaries[1][0], primaries[1][1],
                     primaries[2][0], primaries[2][1]})
        d += be32_bytes(quint32(std::lround(v * 100000)));
    return png_chunk("cHRM", d);
}

// `jpeg` with `icc` in APP2 markers of at most `piece` bytes of profile each, after SOI; `drop`
// leaves out the piece of that number (from 1).
inline QByteArray with_jpeg_icc(const QByteArray& jpeg, const QByteArray& icc, int piece = 65519, int drop = 0) {
    const int count = int((icc.size() + piece - 1) / piece);
    QByteArray markers;
    for (int i = 0; i < count; ++i) {
        if (i + 1 == drop) continue;
        const QByteArray part = icc.mid(qsizetype(i) * piece, piece);
        markers.append("\xff\xe2", 2);
        const int length = 2 + 14 + int(part.size());
        markers.append(char(length >> 8));
        markers.append(char(length & 0xff));
        markers.append("ICC_PROFILE\0", 12);
        markers.append(char(i + 1));
        markers.append(char(count));
        markers.append(part);
    }
    return jpeg.left(2) + markers + jpeg.mid(2);
}

// Colours that show a conversion: saturated primaries and secondaries, greys, mid-tones, each in
// a block of 8 x 8, some of them half transparent.
inline QImage known_colours(int side = 64) {
    static const QRgb kColours[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff,
                                    0xff000000, 0xffffffff, 0xff808080, 0xff404040, 0xffc0c0c0, 0x80c04020,
                                    0xff3366cc, 0xffcc6633, 0x4066cc33, 0x00123456};
    QImage image(side, side, QImage::Format_RGBA8888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const QRgb c = kColours[((y / 8) * (side / 8) + x / 8) % 16];
            uchar* px = image.scanLine(y) + 4 * x;
            px[0] = uchar(qRed(c));
            px[1] = uchar(qGreen(c));
            px[2] = uchar(qBlue(c));
            px[3] = uchar(qAlpha(c));
        }
    return image;
}

}  // namespace glimmer::fixtures
