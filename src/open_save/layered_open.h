#pragma once

// Documents of layers without the editor: opening any file as a document of layers (a .glimmer
// document or an OpenRaster image as it is; an icon, a picture or an SVG as a document of one
// layer), a document's frames in one appearance for the flat files (ICO, CUR, ICNS, PNG), and
// writing a .glimmer document. The converter calls these, and so does the editor's Open and
// Save: what either reads and writes is the same.
//
// The records are layerfile/layered_document.h's: the layer stack (document/layer_stack.h) and,
// per frame size, its lock, the icon entries it keeps (storage) and a cursor's hotspot.

#include <QByteArray>
#include <QString>
#include <set>
#include <stop_token>
#include <vector>

#include "document/layer.h"
#include "layerfile/layered_document.h"
#include "open_save/open_save.h"

namespace glimmer {

// The file names that say a document of layers: *.glimmer.
bool is_glimmer_document_name(const QString& path);

struct LayeredOpen {
    // On success: the layers at every size, each vector layer rendered at every size, and one
    // record per size (largest first) with its lock, storage and hotspot.
    LayeredDocument document;
    bool layered_file = false;  // the content was a .glimmer document or an OpenRaster image
    bool from_glimmer = false;  // ... a .glimmer document
    OpenResult flat;            // of any other file: Open's result, from which the document is made
    QString error;              // the "Open Error" description (naming the file); empty on success
    bool ok() const { return error.isEmpty(); }
};

// The content is a .glimmer document or an OpenRaster image (sniff_format).
bool is_layered_data(const QByteArray& data);

// Reads a .glimmer document or an OpenRaster image from `data` (by content, never by name):
// - a .glimmer document as it was written (read_glimmer_document, within its limits);
// - an OpenRaster image's layers at the sizes an open gives a picture (its own side, locked,
//   when at most MAX_FRAME_SIDE, and the five standard sizes), each a raster art layer
//   (layered_from_openraster).
// Then every vector layer is rendered at each size it lacks (one renderer run per layer).
// Refuses anything else ("not a document of layers") and what the readers refuse, with their
// sentence. Once `cancel` is requested the rendering stops and the result is kOpenCancelled.
LayeredOpen open_layered_data(const QByteArray& data, std::stop_token cancel = {});

// Opens the file at `path` as a document of layers: a layered file as open_layered_data does,
// within MAX_INPUT_FILE_BYTES; any other through open_frames (FrameScope::All, the vector at
// `vector_sizes`) and layered_from_open. Errors name the file (name_open_error).
LayeredOpen open_layered(const QString& path, const std::vector<int>& vector_sizes = {}, std::stop_token cancel = {});

// The document of one layer that a flat file's open makes: a raster art layer of the frames,
// or, of an SVG, a vector art layer of its bytes whose renderings are the frames; each frame's
// record with its lock (the sizes taken from the file), its storage and hotspot, and the icon
// the entries come from (Ico, Cur, Icns). The document's note holds the open's note, what it
// left out and what it made anew (OpenResult::left_out, remade), and any hotspot it moved.
LayeredDocument layered_from_open(const OpenResult& opened);

// A document as a flat file holds it: each size's composite in `appearance` (plate and art),
// with the records of each size. A derived Mono is the art's silhouette (composite.h).
struct FlatDocument {
    FrameMap frames;
    std::set<int> locked;  // the records' locks
    StorageMap storage;
    HotspotMap hotspots;
    bool cursor = false;  // the entries came from a CUR file
};
FlatDocument flatten_document(const LayeredDocument& document, Appearance appearance = Appearance::Default);

// What saving `document` in a flat file (ICO, CUR, ICNS, PNG) leaves out, in a sentence for the
// status bar ("The layers and the Dark and Mono appearances are not kept: ..."); empty when the
// flat file keeps everything (flat_file_keeps_all).
QString flat_save_leaves_out(const LayeredDocument& document);

// Writes `document` as a .glimmer file (encode_glimmer_document) through the atomic writer: on
// failure the file at `path` stays as it was and `error` says why.
bool save_layered_document(const QString& path, const LayeredDocument& document, QString* error,
                           StreamTarget streams = StreamTarget::Refuse);

}  // namespace glimmer
