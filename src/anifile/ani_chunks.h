#pragma once

// The walk over a RIFF list's chunks, shared by the reader and the listing.

#include <QByteArray>
#include <QString>
#include <optional>

#include "anifile/ani_fault.h"
#include "codecs/byte_view.h"

namespace glimmer::ani {

// A title's or author's text (the data of INAM or IART): up to its first NUL, as UTF-8 where it
// is that, else as Latin-1 (what Windows writes in the West).
QString info_text(const QByteArray& data);
// The data of an INAM or IART chunk for `text`: UTF-8 and a NUL.
QByteArray info_data(const QString& text);

// One chunk in a list: where it starts, its id and the range of its data. A run of fewer than
// 8 bytes at the end of a list, too short for a chunk's header, comes as a chunk without an id
// whose data is those bytes.
struct RiffChunk {
    qint64 at = 0;    // the chunk's first byte
    QByteArray id;    // 4 bytes; empty for a short run at the end
    qint64 data = 0;  // its data's first byte
    qint64 size = 0;  // bytes of data
    qint64 next = 0;  // where the next chunk starts (after the pad byte, within the list)
};

// The chunks of the list that spans [begin, end) of `file`, in order. next() is false at the
// end of the list and where a chunk runs past it (fault() says so then).
class ChunkWalk {
public:
    ChunkWalk(const ByteView& file, qint64 begin, qint64 end, const char* parent = "the file");
    bool next(RiffChunk* chunk);
    const std::optional<Fault>& fault() const { return fault_; }

private:
    ByteView file_;
    qint64 at_, end_;
    const char* parent_;
    std::optional<Fault> fault_;
};

}  // namespace glimmer::ani
