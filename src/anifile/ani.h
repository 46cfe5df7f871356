#pragma once

// The Windows animated cursor (ANI): a RIFF "ACON" file whose frames are each a whole CUR (or
// ICO) file, shown in steps of their own rates and order.
//
//   RIFF ACON
//     LIST INFO   INAM (title), IART (author)                    optional
//     anih        frames, steps, default rate, flags
//     rate        jiffies of each step                           optional
//     seq         frame of each step                             optional
//     LIST fram   icon, icon, ...                                a CUR or ICO file each
//
// AniCursor is what a document's animation maps onto: frames (each a CUR with its own entries
// and hotspots, kept byte for byte), steps (a frame and a rate each), title and author. What the
// file held besides (the order of its chunks, chunks this reader does not know, the reserved
// fields of anih) is kept in AniLayout, so that a cursor read and written unchanged gives back
// the same bytes, and one changed keeps everything it did not change.
//
// Every read is bounded for the whole file: at most MAX_ANI_FRAMES frames and MAX_ANI_STEPS
// steps, every chunk inside its parent, and all frames' images together at most
// MAX_DECODED_PIXELS (as their headers state them, before anything is decoded).

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "anifile/ani_fault.h"
#include "result/result.h"

namespace glimmer {

inline constexpr int MAX_ANI_FRAMES = 1024;
inline constexpr int MAX_ANI_STEPS = 4096;
// What a new cursor shows each step for: 6 jiffies, a tenth of a second.
inline constexpr quint32 kDefaultAniRate = 6;

// One step of the animation: which frame it shows, for how long.
struct AniStep {
    int frame = 0;     // index into AniCursor::frames
    quint32 rate = 0;  // jiffies (1/60 s)
    bool operator==(const AniStep&) const = default;
};

// What a file held around the cursor itself, for writing it back as it was.
struct AniLayout {
    // A top-level chunk of the RIFF form, in file order.
    enum class Part { Info, Header, Rate, Sequence, Frames, Other };
    struct Chunk {
        Part part = Part::Other;
        QByteArray bytes;  // Other: the whole chunk as read (header, data, pad byte)
        bool operator==(const Chunk&) const = default;
    };
    std::vector<Chunk> chunks;  // empty: the order a new file gets
    // A chunk of LIST INFO, in file order: the title, the author or another, each whole as read.
    struct InfoChunk {
        QByteArray id;
        QByteArray bytes;  // the whole chunk (header, text, pad byte)
        bool operator==(const InfoChunk&) const = default;
    };
    std::vector<InfoChunk> info;
    // anih's fields that say nothing to a cursor of CUR frames, and flags beyond the two known.
    quint32 width = 0, height = 0, bit_count = 0, planes = 0;
    quint32 other_flags = 0;
    QByteArray header_tail;  // bytes of anih beyond its 36 (a larger header size)
    QByteArray trailing;     // bytes after the RIFF chunk
    bool operator==(const AniLayout&) const = default;
};

struct AniCursor {
    std::vector<QByteArray> frames;          // each a whole CUR (or ICO) file, as stored
    std::vector<AniStep> steps;              // at least one; each frame index < frames.size()
    quint32 default_rate = kDefaultAniRate;  // anih's rate, for steps without one of their own
    QString title;                           // INAM
    QString author;                          // IART
    AniLayout layout;
    bool operator==(const AniCursor&) const = default;

    // Steps in frame order, each at the default rate: an animation without rate or seq chunks.
    static std::vector<AniStep> plain_steps(int frames, quint32 rate);
};

// The cursor of an ANI file. Frames are checked as ICO/CUR containers whose entries' headers
// can be read, never decoded (decode_ani_frame does that). Refused: no RIFF ACON form, a
// chunk that runs past its parent, no anih or no LIST fram, frames stored as raw bitmaps,
// counts beyond the limits or other than the chunks hold, a rate or seq chunk of another
// length than the steps, a step that shows a frame past the last, and frames whose images
// together claim more than MAX_DECODED_PIXELS: the fault says which (describe() words it for
// "Open Error").
Result<AniCursor, ani::Fault> read_ani(const QByteArray& data);

// The ANI file of `cursor`: the chunks in the layout's order (a new file's: INFO when there is
// a title or an author, anih, rate when some step's rate is not the default, seq when the steps
// are not the frames in order, LIST fram), every frame's bytes as they are. A cursor that
// read_ani gave and that was not changed is written back byte for byte (apart from a RIFF
// size that was wrong, which is written right). The fault when there are no frames or steps,
// too many, a step shows no frame, or a frame is no ICO/CUR file.
Result<QByteArray, ani::Fault> encode_ani(const AniCursor& cursor);

// One image of a cursor frame and its hotspot (for a frame stored as an icon, its centre).
struct CursorImage {
    QImage image;  // Format_RGBA8888
    QPoint hotspot;
};
// Side -> the richest image of that side in a frame, largest first.
using CursorFrameImages = std::map<int, CursorImage, std::greater<int>>;

// Every side of the ICO/CUR file `frame` decoded (the richest entry of each side, as Open
// takes it), within `*pixel_budget`, which it lowers by what it decodes. The fault when an
// entry cannot be decoded or the budget does not reach.
Result<CursorFrameImages, ani::Fault> decode_ani_frame(const QByteArray& frame, qint64* pixel_budget);

// A frame made of images: a CUR file, each side stored as a new cursor is (PNG for 256, a
// 32-bit bitmap below) with its hotspot. Empty when there is no image or one is larger than 256.
QByteArray encode_cursor_frame(const CursorFrameImages& images);

// ---- Listing (glimmerdraw-ico --list) ---------------------------------------------------------

struct AniEntryInfo {
    int width = 0, height = 0;
    int bits_per_pixel = 0;
    bool is_png = false;
    quint32 bytes = 0;
    QPoint hotspot;  // a cursor frame's entry; an icon's centre
    bool is_cursor = true;
};
struct AniFrameInfo {
    qint64 bytes = 0;  // the icon chunk's data
    std::vector<AniEntryInfo> entries;
};
struct AniInfo {
    QString title, author;
    quint32 default_rate = 0;
    bool has_rate = false, has_sequence = false;  // chunks in the file
    std::vector<AniFrameInfo> frames;
    std::vector<AniStep> steps;
};

// What --list shows of an ANI file; the fault when the file cannot be read.
Result<AniInfo, ani::Fault> list_ani(const QByteArray& data);

// Jiffies (1/60 s) and milliseconds, rounded to the nearest; a step is at least one jiffy.
inline quint32 jiffies_to_ms(quint32 jiffies) {
    return quint32((quint64(jiffies) * 1000 + 30) / 60);
}
inline quint32 ms_to_jiffies(quint32 ms) {
    return std::max<quint32>(1, quint32((quint64(ms) * 60 + 500) / 1000));
}

}  // namespace glimmer
