#pragma once

// The ICO/CUR container: our own reader (every entry, PNG and bitmap), the listing of its
// directory, and the writer.
//
// ICO and CUR files never go through Qt's "ico" plug-in: it ignores the AND mask of 24-bit
// entries, assumes a 40-byte bitmap header, cannot read 16-bit entries and misses valid files
// when sniffing. Everything that is read from the file is bounds-checked against the bytes
// really present; nothing is allocated on the strength of a size the file claims before the
// data for it is known to exist (bitmaps) or the total stays within MAX_DECODED_PIXELS (PNG
// entries).

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QPoint>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "codecs/image_decoders.h"
#include "codecs/limits.h"
#include "icofile/ico_problem.h"
#include "icofile/ico_storage.h"
#include "result/result.h"

namespace glimmer {

// What places an entry among the others, read from its header alone.
struct IcoEntryRank {
    int index = 0;  // in the directory
    qint64 width = 0, height = 0;
    bool is_png = false;
    int bits_per_pixel = 0;
    qint64 side() const { return std::max(width, height); }
    // How good an entry is among entries of the same side; higher is better: a square image
    // beats a mis-shaped one, PNG beats a bitmap, more bits per pixel beat fewer.
    int richness() const;
};

// Of each side, the richest of `ranks` (the earlier of equals, as Windows picks the first
// match): side -> position in `ranks`.
std::map<qint64, size_t> richest_by_side(const std::vector<IcoEntryRank>& ranks);

// Every entry of an ICO/CUR container ranked from its header, in directory order; nothing
// when the data is no container or some header cannot be read (decoding then gives the reason).
std::optional<std::vector<IcoEntryRank>> rank_ico_entries(const QByteArray& data);

// One entry of an ICO/CUR container as it is stored: all that Save needs to write it back.
// An entry is its bytes and its place in the directory: two entries of one size and storage
// are two entries, whatever their pictures.
struct IcoEntry {
    IcoEntryRank rank;  // from the decoded image, or from the header (the directory) when unreadable
    // The resource's bytes: as many as the directory states, or, where the entry's own data
    // runs further (a stated size too small is common in real files), as many as that data
    // takes, within the file. Entries whose data is the same share one copy.
    QByteArray bytes;
    // PNG, or BMP at its bits per pixel (1, 4, 8, 24 or 32; other depths count as 32, what
    // the entry becomes when it is made again) with the colour table at 8 bits or fewer.
    EntryStorage storage;
    QPoint hotspot;  // a cursor's: the directory's planes (x) and bit count (y) fields
    QImage image;    // Format_RGBA8888; null when the picture was not kept (or cannot be read)
    // Why the entry cannot be read, the sentence for "Open Error" ("The file is truncated: image
    // 5 of 5 ends past the end of the file."); empty when it can.
    QString problem;
    // What is wrong with its bytes (ico::entry_faults, in the checker's words): it is read all
    // the same and its picture kept, so that it can be made again rather than copied on.
    std::vector<QString> faults;
    // The first entry whose data this one's is (the same bytes at the same place), or -1.
    int same_as = -1;
    bool readable() const { return problem.isEmpty(); }
};

struct IcoContents {
    bool is_cursor = false;         // type 2
    std::vector<IcoEntry> entries;  // every entry in directory order, those that cannot be read too
    // Why the file cannot be opened, its describe() the sentence for "Open Error": the directory
    // cannot be read, or no entry can (the entries are listed all the same, each with its problem).
    std::optional<IcoProblem> problem;
    bool ok() const { return !problem; }
};

// Every entry of an ICO/CUR container with its bytes, storage and hotspot, each read through:
// the picture is kept where `keep` (by directory index) is empty or marks it, and of every
// entry up to 256 with faults; the others are decoded only to know that they can be. An entry that
// cannot be read is listed with its problem and the others are read all the same. The
// pictures decoded count against `budget.pixels`, the kept ones against `budget.icon_pixels`
// too, for the file as a whole; entries that share their data are read and counted once.
IcoContents read_ico(const QByteArray& data, const std::vector<bool>& keep = {}, const DecodeBudget& budget = {});
// The same with each entry's use said: Keep its picture, Check that it can be read (its
// picture kept only when it has faults), or Skip it (not decoded: no picture, no problem but
// lying past the end of the file).
enum class EntryUse { Check, Keep, Skip };
IcoContents read_ico(const QByteArray& data, const std::vector<EntryUse>& uses, const DecodeBudget& budget = {});

// Decodes the entries of an ICO/CUR container (read_ico): every entry, or where `needed` is
// not empty those whose directory index it marks; the sentences of those that cannot be read
// go to `problems`. The images come largest side first and, within one side, poorer first
// (the earlier in the directory last among equals), so that a side map that keeps the last
// image of each side keeps the best.
DecodedImages decode_ico(const QByteArray& data, const std::vector<bool>& needed = {}, const DecodeBudget& budget = {});

// One directory entry of an ICO or CUR file, as listed by `glimmerdraw-ico --list`.
struct IcoEntryInfo {
    int width = 0;  // from the entry's own data (PNG header or bitmap header) when readable
    int height = 0;
    int bits_per_pixel = 0;
    bool is_png = false;
    quint32 bytes = 0;              // bytes in resource, as the directory states
    std::optional<QPoint> hotspot;  // a cursor's (the directory's planes and bit count fields)
};

// The directory of an ICO/CUR file in directory order; the problem when the data is no ICO/CUR
// container, cannot be read or an entry does not lie wholly inside it. Of `device` (open for
// reading, seekable) only the directory and the first bytes of each entry are read.
Result<std::vector<IcoEntryInfo>, IcoProblem> list_ico_entries(QIODevice& device);
Result<std::vector<IcoEntryInfo>, IcoProblem> list_ico_entries(const QByteArray& data);

// One entry for the writer: bytes that encode_ico_entry made or that a file held.
struct IcoPayload {
    QByteArray bytes;
    int side = 0;    // the frame's: the directory's width and height when the bytes state none
    QPoint hotspot;  // written for cursors
};

// An ICO file, or with `cursor` a CUR file (type 2, each entry's hotspot in the fields an
// icon uses for planes and bit count), holding `entries` in the given order. The directory
// states what each entry's own header says: its width and height (0 for 256), its bits per
// pixel and, below 8 bits, its colours. Entries that hold one array (copies of one QByteArray:
// read from one place of a file, or made once) share it: the bytes are written once and each
// of those directory entries points at them. (Windows, Pillow and ImageMagick read such a file;
// icotool, which reads a file as a stream, does not, as it does not read the file it came from.) The
// problem when there are no entries, too many, one has no bytes, or the file would take more
// than MAX_ICON_FILE_BYTES.
Result<QByteArray, IcoProblem> encode_ico_file(const std::vector<IcoPayload>& entries, bool cursor = false);

// An ICO file holding `images` in the given order (callers pass them largest first): the
// 256 entry as PNG, every smaller one as a 32-bit bitmap. Empty when an image is null or
// larger than 256 or there are none.
QByteArray encode_ico(const std::vector<QImage>& images);

}  // namespace glimmer
