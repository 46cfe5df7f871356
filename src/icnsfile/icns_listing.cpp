// The listing of an ICNS file's elements.
#include "codecs/png_format.h"
#include "icnsfile/icns.h"
#include "icnsfile/icns_elements.h"

namespace glimmer {

using icns::Kind;

namespace {

// How an image element stores its pixels, and its side (a PNG's own when its header says).
void describe_storage(const icns::Element& e, const icns::ElementType& t, IcnsEntryInfo* info) {
    info->side = t.side;
    png::Ihdr ihdr;
    switch (t.kind) {
        case Kind::Other:
            info->side = 0;
            info->storage = QStringLiteral("-");
            return;
        case Kind::Mask:
            info->storage = QStringLiteral("mask");
            return;
        case Kind::Rgb: {
            const qint64 prefix = t.type == icns::fourcc("it32") ? icns::kIt32Prefix : 0;
            const bool raw = e.data.size() - prefix == 3 * qint64(t.side) * t.side;
            info->storage = raw ? QStringLiteral("raw") : QStringLiteral("RLE");
            return;
        }
        case Kind::Argb:
        case Kind::Png:
            if (png::read_ihdr(e.data, &ihdr)) {
                info->storage = QStringLiteral("PNG");
                if (ihdr.width == ihdr.height && ihdr.width <= 0x7fffffffu) info->side = int(ihdr.width);
            } else if (icns::starts_like_jpeg2000(e.data)) {
                info->storage = QStringLiteral("JPEG 2000");
            } else {
                info->storage = t.kind == Kind::Argb ? QStringLiteral("RLE") : QStringLiteral("?");
            }
            return;
    }
}

}  // namespace

bool list_icns_entries(const QByteArray& data, std::vector<IcnsEntryInfo>* entries, QString* error) {
    std::vector<icns::Element> elements;
    entries->clear();
    if (!icns::read_elements(ByteView(data), &elements, error)) return false;
    for (const icns::Element& e : elements) {
        IcnsEntryInfo info;
        info.type = icns::type_name(e.type);
        info.bytes = quint32(e.data.size());
        describe_storage(e, icns::element_type(e.type), &info);
        entries->push_back(info);
    }
    return true;
}

}  // namespace glimmer
