// Documents of layers without the editor: open, flatten, save.
#include "open_save/layered_open.h"

#include <QStringList>
#include <algorithm>

#include "codecs/sniff.h"
#include "document/composite.h"
#include "fileio/file_io.h"
#include "layerfile/glimmer_file.h"
#include "layerfile/openraster.h"
#include "layerfile/vector_layers.h"

namespace glimmer {

// Looks at the name alone, ignoring case: "Icon.GLIMMER" passes whatever the file holds. What a
// file really contains is decided by is_layered_data.
bool is_glimmer_document_name(const QString& path) {
    return path.endsWith(QLatin1String(".glimmer"), Qt::CaseInsensitive);
}

// May be given just the head of a file: open_layered passes the first 256 bytes, and
// open_layered_data sniffs the whole data again before it picks a reader.
bool is_layered_data(const QByteArray& data) {
    const ImageFormat format = sniff_format(data);
    return format == ImageFormat::GlimmerDocument || format == ImageFormat::OpenRaster;
}

LayeredOpen open_layered_data(const QByteArray& data, std::stop_token cancel) {
    LayeredOpen result;
    LayerFileProblem problem;
    switch (sniff_format(data)) {
        case ImageFormat::GlimmerDocument:
            problem.format = kGlimmerDocumentFormat;
            if (!read_glimmer_document(data, &result.document, &problem)) {
                result.error = describe(problem);
                return result;
            }
            result.from_glimmer = true;
            break;
        case ImageFormat::OpenRaster: {
            problem.format = kOpenRasterFormat;
            OpenRasterImage image;
            if (!read_openraster(data, &image, &problem)) {
                result.error = describe(problem);
                return result;
            }
            result.document = layered_from_openraster(image);
            break;
        }
        default:
            result.error = QStringLiteral(
                "The file is no document of layers (a Glimmerdraw document or an OpenRaster "
                "image).");
            return result;
    }
    // Reached only when a reader succeeded, so a refused file leaves this false. A rendering that
    // fails below leaves it true beside an empty document, so ok() has to be asked first.
    result.layered_file = true;
    QString error;
    if (!render_vector_layers(result.document.layers, &error, cancel)) {
        // A stop request takes precedence over the renderer's own message, because open_layered
        // compares the error with kOpenCancelled to tell a cancelled open from a failed one.
        result.error = cancel.stop_requested() ? kOpenCancelled : error;
        result.document = {};
    }
    return result;
}

LayeredDocument layered_from_open(const OpenResult& opened) {
    LayerStack stack;
    // A vector open without its source bytes is treated as a picture: its frames become a single
    // raster layer.
    if (opened.is_vector && !opened.vector.isEmpty()) {
        for (const auto& [size, frame] : opened.frames) stack.add_size(size);
        const LayerId id = stack.append(vector_layer(QStringLiteral("Layer 1"), opened.vector));
        // The open has already rendered every size, so its frames are set as the layer's pictures
        // and nothing is rendered here.
        for (const auto& [size, frame] : opened.frames) stack.set_picture(id, size, frame);
    } else {
        stack = LayerStack::single(opened.frames);
    }
    LayeredDocument document = layered_document(std::move(stack));
    // The order of the tests matters: open_icon sets is_ico for cursors too, so is_cursor has to
    // be asked before it or a CUR would be recorded as an ICO.
    document.entries_from = opened.is_icns     ? EntrySource::Icns
                            : opened.is_cursor ? EntrySource::Cur
                            : opened.is_ico    ? EntrySource::Ico
                                               : EntrySource::None;
    QStringList moved;
    for (FrameRecord& record : document.frames) {
        record.locked = opened.locked.count(record.size) > 0;
        if (const auto found = opened.storage.find(record.size); found != opened.storage.end())
            record.storage = found->second;
        if (const auto found = opened.hotspots.find(record.size); found != opened.hotspots.end()) {
            // A cursor's hotspot lies inside its picture: one that a file puts outside is put at
            // the nearest edge, as a document holds it.
            const QPoint at = found->second;
            // Coordinates run from 0 to size - 1. In a frame of 32, a hotspot at (40,-3) becomes
            // (31,0), and "32 × 32" goes into the note.
            record.hotspot = QPoint(std::clamp(at.x(), 0, record.size - 1), std::clamp(at.y(), 0, record.size - 1));
            if (*record.hotspot != at) moved << QStringLiteral("%1 × %1").arg(record.size);
        }
    }
    QStringList notes;
    if (!opened.note.isEmpty()) notes << opened.note;
    // These entries name only the problem and need the prefix; the remade ones are whole sentences
    // already.
    for (const QString& problem : opened.left_out) notes << QStringLiteral("Left out: %1").arg(problem);
    for (const QString& remade : opened.remade) notes << remade;
    if (!moved.isEmpty())
        notes << QStringLiteral("The hotspot of %1 lay outside the picture and is put at its edge.")
                     .arg(moved.join(QStringLiteral(", ")));
    document.note = notes.join(QLatin1Char(' '));
    return document;
}

LayeredOpen open_layered(const QString& path, const std::vector<int>& vector_sizes, std::stop_token cancel) {
    LayeredOpen result;
    {
        InputFile file;
        if (const FileResult<> opened = file.open(path); !opened) {
            result.error = name_open_error(path, opened.problem().describe());
            return result;
        }
        // peek leaves the read position where it was, so read_all still starts at the first byte.
        if (is_layered_data(file.device().peek(256))) {
            const FileResult<QByteArray> data = file.read_all();
            if (!data) {
                result.error = name_open_error(path, data.problem().describe());
                return result;
            }
            result = open_layered_data(*data, cancel);
            // A cancelled open keeps its exact text, since callers recognise it by comparison; the
            // path is added to real errors only.
            if (!result.ok() && result.error != kOpenCancelled) result.error = name_open_error(path, result.error);
            return result;
        }
    }
    // The block above has ended, so its InputFile is gone before open_frames opens the path again.
    // FrameScope::All asks for every standard size, where ForSave would stop at the largest.
    result.flat = open_frames(path, FrameScope::All, vector_sizes, cancel);
    if (!result.flat.ok()) {
        // open_frames has already put the path into this message.
        result.error = result.flat.error;
        return result;
    }
    result.document = layered_from_open(result.flat);
    return result;
}

FlatDocument flatten_document(const LayeredDocument& document, Appearance appearance) {
    FlatDocument flat;
    flat.cursor = document.entries_from == EntrySource::Cur;
    for (const FrameRecord& record : document.frames) {
        // One composite is made per frame record, so the records decide which sizes the flat file
        // gets.
        flat.frames[record.size] = composite(document.layers, record.size, {appearance, RoleChoice::PlateAndArt});
        if (record.locked) flat.locked.insert(record.size);
        if (record.storage) flat.storage[record.size] = *record.storage;
        if (record.hotspot) flat.hotspots[record.size] = *record.hotspot;
    }
    return flat;
}

QString flat_save_leaves_out(const LayeredDocument& document) {
    const LayerStack& stack = document.layers;
    if (flat_file_keeps_all(stack)) return {};
    QStringList lost;
    if (stack.count() > 1) lost << QStringLiteral("the layers");
    bool dark = false;
    // One layer is enough to make Dark differ: by being shown in just one of the two appearances,
    // or, for a colour layer, by having another colour there.
    for (const Layer& layer : stack.layers())
        dark = dark || layer.shows_in(Appearance::Default) != layer.shows_in(Appearance::Dark) ||
               (layer.kind == LayerKind::Colour &&
                layer.colour_in(Appearance::Dark) != layer.colour_in(Appearance::Default));
    if (dark) lost << QStringLiteral("the Dark appearance");
    if (stack.draws_mono()) lost << QStringLiteral("the drawn Mono appearance");
    // The stack is not kept whole, yet none of the reasons above applies, so the sentence still
    // has a subject.
    if (lost.isEmpty()) lost << QStringLiteral("the layer");
    // Commas join all but the last: three losses read "the layers, the Dark appearance and the
    // drawn Mono appearance", while two have just the "and".
    const QString list = lost.size() == 1 ? lost.front()
                                          : QStringList(lost.mid(0, lost.size() - 1)).join(QStringLiteral(", ")) +
                                                QStringLiteral(" and ") + lost.back();
    // "the layers" takes "are" even when it is the only loss; any other single loss takes "is".
    const bool plural = lost.size() > 1 || lost.front() == QLatin1String("the layers");
    QString sentence = QStringLiteral("%1 %2 not kept: the file holds the Default appearance, flattened.")
                           .arg(list, plural ? QStringLiteral("are") : QStringLiteral("is"));
    // Every phrase in the list starts in lower case, so the capital is set once the sentence is
    // built.
    sentence[0] = sentence[0].toUpper();
    return sentence;
}

bool save_layered_document(const QString& path, const LayeredDocument& document, QString* error, StreamTarget streams) {
    return write_glimmer_document(path, document, error, streams);
}

}  // namespace glimmer
