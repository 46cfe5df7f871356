#pragma once

// How an icon file stores a frame: the storage of one entry, and what a document keeps of the
// entries of one size so that Save writes back what it did not change.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRgb>
#include <functional>
#include <map>
#include <vector>

namespace glimmer {

struct EntryStorage {
    enum class Format { Png, Bmp };
    Format format = Format::Bmp;
    // BMP: 32, 24, 8, 4 or 1. PNG entries are always 8-bit RGBA, stated as 32.
    int bits_per_pixel = 32;
    // BMP at 8 bits or fewer: the colour table. Empty: choose one when encoding. A palette
    // read from a file is kept here, so that an entry made again keeps its colours.
    std::vector<QRgb> palette;

    static EntryStorage png() { return {Format::Png, 32, {}}; }
    static EntryStorage bmp(int bits) { return {Format::Bmp, bits, {}}; }
    bool is_png() const { return format == Format::Png; }
    bool operator==(const EntryStorage&) const = default;
};

// One entry of a size: how it is stored and, while the frame is the image that was read, the
// entry's bytes as they were read (empty: made from the frame when saved).
struct StoredEntry {
    EntryStorage storage;
    QByteArray bytes;
    bool operator==(const StoredEntry&) const = default;
};

// The entries of one size of an icon file. The frame being edited is the richest entry; the
// others are its variants (the same picture at other depths). While the frame's pixels equal
// `read_image` the size is unchanged and every entry that has bytes is written as read; once
// they differ, every entry is made again from the frame with its storage (a variant's
// palette kept).
struct SizeStorage {
    StoredEntry frame;
    std::vector<StoredEntry> variants;
    QImage read_image;  // the frame as the file gave it; null when no file did
    bool operator==(const SizeStorage&) const = default;
    // The frame `image` is still the picture that was read.
    bool unchanged(const QImage& image) const {
        return !read_image.isNull() && (image.constBits() == read_image.constBits() || image == read_image);
    }
};

// Size -> its entries, largest first. A size without a record is stored as a new frame is
// (default_storage in icofile/ico_storage.h), without variants.
using StorageMap = std::map<int, SizeStorage, std::greater<int>>;

// A cursor's hotspot per size, in that size's pixels.
using HotspotMap = std::map<int, QPoint, std::greater<int>>;

// The entries of `old` (a size's record; empty for none) stored as `frame` with `variants`
// beside it: an entry whose storage is one of `old` keeps its bytes as read, each entry of
// `old` at most once (two entries of one storage stay two); `read_image` stays.
SizeStorage restored(const SizeStorage& old, const EntryStorage& frame, const std::vector<EntryStorage>& variants);

// `hotspots` with one for each of `sizes` that lacks it: the hotspot of the largest size that
// has one, scaled; (0, 0) when none has.
HotspotMap completed_hotspots(HotspotMap hotspots, const std::vector<int>& sizes);

// `hotspot` of a frame of side `from` moved to a frame of side `to`: the pixel under the
// centre of the original pixel, inside the frame.
QPoint scaled_hotspot(QPoint hotspot, int from, int to);

}  // namespace glimmer
