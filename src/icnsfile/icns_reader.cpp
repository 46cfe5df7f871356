// The reader of ICNS files: RGB elements with their masks, ARGB elements and PNG elements.
#include <algorithm>
#include <map>

#include "codecs/jpeg2000_decoder.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"
#include "colour/colour.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_elements.h"
#include "icnsfile/icns_rle.h"

namespace glimmer {

using icns::Element;
using icns::ElementType;
using icns::Kind;
using icns::type_name;

namespace {

QString damaged(const Element& e, const QString& what) {
    return QStringLiteral("The ICNS file is damaged: the element “%1” %2.").arg(type_name(e.type), what);
}

// Every pixel's alpha from `mask` (side x side bytes), or 255 without one.
bool apply_mask(const Element* mask, int side, QImage* image, QString* error) {
    const qint64 n = qint64(side) * side;
    uchar* px = image->bits();
    if (!mask) {
        for (qint64 i = 0; i < n; ++i) px[4 * i + 3] = 255;
        return true;
    }
    if (!mask->data.has(0, n)) {
        *error = damaged(*mask, QStringLiteral("is too short for a %1 × %1 mask").arg(side));
        return false;
    }
    for (qint64 i = 0; i < n; ++i) px[4 * i + 3] = mask->data.data()[i];
    return true;
}

// An RGB element: packed channels, or (when its data is exactly 3 bytes a pixel) RGB triples.
bool decode_rgb(const Element& e, const ElementType& t, const Element* mask, QImage* out, QString* error) {
    ByteView data = e.data;
    if (t.type == icns::fourcc("it32")) {
        if (!data.has(0, icns::kIt32Prefix)) {
            *error = damaged(e, QStringLiteral("is too short"));
            return false;
        }
        data = data.sub(icns::kIt32Prefix, data.size() - icns::kIt32Prefix);
    }
    const qint64 n = qint64(t.side) * t.side;
    QImage image = QImage(t.side, t.side, QImage::Format_RGBA8888);
    uchar* px = image.bits();
    if (data.size() == 3 * n) {
        for (qint64 i = 0; i < n; ++i) std::copy_n(data.data() + 3 * i, 3, px + 4 * i);
    } else {
        qint64 at = 0;
        for (int c = 0; c < 3; ++c)
            if (!icns::unpack_channel(data, &at, n, px + c, 4)) {
                *error = damaged(e, QStringLiteral("does not unpack to %1 × %1 pixels").arg(t.side));
                return false;
            }
    }
    if (!apply_mask(mask, t.side, &image, error)) return false;
    *out = std::move(image);
    return true;
}

// An ARGB element's packed channels after its "ARGB" tag.
bool decode_argb(const Element& e, const ElementType& t, QImage* out, QString* error) {
    const qint64 n = qint64(t.side) * t.side;
    QImage image = QImage(t.side, t.side, QImage::Format_RGBA8888);
    uchar* px = image.bits();
    qint64 at = 4;
    constexpr int kOffsets[4] = {3, 0, 1, 2};  // A, R, G, B into RGBA
    for (int offset : kOffsets)
        if (!icns::unpack_channel(e.data, &at, n, px + offset, 4)) {
            *error = damaged(e, QStringLiteral("does not unpack to %1 × %1 pixels").arg(t.side));
            return false;
        }
    *out = std::move(image);
    return true;
}

// The sentence of a file whose images together hold more than `total` pixels.
QString over_budget(qint64 total) {
    return QStringLiteral("The file is too large to open: its images together hold more than %1 pixels.").arg(total);
}

bool decode_png_element(const Element& e, qint64* budget, qint64 total, QImage* out, QString* error) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(e.data.data()), qsizetype(e.data.size()));
    const QString subject = QStringLiteral("the image “%1”").arg(type_name(e.type));
    PictureInfo info;
    DecodeProblem problem;
    if (read_png_info(bytes, &info, &problem) && !acceptable_size(info.width, info.height, *budget)) {
        // Too large by itself, or with the images before it.
        if (acceptable_size(info.width, info.height, total)) {
            *error = over_budget(total);
            return false;
        }
        problem.width = info.width;
        problem.height = info.height;
        problem.fail(DecodeProblem::Kind::TooLarge);
    }
    // macOS shows an element's colours as its profile says: they are turned into sRGB, as a picture's.
    ImageCollector collector;
    SrgbSink colour(collector);
    if (!problem.ok() || !decode_png(bytes, colour, &problem, *budget)) {
        *error = describe(problem, subject);
        return false;
    }
    *out = collector.image();
    *budget -= qint64(out->width()) * out->height();
    return true;
}

// A JPEG 2000 element (a JP2 file or a codestream) within the same budget as the PNG ones.
bool decode_jpeg2000_element(const Element& e, qint64* budget, QImage* out, QString* error) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(e.data.data()), qsizetype(e.data.size()));
    ImageCollector collector;
    DecodeProblem problem;
    if (!decode_jpeg2000(bytes, collector, &problem, *budget)) {
        *error = describe(problem, QStringLiteral("the image “%1”").arg(type_name(e.type)));
        return false;
    }
    *out = collector.image();
    *budget -= qint64(out->width()) * out->height();
    return true;
}

// Many small elements add up: their pixels count against the same budget as the PNG ones.
bool within_budget(int side, qint64* budget, qint64 total, QString* error) {
    const qint64 n = qint64(side) * side;
    if (n > *budget) {
        *error = over_budget(total);
        return false;
    }
    *budget -= n;
    return true;
}

bool is_argb_tag(const ByteView& data) {
    return data.has(0, 4) && std::equal(data.data(), data.data() + 4, "ARGB");
}

}  // namespace

DecodedImages decode_icns(const QByteArray& data, const DecodeBudget& limits) {
    DecodedImages out;
    out.is_icns = true;
    std::vector<Element> elements;
    QString cut;
    if (!icns::read_elements(ByteView(data), &elements, &out.error, &cut)) return out;

    std::map<quint32, const Element*> masks;
    for (const Element& e : elements)
        if (icns::element_type(e.type).kind == Kind::Mask) masks.try_emplace(e.type, &e);

    // Each image with its rank within its side: packed pixels 0, PNG and JPEG 2000 1.
    struct Decoded {
        QImage image;
        int rank;
    };
    std::vector<Decoded> decoded;
    // Every image is decoded whole and kept until the frames are made.
    const qint64 total = std::min(limits.pixels, limits.icon_pixels);
    qint64 budget = total;
    for (const Element& e : elements) {
        const ElementType t = icns::element_type(e.type);
        QImage image;
        QString problem;
        bool ok = true;
        int rank = 0;
        switch (t.kind) {
            case Kind::Mask:
            case Kind::Other:
                continue;
            case Kind::Rgb: {
                const auto mask = masks.find(t.mask);
                ok = within_budget(t.side, &budget, total, &problem) &&
                     decode_rgb(e, t, mask == masks.end() ? nullptr : mask->second, &image, &problem);
                break;
            }
            case Kind::Argb:
            case Kind::Png:
                if (icns::starts_like_jpeg2000(e.data)) {
                    ok = decode_jpeg2000_element(e, &budget, &image, &problem);
                    rank = 1;
                } else if (png::starts_with_signature(e.data)) {
                    ok = decode_png_element(e, &budget, total, &image, &problem);
                    rank = 1;
                } else if (t.kind == Kind::Argb && is_argb_tag(e.data)) {
                    ok = within_budget(t.side, &budget, total, &problem) && decode_argb(e, t, &image, &problem);
                } else {
                    problem = damaged(e, QStringLiteral("holds no image data that can be read"));
                    ok = false;
                }
                break;
        }
        // An element that cannot be read is left out; the others are read all the same.
        if (!ok) {
            out.problems.push_back(problem);
            continue;
        }
        decoded.push_back({std::move(image), rank});
    }
    if (!cut.isEmpty()) out.problems.push_back(cut);
    if (decoded.empty()) {
        out.error = !out.problems.empty() ? out.problems.front() : QStringLiteral("The file contains no images.");
        out.problems.clear();
        return out;
    }
    std::stable_sort(decoded.begin(), decoded.end(),
                     [](const Decoded& a, const Decoded& b) { return a.rank < b.rank; });
    for (Decoded& d : decoded) out.images.push_back(std::move(d.image));
    return out;
}

}  // namespace glimmer
