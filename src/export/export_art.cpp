// The pictures of an export: the art at every size and the images composed from it.
#include "export/export_art.h"

#include <algorithm>
#include <cmath>

#include <QtEndian>
#include <cstring>
#include <functional>

#include "document/composite.h"
#include "document/derive.h"
#include "document/rgba.h"
#include "export/export_layers.h"
#include "resample/lanczos.h"
#include "resample/square.h"
#include "svg/svg_render.h"

namespace glimmer {

namespace {

// Output pixels that Lanczos (three lobes) and centring may spread the art's edge by.
constexpr double kMaskableMargin = 4;

// The distance from the centre of `image` to the farthest corner of a pixel that is not fully
// transparent, as a fraction of the side; 0 for a fully transparent image.
double art_radius(const QImage& image) {
    const double centre = image.width() / 2.0;
    double farthest = 0;
    const auto reach = [&](int at) { return std::max(std::abs(at - centre), std::abs(at + 1 - centre)); };
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int left = 0;
        while (left < image.width() && row[4 * left + 3] == 0) ++left;
        if (left == image.width()) continue;
        int right = image.width() - 1;
        while (row[4 * right + 3] == 0) --right;
        const double dx = std::max(reach(left), reach(right));
        farthest = std::max(farthest, std::hypot(dx, reach(y)));
    }
    return farthest / image.width();
}

}  // namespace

double safe_art_fraction(const QImage& largest, double radius, double most) {
    const double reach = art_radius(to_rgba(largest));
    if (reach <= 0) return most;
    return std::clamp((radius - kMaskableMargin / 512) / reach, 0.0, most);
}

int maskable_art_side(const QImage& largest, int side) {
    const int most = int(std::floor(0.8 * side));
    const double radius = art_radius(to_rgba(largest));
    if (radius <= 0) return most;
    return std::clamp(int(std::floor((0.4 * side - kMaskableMargin) / radius)), 1, most);
}

namespace {

// `from` resized with Lanczos to each of `sides` (squares) in one pass, into `into` under
// `key(side)`; false when memory ran out.
template <typename Key>
bool resample_into(const QImage& from, const std::vector<int>& sides, std::map<Key, QImage>& into,
                   const std::function<Key(int)>& key) {
    if (sides.empty()) return true;
    std::vector<QSize> sizes;
    for (int side : sides) sizes.emplace_back(side, side);
    LanczosSink sink(sizes);
    feed_image(from, sink);
    std::vector<QImage> made = sink.finish();
    if (made.size() != sizes.size()) return false;
    for (size_t i = 0; i < made.size(); ++i) into[key(sides[i])] = std::move(made[i]);
    return true;
}

bool resample_sides(const QImage& from, const std::vector<int>& sides, std::map<int, QImage, std::greater<int>>& art) {
    std::map<int, QImage> made;
    if (!resample_into<int>(from, sides, made, [](int side) { return side; })) return false;
    for (auto& [side, image] : made) art[side] = std::move(image);
    return true;
}

const QString kOutOfMemory = QStringLiteral("There is not enough memory to make the icon's sizes.");

bool same_pixels(const QImage& a, const QImage& b) {
    return a.size() == b.size() && to_rgba(a) == to_rgba(b);
}

QImage filled(int width, int height, Rgba colour) {
    QImage out(width, height, QImage::Format_RGBA8888);
    const quint32 value =
        quint32(colour.r) | quint32(colour.g) << 8 | quint32(colour.b) << 16 | quint32(colour.a) << 24;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        if (value == 0) {
            std::memset(row, 0, size_t(width) * 4);
        } else {
            const quint32 native = qFromLittleEndian(value);
            std::fill(row, row + width, native);
        }
    }
    return out;
}

Rgba rgba_of(const QColor& colour, int alpha = 255) {
    return {uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()), uint8_t(alpha)};
}

// The pictures of the one layer of a plain document at every side the views need: the frames,
// the vector's renderings, Lanczos from the largest frame.
struct PlainArt {
    std::map<int, QImage, std::greater<int>> art;
    std::set<int> drawn;
    QString error;
};

PlainArt make_plain_art(const ExportSource& source, const ExportPlan& plan, const std::set<int>& needed,
                        std::stop_token cancel) {
    PlainArt result;
    std::vector<int> rendered;
    std::vector<int> resampled;
    for (int side : needed) {
        const auto found = plan.art.find(side);
        const SizeOrigin origin = found == plan.art.end() ? SizeOrigin::Resampled : found->second;
        switch (origin) {
            case SizeOrigin::Frame:
                result.art[side] = source.frames.at(side);
                break;
            case SizeOrigin::Vector:
                if (const auto done = source.rendered.find(side); done != source.rendered.end())
                    result.art[side] = done->second;
                else
                    rendered.push_back(side);
                break;
            case SizeOrigin::Resampled:
            case SizeOrigin::Enlarged:
                resampled.push_back(side);
                break;
        }
    }
    std::sort(rendered.begin(), rendered.end(), std::greater<int>());
    // What was not rendered in advance (the art inside a safe zone, whose side depends on the
    // art's own shape) comes from the largest rendering when there is a larger one: starting
    // the renderer again would cost more than the whole rest of the export, and Lanczos from a
    // rendering twice as wide or more gives the same picture to the eye.
    if (!rendered.empty() && !source.rendered.empty() && source.rendered.begin()->first >= 2 * rendered.front()) {
        if (!resample_sides(source.rendered.begin()->second, rendered, result.art)) {
            result.error = kOutOfMemory;
            return result;
        }
        rendered.clear();
    }
    // Whether the 16 and 32 of a document with a vector were drawn by hand: favicon.html then
    // leaves the SVG out. A side the converter rendered in advance is compared with that
    // rendering; the others are rendered with the rest, in the same run.
    std::vector<int> compared;
    const bool has_html = std::any_of(plan.files.begin(), plan.files.end(),
                                      [](const ExportFile& file) { return file.content == ExportContent::Html; });
    if (!source.vector.isEmpty() && has_html) {
        for (int side : {16, 32}) {
            const auto frame = source.frames.find(side);
            if (frame == source.frames.end()) continue;
            if (const auto done = source.rendered.find(side); done != source.rendered.end()) {
                if (!same_pixels(frame->second, done->second)) result.drawn.insert(side);
            } else {
                compared.push_back(side);
                if (std::find(rendered.begin(), rendered.end(), side) == rendered.end()) rendered.push_back(side);
            }
        }
    }
    if (!rendered.empty()) {
        Result<SvgFrames, SvgProblem> made = render_svg(source.vector, rendered, cancel);
        if (cancel.stop_requested()) {
            result.error = kExportCancelled;
            return result;
        }
        if (!made.ok()) {
            result.error = made.problem().describe();
            return result;
        }
        SvgFrames& frames = *made;
        for (int side : compared) {
            // The art of that side is the frame itself: the rendering served the comparison only.
            if (!same_pixels(source.frames.at(side), frames.at(side))) result.drawn.insert(side);
            frames.erase(side);
        }
        for (auto& [side, image] : frames) result.art[side] = std::move(image);
    }
    if (!resample_sides(source.frames.begin()->second, resampled, result.art)) result.error = kOutOfMemory;
    return result;
}

// A stack of layers made at every side of `needed` it lacks (up to MAX_FRAME_SIDE): each raster
// layer from its largest picture with Lanczos, each vector layer rendered at the sides it lacks.
bool extend_stack(LayerStack& stack, const std::set<int>& needed, QString* error, std::stop_token cancel) {
    std::vector<int> missing;
    for (int side : needed)
        if (side <= MAX_FRAME_SIDE && !stack.has_size(side)) missing.push_back(side);
    std::map<int, std::map<LayerId, QImage>> pictures;  // side -> layer -> picture
    for (const Layer& layer : stack.layers()) {
        if (layer.kind != LayerKind::Raster || missing.empty()) continue;
        const QImage& largest = layer.pictures.begin()->second;
        const LayerId id = layer.id;
        std::map<int, QImage> made;
        if (!resample_into<int>(largest, missing, made, [](int side) { return side; })) {
            *error = kOutOfMemory;
            return false;
        }
        for (auto& [side, image] : made) pictures[side][id] = std::move(image);
    }
    for (int side : missing) stack.add_size(side, pictures[side]);
    for (const Layer& layer : std::vector<Layer>(stack.layers())) {
        if (layer.kind != LayerKind::Vector) continue;
        std::vector<int> sides;
        for (int side : stack.sizes())
            if (!layer.pictures.count(side)) sides.push_back(side);
        if (sides.empty()) continue;
        const Result<SvgFrames, SvgProblem> frames = render_svg(layer.svg, sides, cancel);
        if (cancel.stop_requested()) {
            *error = kExportCancelled;
            return false;
        }
        if (!frames.ok()) {
            *error = QStringLiteral("The layer “%1”: %2").arg(layer.name, frames.problem().describe());
            return false;
        }
        for (const auto& [side, image] : *frames) stack.set_picture(layer.id, side, image);
    }
    return true;
}

// The picture of `key` from a stack that has its side.
QImage view_of(const LayerStack& stack, const ExportArtKey& key, Appearance appearance) {
    switch (key.view) {
        case ExportView::Flat:
            return composite(stack, key.side, {appearance, RoleChoice::PlateAndArt});
        case ExportView::Art:
            return composite(stack, key.side, {appearance, RoleChoice::ArtOnly});
        case ExportView::Plate:
            return composite(stack, key.side, {appearance, RoleChoice::PlateOnly});
        case ExportView::DarkArt:
            return composite(stack, key.side, {Appearance::Dark, RoleChoice::ArtOnly});
        case ExportView::Mono:
            return composite(stack, key.side, {Appearance::Mono, RoleChoice::ArtOnly});
        case ExportView::Tinted:
            return tinted_composite(stack, key.side);
        case ExportView::Layer: {
            const Layer* layer = stack.find(key.layer);
            if (!layer) return {};
            if (layer->kind == LayerKind::Colour)
                return filled(key.side, key.side, layer->colour_in(Appearance::Default));
            return stack.picture(key.layer, key.side);
        }
        case ExportView::Nothing:
            break;
    }
    return {};
}

}  // namespace

const QImage& ExportArt::at(const ExportArtKey& key) const {
    static const QImage none;
    const auto found = pictures.find(key);
    return found == pictures.end() ? none : found->second;
}

ExportArtKey canonical_key(ExportArtKey key, const LayerStack& stack, Appearance appearance) {
    if (key.view == ExportView::DarkArt &&
        (appearance == Appearance::Dark || (appearance == Appearance::Default && !has_dark(stack))))
        key.view = ExportView::Art;
    if (key.view == ExportView::Layer && is_plain_stack(stack) && appearance != Appearance::Mono)
        key.view = ExportView::Art;
    if (key.view == ExportView::Art && !has_plate(stack, appearance)) key.view = ExportView::Flat;
    if (key.view != ExportView::Layer) key.layer = 0;
    return key;
}

ExportArt make_art(const ExportSource& source, const ExportRequest& request, const ExportPlan& plan,
                   std::stop_token cancel) {
    ExportArt result;
    const LayerStack stack = export_stack(source);
    const Appearance appearance = request.appearance;
    std::set<ExportArtKey> keys;
    for (const ExportArtKey& key : plan.views)
        if (key.view != ExportView::Nothing) keys.insert(canonical_key(key, stack, appearance));

    if (is_plain_stack(stack)) {
        std::set<int> sides;
        for (const ExportArtKey& key : keys)
            if (key.view != ExportView::Plate) sides.insert(key.side);
        PlainArt art = make_plain_art(source, plan, sides, cancel);
        if (!art.error.isEmpty()) {
            result.error = art.error;
            return result;
        }
        result.drawn = std::move(art.drawn);
        const AppearanceSettings& settings = stack.settings();
        for (const ExportArtKey& key : keys) {
            const auto found = art.art.find(key.side);
            if (found == art.art.end()) continue;  // a plate: there is none
            const QImage& picture = found->second;
            const bool mono =
                key.view == ExportView::Mono ||
                (appearance == Appearance::Mono && (key.view == ExportView::Flat || key.view == ExportView::Art));
            if (mono)
                result.pictures[key] = derive_mono(picture, settings.mono_threshold, settings.mono_colour);
            else if (key.view == ExportView::Tinted)
                result.pictures[key] = derive_tinted(picture);
            else if (key.view != ExportView::Plate)
                result.pictures[key] = picture;
        }
        return result;
    }

    std::set<int> sides;
    for (const ExportArtKey& key : keys) sides.insert(std::min(key.side, MAX_FRAME_SIDE));
    LayerStack extended = stack;
    if (!extend_stack(extended, sides, &result.error, cancel)) return result;
    std::map<ExportArtKey, QImage> larger;  // views above MAX_FRAME_SIDE, made last
    for (const ExportArtKey& key : keys) {
        if (key.side > MAX_FRAME_SIDE) continue;
        QImage picture = view_of(extended, key, appearance);
        if (!picture.isNull()) result.pictures[key] = std::move(picture);
    }
    for (const ExportArtKey& key : keys) {
        if (key.side <= MAX_FRAME_SIDE) continue;
        const ExportArtKey from{key.view, MAX_FRAME_SIDE, key.layer};
        QImage base = result.pictures.count(from) ? result.pictures.at(from) : view_of(extended, from, appearance);
        if (base.isNull()) continue;
        std::map<ExportArtKey, QImage> made;
        if (!resample_into<ExportArtKey>(base, {key.side}, made, [&](int side) {
                return ExportArtKey{key.view, side, key.layer};
            })) {
            result.error = kOutOfMemory;
            return result;
        }
        larger.merge(made);
    }
    result.pictures.merge(larger);
    return result;
}

namespace {

// `src` placed with its corner at (x0, y0) over `dst` (the part of it inside `dst`), exactly as
// composite.h composites a layer at full opacity; straight alpha.
void over_in_place(QImage& dst, const QImage& src, int x0, int y0) {
    const QRect into = QRect(x0, y0, src.width(), src.height()).intersected(dst.rect());
    if (into.isEmpty()) return;
    QImage placed = filled(dst.width(), dst.height(), {});
    for (int y = into.top(); y <= into.bottom(); ++y)
        std::memcpy(placed.scanLine(y) + 4 * into.left(), src.constScanLine(y - y0) + 4 * (into.left() - x0),
                    size_t(into.width()) * 4);
    composite_over(dst, placed, FULL_OPACITY, into);
}

// `src` copied with its corner at (x0, y0) into `dst`, the part of it inside `dst`.
void copy_in_place(QImage& dst, const QImage& src, int x0, int y0) {
    const QRect into = QRect(x0, y0, src.width(), src.height()).intersected(dst.rect());
    for (int y = into.top(); y <= into.bottom(); ++y)
        std::memcpy(dst.scanLine(y) + 4 * into.left(), src.constScanLine(y - y0) + 4 * (into.left() - x0),
                    size_t(into.width()) * 4);
}

// The coverage of a pixel by the disc inscribed in a `width` × `height` picture, from 16 samples.
int disc_coverage(int x, int y, int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0, r = std::min(width, height) / 2.0;
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
            const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
            inside += (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
        }
    return inside;
}

}  // namespace

QImage compose_image(const ExportImage& image, const ExportArt& art, const LayerStack& stack,
                     const ExportRequest& request) {
    const Appearance appearance = request.appearance;
    const int width = image.picture_width(), height = image.side;
    const QImage* picture = nullptr;
    if (image.view != ExportView::Nothing) {
        picture = &art.at(canonical_key({image.view, image.art, image.layer}, stack, appearance));
        if (picture->isNull()) return {};
    }
    // The plain case first: the art as it is, or alone on transparency.
    if (picture && !image.on_plate && !image.on_background && image.mask == ExportMask::None && !image.black &&
        image.art == width && image.art == height)
        return *picture;
    const Rgba background = rgba_of(request.background);
    QImage out;
    if (image.on_plate) {
        const int plate_side = std::max(width, height);
        const std::optional<Rgba> colour = plate_colour(stack, appearance);
        const QImage& plate = art.at(canonical_key({ExportView::Plate, plate_side, 0}, stack, appearance));
        if (colour)
            out = filled(width, height, *colour);
        else if (plate.isNull())
            out = filled(width, height, background);
        else
            out = to_rgba(plate).copy((plate_side - width) / 2, (plate_side - height) / 2, width, height);
    } else {
        out = filled(width, height, {});
    }
    if (picture) {
        const int x0 = int(centred_margin(width, image.art)), y0 = int(centred_margin(height, image.art));
        if (image.on_plate)
            over_in_place(out, *picture, x0, y0);
        else
            copy_in_place(out, *picture, x0, y0);
    }
    if (image.mask == ExportMask::Circle) {
        for (int y = 0; y < height; ++y) {
            uchar* row = out.scanLine(y);
            for (int x = 0; x < width; ++x)
                row[4 * x + 3] = uchar((row[4 * x + 3] * disc_coverage(x, y, width, height) + 8) / 16);
        }
    }
    if (image.black) {
        for (int y = 0; y < height; ++y) {
            uchar* row = out.scanLine(y);
            for (int x = 0; x < width; ++x) row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
        }
    }
    if (image.on_background) {
        for (int y = 0; y < height; ++y) {
            uchar* row = out.scanLine(y);
            for (int x = 0; x < width; ++x) {
                uchar* p = row + 4 * x;
                const int a = p[3];
                const auto over = [&](int channel, int under) {
                    return uchar((channel * a + under * (255 - a) + 127) / 255);
                };
                p[0] = over(p[0], background.r);
                p[1] = over(p[1], background.g);
                p[2] = over(p[2], background.b);
                p[3] = 255;
            }
        }
    }
    return out;
}

}  // namespace glimmer
