// The bitmap reader shared by icon entries and BMP files. Every read of the input goes
// through ByteView or lies inside a range that a ByteView check has proven present; each
// such check says which later reads it protects.
#include "codecs/bitmap_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "codecs/bitmap_format.h"
#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "codecs/sniff.h"

namespace glimmer::bmp {

namespace {

bool is_os2_v2(const Header& h, Container c) {
    return c == Container::File && h.header_size != core::kSize && (h.header_size < info::kSize || h.header_size == 64);
}

}  // namespace

// ---- Step 1: the header ---------------------------------------------------------------------------

namespace {

// The fields of a header already proven present (`h->header_size` bytes).
void read_fields(const ByteView& dib, Header* h) {
    if (h->header_size == core::kSize) {  // OS/2 1.x: 16-bit sides, no compression, 3-byte palette entries
        quint16 w = 0, ht = 0, bpp = 0;
        dib.u16(core::kWidth, &w);
        dib.u16(core::kHeight, &ht);
        dib.u16(core::kBitCount, &bpp);
        h->width = w;
        h->height = ht;
        h->bpp = bpp;
        h->os2_core = true;
        return;
    }
    // From 16 bytes on the layout is BITMAPINFOHEADER's; an OS/2 2.x header may stop after
    // any field, and what it leaves out is zero.
    quint16 bpp = 0;
    dib.i32(info::kWidth, &h->width);
    dib.i32(info::kHeight, &h->height);
    dib.u16(info::kBitCount, &bpp);
    h->bpp = bpp;
    if (h->header_size >= info::kCompression + 4) dib.u32(info::kCompression, &h->compression);
    if (h->header_size >= info::kColorsUsed + 4) dib.u32(info::kColorsUsed, &h->colors_used);
    if (h->header_size >= info::kV5Size) {
        dib.u32(info::kCsType, &h->cs_type);
        dib.u32(info::kProfileData, &h->profile_offset);
    }
}

// The compression, and the bit-field masks that go with it.
bool check_compression(const ByteView& dib, Container container, Header* h, DecodeProblem* problem) {
    if (is_os2_v2(*h, container)) {
        if (h->compression == 3)
            return problem->fail(DecodeProblem::Kind::UnsupportedCompression,
                                 QStringLiteral("uses OS/2 Huffman compression"));
        if (h->compression == 4)
            return problem->fail(DecodeProblem::Kind::UnsupportedCompression, QStringLiteral("uses OS/2 24-bit RLE"));
    }
    switch (h->compression) {
        case BI_RGB:
            return true;
        case BI_BITFIELDS:
        case BI_ALPHABITFIELDS: {
            if (h->bpp != 16 && h->bpp != 32)
                return problem->fail(DecodeProblem::Kind::Damaged,
                                     QStringLiteral("uses bit fields with %1 bits per pixel").arg(h->bpp));
            // The masks lie inside the header from the 52-byte version on, else right after it.
            const int count = h->compression == BI_ALPHABITFIELDS ? 4 : 3;
            if (h->header_size < info::kV2Size) h->mask_bytes = 4 * count;
            for (int i = 0; i < count; ++i)
                if (!dib.u32(info::kRedMask + 4 * i, &h->masks[i]))
                    return problem->fail(DecodeProblem::Kind::Truncated);
            if (h->header_size >= info::kV3Size) dib.u32(info::kAlphaMask, &h->masks[3]);
            return true;
        }
        case BI_RLE8:
        case BI_RLE4:
            if (container == Container::Icon)
                return problem->fail(DecodeProblem::Kind::UnsupportedCompression, QStringLiteral("is RLE-compressed"));
            if (h->bpp != (h->compression == BI_RLE8 ? 8 : 4))
                return problem->fail(DecodeProblem::Kind::Damaged,
                                     QStringLiteral("is RLE-compressed with %1 bits per pixel").arg(h->bpp));
            return true;
        case BI_JPEG:
        case BI_PNG:
            return problem->fail(DecodeProblem::Kind::UnsupportedCompression,
                                 QStringLiteral("embeds JPEG or PNG data in a bitmap"));
        default:
            return problem->fail(DecodeProblem::Kind::Damaged,
                                 QStringLiteral("has an unknown compression (%1)").arg(h->compression));
    }
}

}  // namespace

bool read_header(const ByteView& dib, Container container, Header* h, DecodeProblem* problem) {
    if (!dib.u32(info::kHeaderSize, &h->header_size)) return problem->fail(DecodeProblem::Kind::Truncated);
    const quint32 size = h->header_size;
    const bool known = container == Container::Icon ? size >= info::kSize : (size == core::kSize || size >= 16);
    if (!known)
        return problem->fail(DecodeProblem::Kind::UnsupportedFormat,
                             QStringLiteral("has a bitmap header of %1 bytes").arg(size));
    // Every field that read_fields reads lies inside the header: this check covers them all.
    if (!dib.has(0, size)) return problem->fail(DecodeProblem::Kind::Truncated);
    read_fields(dib, h);
    if (!check_compression(dib, container, h, problem)) return false;
    const bool depth_ok =
        h->bpp == 1 || h->bpp == 2 || h->bpp == 4 || h->bpp == 8 || h->bpp == 16 || h->bpp == 24 || h->bpp == 32;
    if (!depth_ok)
        return problem->fail(DecodeProblem::Kind::UnsupportedFormat,
                             QStringLiteral("has an unsupported depth of %1 bits per pixel").arg(h->bpp));
    return true;
}

// ---- Step 2: geometry -------------------------------------------------------------------------------

Geometry icon_geometry(qint32 width_field, qint32 height_field, int dir_width, int dir_height) {
    Geometry g;
    qint64 rows = height_field;
    if (rows < 0) {
        g.top_down = true;
        rows = -rows;
    }
    if (width_field == 0 || rows == 0) {
        g.width = dir_width;
        g.height = dir_height;
    } else {
        g.width = width_field;
        g.height = rows % 2 == 1 ? rows : rows / 2;
    }
    return g;
}

Geometry file_geometry(const Header& h) {
    Geometry g;
    g.width = h.width;
    g.height = h.height;
    if (g.height < 0) {
        g.top_down = true;
        g.height = -g.height;
    }
    return g;
}

// ---- Step 3: layout ---------------------------------------------------------------------------------

Layout plan_layout(const Header& h, const Geometry& g, Container container, qint64 pixels_at) {
    Layout l;
    l.geometry = g;
    l.palette_entry = h.os2_core ? 3 : 4;
    l.palette_offset = qint64(h.header_size) + h.mask_bytes;
    // The colour table: colours-used entries, or 1 << bpp when that is 0; tables beside
    // deeper pixels are only a hint for displays and are skipped.
    qint64 count = 0;
    if (h.bpp <= 8) count = h.colors_used && !h.os2_core ? qint64(h.colors_used) : (qint64(1) << h.bpp);
    // Icon readers have always put the pixels of deeper entries right after the header.
    const qint64 skipped = h.bpp <= 8 ? count : container == Container::File ? qint64(h.colors_used) : 0;
    l.pixel_offset = l.palette_offset + skipped * l.palette_entry;
    if (container == Container::File && pixels_at >= l.palette_offset) {
        // The file header says where the pixels are; a table that ends before it (OS/2 files
        // with short tables) has only the entries that fit.
        l.pixel_offset = pixels_at;
        count = std::min(count, (pixels_at - l.palette_offset) / l.palette_entry);
    }
    l.palette_count = int(std::clamp<qint64>(count, 0, 256));
    // Sizes beyond the limits are refused by decode_pixels before these are used; left 0, so
    // that the products below cannot overflow for any header.
    if (acceptable_size(g.width, g.height)) {
        l.stride = ((g.width * h.bpp + 31) / 32) * 4;
        l.pixel_bytes = l.stride * (g.height - 1) + (g.width * h.bpp + 7) / 8;
    }
    const bool bitfields = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    if (container == Container::Icon)
        l.alpha = h.bpp == 32 && (!bitfields || h.masks[3] != 0);  // only 32-bit entries carry alpha
    else
        l.alpha = bitfields && h.masks[3] != 0;  // 32-bit BI_RGB files keep an unused fourth byte
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) l.alpha = true;  // skipped pixels
    return l;
}

// ---- Step 4: pixels -----------------------------------------------------------------------------------

namespace {

// One channel from a bit-field mask, scaled exactly to 0..255: value × 255 ÷ max, rounded.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    quint64 max = 0;
    explicit Channel(quint32 m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uchar get(quint32 v) const {
        if (!mask) return 0;
        const quint64 value = (v & mask) >> shift;
        return uchar((value * 255 + max / 2) / max);
    }
};

struct Palette {
    uchar rgb[256][3] = {};
    int count = 0;
};

// What the row readers need besides the row itself.
struct RowContext {
    int bpp = 0;
    const Palette* palette = nullptr;
    Channel red, green, blue, alpha;
    bool with_alpha = false;
};

// A row reader turns one stored row into `width` pixels of N bytes (3: RGB, 4: RGBA). The
// caller has proven that the stored row's bytes are present.
using RowReader = void (*)(const uchar* src, qint64 width, uchar* dst, const RowContext& c);

template <int N>
void put(uchar* px, uchar r, uchar g, uchar b, uchar a) {
    px[0] = r;
    px[1] = g;
    px[2] = b;
    if constexpr (N == 4) px[3] = a;
}

// Indexed colours; an index past the colour table gives opaque black.
template <int N>
void read_indexed(const uchar* src, qint64 width, uchar* dst, const RowContext& c) {
    const int bpp = c.bpp;
    const int index_mask = (1 << bpp) - 1;
    for (qint64 x = 0; x < width; ++x) {
        const qint64 bit = x * bpp;
        const int index = (src[bit / 8] >> (8 - bpp - int(bit % 8))) & index_mask;
        uchar* px = dst + N * x;
        if (index < c.palette->count) {
            const uchar* p = c.palette->rgb[index];
            put<N>(px, p[0], p[1], p[2], 255);
        } else {
            put<N>(px, 0, 0, 0, 255);
        }
    }
}

template <int N>
void read_16(const uchar* src, qint64 width, uchar* dst, const RowContext& c) {
    for (qint64 x = 0; x < width; ++x) {
        const quint32 v = quint32(src[2 * x]) | (quint32(src[2 * x + 1]) << 8);
        put<N>(dst + N * x, c.red.get(v), c.green.get(v), c.blue.get(v), c.with_alpha ? c.alpha.get(v) : 255);
    }
}

template <int N>
void read_24(const uchar* src, qint64 width, uchar* dst, const RowContext&) {
    for (qint64 x = 0; x < width; ++x) put<N>(dst + N * x, src[3 * x + 2], src[3 * x + 1], src[3 * x], 255);
}

// B, G, R and alpha (or an unused byte).
template <int N>
void read_32(const uchar* src, qint64 width, uchar* dst, const RowContext& c) {
    for (qint64 x = 0; x < width; ++x) {
        const uchar* s = src + 4 * x;
        put<N>(dst + N * x, s[2], s[1], s[0], c.with_alpha ? s[3] : 255);
    }
}

template <int N>
void read_32_bitfields(const uchar* src, qint64 width, uchar* dst, const RowContext& c) {
    for (qint64 x = 0; x < width; ++x) {
        const uchar* s = src + 4 * x;
        const quint32 v = quint32(s[0]) | (quint32(s[1]) << 8) | (quint32(s[2]) << 16) | (quint32(s[3]) << 24);
        put<N>(dst + N * x, c.red.get(v), c.green.get(v), c.blue.get(v), c.with_alpha ? c.alpha.get(v) : 255);
    }
}

template <int N>
RowReader choose_row_reader(const Header& h) {
    const bool bitfields = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    switch (h.bpp) {
        case 16:
            return read_16<N>;
        case 24:
            return read_24<N>;
        case 32:
            return bitfields ? read_32_bitfields<N> : read_32<N>;
        default:
            return read_indexed<N>;
    }
}

RowContext make_context(const Header& h, const Layout& l, const Palette* palette) {
    RowContext c;
    c.bpp = h.bpp;
    c.palette = palette;
    quint32 m[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
    const bool bitfields = h.compression == BI_BITFIELDS || h.compression == BI_ALPHABITFIELDS;
    if (!bitfields && h.bpp == 16) {  // 16-bit without bit fields is 5-5-5
        m[0] = 0x7C00;
        m[1] = 0x03E0;
        m[2] = 0x001F;
        m[3] = 0;
    }
    c.red = Channel(m[0]);
    c.green = Channel(m[1]);
    c.blue = Channel(m[2]);
    c.alpha = Channel(m[3]);
    c.with_alpha = l.alpha;
    return c;
}

template <int N>
void deliver_rows(const ByteView& dib, const Header& h, const Layout& l, const RowContext& c, RowSink& sink) {
    const RowReader reader = choose_row_reader<N>(h);
    const qint64 width = l.geometry.width, height = l.geometry.height;
    std::vector<uchar> row(size_t(width) * N);
    for (qint64 y = 0; y < height; ++y) {
        const qint64 stored = l.geometry.top_down ? y : height - 1 - y;
        // Inside the range proven by the pixel_bytes check of decode_pixels.
        reader(dib.data() + l.pixel_offset + stored * l.stride, width, row.data(), c);
        sink.row(int(y), row.data());
    }
}

// RLE8 and RLE4 into an RGBA picture in stored row order. Pixels that the data skips (delta
// and end-of-line codes, or an early end of bitmap) stay transparent (0, 0, 0, 0).
// False when the data runs out before the end-of-bitmap code and before every pixel is written.
bool decode_rle(const ByteView& data, const Header& h, const Layout& l, const Palette& palette,
                std::vector<uchar>* pixels) {
    const qint64 width = l.geometry.width, height = l.geometry.height;
    const bool four = h.compression == BI_RLE4;
    pixels->assign(size_t(width * height * 4), 0);
    qint64 x = 0, y = 0, at = 0;
    auto put_index = [&](int index) {
        if (x < width && y < height) {
            uchar* px = pixels->data() + 4 * (y * width + x);
            if (index < palette.count) {
                px[0] = palette.rgb[index][0];
                px[1] = palette.rgb[index][1];
                px[2] = palette.rgb[index][2];
            } else {
                px[0] = px[1] = px[2] = 0;
            }
            px[3] = 255;
        }
        ++x;
    };
    while (y < height) {
        quint8 count = 0, code = 0;
        if (!data.u8(at, &count) || !data.u8(at + 1, &code))
            return y == height - 1 && x >= width;  // complete but for its final code
        at += 2;
        if (count > 0) {  // a run: `count` pixels of one index (RLE4: two alternating)
            for (int i = 0; i < count && x < width; ++i) put_index(four ? (i % 2 ? code & 0x0f : code >> 4) : code);
            continue;
        }
        if (code == 0) {  // end of line
            x = 0;
            ++y;
        } else if (code == 1) {  // end of bitmap
            return true;
        } else if (code == 2) {  // delta: right and up (in stored order) by the next two bytes
            quint8 dx = 0, dy = 0;
            if (!data.u8(at, &dx) || !data.u8(at + 1, &dy)) return false;  // a delta cut off
            at += 2;
            x += dx;
            y += dy;
        } else {  // absolute: `code` indices follow, padded to an even number of bytes
            const qint64 bytes = four ? (code + 1) / 2 : code;
            // Proves the indices below present.
            if (!data.has(at, bytes)) return false;
            for (int i = 0; i < code; ++i) {
                const uchar b = data.data()[at + (four ? i / 2 : i)];
                put_index(four ? (i % 2 ? b & 0x0f : b >> 4) : b);
            }
            at += bytes + (bytes & 1);
        }
    }
    return true;  // every row written; a missing end-of-bitmap code is harmless
}

void read_palette(const ByteView& dib, const Layout& l, Palette* palette) {
    for (QRgb colour : read_colour_table(dib, l)) {
        uchar* rgb = palette->rgb[palette->count++];
        rgb[0] = uchar(qRed(colour));
        rgb[1] = uchar(qGreen(colour));
        rgb[2] = uchar(qBlue(colour));
    }
}

}  // namespace

std::vector<QRgb> read_colour_table(const ByteView& dib, const Layout& l) {
    std::vector<QRgb> table;
    for (int i = 0; i < l.palette_count; ++i) {
        const qint64 at = l.palette_offset + qint64(i) * l.palette_entry;
        // Entries are B, G, R (and a reserved byte); the table may be cut short by the data.
        quint8 b = 0, g = 0, r = 0;
        if (!dib.u8(at, &b) || !dib.u8(at + 1, &g) || !dib.u8(at + 2, &r)) break;
        table.push_back(qRgb(r, g, b));
    }
    return table;
}

bool decode_pixels(const ByteView& dib, const Header& h, const Layout& l, qint64 budget, RowSink& sink,
                   DecodeProblem* problem) {
    const qint64 width = l.geometry.width, height = l.geometry.height;
    problem->width = width;
    problem->height = height;
    if (width <= 0 || height <= 0)
        return problem->fail(DecodeProblem::Kind::Damaged, QStringLiteral("has a width or height of 0 or less"));
    if (!acceptable_size(width, height, budget)) return problem->fail(DecodeProblem::Kind::TooLarge);
    const bool rle = h.compression == BI_RLE8 || h.compression == BI_RLE4;
    const ByteView data = dib.sub(l.pixel_offset, dib.size() - l.pixel_offset);
    if (rle) {
        if (l.pixel_offset >= dib.size() ||
            !plausible_pixels(width * height, data.size()))  // RLE packs at most a few pixels per byte, but skips
            return problem->fail(DecodeProblem::Kind::Truncated);
    } else if (!dib.has(l.pixel_offset, l.pixel_bytes)) {
        // The data for every pixel is there: this check protects every row read below, and
        // from here on the allocation is bounded by the input's size.
        return problem->fail(DecodeProblem::Kind::Truncated);
    }

    Palette palette;
    read_palette(dib, l, &palette);
    if (rle) {
        std::vector<uchar> pixels;
        if (!decode_rle(data, h, l, palette, &pixels)) {
            problem->width = problem->height = 0;
            return problem->fail(DecodeProblem::Kind::Truncated);
        }
        if (!sink.begin({int(width), int(height), RowLayout::Rgba8888}))
            return problem->fail(DecodeProblem::Kind::Declined);
        for (qint64 y = 0; y < height; ++y) {
            const qint64 stored = l.geometry.top_down ? y : height - 1 - y;
            sink.row(int(y), pixels.data() + 4 * stored * width);
        }
        return true;
    }
    const RowContext context = make_context(h, l, &palette);
    if (!sink.begin({int(width), int(height), l.alpha ? RowLayout::Rgba8888 : RowLayout::Rgb888}))
        return problem->fail(DecodeProblem::Kind::Declined);
    if (l.alpha)
        deliver_rows<4>(dib, h, l, context, sink);
    else
        deliver_rows<3>(dib, h, l, context, sink);
    return true;
}

}  // namespace glimmer::bmp

// ---- BMP files ----------------------------------------------------------------------------------------

namespace glimmer {

namespace {

struct BmpFile {
    ByteView dib;
    bmp::Header header;
    bmp::Layout layout;
};

bool open_bmp(const QByteArray& data, BmpFile* f, DecodeProblem* problem) {
    *problem = {};
    problem->format = QStringLiteral("BMP");
    const ByteView file(data);
    if (!starts_like_bmp(data)) return problem->fail(DecodeProblem::Kind::NotThisFormat);
    quint32 pixels_at = 0;
    file.u32(bmp::file_header::kPixelsAt, &pixels_at);
    f->dib = file.sub(bmp::file_header::kSize, file.size() - bmp::file_header::kSize);
    if (!bmp::read_header(f->dib, bmp::Container::File, &f->header, problem)) return false;
    // The file header counts from the start of the file; the bitmap's own offsets from its header.
    const qint64 at = qint64(pixels_at) - bmp::file_header::kSize;
    f->layout = bmp::plan_layout(f->header, bmp::file_geometry(f->header), bmp::Container::File,
                                 at > 0 && at < f->dib.size() ? at : -1);
    return true;
}

}  // namespace

bool read_bmp_info(const QByteArray& data, PictureInfo* info, DecodeProblem* problem) {
    BmpFile f;
    if (!open_bmp(data, &f, problem)) return false;
    info->width = int(std::clamp<qint64>(f.layout.geometry.width, 0, 0x7fffffff));
    info->height = int(std::clamp<qint64>(f.layout.geometry.height, 0, 0x7fffffff));
    info->layout = f.layout.alpha ? RowLayout::Rgba8888 : RowLayout::Rgb888;
    info->bits_per_pixel = f.header.bpp;
    return true;
}

bool decode_bmp(const QByteArray& data, RowSink& sink, DecodeProblem* problem, qint64 budget) {
    BmpFile f;
    return open_bmp(data, &f, problem) && bmp::decode_pixels(f.dib, f.header, f.layout, budget, sink, problem);
}

}  // namespace glimmer
