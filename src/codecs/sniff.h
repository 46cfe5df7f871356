#pragma once

// The one place that tells formats apart, by content and never by name. Open, the converter
// and the icon listing all ask it; each decoder checks its own signature with the same
// functions before it reads anything.

#include <QByteArray>
#include <QString>
#include <string_view>

#include "codecs/byte_view.h"

namespace glimmer {

enum class ImageFormat {
    Unknown,
    Svg,              // SVG text, or SVGZ (gzip) whose text starts like SVG
    Ico,              // an ICO or CUR container
    Icns,             // an Apple Icon Image (ICNS) container
    OpenRaster,       // a ZIP archive whose first file is "mimetype" holding kOpenRasterMimetype
    GlimmerDocument,  // a ZIP archive whose first file is "mimetype" holding kGlimmerDocumentMimetype
    Ani,              // a Windows animated cursor (RIFF ACON)
    Xcursor,          // an X11 cursor file
    Png,
    Jpeg,
    Bmp,
    Gif,
    Program,  // a Windows program or library (PE, NE) or a compiled resource file (.res)
};

// The format of `data` (its start may do, except for SVG, whose root element can come after
// a long prolog), in this order, most explicit first: no two of these signatures overlap.
ImageFormat sniff_format(const QByteArray& data);

// The one sentence for a file that is no icon where an icon file is read: in a format that
// nothing here reads ("The file is not in an image format that can be read.", what Open, the
// converter, the checker and the listing all say), or a picture where only an icon file will
// do ("The file is a PNG picture, not an icon or cursor file.").
QString not_an_icon_sentence(ImageFormat format);

// True when `head`, the first bytes of a longer file, may start an SVG or SVGZ picture whose
// root element lies beyond it (an XML prolog that goes on, or gzip data).
bool could_start_svg(const QByteArray& head);

// An XML text whose root element is `svg` (any prefix), plain or gzip-wrapped; of an SVGZ,
// only the first megabyte of text is looked at. Text in an encoding that is not
// ASCII-compatible (UTF-16, ...) is not recognised.
bool starts_like_svg(const QByteArray& data);
// The ICO/CUR header: reserved 0, type 1 (icon) or 2 (cursor), at least one image.
bool starts_like_ico(const QByteArray& data);
bool starts_like_ico(const ByteView& data);
// The ICNS magic and a file length that can hold its header.
bool starts_like_icns(const QByteArray& data);
// Layered pictures are ZIP archives that say what they are in their first file, "mimetype",
// stored without compression: its content follows the local header at once (at byte 38 when
// the header has no extra field), so the start of the archive tells them apart.
inline constexpr std::string_view kOpenRasterMimetype = "image/openraster";
inline constexpr std::string_view kGlimmerDocumentMimetype = "application/x-glimmerdraw-document";
// A ZIP archive whose first file is "mimetype", stored, holding exactly `mimetype`.
bool starts_like_zip_of(const QByteArray& data, std::string_view mimetype);
// "RIFF", a size, then the form type "ACON".
bool starts_like_ani(const QByteArray& data);
// The Xcursor magic and a header size that can hold the header.
bool starts_like_xcursor(const QByteArray& data);
bool starts_like_png(const QByteArray& data);
bool starts_like_jpeg(const QByteArray& data);
bool starts_like_bmp(const QByteArray& data);  // "BM" and a plausible header size
bool starts_like_gif(const QByteArray& data);
// The DOS header "MZ" and, where it points, a PE or NE header's signature.
bool starts_like_program(const QByteArray& data);
// The empty resource that starts every 32-bit compiled resource file.
bool starts_like_resource_file(const QByteArray& data);

}  // namespace glimmer
