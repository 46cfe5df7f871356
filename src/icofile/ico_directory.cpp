/*
 * Parses the directory of an ICO/CUR file, judges each entry by its own header, and words the
 * resulting problems. The path runs from read_directory, which yields one DirEntry per image,
 * through read_facts, which reads the PNG or bitmap header at the entry's offset, to
 * entry_geometry and entry_faults, which combine both sources. The facts passed on must come from
 * the same entry and file, since the header and the directory's size are compared with each other.
 * No pixels are decoded here.
 */
#include "icofile/ico_directory.h"

#include <QCoreApplication>

#include "codecs/bitmap_format.h"
#include "codecs/decode_problem.h"
#include "codecs/ico_format.h"
#include "codecs/limits.h"
#include "codecs/png_format.h"
#include "codecs/sniff.h"

namespace glimmer {

QString IcoProblem::describe() const {
    switch (kind) {
        case Kind::NotIcon:
            return not_an_icon_sentence(format);
        case Kind::DirectoryTruncated:
            return QStringLiteral("The file is truncated: its directory lists %1 images but the file ends inside it.")
                .arg(number);
        case Kind::NoImages:
            return QStringLiteral("The file contains no images.");
        case Kind::EntryUnreadable:
            return detail;
        case Kind::ReadFailed:
            return QStringLiteral("The file cannot be read: %1.").arg(detail);
        case Kind::NothingToWrite:
            return QStringLiteral("There are no images to write.");
        case Kind::TooManyToWrite:
            return QStringLiteral("An icon file holds at most 65535 images, not %1.").arg(number);
        case Kind::EntryEmpty:
            return QStringLiteral("Image %1 has no data to write.").arg(number);
        case Kind::NoImageReadable:
            return QCoreApplication::translate("glimmer::IcoCheck", "No image of the file can be read.");
        case Kind::TooLargeToWrite:
            return QStringLiteral("The icon file would take more than %1 MB: it is not written.")
                .arg(MAX_ICON_FILE_BYTES / (1024 * 1024));
    }
    // The switch has no default, so a compiler can warn about an unhandled kind; this return
    // covers a value outside the enumeration.
    return detail;
}

}  // namespace glimmer

namespace glimmer::ico {

Result<Directory, IcoProblem> read_directory(const ByteView& file) {
    Directory out;
    quint16 count = 0;
    if (!starts_like_ico(file) || !file.u16(header::kCount, &count)) {
        // Wraps the file's bytes without copying them, so head must not outlive the view. At most
        // 4096 bytes go to the format sniffing, however large the file is.
        const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                                        qsizetype(std::min<qint64>(file.size(), 4096)));
        return IcoProblem::not_icon(sniff_format(head));
    }
    quint16 type = 0;
    file.u16(header::kType, &type);
    out.type = type;
    // Checks the whole table at once, which is why the field reads in the loop ignore their
    // results. The product is widened to 64 bits before multiplying.
    if (!file.has(header::kSize, qint64(count) * entry::kSize)) {
        return IcoProblem::counting(IcoProblem::Kind::DirectoryTruncated, count);
    }
    out.entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 at = entry_at(i);
        quint8 w = 0, h = 0;
        DirEntry e;
        e.index = i;
        file.u8(at + entry::kWidth, &w);
        file.u8(at + entry::kHeight, &h);
        file.u16(at + entry::kPlanes, &e.planes);
        file.u16(at + entry::kBitCount, &e.bit_count);
        file.u32(at + entry::kBytes, &e.bytes);
        // Offset and size are stored as stated, with no check against the end of the file; callers
        // compare them with the file size themselves.
        file.u32(at + entry::kOffset, &e.offset);
        // A width or height byte of 0 stands for 256.
        e.dir_width = w == 0 ? kMaxSide : w;
        e.dir_height = h == 0 ? kMaxSide : h;
        out.entries.push_back(e);
    }
    return out;
}

namespace {

// Drops the full stop that describe() puts at the end, because a finding is worded without one.
QString finding_words(const DecodeProblem& p, const QString& label) {
    QString sentence = describe(p, label);
    if (sentence.endsWith(QLatin1Char('.'))) sentence.chop(1);
    return sentence;
}

}  // namespace

EntryFacts read_facts(const ByteView& file, const DirEntry& e, int count) {
    EntryFacts f;
    const ByteView bytes = entry_bytes(file, e);
    // The signature decides the branch before any bitmap parsing. For a PNG, header and rows keep
    // their defaults, so code that uses them must test is_png first.
    if (png::starts_with_signature(bytes)) {
        f.is_png = true;
        png::Ihdr ph;
        if (!png::read_ihdr(bytes, &ph)) {
            f.problem = QStringLiteral("%1 is a PNG image without a header").arg(image_label(e, count));
            return f;
        }
        f.width = ph.width;
        f.height = ph.height;
        f.bits_per_pixel = png::bits_per_pixel(ph);
        f.readable = true;
        return f;
    }
    DecodeProblem problem;
    if (!bmp::read_header(bytes, bmp::Container::Icon, &f.header, &problem)) {
        f.problem = finding_words(problem, image_label(e, count));
        return f;
    }
    f.width = f.header.width;
    // Widened before negating: the height -2147483648 has no positive counterpart in 32 bits.
    f.rows = f.header.height < 0 ? -qint64(f.header.height) : qint64(f.header.height);
    // Needs header and rows filled in first, as height_not_doubled reads both. With 32 rows for a
    // 16 x 16 picture the height is 16; with 16 rows and a directory height of 16 it stays 16
    // instead of becoming 8.
    f.height = height_not_doubled(e, f) ? f.rows : f.rows / 2;
    f.bits_per_pixel = f.header.bpp;
    f.readable = true;
    return f;
}

// A header of 16 x 32 with a directory height of 32 gives false, because 32 is twice the width: it
// is taken as a 16 x 16 picture with its mask.
bool height_not_doubled(const DirEntry& e, const EntryFacts& f) {
    return !f.is_png && f.rows > 0 && f.rows == e.dir_height && f.rows != 2 * qint64(f.header.width);
}

bmp::Geometry entry_geometry(const DirEntry& e, const EntryFacts& f) {
    bmp::Geometry g = bmp::icon_geometry(f.header.width, f.header.height, e.dir_width, e.dir_height);
    // Only the height is replaced; width and row order stay as icon_geometry chose them. A header
    // width of 0 leaves its result untouched.
    if (f.header.width != 0 && height_not_doubled(e, f)) g.height = f.rows;
    return g;
}

std::vector<QString> entry_faults(const ByteView& file, const DirEntry& e, const EntryFacts& f, int count) {
    std::vector<QString> faults;
    // An unreadable entry gets no faults here: read_facts has already put the reason in f.problem.
    if (!f.readable) return faults;
    const auto label = [&] { return image_label(e, count); };
    if (f.is_png) {
        if (f.bits_per_pixel != 32)
            faults.push_back(
                QStringLiteral("%1 is a PNG image of %2 bits per pixel: Windows reads only 8-bit RGBA (32)")
                    .arg(label())
                    .arg(f.bits_per_pixel));
        return faults;
    }
    const bmp::Header& h = f.header;
    if (h.width == 0 || f.rows == 0)
        faults.push_back(QStringLiteral("%1 is a bitmap whose header states a width or height of 0: readers that go "
                                        "by the header find no picture in it")
                             .arg(label()));
    else if (height_not_doubled(e, f))
        faults.push_back(QStringLiteral("%1 is a bitmap whose height (%2) is not doubled for its mask: it should be %3")
                             .arg(label())
                             .arg(f.rows)
                             .arg(2 * e.dir_height));
    // The depth test comes first and also keeps the shift small. At 4 bits the limit is 16, so 17
    // stated colours are a fault and 16 are not.
    if (h.bpp <= 8 && h.colors_used > (quint32(1) << h.bpp))
        faults.push_back(QStringLiteral("%1 states %2 colours for its colour table, more than %3 bits per pixel hold "
                                        "(%4)")
                             .arg(label())
                             .arg(h.colors_used)
                             .arg(h.bpp)
                             .arg(1 << h.bpp));
    const bmp::Geometry g = entry_geometry(e, f);
    if (h.bpp <= 8 && std::max(g.width, g.height) == kMaxSide)
        faults.push_back(QStringLiteral("%1 is 256 at %2 bits per pixel: Windows reads a 256 image only as PNG or a "
                                        "32-bit bitmap")
                             .arg(label())
                             .arg(h.bpp));
    // The colour rows are there but the mask is cut short by the end of the file.
    const bmp::Layout l = bmp::plan_layout(h, g, bmp::Container::Icon, -1);
    const ByteView bytes = entry_bytes(file, e);
    // The mask's place is computed from fixed-length rows, which run-length data does not have. An
    // embedded or linked profile may lie where the mask would be, so those bitmaps are left out
    // too.
    const bool compressed = h.compression == bmp::BI_RLE8 || h.compression == bmp::BI_RLE4;
    const bool profile = h.cs_type == bmp::info::kProfileEmbedded || h.cs_type == bmp::info::kProfileLinked;
    if (!compressed && !profile && l.stride > 0 && bytes.has(l.pixel_offset, l.pixel_bytes)) {
        // Mask rows hold one bit per pixel, padded to 4 bytes: width 16 takes 4 bytes, width 33
        // takes 8. A 16 x 16 entry at 32 bits has 1024 colour bytes and 64 mask bytes, so its mask
        // ends 1088 bytes after pixel_offset.
        const qint64 mask_end = l.pixel_offset + l.stride * g.height + ((g.width + 31) / 32) * 4 * g.height;
        if (mask_end > bytes.size())
            faults.push_back(QStringLiteral("%1 ends inside its AND mask: the file stops %2 bytes short of it")
                                 .arg(label())
                                 .arg(mask_end - bytes.size()));
    }
    return faults;
}

QString image_label(const DirEntry& e, int count) {
    // The index counts from 0 and the label from 1.
    return QStringLiteral("image %1 of %2").arg(e.index + 1).arg(count);
}

QString truncated_message(const DirEntry& e, int count) {
    DecodeProblem p;
    p.fail(DecodeProblem::Kind::Truncated);
    return describe(p, image_label(e, count));
}

QString past_end_message(const DirEntry& e, int count, qint64 file_size) {
    return QStringLiteral("The file is damaged: %1 starts at byte %2, past the end of the file (%3 bytes).")
        .arg(image_label(e, count))
        .arg(e.offset)
        .arg(file_size);
}

}  // namespace glimmer::ico
