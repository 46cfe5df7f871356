// The writer of ANI files: the chunks in the order the layout keeps, each made from the cursor,
// with what the layout kept of the file written back as it was.
#include <algorithm>

#include "anifile/ani.h"
#include "anifile/ani_chunks.h"
#include "codecs/byte_view.h"
#include "codecs/riff_format.h"
#include "codecs/sniff.h"

namespace glimmer {

namespace {

using Part = AniLayout::Part;

QByteArray chunk(const QByteArray& id, const QByteArray& data) {
    QByteArray out = id;
    put_u32(out, quint32(data.size()));
    out.append(data);
    if (data.size() & 1) out.append('\0');
    return out;
}

QByteArray list(const char* form, const QByteArray& children) {
    return chunk(riff::kListId, QByteArray(form) + children);
}

// The data of a chunk kept whole (header, data, pad byte).
QByteArray data_of(const QByteArray& whole) {
    quint32 size = 0;
    if (!ByteView(whole).u32(riff::chunk::kSize, &size)) return {};
    return whole.mid(riff::chunk::kData, size);
}

// A text chunk of LIST INFO: the one that was read while its text is unchanged (an empty one
// too), else a new one; nothing for an empty text. True when a chunk was written.
bool put_text(QByteArray* out, const char* id, const QString& text, const QByteArray& kept) {
    if (!kept.isEmpty() && ani::info_text(data_of(kept)) == text) {
        out->append(kept);
        return true;
    }
    if (text.isEmpty()) return false;
    out->append(chunk(id, ani::info_data(text)));
    return true;
}

QByteArray info_list(const AniCursor& cursor) {
    QByteArray children;
    // Of each of title and author, the first chunk is the one read; a second is kept as it was
    // while the first is written, and goes with it (else it would be read as the first).
    struct Text {
        const char* id;
        const QString& text;
        bool seen = false, written = false;
    };
    Text texts[] = {{ani::kTitleId, cursor.title}, {ani::kAuthorId, cursor.author}};
    for (const AniLayout::InfoChunk& c : cursor.layout.info) {
        Text* text = nullptr;
        for (Text& t : texts)
            if (c.id == t.id) text = &t;
        if (!text) {
            children.append(c.bytes);  // another text, as it was
        } else if (!text->seen) {
            text->seen = true;
            text->written = put_text(&children, text->id, text->text, c.bytes);
        } else if (text->written) {
            children.append(c.bytes);
        }
    }
    QByteArray added;
    if (!texts[0].seen) put_text(&added, ani::kTitleId, cursor.title, {});
    children.prepend(added);
    if (!texts[1].seen) put_text(&children, ani::kAuthorId, cursor.author, {});
    return list(ani::kInfoForm, children);
}

QByteArray header(const AniCursor& cursor, bool sequence) {
    const AniLayout& l = cursor.layout;
    QByteArray h;
    put_u32(h, quint32(ani::header::kSize + l.header_tail.size()));
    put_u32(h, quint32(cursor.frames.size()));
    put_u32(h, quint32(cursor.steps.size()));
    put_u32(h, l.width);
    put_u32(h, l.height);
    put_u32(h, l.bit_count);
    put_u32(h, l.planes);
    put_u32(h, cursor.default_rate);
    put_u32(h, l.other_flags | ani::kFlagIcon | (sequence ? ani::kFlagSequence : 0));
    return chunk(ani::kHeaderId, h + l.header_tail);
}

QByteArray table(const AniCursor& cursor, bool rates) {
    QByteArray data;
    for (const AniStep& step : cursor.steps) put_u32(data, rates ? step.rate : quint32(step.frame));
    return chunk(rates ? ani::kRateId : ani::kSequenceId, data);
}

QByteArray frames(const AniCursor& cursor) {
    QByteArray children;
    for (const QByteArray& frame : cursor.frames) children.append(chunk(ani::kFrameId, frame));
    return list(ani::kFramesForm, children);
}

// The parts in the order they are written: the layout's, with the parts the cursor now needs
// that it lacks (a new file's order where it has none).
std::vector<AniLayout::Chunk> ordered_parts(const AniCursor& cursor, bool rate, bool sequence) {
    std::vector<AniLayout::Chunk> parts = cursor.layout.chunks;
    const auto find = [&](Part part) {
        return std::find_if(parts.begin(), parts.end(), [&](const AniLayout::Chunk& c) { return c.part == part; });
    };
    const auto has = [&](Part part) { return find(part) != parts.end(); };
    if (!has(Part::Frames)) parts.push_back({Part::Frames, {}});
    if (!has(Part::Header)) parts.insert(find(Part::Frames), {Part::Header, {}});
    if (rate && !has(Part::Rate)) parts.insert(find(Part::Header) + 1, {Part::Rate, {}});
    if (sequence && !has(Part::Sequence))
        parts.insert(find(has(Part::Rate) ? Part::Rate : Part::Header) + 1, {Part::Sequence, {}});
    if ((!cursor.title.isEmpty() || !cursor.author.isEmpty()) && !has(Part::Info))
        parts.insert(parts.begin(), {Part::Info, {}});
    return parts;
}

}  // namespace

Result<QByteArray, ani::Fault> encode_ani(const AniCursor& cursor) {
    using Kind = ani::Fault::Kind;
    const size_t count = cursor.frames.size();
    if (count == 0 || cursor.steps.empty()) return ani::Fault(Kind::NothingToWrite);
    if (count > size_t(MAX_ANI_FRAMES) || cursor.steps.size() > size_t(MAX_ANI_STEPS))
        return ani::Fault(Kind::TooMuchToWrite);
    for (size_t i = 0; i < count; ++i)
        if (!starts_like_ico(cursor.frames[i]))
            return ani::Fault(Kind::WrittenFrameNotIcon, qint64(i) + 1, qint64(count));
    bool rate = false, sequence = cursor.steps.size() != count;
    for (size_t i = 0; i < cursor.steps.size(); ++i) {
        const AniStep& step = cursor.steps[i];
        if (step.frame < 0 || size_t(step.frame) >= count)
            return ani::Fault(Kind::WrittenStepPastFrames, qint64(i) + 1, qint64(step.frame) + 1, qint64(count));
        rate = rate || step.rate != cursor.default_rate;
        sequence = sequence || size_t(step.frame) != i;
    }
    const std::vector<AniLayout::Chunk> parts = ordered_parts(cursor, rate, sequence);
    const bool written_sequence =
        std::any_of(parts.begin(), parts.end(), [](const AniLayout::Chunk& c) { return c.part == Part::Sequence; });
    QByteArray body = ani::kForm;
    for (const AniLayout::Chunk& part : parts) {
        switch (part.part) {
            case Part::Info:
                body.append(info_list(cursor));
                break;
            case Part::Header:
                body.append(header(cursor, written_sequence));
                break;
            case Part::Rate:
                body.append(table(cursor, true));
                break;
            case Part::Sequence:
                body.append(table(cursor, false));
                break;
            case Part::Frames:
                body.append(frames(cursor));
                break;
            case Part::Other:
                body.append(part.bytes);
                break;
        }
    }
    QByteArray out = riff::kRiffId;
    put_u32(out, quint32(body.size()));
    return out + body + cursor.layout.trailing;
}

}  // namespace glimmer
