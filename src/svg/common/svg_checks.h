#pragma once

// The checks that SVG text passes before librsvg reads it: the renderer process
// (glimmerdraw-svg-render) runs them on the bytes it is given, under its own limits. Plain C++:
// the renderer does not link Qt. Every check reads its input once, front to back, and keeps
// at most one copy of each attribute value it looks into, so time and memory grow linearly
// with the input.

#include <cstdint>
#include <string>
#include <string_view>

namespace glimmer::svg_checks {

// The most text an SVGZ may inflate to.
inline constexpr std::int64_t kMaxTextBytes = 64LL * 1024 * 1024;
// The most elements a picture may have: librsvg refuses more itself, after parsing them all.
inline constexpr std::int64_t kMaxElements = 1'000'000;
// The most elements that references (<use>, patterns and other paint servers) may add to the
// drawing, counted through every layer of references.
inline constexpr std::int64_t kMaxReferencedElements = 500'000;
// The most text that the internal entities of a picture may add when they are expanded.
inline constexpr std::int64_t kMaxEntityExpansion = 1024 * 1024;
// The most entity and character references in the text of one element: librsvg takes time
// that grows with their square (4,000 take seconds).
inline constexpr std::int64_t kMaxReferencesInText = 1000;
// Entities one DTD may declare. Drawing programs declare a few namespaces and styles; far
// more only fills the name table, whose look-ups then miss the processor's caches.
inline constexpr std::int64_t kMaxEntities = 10'000;

// Why a picture is not handed to librsvg. The values travel in the renderer's answer
// (svg_protocol.h): new kinds are added at the end.
enum class Refusal : std::uint32_t {
    None = 0,
    ExternalEntity,            // names the entity
    ParameterEntityUsed,       //
    ParameterEntityDeclared,   //
    EntityOfEntities,          // names the entity
    EntityInAttributeDefault,  //
    EntityExpansion,           // past kMaxEntityExpansion
    XInclude,                  // the XInclude namespace as the default one
    XIncludeWithoutFallback,   //
    XIncludeOfData,            //
    TooManyElements,           // past kMaxElements
    TooManyReferences,         // past kMaxReferencedElements
    CompressedTooLarge,        // past kMaxTextBytes
    CompressedTruncated,       //
    CompressedDamaged,         //
    NotSvg,                    // no `svg` root element
    NotWellFormed,             // the XML parser stopped, or would (a line and a column go with it)
    ReferencesInText,          // past kMaxReferencesInText
    TooManyEntities,           // past kMaxEntities
    Last = TooManyEntities,
};

struct Verdict {
    Refusal refusal = Refusal::None;
    std::string name;        // the entity a refusal names (ExternalEntity, EntityOfEntities)
    std::uint32_t line = 0;  // where NotWellFormed found the fault, from 1 (bytes for columns)
    std::uint32_t column = 0;
    bool ok() const { return refusal == Refusal::None; }
};

// Whether the text's root element is `svg` (any prefix). NeedMore: the text ends before the
// root element's name does.
enum class Root { Svg, NotSvg, NeedMore };
Root find_root(std::string_view text);

bool is_gzip(std::string_view data);

enum class Inflated { Done, OverCap, Truncated, Damaged };
// Inflates one gzip member into `out`, stopping once it would pass `cap` bytes.
Inflated inflate_gzip(std::string_view data, std::int64_t cap, std::string* out);

// Checks SVG text:
// - the elements at kMaxElements, the elements that layers of references add at
//   kMaxReferencedElements, and the references in the text of one element at
//   kMaxReferencesInText;
// - an '&' that starts no reference is the fault the parser would stop at (NotWellFormed):
//   refused at once, with its line and column;
// - the DTD may declare internal entities only: no external or parameter entities, none
//   made of other entities, and together they may add at most kMaxEntityExpansion;
// - an XInclude is accepted only with an xi:fallback and an href that is no data: URL, so
//   that the renderer, which has no base file to resolve names against, can only ever draw
//   the fallback; any other XInclude is refused.
// Names, namespace URIs and hrefs are read as the XML parser sees them: character references
// and entities resolved, and the markup inside an entity read where the entity is used.
// Works on bytes, which is sound for UTF-8 and the ASCII-compatible encodings. A document
// that is not well-formed may pass: the parser reports it.
Verdict check_text(std::string_view text);

// The file's bytes as the renderer receives them: SVG text, or SVGZ that is inflated here (at
// most kMaxTextBytes) into `inflated`. On success `text` is the SVG text to render (a view of
// `data` or of `inflated`).
Verdict prepare(std::string_view data, std::string* inflated, std::string_view* text);

}  // namespace glimmer::svg_checks
