#pragma once

// SVG and SVGZ pictures as Open receives them: recognised by content, inflated by us, held
// to size caps and checked for the XML features that could reach other files or expand
// without bound, before the renderer process sees a byte.

#include <QByteArray>
#include <QString>

namespace glimmer {

// The largest SVG or SVGZ file that is opened, and the most text an SVGZ may inflate to.
inline constexpr qint64 MAX_SVG_FILE_BYTES = 16LL * 1024 * 1024;
inline constexpr qint64 MAX_SVG_TEXT_BYTES = 64LL * 1024 * 1024;
// The most elements a picture may have: librsvg refuses more itself, after parsing them all.
inline constexpr qint64 MAX_SVG_ELEMENTS = 1'000'000;
// The most elements that references (<use>, patterns and other paint servers) may add to the
// drawing, counted through every layer of references.
inline constexpr qint64 MAX_SVG_REFERENCED_ELEMENTS = 500'000;
// The most text that the internal entities of a picture may add when they are expanded.
inline constexpr qint64 MAX_SVG_ENTITY_EXPANSION = 1024 * 1024;

struct SvgInput {
    bool is_svg = false;  // false: the data is no SVG (whatever else it may be)
    QByteArray text;      // the SVG text, inflated, when is_svg and no error
    QString error;        // the refusal, when is_svg
};

// Recognises XML whose root element is `svg` (any prefix), plain or gzip-wrapped, and
// prepares it for the renderer:
// - caps: the file at MAX_SVG_FILE_BYTES, the inflated text at MAX_SVG_TEXT_BYTES, the
//   elements at MAX_SVG_ELEMENTS, and the elements that layers of references add at
//   MAX_SVG_REFERENCED_ELEMENTS;
// - the DTD may declare internal entities only: no external or parameter entities, none
//   made of other entities, and together they may add at most MAX_SVG_ENTITY_EXPANSION;
// - an XInclude is accepted only with an xi:fallback and an href that is no data: URL,
//   so that the renderer, which has no base file to resolve names against, can only ever
//   draw the fallback; any other XInclude is refused.
// Text in an encoding that is not ASCII-compatible (UTF-16, ...) is not recognised.
SvgInput read_svg_input(const QByteArray& data);

// Only the recognition of read_svg_input (it inflates at most a little of an SVGZ).
bool looks_like_svg(const QByteArray& data);

}  // namespace glimmer
