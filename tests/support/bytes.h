#pragma once

// Little-endian integers for the fixtures that tests build byte by byte, independently of the
// project's own writers: le16 and le32 append, set_le16 and set_le32 store at an offset,
// get_le16 and get_le32 read.

#include <QByteArray>

namespace glimmer::fixtures {

inline void le16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
inline void le32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}
inline void set_le16(QByteArray& b, qsizetype at, quint32 v) {
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}
inline void set_le32(QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}
inline quint32 get_le16(const QByteArray& b, qsizetype at) {
    return quint32(uchar(b[at])) | (quint32(uchar(b[at + 1])) << 8);
}
inline quint32 get_le32(const QByteArray& b, qsizetype at) {
    return get_le16(b, at) | (get_le16(b, at + 2) << 16);
}

}  // namespace glimmer::fixtures
