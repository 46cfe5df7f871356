// The open pipeline: file -> sniffed format -> rows or decoded images -> frames.
#include <QDir>
#include <map>
#include <tuple>

#include "codecs/image_decoders.h"
#include "codecs/png_format.h"
#include "codecs/sniff.h"
#include "colour/colour.h"
#include "document/rgba.h"
#include "fileio/file_io.h"
#include "icnsfile/icns_check.h"
#include "icofile/ico.h"
#include "open_save/animation_open.h"
#include "open_save/open_program.h"
#include "open_save/open_save.h"
#include "resample/lanczos.h"
#include "resample/resample.h"
#include "svg/svg_input.h"
#include "svg/svg_render.h"

namespace glimmer {

namespace {

// The frames that a square picture of side `side` gives, in this order: the picture itself
// when it can be a frame, then every standard size that it is not; with ForSave only the
// largest of those (a save regenerates the others from the largest frame anyway).
std::vector<int> planned_sizes(int side, FrameScope scope) {
    std::vector<int> sizes;
    if (side <= MAX_FRAME_SIDE) sizes.push_back(side);
    for (int s : ALL_SIZES) {
        if (s == side) {
            if (scope == FrameScope::ForSave) break;
            continue;
        }
        sizes.push_back(s);
        if (scope == FrameScope::ForSave) break;
    }
    return sizes;
}

std::vector<QSize> squares(const std::vector<int>& sides) {
    std::vector<QSize> out;
    for (int s : sides) out.emplace_back(s, s);
    return out;
}

OpenResult cancelled_open() {
    OpenResult result;
    result.error = kOpenCancelled;
    return result;
}

// A single picture in one pass over its rows: the decoder hands each row to the resampler,
// which centres the picture on its square and makes every frame at once; the whole picture
// never exists in memory. The frames are those that frames_from_images makes of the decoded
// picture, bit for bit. On their way the rows are turned into sRGB (SrgbSink); with
// `keep_display_p3`, those of a picture in Display P3 also go, as they are, to a resampler of
// their own.
template <typename Input, typename Decode>
OpenResult open_picture_with(const Input& input, Decode decode, FrameScope scope, std::stop_token cancel,
                             bool keep_display_p3, qint64 canvas_pixels) {
    OpenResult result;
    std::vector<int> sizes;
    QSize refused;  // a square beyond the budget: nothing is resampled
    const auto plan = [&](QSize canvas) {
        if (qint64(canvas.width()) * canvas.height() > canvas_pixels) {
            refused = canvas;
            return std::vector<QSize>();
        }
        sizes = planned_sizes(canvas.width(), scope);
        return squares(sizes);
    };
    LanczosSink resampler(plan, true);
    LanczosSink display_p3(plan, true);
    StoppableSink sink(resampler, cancel);
    SrgbSink colour(sink, keep_display_p3 ? &display_p3 : nullptr);
    DecodeProblem problem;
    const bool decoded = decode(input, colour, &problem);
    if (sink.cancelled()) return cancelled_open();
    if (!refused.isEmpty()) {
        problem.width = refused.width();
        problem.height = refused.height();
        problem.fail(DecodeProblem::Kind::TooLarge);
    }
    std::vector<QImage> images;
    if (decoded) images = resampler.finish();
    // A resampler that could not make every frame could not hold them.
    if (decoded && images.size() != sizes.size()) problem.fail(DecodeProblem::Kind::NotEnoughMemory);
    if (!problem.ok()) {
        result.error = describe(problem);
        return result;
    }
    for (size_t i = 0; i < sizes.size(); ++i) result.frames[sizes[i]] = std::move(images[i]);
    if (colour.fed_display_p3()) {
        std::vector<QImage> wide = display_p3.finish();
        if (wide.size() == sizes.size())
            for (size_t i = 0; i < sizes.size(); ++i) result.display_p3[sizes[i]] = std::move(wide[i]);
    }
    result.colour = colour.outcome();
    result.note = result.colour.words();
    const int side = resampler.canvas_size().width();
    if (side <= MAX_FRAME_SIDE) result.locked.insert(side);
    return result;
}

OpenResult open_picture(const QByteArray& data, PictureDecoder decode, FrameScope scope, std::stop_token cancel,
                        bool keep_display_p3, const DecodeBudget& budget) {
    return open_picture_with(
        data,
        [decode, pixels = budget.pixels](const QByteArray& bytes, RowSink& sink, DecodeProblem* problem) {
            return decode(bytes, sink, problem, pixels);
        },
        scope, std::move(cancel), keep_display_p3, budget.canvas_pixels);
}

OpenResult open_picture(QIODevice& png_file, FrameScope scope, std::stop_token cancel, bool keep_display_p3) {
    const DecodeBudget budget;
    return open_picture_with(
        &png_file,
        [](QIODevice* file, RowSink& sink, DecodeProblem* problem) { return decode_png_file(*file, sink, problem); },
        scope, std::move(cancel), keep_display_p3, budget.canvas_pixels);
}

}  // namespace

FrameMap frames_from_images(const std::vector<QImage>& images, FrameScope scope, std::set<int>* taken,
                            qint64 canvas_pixels) {
    // The side map: of several images of one side, the later wins. A square beyond the budget
    // is no source.
    std::map<int, QImage> by_side;
    for (const QImage& image : images) {
        const qint64 side = std::max(image.width(), image.height());
        if (!image.isNull() && side * side <= canvas_pixels) by_side[int(side)] = image;
    }
    FrameMap frames;
    if (taken) taken->clear();
    if (by_side.empty()) return frames;

    for (const auto& [side, image] : by_side) {
        if (side > MAX_FRAME_SIDE) break;
        frames[side] = to_rgba(square_on_transparent(image));
        if (taken) taken->insert(side);
    }
    // The missing standard sizes, from the widest picture centred on its square, in one pass
    // over its rows. A save regenerates every one of them but the largest, so ForSave makes
    // only that one.
    std::vector<int> missing;
    for (int s : ALL_SIZES) {
        if (frames.count(s)) {
            if (scope == FrameScope::ForSave) break;
            continue;
        }
        missing.push_back(s);
        if (scope == FrameScope::ForSave) break;
    }
    if (missing.empty()) return frames;
    LanczosSink sink(squares(missing), true);
    feed_image(by_side.rbegin()->second, sink);
    std::vector<QImage> made = sink.finish();
    for (size_t i = 0; i < made.size(); ++i) frames[missing[i]] = std::move(made[i]);
    return frames;
}

namespace {

// The storage that an entry with faults is made again in: its own, but a 256 image as PNG when
// its own is a bitmap of 8 bits or fewer, which Windows does not read at 256.
EntryStorage remade_storage(const IcoEntry& e) {
    if (!e.storage.is_png() && e.storage.bits_per_pixel <= 8 && std::max(e.rank.width, e.rank.height) == ICO_MAX_SIDE)
        return EntryStorage::png();
    return e.storage;
}

// Of each side the richest entry that can be read: side -> directory index.
std::map<qint64, size_t> richest_readable(const IcoContents& ico) {
    std::vector<IcoEntryRank> ranks;
    for (const IcoEntry& e : ico.entries)
        if (e.readable()) ranks.push_back(e.rank);
    std::map<qint64, size_t> richest;
    for (const auto& [side, at] : richest_by_side(ranks)) richest[side] = size_t(ranks[at].index);
    return richest;
}

// An icon gives exactly the sizes it holds: of each side from 1 to 256 its richest entry is
// the frame, taken as it is (centred on its square) and locked, and the side's other entries
// are its variants. Every entry keeps its bytes, so that Save writes back what is unchanged;
// but an entry that cannot be read is left out, and one whose bytes have faults is made again
// from its picture (both said in `left_out` and `remade`). A cursor's hotspot outside its image
// is moved inside it. Refused only when no entry can be read.
// An icon with only larger images gives the standard sizes from the widest, as a picture does.
OpenResult open_icon(const QByteArray& data, FrameScope scope, const DecodeBudget& budget, IcoContents* contents) {
    OpenResult result;
    result.is_ico = true;
    IcoContents& ico = *contents;
    ico = read_ico(data, icon_entries_needed(data), budget);
    if (!ico.ok()) {
        result.error = ico.problem->describe();
        return result;
    }
    std::map<qint64, size_t> richest = richest_readable(ico);
    // The headers chose an entry that cannot be read: the next richest of its side is the frame.
    std::vector<bool> frames_needed(ico.entries.size(), false);
    bool missing = false;
    for (const auto& [side, at] : richest) {
        // Of sides larger than a frame only the greatest, and only when there is no frame.
        if (side > MAX_FRAME_SIDE && (richest.begin()->first <= MAX_FRAME_SIDE || side != richest.rbegin()->first))
            continue;
        frames_needed[at] = true;
        missing = missing || ico.entries[at].image.isNull();
    }
    if (missing) ico = read_ico(data, frames_needed, budget);
    result.is_cursor = ico.is_cursor;
    const int count = int(ico.entries.size());
    SentenceList left_out, remade;
    // Entries that share their data share what is made of it.
    std::map<int, std::pair<EntryStorage, QByteArray>> made;
    for (IcoEntry& e : ico.entries) {
        if (!e.readable()) {
            left_out.add(e.problem);
            continue;
        }
        if (!e.faults.empty() && !e.image.isNull()) {
            const auto same = e.same_as >= 0 ? made.find(e.same_as) : made.end();
            if (same != made.end()) {
                std::tie(e.storage, e.bytes) = same->second;
            } else {
                e.storage = remade_storage(e);
                e.bytes = encode_ico_entry(e.image, e.storage);
                made[e.rank.index] = {e.storage, e.bytes};
            }
            for (const QString& fault : e.faults)
                remade.add(QStringLiteral("Made again from its picture: %1.").arg(fault));
        }
        if (ico.is_cursor && !e.image.isNull() &&
            (e.hotspot.x() >= e.image.width() || e.hotspot.y() >= e.image.height())) {
            const QPoint inside(std::min(e.hotspot.x(), e.image.width() - 1),
                                std::min(e.hotspot.y(), e.image.height() - 1));
            remade.add(QStringLiteral("The hotspot of image %1 of %2 (%3,%4) lies outside its %5 × %6 "
                                      "picture: it is moved to %7,%8.")
                           .arg(e.rank.index + 1)
                           .arg(count)
                           .arg(e.hotspot.x())
                           .arg(e.hotspot.y())
                           .arg(e.image.width())
                           .arg(e.image.height())
                           .arg(inside.x())
                           .arg(inside.y()));
            e.hotspot = inside;
        }
    }
    result.left_out = left_out.take();
    result.remade = remade.take();
    std::vector<QImage> images;  // for an icon without frames
    for (const auto& [side, at] : richest) {
        const IcoEntry& e = ico.entries[at];
        if (e.image.isNull()) continue;
        if (side > MAX_FRAME_SIDE) {
            images.push_back(e.image);
            continue;
        }
        const QImage frame = to_rgba(square_on_transparent(e.image));
        result.frames[int(side)] = frame;
        result.locked.insert(int(side));
        result.storage[int(side)] = {{e.storage, e.bytes}, {}, frame};
        if (ico.is_cursor) result.hotspots[int(side)] = e.hotspot;
    }
    // Every other entry that can be read is a variant of its side's frame, whatever its twins.
    for (const IcoEntry& e : ico.entries) {
        if (!e.readable()) continue;
        const auto record = result.storage.find(int(e.rank.side()));
        if (record != result.storage.end() && richest.at(e.rank.side()) != size_t(e.rank.index))
            record->second.variants.push_back({e.storage, e.bytes});
    }
    if (result.frames.empty()) {
        result.storage.clear();
        result.hotspots.clear();
        result.frames = frames_from_images(images, scope, &result.locked, budget.canvas_pixels);
    }
    if (result.frames.empty()) result.error = QStringLiteral("The file contains no images.");
    return result;
}

// Every frame of a vector picture is rendered from it at its own side, never resampled.
OpenResult open_vector(const SvgInput& svg, const std::vector<int>& vector_sizes, std::stop_token cancel) {
    OpenResult result;
    if (!svg.ok()) {
        result.error = svg.problem->describe();
        return result;
    }
    const std::vector<int> sides =
        vector_sizes.empty() ? std::vector<int>(ALL_SIZES.begin(), ALL_SIZES.end()) : vector_sizes;
    Result<SvgFrames, SvgProblem> rendered = render_svg(svg.text, sides, cancel);
    if (cancel.stop_requested()) return cancelled_open();
    if (!rendered.ok()) {
        result.error = rendered.problem().describe();
        return result;
    }
    for (auto& [side, frame] : *rendered) {
        result.locked.insert(side);
        result.frames[side] = std::move(frame);
    }
    result.is_vector = true;
    result.vector = svg.text;
    return result;
}
}  // namespace

OpenResult open_frames_from_data(const QByteArray& data, FrameScope scope, const std::vector<int>& vector_sizes,
                                 std::stop_token cancel, bool keep_display_p3, const DecodeBudget& budget) {
    const ImageFormat format = sniff_format(data);
    if (cancel.stop_requested()) return cancelled_open();
    if (format == ImageFormat::Svg) return open_vector(read_svg_input(data), vector_sizes, cancel);
    if (format == ImageFormat::Program) return open_program_choice(data, scope, cancel);
    // The editor opens an animation as its frames; a save straight away takes its first picture.
    if (scope == FrameScope::All && opens_as_animation(data, format))
        return open_animation(data, format, cancel, budget);
    if (const PictureDecoder decode = picture_decoder(format))
        return open_picture(data, decode, scope, cancel, keep_display_p3, budget);
    if (format == ImageFormat::Ico) {
        IcoContents contents;
        OpenResult result = open_icon(data, scope, budget, &contents);
        if (cancel.stop_requested()) return cancelled_open();
        // The checker works on what the reader found: the file is decoded once.
        if (scope == FrameScope::All && result.ok()) result.findings = check_ico(data, &contents);
        return result;
    }
    OpenResult result;
    DecodedImages decoded = decode_image_data(data, IconEntries::ForFrames, budget);
    if (cancel.stop_requested()) return cancelled_open();
    if (!decoded.ok()) {
        result.error = decoded.error;
        return result;
    }
    if (decoded.images.empty()) {
        result.error = QStringLiteral("The file contains no images.");
        return result;
    }
    result.is_ico = decoded.is_ico;
    result.is_cursor = decoded.is_cursor;
    result.is_icns = decoded.is_icns;
    result.note = decoded.note;
    SentenceList left_out;
    for (const QString& problem : decoded.problems) left_out.add(problem);
    result.left_out = left_out.take();
    result.frames = frames_from_images(decoded.images, scope, &result.locked, budget.canvas_pixels);
    // The checker works on what the reader found: the file is decoded once.
    if (scope == FrameScope::All && result.is_icns) result.findings = check_icns(data, &decoded);
    return result;
}

bool sniff_input(InputFile& file, ImageFormat* format, QString* error, QByteArray* first_bytes) {
    constexpr qint64 kHeadBytes = 64 * 1024;
    QByteArray own;
    QByteArray& head = first_bytes ? *first_bytes : own;
    const auto read_head = [&](qint64 length) {
        FileResult<QByteArray> read = file.read_head(length);
        if (!read) {
            *error = read.problem().describe();
            return false;
        }
        head = std::move(read).value();
        return true;
    };
    if (!read_head(kHeadBytes)) return false;
    *format = sniff_format(head);
    // An SVG's root element may come after a long prolog: as far as an SVG file may go.
    if (*format == ImageFormat::Unknown && file.device().size() > head.size() && could_start_svg(head)) {
        if (!read_head(MAX_SVG_FILE_BYTES + 1)) return false;
        *format = sniff_format(head);
    }
    if (*format != ImageFormat::Unknown || head.isEmpty()) return true;  // an empty file is said so later
    *error = not_an_icon_sentence(ImageFormat::Unknown);
    return false;
}

bool read_input(InputFile& file, ImageFormat format, QByteArray* data, QString* error) {
    // An SVG larger than its cap is refused in its own words once its first bytes beyond the cap are in.
    const auto taken = [&](FileResult<QByteArray> read) {
        if (!read) {
            *error = read.problem().describe();
            return false;
        }
        *data = std::move(read).value();
        return true;
    };
    if (format == ImageFormat::Svg) return taken(file.read_head(MAX_SVG_FILE_BYTES + 1));
    const qint64 size = file.device().size();
    if (size > MAX_WHOLE_READ_BYTES) {
        *error = QStringLiteral(
                     "The file is too large to open (%1 bytes): it is read whole, and no file of its kind "
                     "is read beyond %2 MB.")
                     .arg(size)
                     .arg(MAX_WHOLE_READ_BYTES / (1024 * 1024));
        return false;
    }
    return taken(file.read_all(MAX_WHOLE_READ_BYTES));
}

namespace {
OpenResult read_frames(const QString& path, FrameScope scope, const std::vector<int>& vector_sizes,
                       std::stop_token cancel, bool keep_display_p3) {
    OpenResult result;
    InputFile file;
    ImageFormat format = ImageFormat::Unknown;
    if (const FileResult<> opened = file.open(path); !opened) {
        result.error = opened.problem().describe();
        return result;
    }
    if (!sniff_input(file, &format, &result.error)) return result;
    // A PNG is decoded straight from the file; should that fail, the whole data is read and
    // decoded again below, so that the message names the fault as it always does.
    // (An animated PNG is read whole, as its frames: its first bytes tell.)
    if (format == ImageFormat::Png &&
        !(scope == FrameScope::All && opens_as_animation(file.device().peek(64 * 1024), format))) {
        result = open_picture(file.device(), scope, cancel, keep_display_p3);
        if (result.error.isEmpty() || cancel.stop_requested()) return result;
        const QString streamed = result.error;
        result = {};
        if (file.device().size() > MAX_WHOLE_READ_BYTES) {
            result.error = streamed;
            return result;
        }
    }
    QByteArray data;
    if (!read_input(file, format, &data, &result.error)) return result;
    return open_frames_from_data(data, scope, vector_sizes, cancel, keep_display_p3);
}
}  // namespace

QString name_open_error(const QString& path, const QString& description) {
    const QString shown = QDir::toNativeSeparators(path);
    if (path.isEmpty() || description.contains(QStringLiteral("“%1”").arg(shown))) return description;
    // "The file is damaged." -> "Cannot open “a.ico”: the file is damaged."; an initial
    // acronym ("PNG data ...") keeps its capitals.
    QString rest = description;
    if (rest.size() > 1 && rest[0].isUpper() && rest[1].isLower()) rest[0] = rest[0].toLower();
    return QStringLiteral("Cannot open “%1”: %2").arg(shown, rest);
}

OpenResult open_frames(const QString& path, FrameScope scope, const std::vector<int>& vector_sizes,
                       std::stop_token cancel, bool keep_display_p3) {
    OpenResult result = read_frames(path, scope, vector_sizes, cancel, keep_display_p3);
    if (!result.ok() && result.error != kOpenCancelled) result.error = name_open_error(path, result.error);
    return result;
}

}  // namespace glimmer
