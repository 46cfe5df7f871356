#include "editing/backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "editing/pointer_map.h"

namespace glimmer {

QString Backdrop::to_text() const {
    return kind == Kind::Checkerboard ? QStringLiteral("checkerboard") : color.name(QColor::HexRgb);
}

Backdrop Backdrop::from_text(const QString& text) {
    if (text.startsWith(QLatin1Char('#')) && text.size() == 7 && QColor::isValidColorName(text))
        return solid(QColor::fromString(text));
    return checkerboard();
}

QRgb backdrop_at(const Backdrop& backdrop, int x, int y) {
    if (backdrop.kind == Backdrop::Kind::Solid) return backdrop.color.rgb();
    return ((floor_div(x, kCheckerSquare) + floor_div(y, kCheckerSquare)) & 1) ? kCheckerDark : kCheckerLight;
}

void fill_over_backdrop(QImage& target, const QRect& area, QPoint origin, QRgb premultiplied,
                        const Backdrop& backdrop) {
    const QRect clipped = area & target.rect();
    if (clipped.isEmpty()) return;
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    auto fill = [&](int x0, int y0, int x1, int y1, QRgb color) {
        for (int y = y0; y < y1; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(line + x0, line + x1, color);
        }
    };
    const int right = clipped.right() + 1;
    const int bottom = clipped.bottom() + 1;
    if (qAlpha(premultiplied) == 255 || backdrop.kind == Backdrop::Kind::Solid) {
        fill(clipped.left(), clipped.top(), right, bottom, over(premultiplied, backdrop_at(backdrop, 0, 0)));
        return;
    }
    // Square by square: the part of the area within one square takes one colour.
    auto square_end = [](int pos, int start) {
        return start + (floor_div(pos - start, kCheckerSquare) + 1) * kCheckerSquare;
    };
    for (int y = clipped.top(); y < bottom;) {
        const int y_end = std::min(bottom, square_end(y, origin.y()));
        for (int x = clipped.left(); x < right;) {
            const int x_end = std::min(right, square_end(x, origin.x()));
            fill(x, y, x_end, y_end, over(premultiplied, backdrop_at(backdrop, x - origin.x(), y - origin.y())));
            x = x_end;
        }
        y = y_end;
    }
}

void paint_over_backdrop(QImage& target, const QRect& area, QPoint at, const QImage& frame, int zoom,
                         const Backdrop& backdrop, const FinishRow& finish_row) {
    const QRect clip = area & QRect(at, frame.size() * zoom) & target.rect();
    if (clip.isEmpty() || zoom < 1) return;
    QImage converted;
    const QImage* source = &frame;
    if (frame.format() != QImage::Format_ARGB32_Premultiplied && frame.format() != QImage::Format_RGBA8888) {
        converted = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        source = &converted;
    }
    const bool premultiplied = source->format() == QImage::Format_ARGB32_Premultiplied;
    const bool checker = backdrop.kind == Backdrop::Kind::Checkerboard;
    const QRgb solid = checker ? 0 : backdrop.color.rgb();
    // The frame columns in the area, and each one's colour over either backdrop colour.
    const int ix0 = floor_div(clip.left() - at.x(), zoom);
    const int ix1 = floor_div(clip.right() - at.x(), zoom);
    std::vector<QRgb> light(size_t(ix1 - ix0 + 1)), dark(light.size());
    const int width = clip.width();
    std::vector<QRgb> light_row(zoom > 1 ? size_t(width) : 0), dark_row(light_row.size());
    uchar* const bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    for (int y = clip.top(); y <= clip.bottom();) {
        const int iy = floor_div(y - at.y(), zoom);
        const uchar* line = source->constScanLine(iy);
        bool see_through = false;  // a pixel of the row lets the backdrop's squares show
        for (int ix = ix0; ix <= ix1; ++ix) {
            QRgb& l = light[size_t(ix - ix0)];
            QRgb& d = dark[size_t(ix - ix0)];
            QRgb p;
            if (premultiplied) {
                p = reinterpret_cast<const QRgb*>(line)[ix];
            } else {
                const uchar* c = line + 4 * ix;
                p = c[3] == 255 ? qRgb(c[0], c[1], c[2]) : c[3] == 0 ? 0 : qPremultiply(qRgba(c[0], c[1], c[2], c[3]));
            }
            const int alpha = qAlpha(p);
            if (alpha == 255) {
                l = d = p;
            } else if (alpha == 0) {  // over() leaves the backdrop as it is
                l = checker ? kCheckerLight : solid;
                d = checker ? kCheckerDark : solid;
            } else if (!checker) {
                l = d = over(p, solid);
            } else {
                l = over(p, kCheckerLight);
                d = over(p, kCheckerDark);
            }
            see_through |= l != d;
        }
        // The row's colours over the light and the dark squares, device column by column.
        // A row through which no square shows is the same over both: made once, copied whole.
        if (zoom > 1) {
            int x = 0;
            for (int ix = ix0; ix <= ix1; ++ix) {
                const int end = std::min(width, at.x() + (ix + 1) * zoom - clip.left());
                std::fill(light_row.begin() + x, light_row.begin() + end, light[size_t(ix - ix0)]);
                if (see_through) std::fill(dark_row.begin() + x, dark_row.begin() + end, dark[size_t(ix - ix0)]);
                x = end;
            }
        }
        const QRgb* on_light = zoom > 1 ? light_row.data() : light.data();
        const QRgb* on_dark = zoom > 1 ? dark_row.data() : dark.data();
        const int rows_end = std::min(clip.bottom() + 1, at.y() + (iy + 1) * zoom);
        // Each device row of this frame row is one of two: with a light or with a dark square at
        // the area's left edge. Each is made once, square by square, and copied after that.
        QRgb* made[2] = {nullptr, nullptr};
        for (; y < rows_end; ++y) {
            const int parity = floor_div(y - at.y(), kCheckerSquare) & 1;
            QRgb* out = reinterpret_cast<QRgb*>(bits + y * stride) + clip.left();
            if (made[parity]) {
                std::memcpy(out, made[parity], size_t(width) * 4);
                continue;
            }
            if (!see_through) {
                std::memcpy(out, on_light, size_t(width) * 4);
                if (finish_row) finish_row(out - clip.left(), y, clip.left(), clip.right());
                made[0] = made[1] = out;
                continue;
            }
            for (int x = 0; x < width;) {
                const int square = floor_div(x + clip.left() - at.x(), kCheckerSquare);
                const int end = std::min(width, at.x() + (square + 1) * kCheckerSquare - clip.left());
                const QRgb* from = ((square + parity) & 1) ? on_dark : on_light;
                std::memcpy(out + x, from + x, size_t(end - x) * 4);
                x = end;
            }
            if (finish_row) finish_row(out - clip.left(), y, clip.left(), clip.right());
            made[parity] = out;
        }
    }
}

QImage enlarged_over_backdrop(const QImage& frame, int zoom, const Backdrop& backdrop) {
    QImage out(frame.width() * zoom, frame.height() * zoom, QImage::Format_RGB32);
    paint_over_backdrop(out, out.rect(), {0, 0}, frame, zoom, backdrop);
    return out;
}

namespace {
double luminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}
}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor visible_on(const QColor& wanted, const QColor& ground) {
    if (contrast_ratio(wanted, ground) >= kVisibleContrast) return wanted;
    return contrast_ratio(Qt::black, ground) >= contrast_ratio(Qt::white, ground) ? QColor(Qt::black)
                                                                                   : QColor(Qt::white);
}

}  // namespace glimmer
