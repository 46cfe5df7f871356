/*
 * Walks the chunks of a RIFF list, turns title and author text into bytes and back, and words the
 * faults that reading or writing an ANI file reports. A ChunkWalk is given a byte range and moves
 * through it one chunk per call of next(). Since next() is false both at the end of the range and
 * at a chunk that overruns it, a caller has to ask fault() after its loop. describe() puts a
 * Fault's bare numbers and id into a translated sentence.
 */
#include "anifile/ani_chunks.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include "anifile/ani.h"
#include "codecs/limits.h"
#include "codecs/riff_format.h"
#include "fileio/printable_text.h"

namespace glimmer::ani {

namespace {

QString id_text(const QByteArray& id) {
    return printable_text(QString::fromLatin1(id));
}

QString damaged(const QString& what) {
    return QCoreApplication::translate("glimmer::ani::Fault", "The file is damaged: %1.").arg(what);
}

}  // namespace

// What a, b and c mean depends on the kind, and the arg() calls follow the placeholders, not the
// fields: ChunkPastEnd passes a, b, detail and then c. A kind without a case here would end in the
// empty string, as None does.
QString describe(const Fault& f) {
    using Kind = Fault::Kind;
    switch (f.kind) {
        case Kind::None:
            break;
        case Kind::NotAni:
            return QCoreApplication::translate("glimmer::ani::Fault", "The file is not an animated cursor.");
        case Kind::ChunkPastEnd:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault",
                                            "the chunk “%1” at byte %2 claims %3 bytes, past the end of %4 (byte %5)")
                    .arg(id_text(f.id))
                    .arg(f.a)
                    .arg(f.b)
                    .arg(f.detail)
                    .arg(f.c));
        case Kind::TwoChunks:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "it holds a second “%1” chunk, at byte %2")
                    .arg(id_text(f.id))
                    .arg(f.a));
        case Kind::NoHeader:
            return damaged(QCoreApplication::translate("glimmer::ani::Fault", "it has no animation header (“anih”)"));
        case Kind::NoFrames:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "it has no list of frames (“LIST fram”)"));
        case Kind::ShortHeader:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "its animation header holds %1 bytes, fewer than %2")
                    .arg(f.b)
                    .arg(header::kSize));
        case Kind::RawFrames:
            return QCoreApplication::translate(
                "glimmer::ani::Fault",
                "The animated cursor stores its frames as raw bitmaps rather than as icons or "
                "cursors; such files cannot be read.");
        case Kind::TooManyFrames:
            return QCoreApplication::translate("glimmer::ani::Fault",
                                               "The animated cursor holds %1 frames; at most %2 can be read.")
                .arg(f.a)
                .arg(MAX_ANI_FRAMES);
        case Kind::TooManySteps:
            return QCoreApplication::translate("glimmer::ani::Fault",
                                               "The animated cursor holds %1 steps; at most %2 can be read.")
                .arg(f.a)
                .arg(MAX_ANI_STEPS);
        case Kind::FrameCount:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "its header states %1 frames but its list holds %2")
                    .arg(f.a)
                    .arg(f.b));
        case Kind::NoFrameData:
            return QCoreApplication::translate("glimmer::ani::Fault", "The file contains no frames.");
        case Kind::NoSteps:
            return damaged(QCoreApplication::translate("glimmer::ani::Fault", "its header states no steps"));
        // RIFF ids are four bytes padded with spaces, so the padding of an id such as “seq ” is
        // trimmed before it is quoted.
        case Kind::TableLength:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "its “%1” chunk holds %2 entries for %3 steps")
                    .arg(id_text(f.id).trimmed())
                    .arg(f.a)
                    .arg(f.b));
        case Kind::StepPastFrames:
            return damaged(
                QCoreApplication::translate("glimmer::ani::Fault", "step %1 shows frame %2, but there are %3 frames")
                    .arg(f.a)
                    .arg(f.b)
                    .arg(f.c));
        case Kind::NotAFrame:
            return damaged(QCoreApplication::translate("glimmer::ani::Fault",
                                                       "its list of frames holds a “%1” chunk, which is no frame")
                               .arg(id_text(f.id)));
        case Kind::FrameNotIcon:
            return damaged(QCoreApplication::translate("glimmer::ani::Fault", "frame %1 of %2 is not an icon or cursor")
                               .arg(f.a)
                               .arg(f.b));
        // The detail is a sentence that now follows a colon, so its capital is lowered: “An image”
        // becomes “an image”. A word such as “PNG”, whose second letter is a capital too, stays as
        // it is. The size test keeps detail[1] within the string.
        case Kind::FrameDamaged: {
            QString detail = f.detail;
            if (detail.size() > 1 && detail[0].isUpper() && detail[1].isLower()) detail[0] = detail[0].toLower();
            return QCoreApplication::translate("glimmer::ani::Fault", "Frame %1 of %2: %3")
                .arg(f.a)
                .arg(f.b)
                .arg(detail);
        }
        case Kind::TooManyPixels:
            return QCoreApplication::translate(
                       "glimmer::ani::Fault",
                       "The file is too large to open: its frames hold more than %1 pixels together.")
                .arg(MAX_DECODED_PIXELS);
        case Kind::EntryUnreadable:
            return f.detail.isEmpty() ? QCoreApplication::translate("glimmer::ani::Fault",
                                                                    "The file is damaged: an image cannot be read.")
                                      : f.detail;
        case Kind::NothingToWrite:
            return QCoreApplication::translate("glimmer::ani::Fault",
                                               "An animated cursor needs at least one frame and one step.");
        case Kind::TooMuchToWrite:
            return QCoreApplication::translate("glimmer::ani::Fault",
                                               "An animated cursor holds at most %1 frames and %2 steps.")
                .arg(MAX_ANI_FRAMES)
                .arg(MAX_ANI_STEPS);
        case Kind::WrittenFrameNotIcon:
            return QCoreApplication::translate("glimmer::ani::Fault", "Frame %1 of %2 is not an icon or cursor.")
                .arg(f.a)
                .arg(f.b);
        case Kind::WrittenStepPastFrames:
            return QCoreApplication::translate("glimmer::ani::Fault",
                                               "Step %1 shows frame %2, but there are %3 frames.")
                .arg(f.a)
                .arg(f.b)
                .arg(f.c);
    }
    return {};
}

// Bytes after the first NUL are dropped before decoding, so they cannot spoil the UTF-8 test. In
// “René B” written as Latin-1, a space follows the byte E9, which is not valid UTF-8, so the same
// bytes are read as Latin-1.
QString info_text(const QByteArray& data) {
    const qsizetype nul = data.indexOf('\0');
    const QByteArray text = nul < 0 ? data : data.left(nul);
    // Stateless makes a sequence cut off at the end of the text an error too, instead of holding
    // it for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(text);
    return utf8.hasError() ? QString::fromLatin1(text) : decoded;
}

QByteArray info_data(const QString& text) {
    return text.toUtf8() + '\0';
}

// `end` is cut to the file's size, and a `begin` at or past it gives no chunks. `parent` is kept
// as a pointer for the fault's text and must outlive the walk, as a string literal does.
ChunkWalk::ChunkWalk(const ByteView& file, qint64 begin, qint64 end, const char* parent)
    : file_(file), at_(begin), end_(std::min(end, file.size())), parent_(parent) {}

// Once false, it stays false. Otherwise at_ moves past the data and its pad byte: 5 bytes of data
// at byte 20 put the next chunk at 26, or at 25 if the list ends there.
bool ChunkWalk::next(RiffChunk* c) {
    if (fault_ || at_ >= end_) return false;
    *c = RiffChunk{};
    c->at = at_;
    // Too few bytes are left for a header. They are handed out once, without an id, and at_ jumps
    // to end_ so that the next call ends the walk.
    if (end_ - at_ < riff::chunk::kHeaderSize) {
        c->data = at_;
        c->size = end_ - at_;
        c->next = at_ = end_;
        return true;
    }
    c->id = QByteArray(reinterpret_cast<const char*>(file_.data() + at_), 4);
    quint32 size = 0;
    file_.u32(at_ + riff::chunk::kSize, &size);
    c->data = at_ + riff::chunk::kData;
    c->size = size;
    // Comparing with the room left, in 64 bits, keeps a size near 4 GB from wrapping. In a list
    // ending at byte 100, a chunk at 12 has its data at 20: a size of 80 fits, 81 is a fault. at_
    // is not moved then.
    if (c->size > end_ - c->data) {
        fault_ = Fault{Fault::Kind::ChunkPastEnd, at_, c->size, end_, c->id, QString::fromLatin1(parent_)};
        return false;
    }
    // A last chunk of odd size whose pad byte the writer left out ends its list all the same.
    c->next = at_ = std::min(c->data + riff::padded(c->size), end_);
    return true;
}

}  // namespace glimmer::ani
