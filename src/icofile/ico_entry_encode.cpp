// One entry's bytes: PNG streams and bitmaps (see ico_storage.h for the layout).
#include "codecs/bitmap_decoder.h"
#include "codecs/bitmap_format.h"
#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/png_encoder.h"
#include "codecs/palette.h"
#include "icofile/ico_storage.h"

namespace glimmer {

namespace {

bool is_palette_depth(int bits) {
    return bits == 8 || bits == 4 || bits == 1;
}

// The colour table of a palette entry, before padding.
std::vector<QRgb> choose_palette(const QImage& rgba, const EntryStorage& storage, const EntryEncodeOptions& options) {
    const int bits = storage.bits_per_pixel;
    const size_t capacity = size_t(1) << bits;
    if (!storage.palette.empty())
        return {storage.palette.begin(),
                storage.palette.begin() + qsizetype(std::min(capacity, storage.palette.size()))};
    if (bits == 1) return black_and_white_palette();
    if (bits == 4 && options.four_bit_palette == EntryEncodeOptions::FourBitPalette::Windows)
        return windows_16_palette();
    // Black among the colours when some pixel is masked: it must be black in the colour data.
    bool any_masked = false;
    for (int y = 0; y < rgba.height() && !any_masked; ++y) {
        const uchar* p = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x)
            if (p[4 * x + 3] < kOpaqueAlpha) {
                any_masked = true;
                break;
            }
    }
    return optimal_palette(rgba, int(capacity), any_masked);
}

// A bitmap entry at `bits` per pixel; `palette` (1 << bits colours) and `indices` (one per
// pixel, row by row) for palette depths.
QByteArray encode_bitmap(const QImage& rgba, int bits, const std::vector<QRgb>& palette,
                         const std::vector<uchar>& indices) {
    using namespace bmp::info;
    const int w = rgba.width();
    const int h = rgba.height();
    const qint64 stride = ((qint64(w) * bits + 31) / 32) * 4;
    const qint64 mask_stride = ((w + 31) / 32) * 4;
    const quint32 image_size = quint32(stride * h + mask_stride * h);
    const qint64 table_bytes = qint64(palette.size()) * 4;
    // Every field not stored here is 0: resolution, colours used (the whole table) and important.
    QByteArray out(kSize + table_bytes + qsizetype(image_size), '\0');
    store_u32(out, kHeaderSize, quint32(kSize));
    store_u32(out, kWidth, quint32(w));
    store_u32(out, kHeight, quint32(2 * h));  // colour rows and mask rows
    store_u16(out, kPlanes, 1);
    store_u16(out, kBitCount, quint16(bits));
    store_u32(out, kCompression, bmp::BI_RGB);
    store_u32(out, kImageSize, image_size);
    for (size_t i = 0; i < palette.size(); ++i) {
        const qint64 at = kSize + qint64(i) * 4;
        store_u8(out, at, quint8(qBlue(palette[i])));
        store_u8(out, at + 1, quint8(qGreen(palette[i])));
        store_u8(out, at + 2, quint8(qRed(palette[i])));
    }
    uchar* colour = reinterpret_cast<uchar*>(out.data()) + kSize + table_bytes;
    uchar* mask = colour + stride * h;
    // A 32-bit entry's alpha says what is transparent, and its mask marks only what is wholly
    // so; below 32 bits the mask alone does, at half opacity.
    const int masked_below = bits == 32 ? 1 : kOpaqueAlpha;
    // Rows bottom-up: file row r holds image row h - 1 - r.
    for (int r = 0; r < h; ++r) {
        const int y = h - 1 - r;
        const uchar* p = rgba.constScanLine(y);
        const uchar* index = indices.empty() ? nullptr : indices.data() + qint64(y) * w;
        uchar* c = colour + qint64(r) * stride;
        uchar* m = mask + qint64(r) * mask_stride;
        for (int x = 0; x < w; ++x, p += 4) {
            const bool masked = p[3] < masked_below;
            if (masked) m[x / 8] |= uchar(0x80 >> (x % 8));
            switch (bits) {
                case 32:
                    c[4 * x] = p[2];
                    c[4 * x + 1] = p[1];
                    c[4 * x + 2] = p[0];
                    c[4 * x + 3] = p[3];
                    break;
                case 24:
                    if (masked) break;  // black
                    c[3 * x] = p[2];
                    c[3 * x + 1] = p[1];
                    c[3 * x + 2] = p[0];
                    break;
                default: {
                    const qint64 bit = qint64(x) * bits;
                    c[bit / 8] |= uchar(index[x] << (8 - bits - bit % 8));
                }
            }
        }
    }
    return out;
}

}  // namespace

EntryStorage default_storage(int side) {
    return side >= ico::kMaxSide ? EntryStorage::png() : EntryStorage::bmp(32);
}

QByteArray encode_ico_entry(const QImage& image, const EntryStorage& storage, const EntryEncodeOptions& options,
                            EntryStorage* used) {
    if (image.isNull() || image.width() > ico::kMaxSide || image.height() > ico::kMaxSide) return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const int bits = storage.bits_per_pixel;
    QByteArray bytes;
    EntryStorage written = storage;
    if (storage.is_png()) {
        // No colour chunk: Windows reads none in an icon, and every entry is sRGB.
        bytes = options.smallest_png ? encode_png_smallest(rgba) : encode_png(rgba, PngColour::untagged());
        written.palette.clear();
    } else if (bits == 32 || bits == 24) {
        bytes = encode_bitmap(rgba, bits, {}, {});
        written.palette.clear();
    } else if (is_palette_depth(bits)) {
        written.palette = choose_palette(rgba, storage, options);
        written.palette.resize(size_t(1) << bits, qRgb(0, 0, 0));
        const std::vector<uchar> indices = map_to_palette(rgba, written.palette, options.dither);
        bytes = encode_bitmap(rgba, bits, written.palette, indices);
    }
    if (!bytes.isEmpty() && used) *used = std::move(written);
    return bytes;
}

}  // namespace glimmer
