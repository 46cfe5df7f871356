// The pictures of an export: the art at every size and the images composed from it.
#include "export/export_art.h"

#include <algorithm>
#include <cmath>

#include "document/rgba.h"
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

int maskable_art_side(const QImage& largest, int side) {
    const int most = int(std::floor(0.8 * side));
    const double radius = art_radius(to_rgba(largest));
    if (radius <= 0) return most;
    return std::clamp(int(std::floor((0.4 * side - kMaskableMargin) / radius)), 1, most);
}

ExportArt make_art(const ExportSource& source, const ExportPlan& plan, std::stop_token cancel) {
    ExportArt result;
    std::vector<int> rendered;
    std::vector<QSize> resampled;
    for (const auto& [side, origin] : plan.art) {
        switch (origin) {
            case SizeOrigin::Frame:
                result.art[side] = source.frames.at(side);
                break;
            case SizeOrigin::Vector:
                rendered.push_back(side);
                break;
            case SizeOrigin::Resampled:
            case SizeOrigin::Enlarged:
                resampled.emplace_back(side, side);
                break;
        }
    }
    if (!rendered.empty()) {
        SvgFrames frames = render_svg(source.vector, rendered, cancel);
        if (cancel.stop_requested()) {
            result.error = kExportCancelled;
            return result;
        }
        if (!frames.ok()) {
            result.error = frames.error;
            return result;
        }
        result.art.merge(frames.frames);
    }
    if (!resampled.empty()) {
        LanczosSink sink(resampled);
        feed_image(source.frames.begin()->second, sink);
        std::vector<QImage> made = sink.finish();
        if (made.size() != resampled.size()) {
            result.error = QStringLiteral("There is not enough memory to make the icon's sizes.");
            return result;
        }
        for (size_t i = 0; i < made.size(); ++i) result.art[resampled[i].width()] = std::move(made[i]);
    }
    return result;
}

QImage compose_image(const ExportImage& image, const QImage& art, const QColor& background) {
    if (image.art == image.side && !image.on_background) return art;
    const Rgba fill = image.on_background ? Rgba{uint8_t(background.red()), uint8_t(background.green()),
                                                 uint8_t(background.blue()), 255}
                                          : Rgba{};
    QImage out(image.side, image.side, QImage::Format_RGBA8888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) set_pixel(out, x, y, fill);
    const int offset = int(centred_margin(image.side, image.art));
    for (int y = 0; y < image.art; ++y) {
        for (int x = 0; x < image.art; ++x) {
            const Rgba c = pixel_at(art, x, y);
            if (!image.on_background) {
                set_pixel(out, offset + x, offset + y, c);
                continue;
            }
            const auto over = [&](int channel, int under) {
                return uint8_t((channel * c.a + under * (255 - c.a) + 127) / 255);
            };
            set_pixel(out, offset + x, offset + y, {over(c.r, fill.r), over(c.g, fill.g), over(c.b, fill.b), 255});
        }
    }
    return out;
}

}  // namespace glimmer
