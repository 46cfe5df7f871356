// Our own ICNS writer: a TOC, then the elements that Apple's own applications carry for the
// sides given, RGB with a mask for 16 and 32 and PNG in every ic element.
#include <map>

#include "codecs/byte_view.h"
#include "codecs/icns_format.h"
#include "codecs/png_encoder.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_elements.h"
#include "icnsfile/icns_rle.h"

namespace glimmer {

namespace {

using icns::fourcc;

// The elements written, in this order; an RGB element is followed by its mask.
struct Slot {
    quint32 type;
    int side;
};
constexpr Slot kSlots[] = {
    {fourcc("is32"), 16},   {fourcc("il32"), 32}, {fourcc("ic07"), 128}, {fourcc("ic08"), 256}, {fourcc("ic09"), 512},
    {fourcc("ic10"), 1024}, {fourcc("ic11"), 32}, {fourcc("ic12"), 64},  {fourcc("ic13"), 256}, {fourcc("ic14"), 512},
};

// The three channels packed one after the other. Readers take data of exactly 3 bytes a pixel
// as unpacked RGB triples, so packed data of that length is packed again with shorter
// literals, which changes its length.
QByteArray pack_rgb(const QImage& image) {
    const qint64 n = qint64(image.width()) * image.height();
    QByteArray out;
    for (int max_literal = 128; max_literal >= 1; --max_literal) {
        out.clear();
        for (int c = 0; c < 3; ++c) icns::pack_channel(image.constBits() + c, n, 4, out, max_literal);
        if (out.size() != 3 * n) break;
    }
    return out;
}

QByteArray alpha_mask(const QImage& image) {
    const qint64 n = qint64(image.width()) * image.height();
    QByteArray out(n, '\0');
    for (qint64 i = 0; i < n; ++i) out[i] = char(image.constBits()[4 * i + 3]);
    return out;
}

struct OutElement {
    quint32 type;
    QByteArray data;
};

}  // namespace

const std::vector<int>& icns_sides() {
    static const std::vector<int> sides{1024, 512, 256, 128, 64, 32, 16};
    return sides;
}

QStringList icns_storages(int side) {
    bool rgb = false;
    bool png = false;
    for (const Slot& slot : kSlots) {
        if (slot.side != side) continue;
        (icns::element_type(slot.type).kind == icns::Kind::Rgb ? rgb : png) = true;
    }
    QStringList names;
    if (rgb) names << QStringLiteral("RGB + mask");
    if (png) names << QStringLiteral("PNG");
    return names;
}

QByteArray encode_icns(const std::vector<QImage>& images, const IcnsDisplayP3* display_p3) {
    std::map<int, QImage> by_side, p3_by_side;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() != image.height()) return {};
        by_side[image.width()] = image.convertToFormat(QImage::Format_RGBA8888);
    }
    if (display_p3)
        for (const QImage& image : display_p3->images)
            if (!image.isNull() && image.width() == image.height())
                p3_by_side[image.width()] = image.convertToFormat(QImage::Format_RGBA8888);
    std::map<int, QByteArray> pngs;  // one stream for the two elements of one side
    std::vector<OutElement> elements;
    for (const Slot& slot : kSlots) {
        const auto found = by_side.find(slot.side);
        if (found == by_side.end()) continue;
        const QImage& image = found->second;
        const icns::ElementType t = icns::element_type(slot.type);
        if (t.kind == icns::Kind::Rgb) {
            elements.push_back({slot.type, pack_rgb(image)});
            elements.push_back({t.mask, alpha_mask(image)});
            continue;
        }
        auto [png, fresh] = pngs.try_emplace(slot.side);
        if (fresh) {
            const auto p3 = p3_by_side.find(slot.side);
            png->second = p3 == p3_by_side.end()
                              ? encode_png(image)
                              : encode_png(p3->second, PngColour::icc(display_p3->profile, "Display P3"));
        }
        if (png->second.isEmpty()) return {};
        elements.push_back({slot.type, png->second});
    }
    if (elements.empty()) return {};

    QByteArray toc;
    for (const OutElement& e : elements) {
        put_u32_be(toc, e.type);
        put_u32_be(toc, quint32(icns::element::kSize + e.data.size()));
    }
    elements.insert(elements.begin(), OutElement{fourcc("TOC "), toc});
    qint64 total = icns::header::kSize;
    for (const OutElement& e : elements) total += icns::element::kSize + e.data.size();
    if (total > 0xffffffffLL) return {};

    QByteArray out;
    out.reserve(total);
    put_u32_be(out, icns::kMagic);
    put_u32_be(out, quint32(total));
    for (const OutElement& e : elements) {
        put_u32_be(out, e.type);
        put_u32_be(out, quint32(icns::element::kSize + e.data.size()));
        out.append(e.data);
    }
    return out;
}

}  // namespace glimmer
