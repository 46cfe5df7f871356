// Draws one layered document and shows it in its three appearances: writes the document as
// OUT_DIR/badge.glimmer (the README screenshot opens it) and the figure docs/appearances.png,
// its 128 frame in Default, Dark and Mono side by side over a checkerboard.
//
//   cmake --build BUILD --target appearances_figure && BUILD/appearances_figure SOURCE_DIR OUT_DIR
//
// The document: a plate of one colour (white in Default, #1f1f1f in Dark), a badge drawn at
// every size as its art, and a highlight shown in Dark alone; Mono is derived from the art.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "document/composite.h"
#include "layerfile/glimmer_file.h"

using namespace glimmer;

namespace {

QImage drawn(int size, const std::function<void(QPainter&, double unit)>& draw) {
    QImage image(size, size, QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size / 256.0);
    p.end();
    return image;
}

LayerStack badge_document() {
    PictureMap badge, highlight;
    for (int size : ALL_SIZES) {
        badge[size] = drawn(size, [](QPainter& p, double u) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2f, 0x7d, 0xe1));
            p.drawEllipse(QRectF(40 * u, 40 * u, 176 * u, 176 * u));
            QPainterPath star;
            const QPointF points[] = {{128, 62}, {146, 108}, {196, 108}, {156, 138}, {170, 186},
                                      {128, 158}, {86, 186},  {100, 138}, {60, 108},  {110, 108}};
            star.moveTo(points[0] * u);
            for (const QPointF& point : points) star.lineTo(point * u);
            star.closeSubpath();
            p.setBrush(QColor(0xff, 0xd2, 0x3f));
            p.drawPath(star);
        });
        highlight[size] = drawn(size, [](QPainter& p, double u) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 6 * u));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(46 * u, 46 * u, 164 * u, 164 * u));
        });
    }
    LayerStack stack = LayerStack::single(FrameMap(badge.begin(), badge.end()), QStringLiteral("Badge"));
    Layer plate = colour_layer(QStringLiteral("Plate"), {255, 255, 255, 255});
    plate.appearance_colours[size_t(Appearance::Dark)] = Rgba{0x1f, 0x1f, 0x1f, 255};
    stack.insert(0, plate);
    Layer glow = raster_layer(QStringLiteral("Dark rim"), highlight);
    glow.appearances = AppearanceSet{Appearance::Dark};
    stack.append(glow);
    return stack;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: appearances_figure SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const LayerStack stack = badge_document();

    QString error;
    if (!write_glimmer_document(QDir(out).filePath(QStringLiteral("badge.glimmer")), layered_document(stack), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    constexpr int side = 128, pad = 16, label = 22;
    QImage figure(3 * side + 4 * pad, side + 2 * pad + label, QImage::Format_ARGB32);
    figure.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter p(&figure);
    QFont font = p.font();
    font.setPixelSize(13);
    p.setFont(font);
    int x = pad;
    for (const AppearanceInfo& info : APPEARANCES) {
        const QRect box(x, pad, side, side);
        for (int cy = 0; cy < side; cy += 8)
            for (int cx = 0; cx < side; cx += 8)
                p.fillRect(x + cx, pad + cy, 8, 8, (cx + cy) / 8 % 2 ? QColor(0xcc, 0xcc, 0xcc) : Qt::white);
        p.drawImage(box, composite(stack, side, {info.appearance, RoleChoice::PlateAndArt}));
        p.setPen(QColor(0x33, 0x33, 0x33));
        p.drawText(QRect(x, pad + side + 4, side, label), Qt::AlignHCenter | Qt::AlignTop,
                   QString::fromLatin1(info.label));
        x += side + pad;
    }
    p.end();
    const QString figure_path = QDir(source).filePath(QStringLiteral("docs/appearances.png"));
    if (!figure.save(figure_path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(figure_path));
        return 1;
    }
    std::printf("wrote %s\n", qPrintable(figure_path));
    return 0;
}
