#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>

#include "open_save/open_save.h"

namespace glimmer {

// Opens files on threads of their own, so that the thread that owns this object (the GUI
// thread) stays free while a big picture is decoded and resampled or an SVG renders; and runs
// other work of the same kind (decoding a pasted picture) the same way. Results come back on
// the owner's thread; at most one piece of work is wanted at a time.
//
// A cancelled open is told to stop (open_frames' cancel token) and its result is dropped; its
// thread ends on its own and is reaped then. No thread outlives this object: its destructor
// cancels every open and waits for each thread.
class OpenWorker : public QObject {
public:
    using Open = std::function<OpenResult(const QString& path, std::stop_token cancel)>;
    using Done = std::function<void(OpenResult result)>;

    OpenWorker();
    ~OpenWorker() override;
    OpenWorker(const OpenWorker&) = delete;
    OpenWorker& operator=(const OpenWorker&) = delete;

    // What an open runs on its thread: open_frames with every frame. Tests put a function
    // of their own in its place to hold an open for as long as they need.
    Open open;

    // Starts opening `path` on a new thread, cancelling the work that runs. `done` is called
    // on the owner's thread with the result, unless cancel() or another start comes first.
    void start(const QString& path, Done done);
    // Starts `work` on a new thread in the same way; `finished` is called on the owner's thread
    // once it has returned, unless cancel() or another start comes first. What the work makes
    // it leaves where both capture it.
    using Work = std::function<void(std::stop_token cancel)>;
    void run(Work work, std::function<void()> finished);
    // The running open's result will never be delivered; its work is told to stop.
    void cancel();
    // An open has started, and has neither delivered its result nor been cancelled.
    bool busy() const { return current_ != 0; }
    // Threads not yet reaped, cancelled ones included.
    int threads() const { return int(jobs_.size()); }

private:
    struct Job;
    void ended(quint64 id);
    std::map<quint64, std::unique_ptr<Job>> jobs_;
    quint64 serial_ = 0;
    quint64 current_ = 0;  // the work whose result is wanted; 0 when none
    std::function<void()> finished_;
};

}  // namespace glimmer
