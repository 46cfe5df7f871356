#pragma once

// Bounds-checked little-endian reads over a byte range. Every read states its offset and
// fails (returns false) instead of reading past the end of the range.

#include <QByteArray>
#include <cstdint>

namespace glimmer {

class ByteView {
public:
    ByteView() = default;
    ByteView(const uchar* data, qint64 size) : data_(data), size_(size < 0 ? 0 : size) {}
    explicit ByteView(const QByteArray& bytes)
        : data_(reinterpret_cast<const uchar*>(bytes.constData())), size_(bytes.size()) {}

    qint64 size() const { return size_; }
    const uchar* data() const { return data_; }

    // True when [offset, offset + length) lies inside the range (no overflow for any input).
    bool has(qint64 offset, qint64 length) const {
        return offset >= 0 && length >= 0 && offset <= size_ && length <= size_ - offset;
    }

    // The sub-range [offset, offset + length), clipped to the range.
    ByteView sub(qint64 offset, qint64 length) const {
        if (offset < 0 || offset >= size_) return {};
        if (length < 0 || length > size_ - offset) length = size_ - offset;
        return {data_ + offset, length};
    }

    bool u8(qint64 offset, quint8* out) const {
        if (!has(offset, 1)) return false;
        *out = data_[offset];
        return true;
    }
    bool u16(qint64 offset, quint16* out) const {
        if (!has(offset, 2)) return false;
        *out = quint16(data_[offset] | (data_[offset + 1] << 8));
        return true;
    }
    bool u32(qint64 offset, quint32* out) const {
        if (!has(offset, 4)) return false;
        *out = quint32(data_[offset]) | (quint32(data_[offset + 1]) << 8) | (quint32(data_[offset + 2]) << 16) |
               (quint32(data_[offset + 3]) << 24);
        return true;
    }
    bool i32(qint64 offset, qint32* out) const {
        quint32 v = 0;
        if (!u32(offset, &v)) return false;
        *out = static_cast<qint32>(v);
        return true;
    }
    // PNG stores its integers big-endian.
    bool u32_be(qint64 offset, quint32* out) const {
        if (!has(offset, 4)) return false;
        *out = (quint32(data_[offset]) << 24) | (quint32(data_[offset + 1]) << 16) | (quint32(data_[offset + 2]) << 8) |
               quint32(data_[offset + 3]);
        return true;
    }

private:
    const uchar* data_ = nullptr;
    qint64 size_ = 0;
};

// Little-endian writers into `out` at `offset`, which the caller has sized to hold them.
inline void store_u8(QByteArray& out, qint64 offset, quint8 v) {
    out[offset] = char(v);
}
inline void store_u16(QByteArray& out, qint64 offset, quint16 v) {
    out[offset] = char(v & 0xff);
    out[offset + 1] = char(v >> 8);
}
inline void store_u32(QByteArray& out, qint64 offset, quint32 v) {
    for (int i = 0; i < 4; ++i) out[offset + i] = char((v >> (8 * i)) & 0xff);
}

// Big-endian (PNG, ICNS) writers that append to a byte array.
inline void put_u32_be(QByteArray& out, quint32 v) {
    for (int i = 3; i >= 0; --i) out.append(char((v >> (8 * i)) & 0xff));
}

// Little-endian writers that append to a byte array.
inline void put_u8(QByteArray& out, quint8 v) {
    out.append(char(v));
}
inline void put_u16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}
inline void put_u32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

}  // namespace glimmer
