// Vector layers drawn by the renderer process, off the owner's thread.
#include "open_save/vector_renderer.h"

#include <QCoreApplication>

#include "svg/svg_render.h"

namespace glimmer {

VectorRenderer::VectorRenderer(Done done) : done_(std::move(done)), thread_([this] { run(); }) {}

VectorRenderer::~VectorRenderer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        running_stop_.request_stop();
    }
    wake_.notify_one();
    thread_.join();
}

void VectorRenderer::request(std::vector<VectorJob> jobs) {
    {
        std::lock_guard lock(mutex_);
        ++serial_;
        running_stop_.request_stop();  // drawn from an older stack: superseded
        ready_.reset();
        if (jobs.empty())
            pending_.reset();
        else
            pending_ = std::move(jobs);
    }
    wake_.notify_one();
}

void VectorRenderer::wait() {
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return !pending_ && !running_; });
    }
    deliver();
}

void VectorRenderer::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || pending_; });
        if (stop_) return;
        std::vector<VectorJob> jobs = std::move(*pending_);
        pending_.reset();
        const quint64 serial = serial_;
        running_stop_ = std::stop_source();
        const std::stop_token cancel = running_stop_.get_token();
        running_ = true;
        lock.unlock();

        std::vector<Drawn> drawn;
        for (VectorJob& job : jobs) {
            if (cancel.stop_requested()) break;
            Drawn one{job.layer, std::move(job.svg), {}, {}};
            const Result<SvgFrames, SvgProblem> rendered = render_svg(one.svg, job.sizes, cancel);
            if (!rendered.ok())
                one.error = rendered.problem().describe();
            else
                for (int side : job.sizes)
                    if (const auto it = rendered->find(side); it != rendered->end()) one.made[side] = it->second;
            drawn.push_back(std::move(one));
        }

        lock.lock();
        running_ = false;
        if (serial == serial_ && !cancel.stop_requested()) {
            ready_ = std::move(drawn);
            QMetaObject::invokeMethod(
                &receiver_, [this] { deliver(); }, Qt::QueuedConnection);
        }
        if (!pending_) idle_.notify_all();
    }
}

void VectorRenderer::deliver() {
    std::optional<std::vector<Drawn>> drawn;
    {
        std::lock_guard lock(mutex_);
        drawn.swap(ready_);
    }
    if (!drawn) return;
    for (const Drawn& one : *drawn) done_(one.layer, one.svg, one.made, one.error);
}

}  // namespace glimmer
