#include "editing/backdrop.h"

#include <algorithm>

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

QImage enlarged_over_backdrop(const QImage& frame, int zoom, const Backdrop& backdrop) {
    const QImage source = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(source.width() * zoom, source.height() * zoom, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (zoom == 1)
                line[x] = over(row[x], backdrop_at(backdrop, x, y));
            else
                fill_over_backdrop(out, QRect(x * zoom, y * zoom, zoom, zoom), {0, 0}, row[x], backdrop);
        }
    }
    return out;
}

}  // namespace glimmer
