#pragma once

// Save of a document's animation frames as a Windows animated cursor (ANI).

#include <QByteArray>
#include <QString>
#include <vector>

#include "document/animation.h"
#include "document/icon_document.h"
#include "icofile/ico_storage.h"

namespace glimmer {

// The ANI file of `frames` (each with its sizes as Save writes them: regenerated). Each frame
// is a CUR file of its sizes up to 256 with its hotspots (encode_icon_file: a size that still
// holds what was read keeps its entries' bytes); frames whose CUR bytes are the same are stored
// once and shown by several steps; each animation frame is a step of its duration in jiffies.
//
// `source` is the ANI file the document was opened from (or empty). Its title, author, default
// rate and the layout of its chunks are kept, and a frame opened from it (source_frame) that
// is unchanged (every size it stores holds what was read, every other size is made from the
// master, and the document has no size that no frame stores) is written as the file held it:
// an unchanged document gives the file's bytes back. Empty, with `error` set, when a frame
// cannot be written.
// Every animation frame of `document` as Save writes it: its sizes regenerated from its master
// as a document's frames are (regenerate_frames), with its locks, storage, hotspots, duration.
std::vector<AnimationFrame> frames_to_save(const IconDocument& document);

QByteArray encode_animation_ani(const std::vector<AnimationFrame>& frames, const QByteArray& source,
                                const EntryEncodeOptions& encode, QString* error);

}  // namespace glimmer
