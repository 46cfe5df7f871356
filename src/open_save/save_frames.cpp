// The save pipeline: the smaller frames made anew from the largest, then the icon file.
#include <QFileInfo>
#include <algorithm>

#include "codecs/ico_format.h"
#include "fileio/file_io.h"
#include "icnsfile/icns.h"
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
    // The icon sizes come from the largest of them, as they did before frames grew beyond
    // them: an ICO file's bytes do not change with the larger frames of its document.
    const auto icon_master = out.lower_bound(ICO_MAX_SIDE);  // largest first: the first side <= 256
    for (auto it = out.begin(); it != out.end(); ++it) {
        auto& [size, image] = *it;
        if (size == master_size || locked.count(size)) continue;
        const bool from_icon_master = icon_master != out.end() && size < icon_master->first;
        image = resize_lanczos(from_icon_master ? icon_master->second : master, size, size);
    }
    return out;
}

std::vector<int> enlarged_sizes(const FrameMap& frames, const std::vector<int>& wanted, bool has_vector) {
    std::vector<int> out;
    if (has_vector) return out;
    const int largest = frames.empty() ? 0 : frames.begin()->first;
    for (int size : wanted)
        if (size > largest && !frames.count(size)) out.push_back(size);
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
        // Entries made from the frame in one storage are the same bytes: made once, and
        // written once (encode_ico_file shares one array).
        std::vector<std::pair<const EntryStorage*, QByteArray>> made;
        for (const StoredEntry& entry : stored) {
            QByteArray bytes = unchanged ? entry.bytes : QByteArray();
            if (bytes.isEmpty()) {
                const auto same =
                    std::find_if(made.begin(), made.end(), [&](const auto& m) { return *m.first == entry.storage; });
                if (same != made.end()) {
                    bytes = same->second;
                } else {
                    bytes = encode_ico_entry(image, entry.storage, options.encode);
                    made.emplace_back(&entry.storage, bytes);
                }
            }
            if (bytes.isEmpty())
                return fail(QStringLiteral("The %1 × %1 frame cannot be written as %2.")
                                .arg(size)
                                .arg(storage_name(entry.storage)));
            entries.push_back({std::move(bytes), size, at});
        }
    }
    if (entries.empty()) return fail(QStringLiteral("There are no frames of 256 pixels or fewer to write."));
    Result<QByteArray, IcoProblem> file = encode_ico_file(entries, options.cursor);
    if (!file) return fail(file.problem().describe());
    return std::move(*file);
}

bool is_cursor_name(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("cur"), Qt::CaseInsensitive) == 0;
}

bool write_ico_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams,
                    const IconFileOptions& options) {
    const QByteArray bytes = encode_icon_file(frames, options, error);
    if (bytes.isEmpty()) return false;
    if (const FileResult<> written = write_file_atomically(path, bytes, streams); !written) {
        *error = written.problem().describe();
        return false;
    }
    return true;
}

bool write_icns_file(const QString& path, const FrameMap& frames, QString* error, StreamTarget streams) {
    if (frames.empty()) {
        *error = QStringLiteral("There are no frames to write.");
        return false;
    }
    std::vector<QImage> images;
    for (const auto& [size, image] : frames) images.push_back(image);  // largest first
    const QByteArray bytes = encode_icns(images);
    if (bytes.isEmpty()) {
        *error = QStringLiteral(
            "A macOS icon holds frames of 16, 32, 64, 128, 256, 512 and 1024 pixels, and the document has none of "
            "them.");
        return false;
    }
    if (const FileResult<> written = write_file_atomically(path, bytes, streams); !written) {
        *error = written.problem().describe();
        return false;
    }
    return true;
}

}  // namespace glimmer
