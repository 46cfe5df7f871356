#include "icofile/ico_directory.h"

#include "codecs/decode_problem.h"
#include "codecs/ico_format.h"
#include "codecs/sniff.h"

namespace glimmer::ico {

bool read_directory(const ByteView& file, Directory* dir, QString* error) {
    quint16 count = 0;
    if (!starts_like_ico(file) || !file.u16(header::kCount, &count)) {
        *error = QStringLiteral("The file is not an icon or cursor file.");
        return false;
    }
    quint16 type = 0;
    file.u16(header::kType, &type);
    dir->type = type;
    if (!file.has(header::kSize, qint64(count) * entry::kSize)) {
        *error = QStringLiteral("The file is truncated: its directory lists %1 images but the file ends inside it.")
                     .arg(count);
        return false;
    }
    dir->entries.reserve(count);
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
        file.u32(at + entry::kOffset, &e.offset);
        // A width or height byte of 0 stands for 256.
        e.dir_width = w == 0 ? kMaxSide : w;
        e.dir_height = h == 0 ? kMaxSide : h;
        dir->entries.push_back(e);
    }
    return true;
}

QString image_label(const DirEntry& e, int count) {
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
