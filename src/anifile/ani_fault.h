#pragma once

// Why an ANI file was not read, listed or written: what the reader, the listing and the writer
// report, as a kind and the facts its sentence needs. describe() is the one place that words them.

#include <QByteArray>
#include <QString>

namespace glimmer::ani {

struct Fault {
    enum class Kind {
        None,
        NotAni,                 // no RIFF ACON form
        ChunkPastEnd,           // chunk `id` at byte `a` claims `b` bytes, past `c`, the end of `detail`
        TwoChunks,              // a second chunk `id`, at byte `a`
        NoHeader,               // no anih
        NoFrames,               // no LIST fram
        ShortHeader,            // anih of `b` bytes
        RawFrames,              // the icon flag is clear
        TooManyFrames,          // `a` frames
        TooManySteps,           // `a` steps
        FrameCount,             // anih states `a` frames, the list holds `b`
        NoFrameData,            // no frame at all
        NoSteps,                // anih states no step
        TableLength,            // chunk `id` holds `a` entries for `b` steps
        StepPastFrames,         // step `a` (from 1) shows frame `b` (from 1) of `c`
        NotAFrame,              // a chunk `id` in LIST fram
        FrameNotIcon,           // frame `a` of `b` is no ICO/CUR
        FrameDamaged,           // frame `a` of `b`: `detail` (the ICO reader's sentence)
        TooManyPixels,          // all frames' images together beyond MAX_DECODED_PIXELS
        EntryUnreadable,        // a frame's entries cannot be read: `detail`, the ICO reader's sentence, if any
        NothingToWrite,         // a cursor to write without frames or steps
        TooMuchToWrite,         // a cursor to write with more frames or steps than a file holds
        WrittenFrameNotIcon,    // frame `a` of `b` to write is no ICO/CUR
        WrittenStepPastFrames,  // step `a` to write shows frame `b` of `c`
    };
    Fault(Kind k = Kind::None, qint64 a_ = 0, qint64 b_ = 0, qint64 c_ = 0, QByteArray id_ = {}, QString detail_ = {})
        : kind(k), a(a_), b(b_), c(c_), id(std::move(id_)), detail(std::move(detail_)) {}
    Kind kind;
    qint64 a, b, c;
    QByteArray id;
    QString detail;
};

// The sentence for "Open Error".
QString describe(const Fault& fault);

}  // namespace glimmer::ani
