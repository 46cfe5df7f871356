#pragma once

// The element types of ICNS files and what each holds, and the walk over a file's elements.

#include <QString>
#include <vector>

#include "codecs/byte_view.h"
#include "codecs/icns_format.h"

namespace glimmer::icns {

enum class Kind {
    Rgb,    // 24-bit RGB, each channel packed (it32: after 4 zero bytes); its mask is `mask`
    Mask,   // 8-bit alpha, w x h bytes
    Argb,   // "ARGB" then the four channels packed, or a PNG stream
    Png,    // a PNG (or JPEG 2000) stream
    Other,  // no image: TOC, info, name, icnV, dark, ...
};

struct ElementType {
    quint32 type = 0;
    Kind kind = Kind::Other;
    int side = 0;
    quint32 mask = 0;  // of an Rgb element
};

// What `type` holds; Kind::Other for every type that holds no image we read.
ElementType element_type(quint32 type);

// The bytes of the 4-byte prefix of it32 data.
inline constexpr qint64 kIt32Prefix = 4;

// One element: its type and its data (after the 8-byte header).
struct Element {
    quint32 type = 0;
    ByteView data;
};

// The elements of `file`, in file order; false with `error` set when `file` is no ICNS file,
// is shorter than its stated length, an element does not lie wholly inside it, or it has more
// than MAX_ICNS_ELEMENTS. With `cut`, a file cut short gives the elements that lie wholly
// inside it, and `cut` says what is missing (when something is).
bool read_elements(const ByteView& file, std::vector<Element>* elements, QString* error, QString* cut = nullptr);

// The elements of `bytes` from offset `at` to its end, appended to `elements` in order; false
// with `error` set at the first element that does not lie wholly inside `bytes`, or when there
// would be more than MAX_ICNS_ELEMENTS.
bool walk_elements(const ByteView& bytes, qint64 at, std::vector<Element>* elements, QString* error);

// The four characters of `type`, as printable text.
QString type_name(quint32 type);

// True when `data` starts like a JPEG 2000 file or codestream.
bool starts_like_jpeg2000(const ByteView& data);

}  // namespace glimmer::icns
