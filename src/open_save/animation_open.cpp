// Open of animated cursors and pictures as a document's animation frames.
#include "open_save/animation_open.h"

#include <cstring>
#include <map>

#include "anifile/ani.h"
#include "codecs/animation_decoder.h"
#include "cursors/cursor_file.h"
#include "cursors/xcursor.h"
#include "document/rgba.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

// Every frame gets each size that one of them has: a frame that lacks it makes it from its
// largest, unlocked (the master makes it again as it makes every unlocked size). False when the
// frames that pictures are made for would hold more than `pixel_budget` together (frames of many
// sides between them).
bool share_sizes(std::vector<AnimationFrame>& frames, qint64 pixel_budget) {
    std::set<int, std::greater<int>> sizes;
    for (const AnimationFrame& f : frames)
        for (const auto& [size, image] : f.frames) sizes.insert(size);
    const std::vector<int> all(sizes.begin(), sizes.end());
    qint64 each = 0;
    for (int size : all) each += qint64(size) * size;
    std::set<qint64> pictures;  // the frames' own, once each
    for (const AnimationFrame& f : frames) pictures.insert(f.frames.begin()->second.cacheKey());
    if (each > 0 && qint64(pictures.size()) > pixel_budget / each) return false;
    // Frames that share their pictures (steps that show one ANI frame) share what is made.
    std::map<qint64, FrameMap> made;
    for (AnimationFrame& f : frames) {
        if (f.frames.size() == sizes.size()) continue;
        const qint64 key = f.frames.begin()->second.cacheKey();
        auto found = made.find(key);
        if (found == made.end()) {
            FrameMap completed = f.frames;
            const QImage largest = f.frames.begin()->second;
            for (int size : all)
                if (!completed.count(size)) completed[size] = to_rgba(resize_lanczos(largest, size, size));
            found = made.emplace(key, std::move(completed)).first;
        }
        f.frames = found->second;
        if (!f.hotspots.empty()) f.hotspots = completed_hotspots(std::move(f.hotspots), all);
    }
    return true;
}

OpenResult failed(QString error) {
    OpenResult result;
    result.error = std::move(error);
    return result;
}

QString cut_note(qsizetype kept, qsizetype held) {
    return QStringLiteral("The animation has %1 frames: the first %2 are opened.").arg(held).arg(kept);
}

// The result's first frame is the document's frames as well.
OpenResult finished(std::vector<AnimationFrame> frames, OpenResult result, const DecodeBudget& budget) {
    if (!share_sizes(frames, budget.pixels))
        return failed(QStringLiteral("The animation's frames have too many sizes between them to open together."));
    result.frames = frames.front().frames;
    result.locked = frames.front().locked_frames;
    result.storage = frames.front().storage;
    result.hotspots = frames.front().hotspots;
    result.animation = std::move(frames);
    return result;
}

OpenResult open_cursor_animation(const QByteArray& data, std::stop_token cancel, const DecodeBudget& budget) {
    Result<CursorFile, CursorProblem> read = read_cursor_file(data);
    if (!read) return failed(read.problem().describe());
    const CursorFile& file = *read;
    const AniCursor& cursor = file.cursor;
    OpenResult result;
    result.is_cursor = true;
    result.is_ani = file.kind == CursorKind::Ani;
    if (result.is_ani) result.animation_source = data;
    result.note = file.note;
    size_t steps = cursor.steps.size();
    if (steps > size_t(MAX_ANIMATION_FRAMES)) {
        result.note = cut_note(MAX_ANIMATION_FRAMES, qsizetype(steps));
        steps = MAX_ANIMATION_FRAMES;
    }
    // Each ANI frame opened once, as Open opens a CUR file, within what is left of the budget.
    std::map<int, OpenResult> opened;
    qint64 pixels_left = budget.pixels;
    std::vector<AnimationFrame> frames;
    for (size_t i = 0; i < steps; ++i) {
        if (cancel.stop_requested()) return failed(kOpenCancelled);
        const AniStep& step = cursor.steps[i];
        auto found = opened.find(step.frame);
        if (found == opened.end()) {
            DecodeBudget left = budget;
            left.pixels = pixels_left;
            OpenResult frame =
                open_frames_from_data(cursor.frames.at(size_t(step.frame)), FrameScope::All, {}, cancel, false, left);
            if (!frame.ok())
                return failed(
                    QStringLiteral("Frame %1 of the cursor cannot be opened: %2").arg(step.frame + 1).arg(frame.error));
            pixels_left -= frame_pixels(frame.frames);
            if (pixels_left < 0) return failed(QStringLiteral("The cursor's frames are too large to open together."));
            for (const QString& s : frame.left_out) result.left_out.push_back(s);
            for (const QString& s : frame.remade) result.remade.push_back(s);
            found = opened.emplace(step.frame, std::move(frame)).first;
        }
        const OpenResult& frame = found->second;
        AnimationFrame f;
        f.frames = frame.frames;
        f.locked_frames = frame.locked;
        f.storage = frame.storage;
        f.hotspots = frame.hotspots;
        f.duration_ms = int(jiffies_to_ms(step.rate ? step.rate : cursor.default_rate));
        f.duration_ms = std::clamp(f.duration_ms, 1, kMaxFrameMs);
        if (result.is_ani) f.source_frame = step.frame;
        frames.push_back(std::move(f));
    }
    if (frames.empty()) return failed(QStringLiteral("The cursor has no frames."));
    return finished(std::move(frames), std::move(result), budget);
}

// An Xcursor file's images of each nominal size, in file order, are that size's animation: the
// n-th of every size is frame n (a size with fewer images shows its last), each image a frame
// of its side, taken as it is (at the top left of its square, so that its hotspot stays) and
// locked; the delays are the largest size's.
OpenResult open_xcursor_animation(const QByteArray& data, const DecodeBudget& budget) {
    Result<std::vector<XcursorFrame>, CursorProblem> read = read_xcursor(data);
    if (!read) return failed(read.problem().describe());
    const std::vector<XcursorFrame>& images = *read;
    std::map<int, std::vector<const XcursorFrame*>, std::greater<int>> by_size;
    bool larger = false;
    for (const XcursorFrame& image : images) {
        const int side = std::max(image.image.width(), image.image.height());
        if (side >= 1 && side <= ICO_MAX_SIDE)
            by_size[side].push_back(&image);
        else
            larger = true;
    }
    OpenResult result;
    result.is_cursor = true;
    if (by_size.empty()) return failed(QStringLiteral("The cursor has no image of 256 pixels or less."));
    if (larger) result.note = QStringLiteral("The cursor's images larger than 256 pixels are left out.");
    size_t count = 0;
    for (const auto& [side, list] : by_size) count = std::max(count, list.size());
    if (count > size_t(MAX_ANIMATION_FRAMES)) {
        result.note = cut_note(MAX_ANIMATION_FRAMES, qsizetype(count));
        count = MAX_ANIMATION_FRAMES;
    }
    std::vector<AnimationFrame> frames;
    for (size_t n = 0; n < count; ++n) {
        AnimationFrame f;
        for (const auto& [side, list] : by_size) {
            const XcursorFrame& image = *list[std::min(n, list.size() - 1)];
            QImage square(side, side, QImage::Format_RGBA8888);
            square.fill(Qt::transparent);
            for (int y = 0; y < image.image.height(); ++y)
                std::memcpy(square.scanLine(y), image.image.constScanLine(y), size_t(image.image.width()) * 4);
            f.frames[side] = square;
            f.locked_frames.insert(side);
            f.hotspots[side] = QPoint(std::min(image.hotspot.x(), side - 1), std::min(image.hotspot.y(), side - 1));
        }
        const XcursorFrame& first = *by_size.begin()->second[std::min(n, by_size.begin()->second.size() - 1)];
        f.duration_ms = std::clamp(first.delay_ms > 0 ? int(first.delay_ms) : kDefaultFrameMs, 1, kMaxFrameMs);
        frames.push_back(std::move(f));
    }
    return finished(std::move(frames), std::move(result), budget);
}

OpenResult open_picture_animation(const QByteArray& data, ImageFormat format, std::stop_token cancel,
                                  const DecodeBudget& budget) {
    DecodedAnimation decoded;
    DecodeProblem problem;
    const bool read = format == ImageFormat::Gif
                          ? decode_gif_animation(data, &decoded, &problem, MAX_ANIMATION_FRAMES, budget.pixels)
                          : decode_apng_animation(data, &decoded, &problem, MAX_ANIMATION_FRAMES, budget.pixels);
    if (!read) return failed(describe(problem));
    if (cancel.stop_requested()) return failed(kOpenCancelled);
    OpenResult result;
    const qsizetype held = qsizetype(decoded.pictures.size());
    std::vector<AnimationFrame> frames;
    qint64 pixels_left = budget.pixels;
    for (const AnimationPicture& picture : decoded.pictures) {
        if (cancel.stop_requested()) return failed(kOpenCancelled);
        AnimationFrame f;
        f.frames = frames_from_images({picture.image}, FrameScope::All, &f.locked_frames, budget.canvas_pixels);
        if (f.frames.empty()) return failed(QStringLiteral("The animation's pictures are too large to open."));
        // What the frames keep counts too: a long animation of a small picture makes many frames.
        pixels_left -= frame_pixels(f.frames);
        if (pixels_left < 0) {
            result.note = cut_note(qsizetype(frames.size()), held);
            break;
        }
        // A picture that says nothing of its delay shows for the default.
        f.duration_ms = std::clamp(picture.delay_ms > 0 ? picture.delay_ms : kDefaultFrameMs, 1, kMaxFrameMs);
        frames.push_back(std::move(f));
    }
    if (frames.empty()) return failed(QStringLiteral("The animation's pictures are too large to open."));
    if (decoded.cut && result.note.isEmpty())
        result.note =
            QStringLiteral("The animation has more than %1 frames: the first %1 are opened.").arg(MAX_ANIMATION_FRAMES);
    return finished(std::move(frames), std::move(result), budget);
}

}  // namespace

qint64 frame_pixels(const FrameMap& frames) {
    qint64 total = 0;
    for (const auto& [size, image] : frames) total += qint64(image.width()) * image.height();
    return total;
}

bool opens_as_animation(const QByteArray& data, ImageFormat format) {
    switch (format) {
        case ImageFormat::Ani:
        case ImageFormat::Xcursor:
            return true;
        case ImageFormat::Gif:
            return gif_picture_count(data) > 1;
        case ImageFormat::Png:
            return is_animated_png(data);
        default:
            return false;
    }
}

OpenResult open_animation(const QByteArray& data, ImageFormat format, std::stop_token cancel,
                          const DecodeBudget& budget) {
    if (format == ImageFormat::Ani) return open_cursor_animation(data, cancel, budget);
    if (format == ImageFormat::Xcursor) return open_xcursor_animation(data, budget);
    return open_picture_animation(data, format, cancel, budget);
}

}  // namespace glimmer
