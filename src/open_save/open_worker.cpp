#include "open_save/open_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QThread>
#include <memory>

namespace glimmer {

namespace {
// The nice value of a thread that opens a file (Linux keeps one per thread).
constexpr int kOpenNiceness = 5;
}  // namespace

struct OpenWorker::Job {
    std::stop_source stop;
    std::unique_ptr<QThread> thread;
};

OpenWorker::OpenWorker()
    : open([](const QString& path, std::stop_token cancel) {
          return open_frames(path, FrameScope::All, {}, std::move(cancel));
      }) {}

OpenWorker::~OpenWorker() {
    for (auto& [id, job] : jobs_) job->stop.request_stop();
    for (auto& [id, job] : jobs_) job->thread->wait();
}

void OpenWorker::start(const QString& path, Done done) {
    // Written by the thread, read once it has finished.
    auto result = std::make_shared<OpenResult>();
    run([result, path, open = open](std::stop_token cancel) { *result = open(path, std::move(cancel)); },
        [result, done = std::move(done)] { done(std::move(*result)); });
}

void OpenWorker::run(Work work, std::function<void()> finished) {
    cancel();
    auto job = std::make_unique<Job>();
    Job* j = job.get();
    const quint64 id = ++serial_;
    j->thread.reset(QThread::create([j, work = std::move(work)] {
        // Below the GUI thread, which must go on painting on a busy machine; the resampler's
        // helper threads and the SVG renderer inherit this.
        setpriority(PRIO_PROCESS, id_t(gettid()), kOpenNiceness);
        work(j->stop.get_token());
    }));
    // Emitted on the job's thread as it ends; handled on this object's thread.
    connect(j->thread.get(), &QThread::finished, this, [this, id] { ended(id); });
    jobs_[id] = std::move(job);
    current_ = id;
    finished_ = std::move(finished);
    j->thread->start();
}

void OpenWorker::cancel() {
    if (!current_) return;
    jobs_.at(current_)->stop.request_stop();
    current_ = 0;
    finished_ = nullptr;
}

void OpenWorker::ended(quint64 id) {
    const auto it = jobs_.find(id);
    if (it == jobs_.end()) return;
    const std::unique_ptr<Job> job = std::move(it->second);
    jobs_.erase(it);
    job->thread->wait();  // past its last statement already: returns at once
    if (id != current_) return;
    current_ = 0;
    const std::function<void()> finished = std::move(finished_);
    finished_ = nullptr;
    finished();
}

}  // namespace glimmer
