#pragma once

// What icoutils' `wrestool -x` writes for an icon or cursor group, made into the stand-alone
// ICO or CUR file it stands for. wrestool (0.32.3) gets three things wrong, which are undone
// here and nothing else:
// - every file it writes ends in as many zero bytes as the group's resource holds (6 + 14 per
//   image): no ICO or CUR file has bytes after its last image;
// - a cursor's directory states as its bytes the group's count, which includes the 4 bytes of
//   the hotspot that the file does not hold: the entry's bytes are 4 fewer;
// - a cursor's height is the group's halved, which is right where the group states the
//   bitmap's height (twice the cursor's) and wrong where it states the cursor's own (as Wine's
//   resource compiler writes it): the height is the one the image's own header states.
// Everything else (the header, the other directory fields, the images' bytes and order) is
// taken as wrestool writes it.

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <cstdlib>

#include "support/bytes.h"
#include "support/peers.h"

namespace glimmer::fixtures {

inline QByteArray stand_alone_from_wrestool(const QByteArray& written) {
    if (written.size() < 6) return {};
    const bool cursor = get_le16(written, 2) == 2;
    const int count = int(get_le16(written, 4));
    QByteArray directory = written.left(6 + 16 * count);
    QByteArray images;
    quint32 offset = quint32(6 + 16 * count);
    for (int i = 0; i < count; ++i) {
        const qsizetype at = 6 + 16 * i;
        quint32 bytes = get_le32(written, at + 8);
        if (cursor) bytes -= 4;
        const QByteArray image = written.mid(get_le32(written, at + 12), bytes);
        if (cursor && image.size() >= 12 && get_le32(image, 0) >= 40)
            directory[at + 1] = char((std::abs(qint32(get_le32(image, 8))) / 2) & 0xff);
        set_le32(directory, at + 8, bytes);
        set_le32(directory, at + 12, offset);
        offset += bytes;
        images.append(image);
    }
    return directory + images;
}

// Runs `wrestool -x -t TYPE` for the icon (14) and cursor (12) groups of `program` into
// `folder`; false when wrestool could not be run.
inline bool wrestool_extract(const QString& program, const QString& folder) {
    for (const char* type : {"14", "12"}) {
        const PeerRun r =
            run(QStringLiteral("wrestool"), {QStringLiteral("-x"), QStringLiteral("-t"), QLatin1String(type),
                                             QStringLiteral("-o"), folder + QLatin1Char('/'), program});
        if (!r.ok) return false;
    }
    return true;
}

}  // namespace glimmer::fixtures
