// The .glimmer document file: document.json and its pictures in a ZIP archive.
#include "layerfile/glimmer_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cmath>
#include <map>
#include <set>

#include "codecs/png_encoder.h"
#include "codecs/sniff.h"
#include "layerfile/archive_png.h"
#include "svg/common/svg_checks.h"
#include "svg/svg_input.h"

namespace glimmer {

namespace {

using Kind = LayerFileProblem::Kind;

constexpr char kDescription[] = "document.json";
constexpr char kFormatName[] = "glimmerdraw-document";

QString key_text(std::string_view key) {
    return QString::fromLatin1(key.data(), qsizetype(key.size()));
}

QString hex(QRgb c) {
    return hex_rgba(Rgba{uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c)), uchar(qAlpha(c))});
}

QString picture_path(LayerId id, int size) {
    return QStringLiteral("layers/%1/%2.png").arg(id).arg(size);
}

// ---- Writing --------------------------------------------------------------------------------------

// The files that document.json names, each once, in the order they are first named.
class DocumentWriter {
public:
    // The path of a PNG holding `picture`, written once per path.
    bool picture(const QString& path, const QImage& picture, QString* error) {
        if (written_.count(path)) return true;
        const QByteArray png = encode_png(to_rgba(picture));
        if (png.isEmpty()) {
            *error = QStringLiteral("The picture “%1” cannot be encoded.").arg(path);
            return false;
        }
        bytes(path, png, ZipWriter::Compression::Store);
        return true;
    }
    void bytes(const QString& path, const QByteArray& data, ZipWriter::Compression compression) {
        if (!written_.insert(path).second) return;
        files_.push_back({path, data, compression});
    }
    void add_to(ZipWriter& zip) const {
        for (const File& f : files_) zip.add(f.path, f.data, f.compression);
    }

private:
    struct File {
        QString path;
        QByteArray data;
        ZipWriter::Compression compression;
    };
    std::vector<File> files_;
    std::set<QString> written_;
};

QJsonObject entry_json(const StoredEntry& entry, const QString& bytes_path) {
    QJsonObject o;
    o["format"] = entry.storage.is_png() ? "png" : "bmp";
    o["bits"] = entry.storage.bits_per_pixel;
    if (!entry.storage.palette.empty()) {
        QJsonArray palette;
        for (QRgb c : entry.storage.palette) palette.append(hex(c));
        o["palette"] = palette;
    }
    if (!bytes_path.isEmpty()) o["bytes"] = bytes_path;
    return o;
}

bool write_storage(const LayeredDocument& document, const FrameRecord& frame, DocumentWriter& out, QJsonObject* json,
                   QString* error) {
    const SizeStorage& storage = *frame.storage;
    const auto entry = [&](const StoredEntry& e, int n) {
        if (e.bytes.isEmpty()) return entry_json(e, {});
        const QString path =
            QStringLiteral("entries/%1/%2.%3").arg(frame.size).arg(n).arg(e.storage.is_png() ? "png" : "dib");
        out.bytes(path, e.bytes, e.storage.is_png() ? ZipWriter::Compression::Store : ZipWriter::Compression::Deflate);
        return entry_json(e, path);
    };
    QJsonObject o;
    o["entry"] = entry(storage.frame, 0);
    QJsonArray variants;
    for (size_t i = 0; i < storage.variants.size(); ++i) variants.append(entry(storage.variants[i], int(i) + 1));
    if (!variants.isEmpty()) o["variants"] = variants;
    if (!storage.read_image.isNull()) {
        // Most often the picture read is still a raster layer's: the file holds it once.
        QString path = QStringLiteral("entries/%1/read.png").arg(frame.size);
        for (const Layer& layer : document.layers.layers()) {
            if (layer.kind != LayerKind::Raster) continue;
            const QImage& picture = layer.pictures.at(frame.size);
            if (picture.constBits() == storage.read_image.constBits() || picture == storage.read_image) {
                path = picture_path(layer.id, frame.size);
                break;
            }
        }
        if (!out.picture(path, storage.read_image, error)) return false;
        o["read_image"] = path;
    }
    *json = o;
    return true;
}

QJsonObject colour_json(const Layer& layer) {
    QJsonObject colours;
    for (const AppearanceInfo& info : APPEARANCES)
        if (const auto& c = layer.appearance_colours[size_t(info.appearance)])
            colours[key_text(info.key)] = hex_rgba(*c);
    return colours;
}

}  // namespace

QByteArray encode_glimmer_document(const LayeredDocument& document, QString* error) {
    if (!document.consistent()) {
        *error = QStringLiteral("The document's frames do not agree with its layers.");
        return {};
    }
    DocumentWriter out;

    QJsonObject root;
    root["format"] = kFormatName;
    root["version"] = GLIMMER_FORMAT_VERSION;
    for (const EntrySourceInfo& info : ENTRY_SOURCES)
        if (info.source == document.entries_from) root["entries_from"] = key_text(info.key);

    QJsonArray frames;
    for (const FrameRecord& frame : document.frames) {
        QJsonObject f;
        f["size"] = frame.size;
        f["locked"] = frame.locked;
        if (frame.hotspot) f["hotspot"] = QJsonObject{{"x", frame.hotspot->x()}, {"y", frame.hotspot->y()}};
        if (frame.storage) {
            QJsonObject storage;
            if (!write_storage(document, frame, out, &storage, error)) return {};
            f["storage"] = storage;
        }
        frames.append(f);
    }

    QJsonArray layers;
    for (const Layer& layer : document.layers.layers()) {
        QJsonObject l;
        l["id"] = qint64(layer.id);
        l["name"] = layer.name;
        l["kind"] = key_text(layer_kind_info(layer.kind).key);
        l["role"] = key_text(layer_role_info(layer.role).key);
        QJsonArray appearances;
        for (const AppearanceInfo& info : APPEARANCES)
            if (layer.shows_in(info.appearance)) appearances.append(key_text(info.key));
        l["appearances"] = appearances;
        l["visible"] = layer.visible;
        l["locked"] = layer.locked;
        l["opacity"] = layer.opacity;
        if (layer.kind == LayerKind::Colour) {
            l["colour"] = hex_rgba(layer.colour);
            const QJsonObject colours = colour_json(layer);
            if (!colours.isEmpty()) l["colours"] = colours;
        }
        if (layer.kind == LayerKind::Vector) {
            const bool svgz = svg_checks::is_gzip(std::string_view(layer.svg.constData(), size_t(layer.svg.size())));
            const QString path = QStringLiteral("layers/%1/drawing.%2").arg(layer.id).arg(svgz ? "svgz" : "svg");
            out.bytes(path, layer.svg, svgz ? ZipWriter::Compression::Store : ZipWriter::Compression::Deflate);
            l["svg"] = path;
        }
        if (layer.kind != LayerKind::Colour) {
            QJsonObject pictures;
            for (const auto& [size, picture] : layer.pictures) {
                const QString path = picture_path(layer.id, size);
                if (!out.picture(path, picture, error)) return {};
                pictures[QString::number(size)] = path;
            }
            l["pictures"] = pictures;
        }
        layers.append(l);
    }
    root["frames"] = frames;
    root["layers"] = layers;
    const AppearanceSettings& settings = document.layers.settings();
    root["appearances"] = QJsonObject{
        {"mono", QJsonObject{{"threshold", settings.mono_threshold}, {"colour", hex_rgba(settings.mono_colour)}}}};

    // The mimetype first (the sniffer reads it), the description second, then what it names.
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"),
            QByteArray(kGlimmerDocumentMimetype.data(), qsizetype(kGlimmerDocumentMimetype.size())),
            ZipWriter::Compression::Store);
    zip.add(QString::fromLatin1(kDescription), QJsonDocument(root).toJson(QJsonDocument::Indented),
            ZipWriter::Compression::Deflate);
    out.add_to(zip);
    return zip.finish(error);
}

bool write_glimmer_document(const QString& path, const LayeredDocument& document, QString* error,
                            StreamTarget streams) {
    const QByteArray bytes = encode_glimmer_document(document, error);
    if (bytes.isEmpty()) return false;
    if (const FileResult<> written = write_file_atomically(path, bytes, streams); !written) {
        *error = written.problem().describe();
        return false;
    }
    return true;
}

// ---- Reading --------------------------------------------------------------------------------------

namespace {

// The most variants (other entries of one size) a frame's storage may list.
constexpr int kMaxVariants = 64;
// The longest layer name read.
constexpr int kMaxNameLength = 1024;

std::optional<qint64> whole(const QJsonValue& v, qint64 lowest, qint64 highest) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(lowest) || d > double(highest)) return std::nullopt;
    return qint64(d);
}

// A member that may be left out (then `fallback`), but is a boolean when present.
std::optional<bool> flag(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

std::string key_of(const QJsonValue& v) {
    return v.isString() ? v.toString().toStdString() : std::string();
}

class DocumentReader {
public:
    DocumentReader(ZipReader& zip, const LayerFileLimits& limits, LayerFileProblem* problem)
        : zip_(zip), limits_(limits), problem_(problem), pixels_left_(limits.pixels) {}

    bool invalid(const QString& what) { return problem_->fail_with(Kind::Invalid, what); }

    bool bytes(const QJsonValue& path, qint64 max_bytes, QByteArray* out, const QString& what) {
        if (!path.isString()) return invalid(what + QStringLiteral(" names no file"));
        return zip_.read(path.toString(), max_bytes, out, problem_);
    }

    // The PNG at `path` as a picture of side `side`, decoded once however often it is named.
    bool picture(const QJsonValue& path_value, int side, QImage* out, const QString& what) {
        if (!path_value.isString()) return invalid(what + QStringLiteral(" names no picture"));
        const QString path = path_value.toString();
        if (const auto it = pictures_.find(path); it != pictures_.end()) {
            if (it->second.width() != side) return fail_size(path, it->second.width(), it->second.height(), side);
            *out = it->second;
            return true;
        }
        if (!read_archive_png(zip_, path, side, &pixels_left_, limits_.pixels, out, problem_)) return false;
        pictures_[path] = *out;
        return true;
    }

private:
    bool fail_size(const QString& path, qint64 w, qint64 h, int side) {
        problem_->fail(Kind::WrongPictureSize, path, side);
        problem_->width = w;
        problem_->height = h;
        return false;
    }

    ZipReader& zip_;
    const LayerFileLimits& limits_;
    LayerFileProblem* problem_;
    std::map<QString, QImage> pictures_;
    qint64 pixels_left_;
};

bool read_entry(DocumentReader& in, const QJsonValue& value, const LayerFileLimits& limits, StoredEntry* entry,
                const QString& what) {
    if (!value.isObject()) return in.invalid(what + QStringLiteral(" is not described"));
    const QJsonObject o = value.toObject();
    const std::string format = key_of(o.value("format"));
    const auto bits = whole(o.value("bits"), 1, 32);
    if (format == "png") {
        if (bits && *bits != 32) return in.invalid(what + QStringLiteral(" is a PNG entry of other than 32 bits"));
        entry->storage = EntryStorage::png();
    } else if (format == "bmp") {
        if (!bits || (*bits != 1 && *bits != 4 && *bits != 8 && *bits != 24 && *bits != 32))
            return in.invalid(what + QStringLiteral(" has a depth no bitmap entry has"));
        entry->storage = EntryStorage::bmp(int(*bits));
    } else {
        return in.invalid(what + QStringLiteral(" is of no entry format (png or bmp)"));
    }
    const QJsonValue palette = o.value("palette");
    if (!palette.isUndefined()) {
        if (!palette.isArray() || palette.toArray().size() > 256)
            return in.invalid(what + QStringLiteral(" has a palette of other than 1 to 256 colours"));
        for (const QJsonValue& c : palette.toArray()) {
            const auto rgba = rgba_from_hex(c.toString());
            if (!c.isString() || !rgba)
                return in.invalid(what + QStringLiteral(" has a palette colour that is no #rrggbbaa"));
            entry->storage.palette.push_back(qRgba(rgba->r, rgba->g, rgba->b, rgba->a));
        }
    }
    if (o.contains("bytes") && !in.bytes(o.value("bytes"), limits.archive.file_bytes, &entry->bytes, what))
        return false;
    return true;
}

bool read_frame(DocumentReader& in, const QJsonValue& value, const LayerFileLimits& limits, FrameRecord* frame,
                std::vector<std::pair<FrameRecord*, QJsonValue>>* read_images) {
    if (!value.isObject()) return in.invalid(QStringLiteral("a frame is not described"));
    const QJsonObject o = value.toObject();
    const auto size = whole(o.value("size"), 1, MAX_FRAME_SIDE);
    if (!size)
        return in.invalid(QStringLiteral("a frame's size is not a whole number from 1 to %1").arg(MAX_FRAME_SIDE));
    frame->size = int(*size);
    const QString what = QStringLiteral("the frame of %1").arg(frame->size);
    const auto locked = flag(o, "locked", false);
    if (!locked) return in.invalid(what + QStringLiteral(" is neither locked nor unlocked"));
    frame->locked = *locked;
    if (o.contains("hotspot")) {
        const QJsonObject h = o.value("hotspot").toObject();
        const auto x = whole(h.value("x"), 0, frame->size - 1), y = whole(h.value("y"), 0, frame->size - 1);
        if (!x || !y) return in.invalid(what + QStringLiteral(" has a hotspot outside it"));
        frame->hotspot = QPoint(int(*x), int(*y));
    }
    if (o.contains("storage")) {
        const QJsonObject s = o.value("storage").toObject();
        SizeStorage storage;
        if (!read_entry(in, s.value("entry"), limits, &storage.frame, what + QStringLiteral("'s entry"))) return false;
        const QJsonValue variants = s.value("variants");
        if (!variants.isUndefined()) {
            if (!variants.isArray() || variants.toArray().size() > kMaxVariants)
                return in.invalid(what +
                                  QStringLiteral(" lists its variants wrongly or more than %1").arg(kMaxVariants));
            for (const QJsonValue& v : variants.toArray()) {
                StoredEntry entry;
                if (!read_entry(in, v, limits, &entry, what + QStringLiteral("'s variant"))) return false;
                storage.variants.push_back(std::move(entry));
            }
        }
        frame->storage = std::move(storage);
        // The picture read is decoded with the others, once the layers have named theirs.
        if (s.contains("read_image")) read_images->push_back({frame, s.value("read_image")});
    }
    return true;
}

bool read_layer(DocumentReader& in, const QJsonValue& value, const std::vector<int>& sizes, Layer* layer) {
    if (!value.isObject()) return in.invalid(QStringLiteral("a layer is not described"));
    const QJsonObject o = value.toObject();
    const auto id = whole(o.value("id"), 1, qint64(std::numeric_limits<LayerId>::max()));
    if (!id) return in.invalid(QStringLiteral("a layer has no id (a whole number from 1)"));
    layer->id = LayerId(*id);
    const QString what = QStringLiteral("layer %1").arg(layer->id);
    const QJsonValue name = o.value("name");
    if (!name.isUndefined() && (!name.isString() || name.toString().size() > kMaxNameLength))
        return in.invalid(what + QStringLiteral("'s name is no text of at most %1 characters").arg(kMaxNameLength));
    layer->name = name.toString();
    const auto kind = layer_kind_from_key(key_of(o.value("kind")));
    if (!kind) return in.invalid(what + QStringLiteral(" is of no kind (raster, colour or vector)"));
    layer->kind = *kind;
    if (o.contains("role")) {
        const auto role = layer_role_from_key(key_of(o.value("role")));
        if (!role) return in.invalid(what + QStringLiteral(" has no role (plate or art)"));
        layer->role = *role;
    }
    if (o.contains("appearances")) {
        if (!o.value("appearances").isArray()) return in.invalid(what + QStringLiteral(" lists no appearances"));
        layer->appearances = {};
        for (const QJsonValue& a : o.value("appearances").toArray()) {
            const auto appearance = appearance_from_key(key_of(a));
            if (!appearance)
                return in.invalid(what + QStringLiteral(" names an appearance other than default, dark or mono"));
            layer->appearances.insert(*appearance);
        }
    }
    const auto visible = flag(o, "visible", true), locked = flag(o, "locked", false);
    if (!visible || !locked) return in.invalid(what + QStringLiteral("'s visibility or lock is not true or false"));
    layer->visible = *visible;
    layer->locked = *locked;
    if (o.contains("opacity")) {
        const auto opacity = whole(o.value("opacity"), 0, FULL_OPACITY);
        if (!opacity) return in.invalid(what + QStringLiteral("'s opacity is not a whole number from 0 to 255"));
        layer->opacity = int(*opacity);
    }

    if (layer->kind == LayerKind::Colour) {
        const auto colour = rgba_from_hex(o.value("colour").toString());
        if (!colour) return in.invalid(what + QStringLiteral(" has no colour (#rrggbbaa)"));
        layer->colour = *colour;
        const QJsonObject colours = o.value("colours").toObject();
        for (auto it = colours.begin(); it != colours.end(); ++it) {
            const auto appearance = appearance_from_key(it.key().toStdString());
            const auto c = rgba_from_hex(it.value().toString());
            if (!appearance || !c)
                return in.invalid(what + QStringLiteral(" has a colour for no appearance, or no colour"));
            layer->appearance_colours[size_t(*appearance)] = *c;
        }
        return true;
    }
    if (layer->kind == LayerKind::Vector &&
        !in.bytes(o.value("svg"), MAX_SVG_FILE_BYTES, &layer->svg, what + QStringLiteral("'s drawing")))
        return false;
    const QJsonObject pictures = o.value("pictures").toObject();
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        bool number = false;
        const int size = it.key().toInt(&number);
        if (!number || std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            return in.invalid(what + QStringLiteral(" has a picture of %1, which is no frame's size").arg(it.key()));
        QImage picture;
        if (!in.picture(it.value(), size, &picture, what)) return false;
        layer->pictures[size] = picture;
    }
    if (layer->kind == LayerKind::Raster)
        for (int size : sizes)
            if (!layer->pictures.count(size))
                return in.invalid(what + QStringLiteral(" has no picture of the frame of %1").arg(size));
    return true;
}

bool read_settings(DocumentReader& in, const QJsonObject& root, AppearanceSettings* settings) {
    const QJsonObject mono = root.value("appearances").toObject().value("mono").toObject();
    if (mono.contains("threshold")) {
        const auto threshold = whole(mono.value("threshold"), 1, 255);
        if (!threshold) return in.invalid(QStringLiteral("the Mono threshold is not a whole number from 1 to 255"));
        settings->mono_threshold = int(*threshold);
    }
    if (mono.contains("colour")) {
        const auto colour = rgba_from_hex(mono.value("colour").toString());
        if (!colour) return in.invalid(QStringLiteral("the Mono colour is no #rrggbbaa"));
        settings->mono_colour = *colour;
    }
    return true;
}

}  // namespace

bool read_glimmer_document(const QByteArray& data, LayeredDocument* out, LayerFileProblem* problem,
                           const LayerFileLimits& limits) {
    problem->format = kGlimmerDocumentFormat;
    if (!starts_like_zip_of(data, kGlimmerDocumentMimetype)) return problem->fail(Kind::NotThisFormat);
    ZipReader zip;
    if (!zip.open(data, limits.archive, problem)) return false;
    QByteArray text;
    if (!zip.read(QString::fromLatin1(kDescription), limits.description_bytes, &text, problem)) return false;
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError)
        return problem->fail_with(Kind::BadDescription,
                                  QStringLiteral("%1 at byte %2").arg(parse.errorString()).arg(parse.offset),
                                  QString::fromLatin1(kDescription));
    DocumentReader in(zip, limits, problem);
    if (!json.isObject()) return in.invalid(QStringLiteral("document.json holds no object"));
    const QJsonObject root = json.object();
    if (root.value("format").toString() != QLatin1String(kFormatName))
        return in.invalid(QStringLiteral("document.json does not say it describes a Glimmerdraw document"));
    const auto version = whole(root.value("version"), 1, std::numeric_limits<int>::max());
    if (!version) return in.invalid(QStringLiteral("document.json states no format version"));
    if (*version > GLIMMER_FORMAT_VERSION)
        return problem->fail(Kind::NewerVersion, {}, *version, GLIMMER_FORMAT_VERSION);

    LayeredDocument doc;
    if (root.contains("entries_from")) {
        const std::string key = key_of(root.value("entries_from"));
        const auto it =
            std::find_if(ENTRY_SOURCES.begin(), ENTRY_SOURCES.end(), [&](const auto& i) { return i.key == key; });
        if (it == ENTRY_SOURCES.end())
            return in.invalid(QStringLiteral("its entries come from no icon format (ico, cur or icns)"));
        doc.entries_from = it->source;
    }

    const QJsonArray frames = root.value("frames").toArray();
    if (frames.isEmpty() || frames.size() > MAX_FRAME_SIDE)
        return in.invalid(QStringLiteral("it lists no frames, or more than there are sizes"));
    std::vector<std::pair<FrameRecord*, QJsonValue>> read_images;
    doc.frames.resize(size_t(frames.size()));
    std::set<int> sizes_seen;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        if (!read_frame(in, frames[i], limits, &doc.frames[size_t(i)], &read_images)) return false;
        if (!sizes_seen.insert(doc.frames[size_t(i)].size).second)
            return in.invalid(QStringLiteral("it lists the frame of %1 twice").arg(doc.frames[size_t(i)].size));
    }
    // Largest first; the pointers into the records are taken again after sorting.
    std::vector<std::pair<int, QJsonValue>> read_image_by_size;
    for (const auto& [frame, value] : read_images) read_image_by_size.push_back({frame->size, value});
    std::sort(doc.frames.begin(), doc.frames.end(),
              [](const FrameRecord& a, const FrameRecord& b) { return a.size > b.size; });
    std::vector<int> sizes;
    for (const FrameRecord& f : doc.frames) sizes.push_back(f.size);

    const QJsonValue layers_value = root.value("layers");
    if (!layers_value.isArray()) return in.invalid(QStringLiteral("it lists no layers"));
    const QJsonArray layers = layers_value.toArray();
    if (layers.size() > LayerStack::MAX_LAYERS)
        return problem->fail(Kind::TooManyLayers, {}, layers.size(), LayerStack::MAX_LAYERS);
    LayerStack stack;
    for (int size : sizes) stack.add_size(size);
    std::set<LayerId> ids;
    for (const QJsonValue& value : layers) {
        Layer layer;
        if (!read_layer(in, value, sizes, &layer)) return false;
        if (!ids.insert(layer.id).second) return in.invalid(QStringLiteral("two layers have the id %1").arg(layer.id));
        if (stack.append(layer) != layer.id)
            return in.invalid(QStringLiteral("layer %1 cannot be added").arg(layer.id));
    }
    AppearanceSettings settings;
    if (!read_settings(in, root, &settings)) return false;
    stack.set_settings(settings);

    for (const auto& read_image : read_image_by_size) {
        const int size = read_image.first;
        FrameRecord& frame = *std::find_if(doc.frames.begin(), doc.frames.end(),
                                           [size](const FrameRecord& f) { return f.size == size; });
        if (!in.picture(read_image.second, size, &frame.storage->read_image,
                        QStringLiteral("the frame of %1").arg(size)))
            return false;
    }
    doc.layers = std::move(stack);
    *out = std::move(doc);
    return true;
}

// ---- The plain records ----------------------------------------------------------------------------

const FrameRecord* LayeredDocument::frame(int size) const {
    for (const FrameRecord& f : frames)
        if (f.size == size) return &f;
    return nullptr;
}

bool LayeredDocument::consistent() const {
    if (frames.size() != layers.sizes().size()) return false;
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].size != layers.sizes()[i]) return false;
    return true;
}

LayeredDocument layered_document(LayerStack stack) {
    LayeredDocument doc;
    for (int size : stack.sizes()) doc.frames.push_back(FrameRecord{size, false, std::nullopt, std::nullopt});
    doc.layers = std::move(stack);
    return doc;
}

}  // namespace glimmer
