#pragma once

// The run-length packing of ICNS channels: a control byte c < 0x80 is followed by c + 1 bytes
// taken as they are; c >= 0x80 by one byte repeated c - 125 times (3 to 130).

#include <QByteArray>

#include "codecs/byte_view.h"

namespace glimmer::icns {

// Unpacks `count` bytes from `in`, starting at `*at`, into `out`, one every `step` bytes;
// `*at` moves past what was read. False when the data ends before `count` bytes are made or
// a run would make more than `count` (an overrun).
bool unpack_channel(const ByteView& in, qint64* at, qint64 count, uchar* out, int step);

// Packs `count` bytes of `in`, one every `step` bytes, onto `out`, with literals of at most
// `max_literal` bytes (1 to 128).
void pack_channel(const uchar* in, qint64 count, int step, QByteArray& out, int max_literal = 128);

}  // namespace glimmer::icns
