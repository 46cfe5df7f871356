// The animation frames as an ANI file.
#include "open_save/animation_save.h"

#include <set>

#include "anifile/ani.h"
#include "open_save/open_save.h"

namespace glimmer {

namespace {

// Every size of the document is stored by some frame as read: no size was added since.
bool sizes_as_read(const std::vector<AnimationFrame>& frames) {
    std::set<int> stored;
    for (const AnimationFrame& f : frames)
        for (const auto& [size, record] : f.storage) stored.insert(size);
    for (const auto& [size, image] : frames.front().frames)
        if (size <= ICO_MAX_SIDE && !stored.count(size)) return false;
    return true;
}

bool unchanged(const AnimationFrame& f) {
    for (const auto& [size, image] : f.frames) {
        const auto record = f.storage.find(size);
        if (record != f.storage.end() ? !record->second.unchanged(image) : f.locked_frames.count(size) > 0)
            return false;
    }
    return !f.storage.empty();
}

}  // namespace

std::vector<AnimationFrame> frames_to_save(const IconDocument& document) {
    std::vector<AnimationFrame> frames;
    for (int i = 0; i < document.animation_count(); ++i) {
        AnimationFrame f = document.animation_slot(i);
        f.frames = regenerate_frames(document.animation_frames(i), document.animation_locks(i));
        f.locked_frames = document.animation_locks(i);
        f.storage = document.animation_storage(i);
        f.hotspots = document.animation_hotspots(i);
        f.drawn.clear();
        frames.push_back(std::move(f));
    }
    return frames;
}

QByteArray encode_animation_ani(const std::vector<AnimationFrame>& frames, const QByteArray& source,
                                const EntryEncodeOptions& encode, QString* error) {
    if (frames.empty()) {
        *error = QStringLiteral("There are no frames to write.");
        return {};
    }
    AniCursor cursor;
    if (!source.isEmpty()) {
        Result<AniCursor, ani::Fault> read = read_ani(source);
        if (read.ok()) cursor = std::move(*read);
    }
    const std::vector<QByteArray> stored = std::move(cursor.frames);
    const bool as_read = sizes_as_read(frames);
    cursor.frames.clear();
    cursor.steps.clear();
    for (const AnimationFrame& f : frames) {
        QByteArray bytes;
        if (as_read && f.source_frame >= 0 && size_t(f.source_frame) < stored.size() && unchanged(f)) {
            bytes = stored[size_t(f.source_frame)];
        } else {
            IconFileOptions options;
            options.cursor = true;
            options.storage = f.storage;
            options.hotspots = f.hotspots;
            options.encode = encode;
            bytes = encode_icon_file(f.frames, options, error);
            if (bytes.isEmpty()) return {};
        }
        // A frame shown by several steps is stored once.
        const auto same = std::find(cursor.frames.begin(), cursor.frames.end(), bytes);
        const int index = int(same - cursor.frames.begin());
        if (same == cursor.frames.end()) cursor.frames.push_back(std::move(bytes));
        cursor.steps.push_back({index, ms_to_jiffies(quint32(f.duration_ms))});
    }
    Result<QByteArray, ani::Fault> written = encode_ani(cursor);
    if (!written) {
        *error = ani::describe(written.problem());
        return {};
    }
    return std::move(*written);
}

}  // namespace glimmer
