// Colour profiles to sRGB with Little CMS, after our own checks of every profile.
#include "colour/colour.h"

#include <lcms2.h>

#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "codecs/byte_view.h"

namespace glimmer {

namespace {

// The ICC header and tag table, big-endian.
constexpr qint64 kHeaderSize = 128;
constexpr qint64 kVersionAt = 8;
constexpr qint64 kMagicAt = 36;
constexpr qint64 kTagCountAt = 128;
constexpr qint64 kTagEntry = 12;     // signature, offset, size
constexpr qint64 kTagTypeBytes = 8;  // every tag's data starts with its type and 4 reserved bytes

QString signature_text(quint32 sig) {
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((sig >> shift) & 0xff);
        text += c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?');
    }
    return text;
}

// sRGB's primaries and white point (x, y), and the tolerance within which a PNG's cHRM is sRGB's.
constexpr double kSrgbWhite[2] = {0.3127, 0.3290};
constexpr double kSrgbPrimaries[3][2] = {{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}};
constexpr double kChromaticityTolerance = 0.01;
// gAMA values (the encoding gamma) that are sRGB's 1/2.2 as files write it.
constexpr double kSrgbGammaLow = 0.4500, kSrgbGammaHigh = 0.4600;

// sRGB's curve, as an ICC parametric curve of type 4.
cmsToneCurve* srgb_curve(cmsContext ctx) {
    const cmsFloat64Number p[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    return cmsBuildParametricToneCurve(ctx, 4, p);
}

cmsHPROFILE rgb_profile(cmsContext ctx, const double white[2], const double primaries[3][2], cmsToneCurve* curve) {
    const cmsCIExyY w{white[0], white[1], 1.0};
    const cmsCIExyYTRIPLE p{{primaries[0][0], primaries[0][1], 1.0},
                            {primaries[1][0], primaries[1][1], 1.0},
                            {primaries[2][0], primaries[2][1], 1.0}};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    return cmsCreateRGBProfileTHR(ctx, &w, &p, curves);
}

constexpr double kP3Primaries[3][2] = {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}};

// Little CMS's own words of the first error it reports, per context.
struct Log {
    char first[160] = "";
};

void on_lcms_error(cmsContext ctx, cmsUInt32Number, const char* text) {
    auto* log = static_cast<Log*>(cmsGetContextUserData(ctx));
    if (log && log->first[0] == '\0') std::snprintf(log->first, sizeof log->first, "%s", text ? text : "");
}

QString profile_name(cmsHPROFILE profile) {
    char text[256] = "";
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    QString name;
    for (const char* c = text; *c; ++c)
        if (uchar(*c) >= 0x20 && uchar(*c) < 0x7f) name += QChar(*c);
    name = name.simplified();
    if (name.size() > 64) name = name.left(63) + QChar(0x2026);
    return name.isEmpty() ? QStringLiteral("the picture's colour profile") : name;
}

QString gamma_words(double encoding) {
    return QStringLiteral("gamma %1").arg(QString::number(1.0 / encoding, 'g', 3));
}

bool near(const double a[2], const double b[2]) {
    return std::abs(a[0] - b[0]) <= kChromaticityTolerance && std::abs(a[1] - b[1]) <= kChromaticityTolerance;
}

}  // namespace

QString icc_profile_problem(const QByteArray& icc) {
    const ByteView v(icc);
    if (icc.size() > kMaxColourProfileBytes)
        return QStringLiteral("it is %1 bytes long, more than %2 MB").arg(icc.size()).arg(kMaxColourProfileBytes >> 20);
    quint32 stated = 0, magic = 0, count = 0;
    if (!v.u32_be(0, &stated) || !v.u32_be(kMagicAt, &magic) || !v.u32_be(kTagCountAt, &count))
        return QStringLiteral("it ends within its header");
    if (magic != 0x61637370u)  // "acsp"
        return QStringLiteral("it is no ICC profile");
    if (stated > icc.size() || stated < kHeaderSize + 4)
        return QStringLiteral("it states a length of %1 bytes and holds %2").arg(stated).arg(icc.size());
    const int major = v.data()[kVersionAt];
    if (major != 2 && major != 4)
        return QStringLiteral("it is of version %1, which is read only in versions 2 and 4").arg(major);
    if (count > quint32(kMaxColourProfileTags))
        return QStringLiteral("it lists %1 tags, more than %2").arg(count).arg(kMaxColourProfileTags);
    const qint64 table_end = kTagCountAt + 4 + qint64(count) * kTagEntry;
    if (table_end > stated) return QStringLiteral("its tag table runs past its end");
    struct Tag {
        quint32 sig, offset, size;
    };
    std::vector<Tag> tags;
    std::set<quint32> names;
    for (quint32 i = 0; i < count; ++i) {
        Tag t{};
        const qint64 at = kTagCountAt + 4 + qint64(i) * kTagEntry;
        v.u32_be(at, &t.sig);
        v.u32_be(at + 4, &t.offset);
        v.u32_be(at + 8, &t.size);
        if (!names.insert(t.sig).second)
            return QStringLiteral("it names the tag “%1” twice").arg(signature_text(t.sig));
        if (t.offset < table_end || t.size < kTagTypeBytes || qint64(t.offset) + t.size > stated)
            return QStringLiteral("its tag “%1” lies outside it").arg(signature_text(t.sig));
        tags.push_back(t);
    }
    // Tags may share their data (a link: the same offset and size), never overlap otherwise.
    std::sort(tags.begin(), tags.end(),
              [](const Tag& a, const Tag& b) { return a.offset != b.offset ? a.offset < b.offset : a.size < b.size; });
    for (size_t i = 1; i < tags.size(); ++i) {
        const Tag& a = tags[i - 1];
        const Tag& b = tags[i];
        const bool link = a.offset == b.offset && a.size == b.size;
        if (!link && qint64(a.offset) + a.size > b.offset)
            return QStringLiteral("its tags “%1” and “%2” overlap").arg(signature_text(a.sig), signature_text(b.sig));
    }
    return {};
}

QString ColourOutcome::words() const {
    switch (kind) {
        case Kind::Srgb:
            break;
        case Kind::Converted:
            return QStringLiteral("Converted from %1 to sRGB").arg(from);
        case Kind::Refused:
            return QStringLiteral("The picture's colour profile cannot be used (%1): its colours are taken as sRGB.")
                .arg(problem);
    }
    return {};
}

struct SrgbConverter::Impl {
    Log log;
    cmsContext ctx = nullptr;
    cmsHPROFILE source = nullptr;
    cmsHPROFILE srgb = nullptr;
    cmsHTRANSFORM transform = nullptr;
    bool grey = false;
    std::array<uchar, 3 * 256> grey_table{};  // a grey profile: each level's sRGB colour
    RowLayout layout = RowLayout::Rgba8888;
    ColourOutcome outcome;

    ~Impl() {
        if (transform) cmsDeleteTransform(transform);
        if (source) cmsCloseProfile(source);
        if (srgb) cmsCloseProfile(srgb);
        if (ctx) cmsDeleteContext(ctx);
    }

    void refuse(const QString& why) { outcome = {ColourOutcome::Kind::Refused, {}, why, false}; }

    QString lcms_words(const char* what) const {
        return log.first[0]
                   ? QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLatin1(log.first).trimmed())
                   : QLatin1String(what);
    }

    // The profile of a PNG's gAMA and cHRM; null when they are sRGB's.
    cmsHPROFILE gamma_profile(const ColourTag& tag, QString* name) {
        const bool srgb_gamma = tag.gamma == 0 || (tag.gamma >= kSrgbGammaLow && tag.gamma <= kSrgbGammaHigh);
        const bool srgb_primaries =
            !tag.has_chromaticities || (near(tag.white, kSrgbWhite) && near(tag.red, kSrgbPrimaries[0]) &&
                                        near(tag.green, kSrgbPrimaries[1]) && near(tag.blue, kSrgbPrimaries[2]));
        if (srgb_gamma && srgb_primaries) return nullptr;
        cmsToneCurve* curve = tag.gamma > 0 ? cmsBuildGamma(ctx, 1.0 / tag.gamma) : srgb_curve(ctx);
        if (!curve) return nullptr;
        const double primaries[3][2] = {
            {tag.red[0], tag.red[1]}, {tag.green[0], tag.green[1]}, {tag.blue[0], tag.blue[1]}};
        cmsHPROFILE p = tag.has_chromaticities ? rgb_profile(ctx, tag.white, primaries, curve)
                                               : rgb_profile(ctx, kSrgbWhite, kSrgbPrimaries, curve);
        cmsFreeToneCurve(curve);
        *name = tag.has_chromaticities
                    ? (tag.gamma > 0 ? QStringLiteral("the picture's own primaries and %1").arg(gamma_words(tag.gamma))
                                     : QStringLiteral("the picture's own primaries"))
                    : gamma_words(tag.gamma);
        return p;
    }

    // The largest difference between a grid of colours and what the transform makes of them.
    int identity_error(cmsHTRANSFORM t) const {
        constexpr int kSteps = 17;
        std::vector<uchar> in, out;
        for (int r = 0; r < kSteps; ++r)
            for (int g = 0; g < kSteps; ++g)
                for (int b = 0; b < kSteps; ++b)
                    for (int c : {r, g, b}) in.push_back(uchar(std::min(255, c * 16)));
        out.resize(in.size());
        cmsDoTransform(t, in.data(), out.data(), cmsUInt32Number(in.size() / 3));
        int worst = 0;
        for (size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::abs(int(in[i]) - int(out[i])));
        return worst;
    }

    bool is_display_p3() {
        cmsToneCurve* curve = srgb_curve(ctx);
        cmsHPROFILE p3 = rgb_profile(ctx, kSrgbWhite, kP3Primaries, curve);
        cmsFreeToneCurve(curve);
        if (!p3) return false;
        cmsHTRANSFORM t =
            cmsCreateTransformTHR(ctx, source, TYPE_RGB_8, p3, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
        const bool same = t && identity_error(t) <= 1;
        if (t) cmsDeleteTransform(t);
        cmsCloseProfile(p3);
        return same;
    }

    void decide(const ColourTag& tag) {
        if (tag.srgb || tag.says_nothing()) return;
        switch (tag.dropped) {
            case ColourTag::Dropped::None:
                break;
            case ColourTag::Dropped::TooLarge:
                return refuse(QStringLiteral("it is more than %1 MB long").arg(kMaxColourProfileBytes >> 20));
            case ColourTag::Dropped::Incomplete:
                return refuse(QStringLiteral("its pieces do not make a whole profile"));
            case ColourTag::Dropped::Undecodable:
                return refuse(QStringLiteral("its compressed data cannot be read"));
        }
        ctx = cmsCreateContext(nullptr, &log);
        if (!ctx) return refuse(QStringLiteral("there is not enough memory"));
        cmsSetLogErrorHandlerTHR(ctx, on_lcms_error);
        QString name;
        if (!tag.icc.isEmpty()) {
            const QString problem = icc_profile_problem(tag.icc);
            if (!problem.isEmpty()) return refuse(problem);
            source = cmsOpenProfileFromMemTHR(ctx, tag.icc.constData(), cmsUInt32Number(tag.icc.size()));
            if (!source) return refuse(lcms_words("Little CMS cannot read it"));
            const cmsProfileClassSignature c = cmsGetDeviceClass(source);
            if (c == cmsSigLinkClass || c == cmsSigAbstractClass || c == cmsSigNamedColorClass)
                return refuse(QStringLiteral("it describes no picture's colours"));
            const cmsColorSpaceSignature space = cmsGetColorSpace(source);
            if (space != cmsSigRgbData && space != cmsSigGrayData)
                return refuse(QStringLiteral("it is a profile for %1, not for an RGB or grey picture")
                                  .arg(signature_text(quint32(space)).trimmed()));
            grey = space == cmsSigGrayData;
            name = profile_name(source);
        } else {
            source = gamma_profile(tag, &name);
            if (!source) return;
        }
        srgb = cmsCreate_sRGBProfileTHR(ctx);
        if (!srgb) return refuse(QStringLiteral("there is not enough memory"));
        if (grey) {
            // 256 levels: each converted exactly (in floating point, which an 8-bit transform's
            // tables are not near black), once.
            cmsHTRANSFORM t = cmsCreateTransformTHR(ctx, source, TYPE_GRAY_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL,
                                                    cmsFLAGS_NOOPTIMIZE);
            if (!t) return refuse(lcms_words("Little CMS cannot convert from it"));
            std::array<double, 256> levels{};
            std::array<double, 3 * 256> colours{};
            for (int i = 0; i < 256; ++i) levels[size_t(i)] = i / 255.0;
            cmsDoTransform(t, levels.data(), colours.data(), 256);
            cmsDeleteTransform(t);
            for (size_t i = 0; i < colours.size(); ++i)
                grey_table[i] = uchar(std::lround(std::clamp(colours[i], 0.0, 1.0) * 255.0));
            int worst = 0;
            for (int i = 0; i < 3 * 256; ++i) worst = std::max(worst, std::abs(int(grey_table[size_t(i)]) - i / 3));
            if (worst > 1) outcome = {ColourOutcome::Kind::Converted, name, {}, false};
            return;
        }
        // RGB to RGB, also for rows with alpha (their colours are taken out and put back): Little
        // CMS is twice as fast at it as with an alpha channel to copy.
        cmsHTRANSFORM t = cmsCreateTransformTHR(ctx, source, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        if (!t) return refuse(lcms_words("Little CMS cannot convert from it"));
        if (identity_error(t) <= 1) {
            cmsDeleteTransform(t);
            return;  // sRGB under another name
        }
        transform = t;
        outcome = {ColourOutcome::Kind::Converted, name, {}, is_display_p3()};
    }
};

SrgbConverter::SrgbConverter(const ColourTag& tag, RowLayout layout) : impl_(std::make_unique<Impl>()) {
    impl_->layout = layout;
    impl_->decide(tag);
}

SrgbConverter::~SrgbConverter() = default;

const ColourOutcome& SrgbConverter::outcome() const {
    return impl_->outcome;
}

void SrgbConverter::convert(const uchar* in, uchar* out, int width) const {
    if (!converts()) {
        if (in != out) std::memmove(out, in, size_t(width) * (impl_->layout == RowLayout::Rgba8888 ? 4 : 3));
        return;
    }
    if (impl_->grey) {
        const int bytes = impl_->layout == RowLayout::Rgba8888 ? 4 : 3;
        for (int x = 0; x < width; ++x, in += bytes, out += bytes) {
            const uchar* c = impl_->grey_table.data() + 3 * in[0];
            if (bytes == 4) out[3] = in[3];
            out[0] = c[0];
            out[1] = c[1];
            out[2] = c[2];
        }
        return;
    }
    if (impl_->layout == RowLayout::Rgb888) {
        cmsDoTransform(impl_->transform, in, out, cmsUInt32Number(width));
        return;
    }
    // The colours of a row with alpha, in pieces, through the RGB transform; alpha as it was.
    constexpr int kPiece = 1024;
    uchar rgb[3 * kPiece];
    for (int at = 0; at < width; at += kPiece) {
        const int n = std::min(kPiece, width - at);
        const uchar* src = in + 4 * size_t(at);
        uchar* dst = out + 4 * size_t(at);
        for (int x = 0; x < n; ++x) std::memcpy(rgb + 3 * x, src + 4 * x, 3);
        cmsDoTransform(impl_->transform, rgb, rgb, cmsUInt32Number(n));
        for (int x = 0; x < n; ++x) {
            std::memcpy(dst + 4 * x, rgb + 3 * x, 3);
            dst[4 * x + 3] = src[4 * x + 3];
        }
    }
}

ColourOutcome colour_outcome(const ColourTag& tag) {
    return SrgbConverter(tag, RowLayout::Rgb888).outcome();
}

SrgbSink::SrgbSink(RowSink& next, RowSink* display_p3) : next_(next), display_p3_(display_p3) {}

SrgbSink::~SrgbSink() = default;

bool SrgbSink::begin(const RowFormat& format) {
    converter_ = std::make_unique<SrgbConverter>(format.colour, format.layout);
    width_ = format.width;
    const RowFormat srgb(format.width, format.height, format.layout);
    if (!next_.begin(srgb)) return false;
    feeding_p3_ = display_p3_ && converter_->outcome().display_p3 && display_p3_->begin(srgb);
    if (converter_->converts()) buffer_.resize(size_t(format.width) * (format.layout == RowLayout::Rgba8888 ? 4 : 3));
    return true;
}

void SrgbSink::row(int y, const uchar* pixels) {
    if (feeding_p3_) display_p3_->row(y, pixels);
    if (!converter_->converts()) {
        next_.row(y, pixels);
        return;
    }
    converter_->convert(pixels, buffer_.data(), width_);
    next_.row(y, buffer_.data());
}

const ColourOutcome& SrgbSink::outcome() const {
    static const ColourOutcome kNothing;
    return converter_ ? converter_->outcome() : kNothing;
}

const QByteArray& display_p3_profile() {
    static const QByteArray bytes = [] {
        cmsContext ctx = cmsCreateContext(nullptr, nullptr);
        cmsToneCurve* curve = srgb_curve(ctx);
        cmsHPROFILE p3 = rgb_profile(ctx, kSrgbWhite, kP3Primaries, curve);
        cmsFreeToneCurve(curve);
        QByteArray out;
        if (p3) {
            cmsMLU* description = cmsMLUalloc(ctx, 1);
            cmsMLUsetASCII(description, "en", "US", "Display P3");
            cmsWriteTag(p3, cmsSigProfileDescriptionTag, description);
            cmsMLUfree(description);
            cmsUInt32Number size = 0;
            if (cmsSaveProfileToMem(p3, nullptr, &size) && size > 0) {
                out.resize(qsizetype(size));
                if (!cmsSaveProfileToMem(p3, out.data(), &size)) out.clear();
            }
            cmsCloseProfile(p3);
        }
        cmsDeleteContext(ctx);
        // The same bytes on every run: the header's date of creation (bytes 24 to 35) is fixed.
        if (out.size() >= kHeaderSize) std::memset(out.data() + 24, 0, 12);
        return out;
    }();
    return bytes;
}

}  // namespace glimmer
