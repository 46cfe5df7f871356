// The reader of ANI files: the RIFF chunks of the ACON form, bounded for the whole file before
// any frame is decoded.
#include <tuple>

#include "anifile/ani.h"
#include "anifile/ani_chunks.h"
#include "codecs/byte_view.h"
#include "codecs/limits.h"
#include "codecs/riff_format.h"
#include "codecs/sniff.h"
#include "icofile/ico.h"

namespace glimmer {

namespace {

using ani::RiffChunk;

// The rate and seq chunks' data, read into steps once the header has said how many there are.
struct Tables {
    QByteArray rate, sequence;  // the chunks' data
    // Presence is kept apart from the data, so that an empty chunk counts as present and fails the
    // length check in make_steps().
    bool has_rate = false, has_sequence = false;
};

quint32 u32_at(const ByteView& v, qint64 offset) {
    quint32 value = 0;
    v.u32(offset, &value);
    return value;
}

// Reads one file once: read() gathers the chunks in whatever order they come, then compares what
// the header stated with what was found, and moves the cursor out. The bool methods return false
// only through fail(), which first stores the reason in fault_.
class Reader {
public:
    explicit Reader(const QByteArray& data) : data_(data), file_(data) {}

    Result<AniCursor, ani::Fault> read() {
        if (!starts_like_ani(data_)) return ani::Fault{ani::Fault::Kind::NotAni};
        // The RIFF chunk's stated size is often one or two bytes off in real files: its
        // chunks are read to where the file ends, and a right size is written back.
        const qint64 stated_end = riff::chunk::kData + qint64(u32_at(file_, riff::chunk::kSize));
        // A stated size of 900 in a file of 1000 bytes ends the form at 908 and leaves 92 trailing
        // bytes, which the writer appends again. A stated size of 1002 is cut to the file's end.
        const qint64 end = std::min(stated_end, file_.size());
        if (stated_end < file_.size()) cursor_.layout.trailing = data_.mid(stated_end);
        ani::ChunkWalk walk(file_, riff::list::kChildren, end);
        RiffChunk c;
        while (walk.next(&c)) {
            if (!take_chunk(c)) return fault_;
        }
        if (walk.fault()) return *walk.fault();
        if (!header_seen_) return ani::Fault{ani::Fault::Kind::NoHeader};
        if (!frames_seen_) return ani::Fault{ani::Fault::Kind::NoFrames};
        if (!make_steps()) return fault_;
        if (!check_frames()) return fault_;
        return std::move(cursor_);
    }

private:
    bool fail(ani::Fault fault) {
        fault_ = std::move(fault);
        return false;
    }

    bool duplicate(const RiffChunk& c) { return fail({ani::Fault::Kind::TwoChunks, c.at, 0, 0, c.id}); }

    QByteArray whole(const RiffChunk& c) const { return data_.mid(c.at, c.next - c.at); }

    // A known part leaves just its place in the order, since the writer makes it anew from the
    // cursor; an Other part keeps its bytes, which are written back as they were.
    void add_part(AniLayout::Part part, const RiffChunk& c) {
        cursor_.layout.chunks.push_back({part, part == AniLayout::Part::Other ? whole(c) : QByteArray()});
    }

    // What is not recognised becomes an Other part instead of a fault: an unknown id, a LIST of
    // another form or too short for a form, and the leftover run without an id at the end.
    bool take_chunk(const RiffChunk& c) {
        if (c.id == ani::kHeaderId) return take_header(c);
        if (c.id == ani::kRateId || c.id == ani::kSequenceId) {
            const bool rate = c.id == ani::kRateId;
            if (rate ? tables_.has_rate : tables_.has_sequence) return duplicate(c);
            (rate ? tables_.has_rate : tables_.has_sequence) = true;
            (rate ? tables_.rate : tables_.sequence) = data_.mid(c.data, c.size);
            add_part(rate ? AniLayout::Part::Rate : AniLayout::Part::Sequence, c);
            return true;
        }
        if (c.id == riff::kListId && c.size >= 4) {
            const QByteArray form = data_.mid(c.data, 4);
            if (form == ani::kFramesForm) return take_frames(c);
            if (form == ani::kInfoForm) return take_info(c);
        }
        add_part(AniLayout::Part::Other, c);
        return true;
    }

    // The counts are held to their limits here, before make_steps() reserves memory by them. They
    // are compared unsigned, so a value of 0xffffffff is too many and not negative.
    bool take_header(const RiffChunk& c) {
        if (header_seen_) return duplicate(c);
        header_seen_ = true;
        if (c.size < ani::header::kSize) return fail({ani::Fault::Kind::ShortHeader, c.at, c.size});
        const ByteView h = file_.sub(c.data, c.size);
        stated_frames_ = u32_at(h, ani::header::kFrames);
        stated_steps_ = u32_at(h, ani::header::kSteps);
        AniLayout& layout = cursor_.layout;
        layout.width = u32_at(h, ani::header::kWidth);
        layout.height = u32_at(h, ani::header::kHeight);
        layout.bit_count = u32_at(h, ani::header::kBitCount);
        layout.planes = u32_at(h, ani::header::kPlanes);
        cursor_.default_rate = u32_at(h, ani::header::kRate);
        const quint32 flags = u32_at(h, ani::header::kFlags);
        // The two flags taken out are set again by the writer, which decides on the sequence flag
        // by the chunks it writes.
        layout.other_flags = flags & ~(ani::kFlagIcon | ani::kFlagSequence);
        layout.header_tail = data_.mid(c.data + ani::header::kSize, c.size - ani::header::kSize);
        if (!(flags & ani::kFlagIcon)) return fail({ani::Fault::Kind::RawFrames});
        if (stated_frames_ > quint32(MAX_ANI_FRAMES)) return fail({ani::Fault::Kind::TooManyFrames, stated_frames_});
        if (stated_steps_ > quint32(MAX_ANI_STEPS)) return fail({ani::Fault::Kind::TooManySteps, stated_steps_});
        add_part(AniLayout::Part::Header, c);
        return true;
    }

    // The walk starts 4 bytes into the list's data, after the form. In this list a chunk with
    // another id is a fault, and so is a leftover run of under 8 bytes, whose id is empty;
    // take_info() keeps such bytes.
    bool take_frames(const RiffChunk& list) {
        if (frames_seen_) return duplicate(list);
        frames_seen_ = true;
        ani::ChunkWalk walk(file_, list.data + 4, list.data + list.size, "its list");
        RiffChunk c;
        while (walk.next(&c)) {
            if (c.id != ani::kFrameId) return fail({ani::Fault::Kind::NotAFrame, c.at, 0, 0, c.id});
            // Counted as they come: a list of a million tiny chunks stops at the limit.
            if (cursor_.frames.size() >= size_t(MAX_ANI_FRAMES))
                return fail({ani::Fault::Kind::TooManyFrames, qint64(cursor_.frames.size()) + 1});
            cursor_.frames.push_back(data_.mid(c.data, c.size));
        }
        if (walk.fault()) return fail(*walk.fault());
        add_part(AniLayout::Part::Frames, list);
        return true;
    }

    // Title and author chunks are stored in layout.info as well, because the writer reuses a
    // chunk's own bytes while its text is unchanged.
    bool take_info(const RiffChunk& list) {
        if (info_seen_) return duplicate(list);
        info_seen_ = true;
        ani::ChunkWalk walk(file_, list.data + 4, list.data + list.size, "its list");
        RiffChunk c;
        while (walk.next(&c)) {
            cursor_.layout.info.push_back({c.id, whole(c)});
            // The first title and author count; a second is kept as it is.
            if (c.id == ani::kTitleId && !title_seen_) cursor_.title = ani::info_text(data_.mid(c.data, c.size));
            if (c.id == ani::kAuthorId && !author_seen_) cursor_.author = ani::info_text(data_.mid(c.data, c.size));
            // Set after both texts were taken, and even if the text was empty, so an empty first
            // title still keeps a second from replacing it.
            title_seen_ = title_seen_ || c.id == ani::kTitleId;
            author_seen_ = author_seen_ || c.id == ani::kAuthorId;
        }
        if (walk.fault()) return fail(*walk.fault());
        add_part(AniLayout::Part::Info, list);
        return true;
    }

    bool make_steps() {
        const qint64 frames = qint64(cursor_.frames.size());
        // This comes before the test for zero: 3 stated and none found is FrameCount, while 0
        // stated and none found is NoFrameData.
        if (stated_frames_ != frames) return fail({ani::Fault::Kind::FrameCount, stated_frames_, frames});
        if (frames == 0) return fail({ani::Fault::Kind::NoFrameData});
        if (stated_steps_ == 0) return fail({ani::Fault::Kind::NoSteps});
        const qint64 steps = stated_steps_;
        // The length must match exactly: 3 steps need 12 bytes, and a table of 16 is reported as 4
        // entries for 3 steps.
        for (const auto& [has, table, id] : {std::tuple{tables_.has_rate, &tables_.rate, ani::kRateId},
                                             std::tuple{tables_.has_sequence, &tables_.sequence, ani::kSequenceId}})
            if (has && table->size() != 4 * steps)
                return fail({ani::Fault::Kind::TableLength, table->size() / 4, steps, 0, id});
        const ByteView rates(tables_.rate), sequence(tables_.sequence);
        cursor_.steps.reserve(size_t(steps));
        for (qint64 i = 0; i < steps; ++i) {
            AniStep step;
            // Cut to the largest int, so that a value such as 0xffffffff cannot turn negative and
            // slip under the test against `frames`. Without a sequence chunk step i shows frame i,
            // so 4 steps over 3 frames fail at step 4.
            step.frame = tables_.has_sequence ? int(std::min<quint32>(u32_at(sequence, 4 * i), 0x7fffffff)) : int(i);
            step.rate = tables_.has_rate ? u32_at(rates, 4 * i) : cursor_.default_rate;
            if (step.frame >= frames)
                return fail({ani::Fault::Kind::StepPastFrames, i + 1, qint64(step.frame) + 1, frames});
            cursor_.steps.push_back(step);
        }
        return true;
    }

    // Every frame an ICO/CUR container whose entries' headers can be read, and all of their
    // images together within the pixels of one file; nothing is decoded.
    bool check_frames() {
        // Counts all entries of all frames, where decode_ani_frame() counts one per side, and
        // stops at the first entry that exceeds the limit.
        qint64 pixels = 0;
        const qint64 count = qint64(cursor_.frames.size());
        for (qint64 i = 0; i < count; ++i) {
            const QByteArray& frame = cursor_.frames[size_t(i)];
            if (!starts_like_ico(frame)) return fail({ani::Fault::Kind::FrameNotIcon, i + 1, count});
            const std::optional<std::vector<IcoEntryRank>> ranks = rank_ico_entries(frame);
            if (!ranks) {
                // The reader names what is wrong with the entry whose header cannot be read.
                const IcoContents contents = read_ico(frame);
                return fail(
                    {ani::Fault::Kind::FrameDamaged,
                     i + 1,
                     count,
                     0,
                     {},
                     contents.ok() ? QStringLiteral("An image cannot be read.") : contents.problem->describe()});
            }
            for (const IcoEntryRank& r : *ranks) {
                if (!acceptable_size(r.width, r.height)) return fail({ani::Fault::Kind::TooManyPixels});
                pixels += r.width * r.height;
                if (pixels > MAX_DECODED_PIXELS) return fail({ani::Fault::Kind::TooManyPixels});
            }
        }
        return true;
    }

    // A reference: the caller's bytes must outlive the Reader, as they do in read_ani().
    const QByteArray& data_;
    ByteView file_;
    AniCursor cursor_;
    Tables tables_;
    quint32 stated_frames_ = 0, stated_steps_ = 0;
    bool header_seen_ = false, frames_seen_ = false, info_seen_ = false, title_seen_ = false, author_seen_ = false;
    ani::Fault fault_;
};

}  // namespace

// One step per frame, in order: 3 frames at rate 10 give (0, 10), (1, 10), (2, 10). Zero or fewer
// frames give no steps.
std::vector<AniStep> AniCursor::plain_steps(int frames, quint32 rate) {
    std::vector<AniStep> steps;
    for (int i = 0; i < frames; ++i) steps.push_back({i, rate});
    return steps;
}

Result<AniCursor, ani::Fault> read_ani(const QByteArray& data) {
    return Reader(data).read();
}

}  // namespace glimmer
