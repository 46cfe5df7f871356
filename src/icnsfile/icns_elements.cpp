// The element types of ICNS files and the walk over a file's elements.
#include "icnsfile/icns_elements.h"

#include "codecs/jpeg2000_decoder.h"

#include <array>

#include "codecs/limits.h"

namespace glimmer::icns {

namespace {

constexpr std::array kTypes{
    ElementType{fourcc("is32"), Kind::Rgb, 16, fourcc("s8mk")},
    ElementType{fourcc("il32"), Kind::Rgb, 32, fourcc("l8mk")},
    ElementType{fourcc("ih32"), Kind::Rgb, 48, fourcc("h8mk")},
    ElementType{fourcc("it32"), Kind::Rgb, 128, fourcc("t8mk")},
    ElementType{fourcc("s8mk"), Kind::Mask, 16, 0},
    ElementType{fourcc("l8mk"), Kind::Mask, 32, 0},
    ElementType{fourcc("h8mk"), Kind::Mask, 48, 0},
    ElementType{fourcc("t8mk"), Kind::Mask, 128, 0},
    ElementType{fourcc("ic04"), Kind::Argb, 16, 0},
    ElementType{fourcc("ic05"), Kind::Argb, 32, 0},
    ElementType{fourcc("icp4"), Kind::Png, 16, 0},
    ElementType{fourcc("icp5"), Kind::Png, 32, 0},
    ElementType{fourcc("icp6"), Kind::Png, 64, 0},
    ElementType{fourcc("ic07"), Kind::Png, 128, 0},
    ElementType{fourcc("ic08"), Kind::Png, 256, 0},
    ElementType{fourcc("ic09"), Kind::Png, 512, 0},
    ElementType{fourcc("ic10"), Kind::Png, 1024, 0},
    ElementType{fourcc("ic11"), Kind::Png, 32, 0},
    ElementType{fourcc("ic12"), Kind::Png, 64, 0},
    ElementType{fourcc("ic13"), Kind::Png, 256, 0},
    ElementType{fourcc("ic14"), Kind::Png, 512, 0},
};

QString damaged(const QString& what) {
    return QStringLiteral("The ICNS file is damaged: %1.").arg(what);
}

}  // namespace

ElementType element_type(quint32 type) {
    for (const ElementType& t : kTypes)
        if (t.type == type) return t;
    return ElementType{type, Kind::Other, 0, 0};
}

QString type_name(quint32 type) {
    QString name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uchar c = uchar(type >> shift);
        name += c >= 0x20 && c < 0x7f ? QChar(c) : QChar(u'?');
    }
    return name;
}

bool starts_like_jpeg2000(const ByteView& data) {
    return glimmer::starts_like_jpeg2000(data);
}

bool read_elements(const ByteView& file, std::vector<Element>* elements, QString* error, QString* cut) {
    elements->clear();
    quint32 stated = 0;
    if (!starts_with_magic(file) || !file.u32_be(header::kLength, &stated)) {
        *error = QStringLiteral("The file is not an ICNS file.");
        return false;
    }
    const QString truncated =
        QStringLiteral("The file is truncated: the ICNS data ends before the length its header states.");
    if (stated > file.size() && !cut) {
        *error = truncated;
        return false;
    }
    // Bytes after the stated length are no part of the file.
    QString walk_error;
    if (walk_elements(file.sub(0, stated), header::kSize, elements, &walk_error)) {
        if (stated > file.size()) *cut = truncated;
        return true;
    }
    // A file cut short ends inside an element: the elements before it are whole.
    if (cut && stated > file.size() && !elements->empty() && qint64(elements->size()) < MAX_ICNS_ELEMENTS) {
        *cut = truncated;
        return true;
    }
    *error = walk_error;
    elements->clear();
    return false;
}

bool walk_elements(const ByteView& bytes, qint64 at, std::vector<Element>* elements, QString* error) {
    while (at < bytes.size()) {
        if (qint64(elements->size()) == MAX_ICNS_ELEMENTS) {
            *error = QStringLiteral(
                         "The ICNS file has more than %1 elements, far more than any icon holds: it is not "
                         "read.")
                         .arg(MAX_ICNS_ELEMENTS);
            return false;
        }
        quint32 type = 0, length = 0;
        if (!bytes.u32_be(at + element::kType, &type) || !bytes.u32_be(at + element::kLength, &length)) {
            *error = damaged(QStringLiteral("it ends inside an element's header"));
            return false;
        }
        if (length < element::kSize) {
            *error = damaged(
                QStringLiteral("the element “%1” states a length of %2 bytes").arg(type_name(type)).arg(length));
            return false;
        }
        if (!bytes.has(at, length)) {
            *error = damaged(QStringLiteral("the element “%1” runs past the end of the file").arg(type_name(type)));
            return false;
        }
        elements->push_back({type, bytes.sub(at + element::kSize, length - element::kSize)});
        at += length;
    }
    return true;
}

}  // namespace glimmer::icns
