// The worker kept between jobs: one thread started through the backend, waiting for the next
// body to run. Starting a thread with a stack of hundreds of megabytes costs more than a
// small mate solve (its mapping, the faults of the stack it touches, and the release of the
// stack when it ends), so the solver hands its searches to this one instead.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/platform.h"

namespace quendo::platform {

namespace {

class KeptWorker {
  public:
    ~KeptWorker() { end(); }

    std::unique_ptr<WorkerThread> start_job(std::size_t stack_bytes, std::function<void()> body);
    void end();
    void wait_for(std::uint64_t ticket);

  private:
    void loop();
    bool idle() const { return !busy_ && !job_; }

    // Held across a start or an end, so that two callers never start two threads or join
    // the same one; never held while a job runs.
    std::mutex control_;
    // Guards the hand-over below; the worker holds it only while it takes a job or ends one.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void()> job_;
    bool busy_ = false;
    bool quit_ = false;
    std::uint64_t posted_ = 0;
    std::uint64_t done_ = 0;
    std::unique_ptr<WorkerThread> thread_;
    std::size_t stack_bytes_ = 0;
};

// The handle of one job on the kept worker: joining waits for that job, not for the thread.
class KeptJob : public WorkerThread {
  public:
    KeptJob(KeptWorker& worker, std::uint64_t ticket) : worker_(worker), ticket_(ticket) {}
    ~KeptJob() override { join(); }
    void join() override { worker_.wait_for(ticket_); }

  private:
    KeptWorker& worker_;
    std::uint64_t ticket_;
};

void KeptWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return job_ || quit_; });
        if (!job_) return;
        std::function<void()> body = std::move(job_);
        job_ = nullptr;
        busy_ = true;
        lock.unlock();
        body();
        // The body's captures go before the job counts as done: a waiter may free what
        // they refer to as soon as it returns.
        body = nullptr;
        lock.lock();
        busy_ = false;
        ++done_;
        finished_.notify_all();
    }
}

std::unique_ptr<WorkerThread> KeptWorker::start_job(std::size_t stack_bytes,
                                                    std::function<void()> body) {
    std::unique_lock control(control_, std::try_to_lock);
    // Another thread is starting or ending the kept worker: this job takes a thread of its own.
    if (!control.owns_lock()) return backend().start_worker(stack_bytes, std::move(body));
    {
        std::lock_guard lock(mutex_);
        if (thread_ && !idle()) return backend().start_worker(stack_bytes, std::move(body));
    }
    if (!thread_ || stack_bytes_ < stack_bytes) {
        if (thread_) {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        if (thread_) thread_->join();
        thread_.reset();
        {
            std::lock_guard lock(mutex_);
            quit_ = false;
        }
        thread_ = backend().start_worker(stack_bytes, [this] { loop(); });
        if (!thread_) return nullptr;
        stack_bytes_ = stack_bytes;
    }
    std::uint64_t ticket;
    {
        std::lock_guard lock(mutex_);
        job_ = std::move(body);
        ticket = ++posted_;
    }
    wake_.notify_all();
    return std::make_unique<KeptJob>(*this, ticket);
}

void KeptWorker::wait_for(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return done_ >= ticket; });
}

void KeptWorker::end() {
    std::lock_guard control(control_);
    if (!thread_) return;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_->join();
    thread_.reset();
    std::lock_guard lock(mutex_);
    quit_ = false;
    // A job posted but never taken cannot be left: the loop takes every job before it
    // looks at quit_, so none is.
    stack_bytes_ = 0;
}

KeptWorker& kept_worker() {
    static KeptWorker worker;
    return worker;
}

}  // namespace

std::unique_ptr<WorkerThread> start_kept_worker_job(std::size_t stack_bytes,
                                                    std::function<void()> body) {
    return kept_worker().start_job(stack_bytes, std::move(body));
}

void end_kept_worker() {
    kept_worker().end();
}

}  // namespace quendo::platform
