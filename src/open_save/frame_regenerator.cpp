#include "open_save/frame_regenerator.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "open_save/open_save.h"
#include "resample/resample.h"

namespace glimmer {

namespace {
// The nice value of the regenerating thread (Linux keeps one per thread): below the GUI
// thread, whose pointer events come first on a busy machine.
constexpr int kRegenerateNiceness = 5;
// The rows of a band of the rectangles where a frame others are made from changed.
constexpr int kBandRows = 64;

// `copy`, a private image of `from`'s size, made to hold what `from` holds inside `rects`.
void copy_rects(QImage& copy, const QImage& from, const std::vector<QRect>& rects) {
    for (const QRect& r : rects)
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(copy.scanLine(y) + r.left() * 4, from.constScanLine(y) + r.left() * 4, size_t(r.width()) * 4);
}

}  // namespace

// As regenerate_frames (open_save/save_frames.cpp): the sizes an icon file holds from the
// largest of them, the others from the master.
FrameMap RegenerationCache::update(const FrameMap& frames, const std::set<int>& locked) {
    FrameMap out;
    if (frames.empty()) return out;
    const int master = frames.begin()->first;
    const auto icon_master = frames.lower_bound(ICO_MAX_SIDE);  // largest first: the first side <= 256
    Sources now;
    for (const auto& [size, frame] : frames) {
        if (size == master || locked.count(size)) continue;
        const int from = icon_master != frames.end() && size < icon_master->first ? icon_master->first : master;
        const auto made_source = out.find(from);
        const QImage& source = made_source != out.end() ? made_source->second : frames.at(from);
        if (!now.count(from)) now[from] = {source, changed_since(from, source)};
        out[size] = made_again(size, from, now.at(from));
        made_from_[size] = from;
    }
    keep_sources(now, out);
    made_ = out;
    std::erase_if(made_from_, [&](const auto& entry) { return !out.count(entry.first); });
    return out;
}

std::optional<std::vector<QRect>> RegenerationCache::changed_since(int from, const QImage& source) const {
    const auto before = sources_.find(from);
    if (before == sources_.end() || before->second.size() != source.size()) return std::nullopt;
    return changed_bands(before->second, source, kBandRows);
}

QImage RegenerationCache::made_again(int size, int from, const Source& source) const {
    const auto last = made_.find(size);
    const auto origin = made_from_.find(size);
    const bool same_origin = last != made_.end() && origin != made_from_.end() && origin->second == from &&
                             last->second.size() == QSize(size, size);
    // Where most of the source changed, its rectangles would make more than the whole.
    qint64 changed_area = 0;
    if (source.changed)
        for (const QRect& r : *source.changed) changed_area += qint64(r.width()) * r.height();
    const QImage& picture = source.picture;
    if (!source.changed || !same_origin || changed_area * 2 > qint64(picture.width()) * picture.height())
        return resize_lanczos(picture, size, size);
    if (source.changed->empty()) return last->second;
    QImage image = last->second.copy();  // the caller may hold the last one
    for (const QRect& r : *source.changed) resample_lanczos_region(picture, r, image);
    return image;
}

// What the frames were made from, as it is now: a private copy of a caller's frame (brought up
// to date where it changed), the made image itself for a made one.
void RegenerationCache::keep_sources(Sources& now, const FrameMap& made) {
    std::map<int, QImage> kept;
    for (auto& [from, source] : now) {
        auto before = sources_.find(from);
        if (made.count(from)) {
            kept[from] = source.picture;
        } else if (source.changed && before != sources_.end()) {
            QImage copy = std::move(before->second);
            copy_rects(copy, source.picture, *source.changed);
            kept[from] = std::move(copy);
        } else {
            kept[from] = source.picture.copy();
        }
    }
    sources_ = std::move(kept);
}

FrameRegenerator::FrameRegenerator(Done done, LayerDone layer_done)
    : done_(std::move(done)), layer_done_(std::move(layer_done)), thread_([this] { run(); }) {}

FrameRegenerator::~FrameRegenerator() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void FrameRegenerator::request(const FrameMap& frames, const std::set<int>& locked) {
    {
        std::lock_guard lock(mutex_);
        pending_ = Job{frames, locked, ++serial_};
        ready_.reset();  // made from an older master: superseded
    }
    wake_.notify_one();
}

void FrameRegenerator::request_layers(std::vector<std::pair<LayerId, FrameMap>> layers, const std::set<int>& locked) {
    {
        std::lock_guard lock(mutex_);
        pending_ = Job{{}, locked, ++serial_, std::move(layers)};
        ready_.reset();
    }
    wake_.notify_one();
}

void FrameRegenerator::wait() {
    wait_until_made();
    deliver();
}

void FrameRegenerator::wait_until_made() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !running_; });
}

void FrameRegenerator::run() {
    setpriority(PRIO_PROCESS, id_t(gettid()), kRegenerateNiceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        Job job = std::move(*pending_);
        pending_.reset();
        running_ = true;
        lock.unlock();

        // The master and the locked frames are what they were: only the others are news.
        Result result;
        if (job.layers) {
            // Each layer from its own master, with a cache of its own; the caches of layers
            // that are gone go too.
            std::map<LayerId, RegenerationCache> kept;
            result.layers.emplace();
            for (auto& [id, frames] : *job.layers) {
                RegenerationCache& cache = kept[id];
                if (auto old = layer_caches_.find(id); old != layer_caches_.end()) cache = std::move(old->second);
                FrameMap made = cache.update(frames, job.locked);
                result.layers->push_back({id, frames.empty() ? QImage() : frames.begin()->second, std::move(made)});
            }
            layer_caches_ = std::move(kept);
            job.layers.reset();
        } else {
            result.made = cache_.update(job.frames, job.locked);
            result.master = job.frames.empty() ? QImage() : job.frames.begin()->second;
        }
        job.frames.clear();  // the owner's frames are shared no longer than needed

        lock.lock();
        running_ = false;
        if (job.serial == serial_) {
            ready_ = std::move(result);
            QMetaObject::invokeMethod(
                &receiver_, [this] { deliver(); }, Qt::QueuedConnection);
        }
        if (!pending_) idle_.notify_all();
    }
}

void FrameRegenerator::deliver() {
    std::optional<Result> result;
    {
        std::lock_guard lock(mutex_);
        result.swap(ready_);
    }
    if (!result) return;
    if (!result->layers) return done_(result->master, result->made);
    for (const Made& made : *result->layers)
        if (layer_done_) layer_done_(made.layer, made.master, made.made);
}

}  // namespace glimmer
