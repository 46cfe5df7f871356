#pragma once

// The bitmap reader shared by the entries of ICO/CUR files and by BMP files, in the steps of
// decoding one bitmap: its header, its geometry (shared with the icon listing), where its
// palette and pixels lie, then the pixels (one row reader per depth, or RLE) into a RowSink.
// The AND mask of icon entries is the ICO reader's own step.

#include <QRgb>
#include <QString>
#include <vector>

#include "codecs/byte_view.h"
#include "codecs/decode_problem.h"
#include "resample/row_sink.h"

namespace glimmer::bmp {

// Where the bitmap comes from: the rules differ a little.
enum class Container {
    Icon,  // an ICO/CUR entry: Windows headers only, height counts the mask rows, 32-bit BI_RGB has alpha
    File,  // a BMP file: OS/2 headers too, pixels where the file header says, 32-bit BI_RGB is opaque
};

// Compression values of the header (OS/2 2.x headers use 3 and 4 for other things).
constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;
constexpr quint32 BI_JPEG = 4;
constexpr quint32 BI_PNG = 5;
constexpr quint32 BI_ALPHABITFIELDS = 6;

struct Header {
    quint32 header_size = 0;
    qint32 width = 0;
    qint32 height = 0;  // negative: rows stored top-down; icons count the mask rows too
    int bpp = 0;
    quint32 compression = BI_RGB;
    quint32 colors_used = 0;
    quint32 masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha for bit fields
    int mask_bytes = 0;               // masks stored after the header (40-byte headers)
    bool os2_core = false;            // 12-byte OS/2 1.x header: 3-byte palette entries
    quint32 cs_type = 0;              // V5 colour-space type
    quint32 profile_offset = 0;       // V5 ICC profile, from the header's start
};

// Step 1: the header at the start of `dib`, checked for what this reader can decode.
bool read_header(const ByteView& dib, Container container, Header* h, DecodeProblem* problem);

// Step 2: the picture's size and row order. For icon entries the height field counts colour
// and mask rows together; some writers leave width and height 0 (the directory's size holds)
// or give an odd height that was never doubled. The listing of icons uses the same rule.
struct Geometry {
    qint64 width = 0;
    qint64 height = 0;
    bool top_down = false;
};
Geometry icon_geometry(qint32 width_field, qint32 height_field, int dir_width, int dir_height);
Geometry file_geometry(const Header& h);

// Step 3: where the palette and the pixels lie, and what a row takes.
struct Layout {
    Geometry geometry;
    qint64 palette_offset = 0;
    int palette_count = 0;  // entries actually read (at most 256)
    int palette_entry = 4;  // bytes per entry
    qint64 pixel_offset = 0;
    qint64 stride = 0;       // bytes per stored row, padded to 4
    qint64 pixel_bytes = 0;  // what uncompressed rows need (the last row's padding may be missing)
    bool alpha = false;      // the pixels carry their own alpha
};
// `pixels_at` is where the file header says the pixels start (BMP files), or -1 (icons: they
// follow the palette).
Layout plan_layout(const Header& h, const Geometry& g, Container container, qint64 pixels_at);

// The colour table that `layout` places in `dib`, as opaque colours (the entries the data
// holds, at most layout.palette_count).
std::vector<QRgb> read_colour_table(const ByteView& dib, const Layout& layout);

// Step 4: checks the size against `budget` and the data against the layout, then decodes the
// pixels and hands them to `sink` top row first (RGB when opaque, else RGBA). False with
// `problem` set (Declined when the sink declined the picture). Problems name no format: the
// caller describes them with the bitmap's name ("image 2 of 3", "the picture").
bool decode_pixels(const ByteView& dib, const Header& h, const Layout& layout, qint64 budget, RowSink& sink,
                   DecodeProblem* problem);

}  // namespace glimmer::bmp
