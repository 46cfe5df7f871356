#pragma once

#include <QImage>
#include <QObject>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "document/frame_set.h"
#include "document/layer.h"

namespace glimmer {

// The frames that regenerate_frames makes, made again after each change from those made last:
// a frame is made only where the pixels of the frame it is made from changed since (with the
// kernel's support around them), and whole when what it is made from is new. Gives
// regenerate_frames' result bit for bit. Keeps a private copy of each frame the others are
// made from, so that the caller's next write to one never has to copy it.
class RegenerationCache {
public:
    // The frames of regenerate_frames(frames, locked) that are neither the largest nor locked.
    // A frame that did not change is the image given last time.
    FrameMap update(const FrameMap& frames, const std::set<int>& locked);

private:
    // A frame others are made from, as it is now, and where it changed since they were last
    // made from it (nullopt: it is new to the cache), by size.
    struct Source {
        QImage picture;
        std::optional<std::vector<QRect>> changed;
    };
    using Sources = std::map<int, Source>;
    std::optional<std::vector<QRect>> changed_since(int from, const QImage& source) const;
    // The frame of `size`, made from `source` (of size `from`): what was made last where nothing
    // it reaches changed, else that made again where it changed, or whole.
    QImage made_again(int size, int from, const Source& source) const;
    void keep_sources(Sources& now, const FrameMap& made);

    // By size: each frame that others were made from, as it was then; what was made; and the
    // size each was made from.
    std::map<int, QImage> sources_;
    FrameMap made_;
    std::map<int, int> made_from_;
};

// Makes the frames that Save makes from the master (regenerate_frames, the same pixels) on a
// thread of its own, so that the thread that owns this object (the GUI thread) never waits for
// the resampling. The newest request supersedes every older one: a request not yet started is
// replaced, and the result of one that was running is dropped. Results come back on the
// owner's thread. No thread outlives this object.
class FrameRegenerator {
public:
    // `master` is the master image the frames were made from (sharing its pixels with the
    // frame it was given as); `made` holds the regenerated sizes alone.
    using Done = std::function<void(const QImage& master, const FrameMap& made)>;

    // The same for one raster layer of a layered document: its master picture and the
    // pictures made from it.
    using LayerDone = std::function<void(LayerId layer, const QImage& master, const FrameMap& made)>;

    explicit FrameRegenerator(Done done, LayerDone layer_done = {});
    ~FrameRegenerator();
    FrameRegenerator(const FrameRegenerator&) = delete;
    FrameRegenerator& operator=(const FrameRegenerator&) = delete;

    // Every size of `frames` that is neither locked nor the largest, made from the largest.
    // The frames are shared, not copied: the owner's next write to one detaches it.
    void request(const FrameMap& frames, const std::set<int>& locked);
    // The same for each raster layer of a layered document (its pictures by size), each made
    // from its own master; each layer's result is delivered through LayerDone, in order.
    void request_layers(std::vector<std::pair<LayerId, FrameMap>> layers, const std::set<int>& locked);
    // Blocks until the newest request is made, then delivers its result at once (when it has
    // not been delivered yet). For tests and benchmarks, which must not wait on timing.
    void wait();
    // Blocks until the newest request is made; its result is delivered when the owner's event
    // loop next runs (or by wait()). For benchmarks, which leave this thread's time out.
    void wait_until_made();

private:
    struct Job {
        FrameMap frames;
        std::set<int> locked;
        quint64 serial = 0;
        std::optional<std::vector<std::pair<LayerId, FrameMap>>> layers;
    };
    struct Made {
        LayerId layer = 0;
        QImage master;
        FrameMap made;
    };
    struct Result {
        QImage master;
        FrameMap made;
        std::optional<std::vector<Made>> layers;
    };
    void run();
    void deliver();

    RegenerationCache cache_;                            // the worker thread's alone
    std::map<LayerId, RegenerationCache> layer_caches_;  // the same, of each layer

    Done done_;
    LayerDone layer_done_;
    QObject receiver_;  // lives on the owner's thread: results are posted to it

    // Shared with the worker thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // a job, or the end
    std::condition_variable idle_;  // the newest job is made
    std::optional<Job> pending_;
    bool running_ = false;
    bool stop_ = false;
    quint64 serial_ = 0;  // of the newest request
    std::optional<Result> ready_;

    std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace glimmer
