// Writing: our own ICO writer and the atomic save.
//
// Layout of what we write, one directory entry per image in the order given (largest first):
// - the 256 entry is a PNG stream, 8-bit RGBA; its width and height bytes are 0 (= 256).
//   Readers from before Vista cannot decode PNG at all, so only 256 uses it;
// - every smaller entry is a 32-bit bitmap without file header: a 40-byte
//   BITMAPINFOHEADER whose height is doubled (colour rows + mask rows), the colour rows
//   bottom-up as B, G, R, A, then the 1-bit AND mask, bit set exactly where alpha is 0,
//   each mask row padded to 32 bits. Windows ignores the mask of a 32-bit entry unless its
//   alpha is zero everywhere, but older readers rely on it.
// Every directory entry states 1 plane and 32 bits per pixel.
#include <png.h>

#include "document/rgba.h"
#include "icofile/icon_io.h"
#include "icofile/le_bytes.h"

namespace glimmer {

namespace {

using ico::put_u16;
using ico::put_u32;
using ico::put_u8;

constexpr int kMaxIconSide = 256;
constexpr int kBitmapHeaderSize = 40;

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), qsizetype(length));
}

// libpng reports errors through a long jump; nothing is shown.
void png_failed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void png_warned(png_structp, png_const_charp) {}

// 8-bit RGBA, no interlacing, zlib level 4 (within a few per cent of the default level's
// size at a fraction of its time on detailed pictures). The bytes depend on the pixels only:
// no text or time chunks, a fixed resolution of 96 dpi (3780 pixels per metre).
QByteArray encode_png(const QImage& rgba) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, png_warned);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, append_png_bytes, nullptr);
    png_set_compression_level(png, 4);
    png_set_IHDR(png, info, png_uint_32(rgba.width()), png_uint_32(rgba.height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 3780, 3780, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < rgba.height(); ++y) png_write_row(png, rgba.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray encode_bitmap(const QImage& rgba) {
    const int w = rgba.width();
    const int h = rgba.height();
    const int mask_stride = ((w + 31) / 32) * 4;
    const quint32 image_size = quint32(w) * 4 * h + quint32(mask_stride) * h;
    QByteArray out;
    out.reserve(kBitmapHeaderSize + int(image_size));
    put_u32(out, kBitmapHeaderSize);
    put_u32(out, quint32(w));
    put_u32(out, quint32(2 * h));  // colour rows and mask rows
    put_u16(out, 1);               // planes
    put_u16(out, 32);              // bits per pixel
    put_u32(out, 0);               // BI_RGB
    put_u32(out, image_size);
    put_u32(out, 0);  // x pixels per metre
    put_u32(out, 0);  // y pixels per metre
    put_u32(out, 0);  // colours used
    put_u32(out, 0);  // important colours
    out.resize(kBitmapHeaderSize + qsizetype(image_size), '\0');
    uchar* colour = reinterpret_cast<uchar*>(out.data()) + kBitmapHeaderSize;
    uchar* mask = colour + qsizetype(w) * 4 * h;
    // Rows bottom-up: file row r holds image row h - 1 - r.
    for (int r = 0; r < h; ++r) {
        const uchar* p = rgba.constScanLine(h - 1 - r);
        uchar* c = colour + qsizetype(r) * w * 4;
        uchar* m = mask + qsizetype(r) * mask_stride;
        for (int x = 0; x < w; ++x, p += 4, c += 4) {
            c[0] = p[2];
            c[1] = p[1];
            c[2] = p[0];
            c[3] = p[3];
            if (p[3] == 0) m[x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return out;
}

}  // namespace

QByteArray encode_ico(const std::vector<QImage>& images) {
    if (images.empty() || images.size() > 0xffff) return {};
    std::vector<QByteArray> payloads;
    payloads.reserve(images.size());
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > kMaxIconSide || image.height() > kMaxIconSide) return {};
        const QImage rgba = to_rgba(image);
        const bool png = rgba.width() == kMaxIconSide || rgba.height() == kMaxIconSide;
        QByteArray payload = png ? encode_png(rgba) : encode_bitmap(rgba);
        if (payload.isEmpty()) return {};
        payloads.push_back(std::move(payload));
    }
    QByteArray out;
    put_u16(out, 0);  // reserved
    put_u16(out, 1);  // type: icon
    put_u16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const int w = images[i].width();
        const int h = images[i].height();
        put_u8(out, quint8(w == kMaxIconSide ? 0 : w));  // 0 stands for 256
        put_u8(out, quint8(h == kMaxIconSide ? 0 : h));
        put_u8(out, 0);    // colour count: 0 above 8 bits per pixel
        put_u8(out, 0);    // reserved
        put_u16(out, 1);   // planes
        put_u16(out, 32);  // bits per pixel
        put_u32(out, quint32(payloads[i].size()));
        put_u32(out, offset);
        offset += quint32(payloads[i].size());
    }
    for (const QByteArray& payload : payloads) out.append(payload);
    return out;
}

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (frames.empty()) return fail(QStringLiteral("There are no frames to write."));
    std::vector<QImage> images;
    for (const auto& [size, image] : frames) images.push_back(image);  // largest first
    const QByteArray bytes = encode_ico(images);
    if (bytes.isEmpty())
        return fail(QStringLiteral(
            "The frames cannot be written as an icon: each must be between 1 and 256 pixels wide and high."));
    return write_file_atomically(path, bytes, error, streams);
}

}  // namespace glimmer
