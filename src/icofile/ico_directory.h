#pragma once

// The directory of an ICO/CUR file and the words for its faults, shared by the reader and
// the listing.

#include <QString>
#include <vector>

#include "codecs/bitmap_decoder.h"
#include "codecs/byte_view.h"
#include "icofile/ico_problem.h"
#include "result/result.h"

namespace glimmer::ico {

struct DirEntry {
    int index = 0;          // position in the directory
    int dir_width = 0;      // width byte, 0 meaning 256
    int dir_height = 0;     // height byte, 0 meaning 256
    quint16 planes = 0;     // as the directory states (a cursor's hotspot x)
    quint16 bit_count = 0;  // as the directory states (a cursor's hotspot y; for icons often 0 or wrong)
    quint32 bytes = 0;      // bytes in resource, as the directory states (often wrong)
    quint32 offset = 0;     // from the start of the file
};

struct Directory {
    int type = 0;  // kTypeIcon or kTypeCursor
    std::vector<DirEntry> entries;
};

// The header and every entry of the directory at the start of `file`; the problem when the
// data is no ICO/CUR container or ends inside the directory.
Result<Directory, IcoProblem> read_directory(const ByteView& file);

// The entry's bytes as the reader and the checker take them: to the end of the file, since the
// size that the directory states is often wrong (too small) in real files and the entry's own
// header says exactly what it needs.
inline ByteView entry_bytes(const ByteView& file, const DirEntry& e) {
    return file.sub(e.offset, file.size() - e.offset);
}

// What an entry's own data takes of `res` (its bytes, entry_bytes): a PNG stream to its IEND
// chunk, an uncompressed bitmap to the end of its mask; -1 when that cannot be told
// (compressed bitmaps, unreadable headers).
qint64 data_length(const ByteView& res, const DirEntry& e);

// What an entry's own header says, for the reader, the checker and the fix alike.
struct EntryFacts {
    bool readable = false;
    bool is_png = false;
    qint64 width = 0;
    qint64 height = 0;
    int bits_per_pixel = 0;
    // Bitmaps: the header, and the height field's rows (colour and mask together).
    bmp::Header header;
    qint64 rows = 0;
    QString problem;  // why the header cannot be read, as a finding words it
};
EntryFacts read_facts(const ByteView& file, const DirEntry& e, int count);

// A bitmap whose height field counts its colour rows alone, as the directory's height (but
// not one that is twice its width: that is a square whose directory states the wrong height).
bool height_not_doubled(const DirEntry& e, const EntryFacts& f);

// The picture's size and row order of a bitmap entry as the reader takes it: its header's
// (bmp::icon_geometry), except that a height that was not doubled counts colour rows alone.
bmp::Geometry entry_geometry(const DirEntry& e, const EntryFacts& f);

// What is wrong with the entry's own bytes, as checker findings word it ("image 2 of 3 is a
// bitmap whose height (16) is not doubled ..."): what other readers (Windows, Pillow, icotool)
// cannot read as we do, and what Windows cannot read at all. The reader reads such an entry
// all the same; its bytes are not written on: the entry is made again from its picture. Faults
// of the directory alone (a wrong size or depth) are not among them: the writer states those
// anew.
std::vector<QString> entry_faults(const ByteView& file, const DirEntry& e, const EntryFacts& f, int count);

// "image 2 of 3", as messages name an entry.
QString image_label(const DirEntry& e, int count);
QString truncated_message(const DirEntry& e, int count);
QString past_end_message(const DirEntry& e, int count, qint64 file_size);

}  // namespace glimmer::ico
