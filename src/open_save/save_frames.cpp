// The save pipeline: the smaller frames made anew from the largest, then the icon file.
#include <QFileInfo>

#include "codecs/ico_format.h"
#include "fileio/file_io.h"
#include "icofile/ico.h"
#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {

namespace {

QString storage_name(const EntryStorage& storage) {
    return storage.is_png() ? QStringLiteral("PNG")
                            : QStringLiteral("a bitmap of %1 bits per pixel").arg(storage.bits_per_pixel);
}

}  // namespace

FrameMap regenerate_frames(const FrameMap& frames, const std::set<int>& locked) {
    FrameMap out = frames;  // shares every frame's pixels until one is replaced
    if (frames.empty()) return out;
    const int master_size = frames.begin()->first;
    const QImage& master = frames.begin()->second;
    for (auto& [size, image] : out) {
        if (size == master_size || locked.count(size)) continue;
        image = resize_lanczos(master, size, size);
    }
    return out;
}

QByteArray encode_icon_file(const FrameMap& frames, const IconFileOptions& options, QString* error) {
    auto fail = [&](const QString& message) {
        *error = message;
        return QByteArray();
    };
    std::vector<IcoPayload> entries;
    for (const auto& [size, image] : frames) {
        if (size > ico::kMaxSide) continue;  // an icon file holds nothing larger
        if (image.isNull() || image.size() != QSize(size, size))
            return fail(QStringLiteral(
                "The frames cannot be written as an icon: each must be between 1 and 256 pixels wide and high."));
        const auto hotspot = options.hotspots.find(size);
        const QPoint at = hotspot == options.hotspots.end() ? QPoint() : hotspot->second;
        const auto record = options.storage.find(size);
        std::vector<StoredEntry> stored;
        if (record == options.storage.end()) {
            stored.push_back({default_storage(size), {}});
        } else {
            stored.push_back(record->second.frame);
            stored.insert(stored.end(), record->second.variants.begin(), record->second.variants.end());
        }
        const bool unchanged = record != options.storage.end() && record->second.unchanged(image);
        for (const StoredEntry& entry : stored) {
            QByteArray bytes = unchanged ? entry.bytes : QByteArray();
            if (bytes.isEmpty()) bytes = encode_ico_entry(image, entry.storage, options.encode);
            if (bytes.isEmpty())
                return fail(QStringLiteral("The %1 × %1 frame cannot be written as %2.")
                                .arg(size)
                                .arg(storage_name(entry.storage)));
            entries.push_back({std::move(bytes), size, at});
        }
    }
    if (entries.empty()) return fail(QStringLiteral("There are no frames of 256 pixels or fewer to write."));
    return encode_ico_file(entries, options.cursor);
}

bool is_cursor_name(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("cur"), Qt::CaseInsensitive) == 0;
}

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams,
                    const IconFileOptions& options) {
    if (frames.empty()) {
        *error = QStringLiteral("There are no frames to write.");
        return false;
    }
    const QByteArray bytes = encode_icon_file(frames, options, error);
    return !bytes.isEmpty() && write_file_atomically(path, bytes, error, streams);
}

}  // namespace glimmer
