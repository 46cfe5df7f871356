#pragma once

// The ICNS container (Apple Icon Image): our own reader of every image element, the listing
// of its elements, and the writer.
//
// Everything read from the file is bounds-checked against the bytes really present: element
// lengths, run lengths and the sizes of embedded PNG streams. Nothing is allocated on the
// strength of a size the file claims before the data for it is known to exist; the images
// together stay within the budget of one file (codecs/limits.h).

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"

namespace glimmer {

// Decodes every image element of an ICNS file: the RGB elements with their masks
// (is32/il32/ih32/it32 with s8mk/l8mk/h8mk/t8mk), the ARGB elements (ic04, ic05) and the PNG
// and JPEG 2000 elements (icp4-icp6, ic07-ic14; JPEG 2000 through OpenJPEG). Other elements
// (TOC, info, name, icnV, dark) are skipped. Within one side the RGB and ARGB images come first
// and the PNG and JPEG 2000 images last, so that a side map that keeps the last image of each
// side keeps one of those.
// An element that cannot be read (or that the file's end cuts off) is left out and `problems`
// says why; the file is refused only when no image is left. The images are decoded whole and
// together stay within the smaller of `budget.pixels` and `budget.icon_pixels`; the file has
// at most MAX_ICNS_ELEMENTS elements.
DecodedImages decode_icns(const QByteArray& data, const DecodeBudget& budget = {});

// One element of an ICNS file, as listed by `glimmerdraw-ico --list`.
struct IcnsEntryInfo {
    QString type;       // the four characters, as printable text
    int side = 0;       // pixels of the image's width and height; 0 for an element with no image
    QString storage;    // "PNG", "JPEG 2000", "RLE", "raw", "mask" or "-" (no image)
    quint32 bytes = 0;  // of the element's data, without its 8-byte header
};

// The elements of an ICNS file in file order; false with `error` set when the data is no ICNS
// file or an element does not lie wholly inside it.
bool list_icns_entries(const QByteArray& data, std::vector<IcnsEntryInfo>* entries, QString* error);

// The pictures of an ICNS file's PNG elements in Display P3 (square Format_RGBA8888, the sides
// of the sRGB ones), and the profile their PNG streams carry.
struct IcnsDisplayP3 {
    std::vector<QImage> images;
    QByteArray profile;
};

// An ICNS file holding `images` (square Format_RGBA8888, any order): a TOC, then is32 + s8mk
// for 16, il32 + l8mk for 32, ic07 (128), ic08 (256), ic09 (512), ic10 (1024), ic11 (32),
// ic12 (64), ic13 (256) and ic14 (512) for the sides that `images` has, the ic elements as
// PNG, which say sRGB; with `display_p3`, the ic elements of the sides it has hold its pictures
// and its profile instead (the RGB elements hold no profile and stay sRGB). Images of other
// sides are left out. Empty when an image is null or not square, or none has a side that ICNS
// holds.
QByteArray encode_icns(const std::vector<QImage>& images, const IcnsDisplayP3* display_p3 = nullptr);

// The sides that encode_icns writes, largest first.
const std::vector<int>& icns_sides();

// How encode_icns stores `side`, in ICNS's own terms: "RGB + mask" (is32 or il32 with its
// mask), then "PNG" (an ic element), each at most once; empty for a side it leaves out.
QStringList icns_storages(int side);

}  // namespace glimmer
