#pragma once

// Why a picture was not decoded: what the decoders report, as a kind and what goes with it.
// describe() is the one place that makes the sentence shown in "Open Error" from it.

#include <QCoreApplication>
#include <QString>

namespace glimmer {

struct DecodeProblem {
    enum class Kind {
        None,
        Declined,                // the sink declined the picture (it could not hold it) or was cancelled
        NotEnoughMemory,         // the decoder could not set itself up
        NotThisFormat,           // the data does not start like `format`
        Unreadable,              // the file could not be read
        EndsEarly,               // the `format` data ends before the picture is complete
        Undecodable,             // the `format` library stopped; `detail` holds its words
        StreamTooLarge,          // a `format` stream claims `width` × `height`, beyond the limits or its data
        Truncated,               // a bitmap's data ends before what its header needs (the claimed size when known)
        UnsupportedFormat,       // a header or depth the bitmap reader does not know; `detail`
        UnsupportedCompression,  // RLE in an icon, JPEG or PNG inside a bitmap, OS/2 Huffman; `detail`
        Damaged,                 // values no valid bitmap has; `detail`
        TooLarge,                // a bitmap of `width` × `height`, beyond the limits
        TooManyScans,            // a progressive `format` stream with more scans than `detail`
        TooMuchWork,             // a progressive `format` stream whose scans repeat far beyond need
        ReaderFailed,            // Qt's reader failed; `detail` holds its words
        ReaderTooLarge,          // Qt's reader: an image that `detail` ("claims", "has") `width` × `height`
    };
    Kind kind = Kind::None;
    QString format;  // "PNG", "JPEG", ... where the sentence names the format
    QString detail;  // completes the sentence, as each kind says
    qint64 width = 0, height = 0;

    bool ok() const { return kind == Kind::None; }
    // Sets the kind and what goes with it; false, for the decoders' `return problem->fail(...)`.
    bool fail(Kind k, const QString& what = {}) {
        kind = k;
        detail = what;
        return false;
    }
};

// The sentence for "Open Error". `subject` names the picture in the sentences of bitmaps and
// of memory ("the picture", "image 2 of 3"). A problem of kind None has no sentence: callers
// describe only what failed.
QString describe(const DecodeProblem& p,
                 const QString& subject = QCoreApplication::translate("glimmer::DecodeProblem", "the picture"));

}  // namespace glimmer
