// Cursors of every kind as one animated cursor, and the images of an Xcursor file made of one.
#include "cursors/cursor_file.h"

#include <map>

#include "codecs/byte_view.h"
#include "codecs/ico_format.h"
#include "codecs/sniff.h"
#include "document/entry_storage.h"
#include "icofile/ico.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

using Kind = CursorProblem::Kind;

// An Xcursor file's images as frames: each size's n-th image in frame n (a size with fewer
// images starts again from its first), the delays of the size with the most images (the
// largest of those) as the steps' rates.
Result<CursorFile, CursorProblem> cursor_from_xcursor(const std::vector<XcursorFrame>& images) {
    CursorFile out;
    out.kind = CursorKind::Xcursor;
    std::map<int, std::vector<const XcursorFrame*>, std::greater<int>> by_size;
    bool left_out = false;
    for (const XcursorFrame& f : images) {
        if (f.size > ico::kMaxSide || f.image.width() > ico::kMaxSide || f.image.height() > ico::kMaxSide) {
            left_out = true;
            continue;
        }
        by_size[f.size].push_back(&f);
    }
    if (by_size.empty()) return CursorProblem::of(Kind::NoSmallImage);
    if (left_out) out.note = QStringLiteral("sizes above 256 are left out: a Windows cursor cannot hold them");
    size_t count = 0;
    for (const auto& [size, list] : by_size) count = std::max(count, list.size());
    if (count > size_t(MAX_ANI_FRAMES)) return CursorProblem::counted(Kind::TooManyFrames, 0, qint64(count));
    const std::vector<const XcursorFrame*>* timing = nullptr;
    for (const auto& [size, list] : by_size)
        if (!timing || list.size() > timing->size()) timing = &list;
    AniCursor& cursor = out.cursor;
    for (size_t i = 0; i < count; ++i) {
        CursorFrameImages frame;
        for (const auto& [size, list] : by_size) {
            const XcursorFrame* f = list[i % list.size()];
            frame[size] = {f->image, f->hotspot};
        }
        cursor.frames.push_back(encode_cursor_frame(frame));
        cursor.steps.push_back({int(i), ms_to_jiffies((*timing)[i % timing->size()]->delay_ms)});
    }
    // The rate most steps have is the default one.
    std::map<quint32, int> rates;
    for (const AniStep& step : cursor.steps) ++rates[step.rate];
    cursor.default_rate = std::max_element(rates.begin(), rates.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    return out;
}

// A frame's image of `side` (its longer side), which it lacks: made from its smallest image
// that is larger, or from its largest when none is.
CursorImage resized(const CursorFrameImages& frame, int side) {
    const CursorImage* source = &frame.begin()->second;
    for (const auto& [s, picture] : frame)
        if (s > side) source = &picture;
    const int from = std::max(source->image.width(), source->image.height());
    const int w = std::max(1, (source->image.width() * side + from / 2) / from);
    const int h = std::max(1, (source->image.height() * side + from / 2) / from);
    return {resize_lanczos(source->image, w, h), scaled_hotspot(source->hotspot, from, side)};
}

}  // namespace

Result<CursorFile, CursorProblem> read_cursor_file(const QByteArray& data) {
    CursorFile out;
    switch (sniff_format(data)) {
        case ImageFormat::Ani: {
            Result<AniCursor, ani::Fault> read = read_ani(data);
            if (!read) return CursorProblem::said(Kind::Unreadable, ani::describe(read.problem()));
            out.kind = CursorKind::Ani;
            out.cursor = std::move(*read);
            return out;
        }
        case ImageFormat::Ico:
            if (!rank_ico_entries(data)) {
                const IcoContents contents = read_ico(data);
                if (contents.ok()) return CursorProblem::of(Kind::IconEntryUnreadable);
                return CursorProblem::said(Kind::Unreadable, contents.problem->describe());
            }
            out.kind = CursorKind::Icon;
            out.cursor.frames = {data};
            out.cursor.steps = AniCursor::plain_steps(1, kDefaultAniRate);
            return out;
        case ImageFormat::Xcursor: {
            const Result<std::vector<XcursorFrame>, CursorProblem> images = read_xcursor(data);
            if (!images) return images.problem();
            return cursor_from_xcursor(*images);
        }
        case ImageFormat::Png:
        case ImageFormat::Jpeg:
        case ImageFormat::Bmp:
        case ImageFormat::Gif:
        case ImageFormat::Svg:
        case ImageFormat::Icns:
        case ImageFormat::Program:
            return CursorProblem::of(Kind::Picture);
        case ImageFormat::OpenRaster:
        case ImageFormat::GlimmerDocument:
        case ImageFormat::Unknown:
            break;
    }
    return CursorProblem::of(Kind::NotACursor);
}

Result<std::vector<XcursorFrame>, CursorProblem> xcursor_frames(const AniCursor& cursor, qint64* pixel_budget,
                                                                qint64* output_budget) {
    const qint64 count = qint64(cursor.frames.size());
    std::vector<CursorFrameImages> decoded(cursor.frames.size());
    std::map<int, bool, std::greater<int>> sides;
    for (size_t i = 0; i < cursor.frames.size(); ++i) {
        Result<CursorFrameImages, ani::Fault> frame = decode_ani_frame(cursor.frames[i], pixel_budget);
        if (!frame)
            return CursorProblem::said(Kind::FrameUnreadable, ani::describe(frame.problem()), qint64(i) + 1, count);
        decoded[i] = std::move(*frame);
        if (decoded[i].empty()) return CursorProblem::counted(Kind::FrameEmpty, qint64(i) + 1, count);
        // An entry's own header may state more than the 256 of a cursor's directory: such a
        // side is no size of the X11 cursor (it would have every other frame enlarged to it).
        for (const auto& [side, picture] : decoded[i])
            if (side <= ico::kMaxSide) sides[side] = true;
    }
    if (sides.empty()) return CursorProblem::of(Kind::NoSmallCursorImage);
    if (sides.size() * cursor.steps.size() > size_t(MAX_XCURSOR_IMAGES))
        return CursorProblem::counted(Kind::TooManyXcursorSteps, qint64(sides.size()), qint64(cursor.steps.size()));
    // A side that a frame lacks is made once from its largest image, whatever the steps that show it.
    for (const auto& [side, any] : sides)
        for (CursorFrameImages& frame : decoded)
            if (!frame.count(side)) {
                if (*output_budget < qint64(side) * side) return CursorProblem::of(Kind::TooManyOutputPixels);
                CursorImage made = resized(frame, side);
                frame[side] = std::move(made);
            }
    std::vector<XcursorFrame> frames;
    for (const auto& [side, any] : sides)
        for (const AniStep& step : cursor.steps) {
            const CursorImage& picture = decoded[size_t(step.frame)].at(side);
            *output_budget -= qint64(picture.image.width()) * picture.image.height();
            if (*output_budget < 0) return CursorProblem::of(Kind::TooManyOutputPixels);
            const QPoint hot(std::clamp(picture.hotspot.x(), 0, picture.image.width() - 1),
                             std::clamp(picture.hotspot.y(), 0, picture.image.height() - 1));
            frames.push_back({side, picture.image, hot, jiffies_to_ms(std::max<quint32>(step.rate, 1))});
        }
    return frames;
}

Result<QByteArray, CursorProblem> cursor_frame_as_cur(const QByteArray& frame, qint64* pixel_budget) {
    quint16 type = 0;
    if (ByteView(frame).u16(ico::header::kType, &type) && type == ico::kTypeCursor) return frame;
    const Result<CursorFrameImages, ani::Fault> images = decode_ani_frame(frame, pixel_budget);
    if (!images) return CursorProblem::said(Kind::Unreadable, ani::describe(images.problem()));
    QByteArray cur = encode_cursor_frame(*images);
    if (cur.isEmpty()) return CursorProblem::of(Kind::FrameNotCursor);
    return cur;
}

}  // namespace glimmer
