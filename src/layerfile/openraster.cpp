// OpenRaster: the layer stack of stack.xml and its PNG layers, read and written.
#include "layerfile/openraster.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <cstring>

#include "codecs/png_encoder.h"
#include "codecs/sniff.h"
#include "document/composite.h"
#include "layerfile/archive_png.h"
#include "resample/lanczos.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

using Kind = LayerFileProblem::Kind;

constexpr char kStackFile[] = "stack.xml";
constexpr char kNormalBlend[] = "svg:src-over";
// The largest side of Thumbnails/thumbnail.png.
constexpr int kThumbnailSide = 256;

// One element of the stack as stack.xml gives it.
struct Node {
    bool is_stack = false;
    QString name;
    QString src;
    double opacity = 1.0;
    bool visible = true;
    bool isolated = true;
    bool locked = false;
    bool other_blend = false;
    qint64 x = 0, y = 0;
    std::vector<Node> children;  // the uppermost first, as written
};

class StackParser {
public:
    StackParser(const QByteArray& xml, const LayerFileLimits& limits, LayerFileProblem* problem)
        : xml_(xml), limits_(limits), problem_(problem) {}

    bool parse(int* width, int* height, Node* root) {
        if (!xml_.readNextStartElement() || xml_.name() != u"image")
            return fail_xml(QStringLiteral("no image element"));
        bool ok_w = false, ok_h = false;
        const auto attributes = xml_.attributes();
        const qint64 w = attributes.value("w").toLongLong(&ok_w), h = attributes.value("h").toLongLong(&ok_h);
        if (!ok_w || !ok_h || w < 1 || h < 1) return invalid(QStringLiteral("the image has no size (w and h)"));
        if (!acceptable_size(w, h, limits_.pixels)) {
            problem_->fail(Kind::CanvasTooLarge);
            problem_->width = w;
            problem_->height = h;
            return false;
        }
        *width = int(w);
        *height = int(h);
        bool found = false;
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"stack" && !found) {
                found = true;
                root->is_stack = true;
                if (!stack(root, 1)) return false;
            } else {
                xml_.skipCurrentElement();
            }
        }
        if (xml_.hasError()) return fail_xml(xml_.errorString());
        if (!found) return invalid(QStringLiteral("the image has no stack"));
        return true;
    }

private:
    bool stack(Node* node, int depth) {
        while (xml_.readNextStartElement()) {
            const bool is_stack = xml_.name() == u"stack";
            if (!is_stack && xml_.name() != u"layer") {
                xml_.skipCurrentElement();  // text, filters: nothing a baseline viewer draws
                continue;
            }
            if (++elements_ > LayerStack::MAX_LAYERS)
                return problem_->fail(Kind::TooManyLayers, {}, elements_, LayerStack::MAX_LAYERS);
            Node child;
            child.is_stack = is_stack;
            if (!common(&child)) return false;
            if (is_stack) {
                if (depth + 1 > limits_.depth)
                    return invalid(QStringLiteral("its stacks are nested more than %1 deep").arg(limits_.depth));
                if (!stack(&child, depth + 1)) return false;
            } else {
                xml_.skipCurrentElement();
                if (child.src.isEmpty()) return invalid(QStringLiteral("a layer names no file (src)"));
            }
            node->children.push_back(std::move(child));
        }
        return !xml_.hasError() || fail_xml(xml_.errorString());
    }

    bool common(Node* node) {
        const auto a = xml_.attributes();
        node->name = a.value("name").toString();
        node->src = a.value("src").toString();
        if (a.hasAttribute("opacity")) {
            bool ok = false;
            const double opacity = a.value("opacity").toDouble(&ok);
            if (!ok || !std::isfinite(opacity))
                return invalid(QStringLiteral("the opacity of “%1” is no number").arg(node->name));
            node->opacity = std::clamp(opacity, 0.0, 1.0);
        }
        node->visible = a.value("visibility") != u"hidden";
        node->isolated = a.value("isolation") != u"auto";
        node->locked = a.value("edit-locked") == u"true";
        node->other_blend = a.hasAttribute("composite-op") && a.value("composite-op") != QLatin1String(kNormalBlend);
        bool ok_x = true, ok_y = true;
        if (a.hasAttribute("x")) node->x = a.value("x").toLongLong(&ok_x);
        if (a.hasAttribute("y")) node->y = a.value("y").toLongLong(&ok_y);
        if (!ok_x || !ok_y) return invalid(QStringLiteral("the offset of “%1” is no whole number").arg(node->name));
        return true;
    }

    bool invalid(const QString& what) { return problem_->fail_with(Kind::Invalid, what); }
    bool fail_xml(const QString& what) {
        return problem_->fail_with(Kind::BadDescription, QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(what),
                                   QString::fromLatin1(kStackFile));
    }

    QXmlStreamReader xml_;
    const LayerFileLimits& limits_;
    LayerFileProblem* problem_;
    int elements_ = 0;
};

struct Flat {
    QString name;
    QImage picture;
    double opacity = 1.0;
    bool visible = true;
    bool locked = false;
};

int opacity_byte(double opacity) {
    return std::clamp(int(std::lround(opacity * FULL_OPACITY)), 0, FULL_OPACITY);
}

class StackRenderer {
public:
    StackRenderer(ZipReader& zip, int width, int height, const LayerFileLimits& limits, LayerFileProblem* problem)
        : zip_(zip), width_(width), height_(height), limits_(limits), problem_(problem), pixels_left_(limits.pixels) {}

    // The children of `stack`, bottom first, into `out`.
    bool children(const Node& stack, double opacity, bool visible, std::vector<Flat>* out) {
        for (auto it = stack.children.rbegin(); it != stack.children.rend(); ++it) {
            const Node& child = *it;
            if (child.other_blend) ++other_blends_;
            if (child.is_stack && !child.isolated) {
                if (!children(child, opacity * child.opacity, visible && child.visible, out)) return false;
                continue;
            }
            Flat flat{child.name, {}, opacity * child.opacity, visible && child.visible, child.locked};
            if (child.is_stack) {
                std::vector<Flat> inner;
                if (!children(child, 1.0, true, &inner) || !canvas(&flat.picture)) return false;
                bool first = true;
                for (const Flat& f : inner) {
                    if (!f.visible) continue;
                    if (first)
                        copy_with_opacity(flat.picture, f.picture, opacity_byte(f.opacity), flat.picture.rect());
                    else
                        composite_over(flat.picture, f.picture, opacity_byte(f.opacity), flat.picture.rect());
                    first = false;
                }
            } else {
                bool left_out = false;
                if (!layer(child, &flat.picture, &left_out)) return false;
                if (left_out) {
                    ++left_out_;
                    continue;
                }
            }
            out->push_back(std::move(flat));
        }
        return true;
    }

    QString note() const {
        QStringList parts;
        if (other_blends_ == 1)
            parts << QStringLiteral("1 layer that blends otherwise than normally was read as normal");
        if (other_blends_ > 1)
            parts << QStringLiteral("%1 layers that blend otherwise than normally were read as normal")
                         .arg(other_blends_);
        if (left_out_ == 1) parts << QStringLiteral("1 layer that is no PNG picture was left out");
        if (left_out_ > 1) parts << QStringLiteral("%1 layers that are no PNG pictures were left out").arg(left_out_);
        return parts.isEmpty() ? QString() : parts.join(QStringLiteral("; ")) + QLatin1Char('.');
    }

private:
    bool canvas(QImage* out) {
        const qint64 pixels = qint64(width_) * height_;
        if (pixels > pixels_left_) return problem_->fail(Kind::TooManyPixels, {}, 0, limits_.pixels);
        pixels_left_ -= pixels;
        *out = QImage(width_, height_, QImage::Format_RGBA8888);
        if (out->isNull()) return problem_->fail(Kind::TooManyPixels, {}, 0, limits_.pixels);
        out->fill(Qt::transparent);
        return true;
    }

    bool layer(const Node& node, QImage* out, bool* left_out) {
        const ZipFile* file = zip_.find(node.src);
        if (!file) return problem_->fail(Kind::MissingFile, node.src);
        if (!node.src.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            *left_out = true;
            return true;
        }
        QImage picture;
        if (!read_archive_png(zip_, node.src, 0, &pixels_left_, limits_.pixels, &picture, problem_)) return false;
        if (!canvas(out)) return false;
        // The part of the layer that lies on the image.
        const qint64 left = std::max<qint64>(0, node.x), top = std::max<qint64>(0, node.y);
        const qint64 right = std::min<qint64>(width_, node.x + picture.width());
        const qint64 bottom = std::min<qint64>(height_, node.y + picture.height());
        if (right <= left) return true;  // wholly beside the image: a transparent layer
        for (qint64 y = top; y < bottom; ++y)
            std::memcpy(out->scanLine(int(y)) + 4 * left, picture.constScanLine(int(y - node.y)) + 4 * (left - node.x),
                        size_t(right - left) * 4);
        return true;
    }

    ZipReader& zip_;
    int width_, height_;
    const LayerFileLimits& limits_;
    LayerFileProblem* problem_;
    qint64 pixels_left_;
    int other_blends_ = 0;
    int left_out_ = 0;
};

}  // namespace

bool read_openraster(const QByteArray& data, OpenRasterImage* out, LayerFileProblem* problem,
                     const LayerFileLimits& limits) {
    problem->format = kOpenRasterFormat;
    if (!starts_like_zip_of(data, kOpenRasterMimetype)) return problem->fail(Kind::NotThisFormat);
    ZipReader zip;
    if (!zip.open(data, limits.archive, problem)) return false;
    QByteArray xml;
    if (!zip.read(QString::fromLatin1(kStackFile), limits.description_bytes, &xml, problem)) return false;
    OpenRasterImage image;
    Node root;
    StackParser parser(xml, limits, problem);
    if (!parser.parse(&image.width, &image.height, &root)) return false;
    StackRenderer renderer(zip, image.width, image.height, limits, problem);
    std::vector<Flat> flat;
    if (!renderer.children(root, 1.0, true, &flat)) return false;
    if (qsizetype(flat.size()) > LayerStack::MAX_LAYERS)
        return problem->fail(Kind::TooManyLayers, {}, qint64(flat.size()), LayerStack::MAX_LAYERS);
    for (Flat& f : flat)
        image.layers.push_back({f.name, std::move(f.picture), f.visible, opacity_byte(f.opacity), f.locked});
    image.note = renderer.note();
    *out = std::move(image);
    return true;
}

LayeredDocument layered_from_openraster(const OpenRasterImage& image, const std::vector<int>& wanted) {
    const int side = std::max(image.width, image.height);
    std::vector<int> sides = wanted;
    if (sides.empty()) {
        if (side <= MAX_FRAME_SIDE) sides.push_back(side);
        for (int s : ALL_SIZES)
            if (s != side) sides.push_back(s);
    }
    std::sort(sides.begin(), sides.end(), std::greater<int>());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    std::vector<QSize> squares;
    for (int s : sides) squares.emplace_back(s, s);

    LayerStack stack;
    for (int s : sides) stack.add_size(s);
    for (const OpenRasterLayer& layer : image.layers) {
        LanczosSink sink(squares, true);
        feed_image(layer.picture, sink);
        std::vector<QImage> made = sink.finish();
        PictureMap pictures;
        for (size_t i = 0; i < made.size() && i < sides.size(); ++i) pictures[sides[i]] = std::move(made[i]);
        Layer l = raster_layer(layer.name, std::move(pictures));
        l.visible = layer.visible;
        l.opacity = layer.opacity;
        l.locked = layer.locked;
        stack.append(std::move(l));
    }
    LayeredDocument doc = layered_document(std::move(stack));
    for (FrameRecord& f : doc.frames) f.locked = f.size == side;
    doc.note = image.note;
    return doc;
}

// ---- Writing --------------------------------------------------------------------------------------

QByteArray encode_openraster(const LayerStack& stack, int size, Appearance appearance, QString* error) {
    if (!stack.has_size(size)) {
        *error = QStringLiteral("The document has no frame of %1 × %1.").arg(size);
        return {};
    }
    struct Written {
        QString name;
        QImage picture;
        bool visible;
        int opacity;
        bool locked;
    };
    std::vector<Written> layers;  // bottom first
    const CompositeView view{appearance, RoleChoice::PlateAndArt};
    if (appearance == Appearance::Mono && mono_is_derived(stack)) {
        layers.push_back({QStringLiteral("Mono"), composite(stack, size, view), true, FULL_OPACITY, false});
    } else {
        for (const Layer& layer : stack.layers()) {
            QImage picture;
            if (layer.kind == LayerKind::Colour) {
                picture = blank_frame(size);
                composite_colour_over(picture, layer.colour_in(appearance), FULL_OPACITY, picture.rect());
            } else {
                picture = stack.picture(layer.id, size);
                if (picture.isNull()) {
                    *error = QStringLiteral("The vector layer “%1” has not been rendered at %2 × %2 yet.")
                                 .arg(layer.name)
                                 .arg(size);
                    return {};
                }
            }
            layers.push_back(
                {layer.name, picture, layer.visible && layer.shows_in(appearance), layer.opacity, layer.locked});
        }
    }

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("image");
    w.writeAttribute("version", "0.0.5");
    w.writeAttribute("w", QString::number(size));
    w.writeAttribute("h", QString::number(size));
    w.writeStartElement("stack");
    std::vector<std::pair<QString, QByteArray>> files;
    for (size_t i = layers.size(); i-- > 0;) {  // the uppermost first
        const Written& layer = layers[i];
        const QString src = QStringLiteral("data/layer%1.png").arg(i);
        w.writeEmptyElement("layer");
        w.writeAttribute("name", layer.name);
        w.writeAttribute("src", src);
        w.writeAttribute("x", "0");
        w.writeAttribute("y", "0");
        // Six decimals give every one of the 256 opacities back exactly.
        w.writeAttribute("opacity", QString::number(layer.opacity / double(FULL_OPACITY), 'f', 6));
        w.writeAttribute("visibility", layer.visible ? "visible" : "hidden");
        w.writeAttribute("composite-op", kNormalBlend);
        if (layer.locked) w.writeAttribute("edit-locked", "true");
        files.push_back({src, encode_png(to_rgba(layer.picture))});
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();

    const QImage merged = composite(stack, size, view);
    const QImage thumbnail = size <= kThumbnailSide ? merged : resize_lanczos(merged, kThumbnailSide, kThumbnailSide);

    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), QByteArray(kOpenRasterMimetype.data(), qsizetype(kOpenRasterMimetype.size())),
            ZipWriter::Compression::Store);
    zip.add(QString::fromLatin1(kStackFile), xml, ZipWriter::Compression::Deflate);
    for (const auto& [name, png] : files) {
        if (png.isEmpty()) {
            *error = QStringLiteral("A layer's picture cannot be encoded.");
            return {};
        }
        zip.add(name, png, ZipWriter::Compression::Store);
    }
    zip.add(QStringLiteral("Thumbnails/thumbnail.png"), encode_png(thumbnail), ZipWriter::Compression::Store);
    zip.add(QStringLiteral("mergedimage.png"), encode_png(merged), ZipWriter::Compression::Store);
    return zip.finish(error);
}

bool write_openraster(const QString& path, const LayerStack& stack, int size, Appearance appearance, QString* error,
                      StreamTarget streams) {
    const QByteArray bytes = encode_openraster(stack, size, appearance, error);
    if (bytes.isEmpty()) return false;
    if (const FileResult<> written = write_file_atomically(path, bytes, streams); !written) {
        *error = written.problem().describe();
        return false;
    }
    return true;
}

}  // namespace glimmer
