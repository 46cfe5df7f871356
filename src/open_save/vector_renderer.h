#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "document/frame_set.h"
#include "document/layer.h"

namespace glimmer {

// A vector layer's SVG and the sizes to draw it at (largest first).
struct VectorJob {
    LayerId layer = 0;
    QByteArray svg;
    std::vector<int> sizes;
};

// Draws vector layers in the sandboxed renderer (render_svg) on a thread of its own, so that
// the owner's thread (the GUI thread) never waits for the renderer process. The newest request
// supersedes every older one: a request not yet started is replaced, the renderer of one that
// is running is stopped, and its results are dropped. Results come back on the owner's thread,
// one call per layer, with the SVG they were drawn from: `made` holds each size drawn, `error`
// the renderer's sentence when it refused (then `made` is empty). No thread outlives this
// object.
class VectorRenderer {
public:
    using Done = std::function<void(LayerId layer, const QByteArray& svg, const FrameMap& made, const QString& error)>;

    explicit VectorRenderer(Done done);
    ~VectorRenderer();
    VectorRenderer(const VectorRenderer&) = delete;
    VectorRenderer& operator=(const VectorRenderer&) = delete;

    // Draws each job's layer at its sizes. An empty list drops what is waiting.
    void request(std::vector<VectorJob> jobs);
    // Blocks until the newest request is drawn, then delivers its results at once. For tests,
    // which must not wait on timing.
    void wait();

private:
    struct Drawn {
        LayerId layer = 0;
        QByteArray svg;
        FrameMap made;
        QString error;
    };
    void run();
    void deliver();

    Done done_;
    QObject receiver_;  // lives on the owner's thread: results are posted to it

    // Shared with the worker thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;  // a request, or the end
    std::condition_variable idle_;  // the newest request is drawn
    std::optional<std::vector<VectorJob>> pending_;
    std::stop_source running_stop_;  // of the request being drawn
    bool running_ = false;
    bool stop_ = false;
    quint64 serial_ = 0;  // of the newest request
    std::optional<std::vector<Drawn>> ready_;

    std::thread thread_;  // last: starts once everything above is in place
};

}  // namespace glimmer
