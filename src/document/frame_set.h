#pragma once

#include <QImage>
#include <array>
#include <functional>
#include <map>
#include <vector>

namespace glimmer {

// The standard icon sizes, largest first: New makes those up to its master value, Open
// always provides all five.
inline constexpr std::array<int, 5> ALL_SIZES{256, 128, 64, 32, 16};

// The largest side a frame may have: the largest image of an ICNS file.
inline constexpr int MAX_FRAME_SIDE = 1024;

// The largest frame that an ICO or CUR file holds: the most its directory entry can state.
inline constexpr int ICO_MAX_SIDE = 256;

// Size -> frame, iterated largest first. A frame is a square Format_RGBA8888 image as wide
// as its key, of any side from 1 to MAX_FRAME_SIDE.
using FrameMap = std::map<int, QImage, std::greater<int>>;

// The standard sizes not above `master`, largest first.
std::vector<int> sizes_for_master(int master);

// A size x size frame whose every pixel is (0, 0, 0, 0).
QImage blank_frame(int size);

// One blank frame for each size of sizes_for_master(master).
FrameMap blank_frames(int master);

bool is_standard_size(int size);

// Where two Format_RGBA8888 images of one size differ: for each band of `band_rows` rows, from
// the top, the rectangle that holds the band's differing pixels (bands without one are left
// out); the whole of `b` when the sizes differ.
std::vector<QRect> changed_bands(const QImage& a, const QImage& b, int band_rows);
// The rectangle that holds every pixel in which they differ (empty when none does).
QRect changed_rect(const QImage& a, const QImage& b);

// True when both maps hold the same sizes with the same pixels (all four channels).
bool same_frames(const FrameMap& a, const FrameMap& b);

}  // namespace glimmer
