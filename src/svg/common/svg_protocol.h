#pragma once

// The messages between the editor and its SVG renderer (glimmerdraw-svg-render), a separate
// process that reads one request on standard input and writes one answer on standard output.
// All integers are unsigned 32-bit little-endian. Plain C++: the renderer does not link Qt.
//
// Request:  "GDSVGRQ1"  side_count  side[side_count]  data_length  data[data_length]
//           sides are 1 to kMaxSide, at most kMaxSides of them; data is the file's bytes,
//           SVG text or gzip-wrapped SVGZ, at most kMaxSvgBytes. The renderer inflates SVGZ
//           and runs the checks of svg_checks.h before librsvg reads anything.
// Answer:   "GDSVGAN1"  status
//   status 0 (frames):   count  then count times: side  side*side*4 bytes R, G, B, A
//                        (straight alpha; rows top to bottom), in the order of the request
//   status 1 (refused):  length  message[length] (UTF-8, at most kMaxMessageBytes): the
//                        renderer's own words, never a library's
//   status 2 (checked):  refusal  line  column  length  name[length] (at most kMaxNameBytes):
//                        a svg_checks::Refusal; line and column (from 1) place NotWellFormed,
//                        0 otherwise; name is the entity that ExternalEntity and
//                        EntityOfEntities name, empty otherwise

#include <cstddef>
#include <cstdint>

namespace glimmer::svg_protocol {

inline constexpr char kRequestMagic[8] = {'G', 'D', 'S', 'V', 'G', 'R', 'Q', '1'};
inline constexpr char kAnswerMagic[8] = {'G', 'D', 'S', 'V', 'G', 'A', 'N', '1'};
inline constexpr std::uint32_t kStatusFrames = 0;
inline constexpr std::uint32_t kStatusRefused = 1;
inline constexpr std::uint32_t kStatusChecked = 2;

inline constexpr std::uint32_t kMaxSide = 1024;
inline constexpr std::uint32_t kMaxSides = 256;
inline constexpr std::uint32_t kMaxSvgBytes = 64u * 1024 * 1024;
inline constexpr std::uint32_t kMaxMessageBytes = 4096;
inline constexpr std::uint32_t kMaxNameBytes = 256;

}  // namespace glimmer::svg_protocol
