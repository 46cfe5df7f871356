#pragma once

// The messages between the editor and its SVG renderer (glimmerdraw-svg-render), a separate
// process that reads one request on standard input and writes one answer on standard output.
// All integers are unsigned 32-bit little-endian. Plain C++: the renderer does not link Qt.
//
// Request:  "GDSVGRQ1"  side_count  side[side_count]  data_length  data[data_length]
//           sides are 1 to kMaxSide, at most kMaxSides of them; data is the SVG text (never
//           gzip-wrapped: the editor inflates SVGZ itself), at most kMaxSvgBytes.
// Answer:   "GDSVGAN1"  status
//   status 0 (frames):  count  then count times: side  side*side*4 bytes R, G, B, A
//                       (straight alpha; rows top to bottom), in the order of the request
//   status 1 (refused): length  message[length] (UTF-8, at most kMaxMessageBytes)

#include <cstddef>
#include <cstdint>

namespace glimmer::svg_protocol {

inline constexpr char kRequestMagic[8] = {'G', 'D', 'S', 'V', 'G', 'R', 'Q', '1'};
inline constexpr char kAnswerMagic[8] = {'G', 'D', 'S', 'V', 'G', 'A', 'N', '1'};
inline constexpr std::uint32_t kStatusFrames = 0;
inline constexpr std::uint32_t kStatusRefused = 1;

inline constexpr std::uint32_t kMaxSide = 256;
inline constexpr std::uint32_t kMaxSides = 256;
inline constexpr std::uint32_t kMaxSvgBytes = 64u * 1024 * 1024;  // the inflated SVGZ cap
inline constexpr std::uint32_t kMaxMessageBytes = 4096;

}  // namespace glimmer::svg_protocol
