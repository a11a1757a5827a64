#include "sprtool/sprite_writer.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// The cores this process may run on: under taskset or a container's CPU
// set, fewer than the machine has.
unsigned usableCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Jobs a writer takes at once, so that the queue's lock is taken once for
// several files rather than for each.
constexpr std::size_t kJobsTaken = 16;

// Enough files queued to keep the writers busy while decoding goes on,
// few enough that the queue holds little of the picture.
constexpr std::size_t kMostQueued = 256;

}  // namespace

SpriteWriterPool::SpriteWriterPool(SpriteWriterSettings settings, StagedFiles& staged)
    : settings_(settings), staged_(staged), writers_(std::min(usableCores(), 4u)) {
    // Files made in one folder wait on its lock: past four writers more of
    // them only add system time (8192 x 8192 into 64 x 64 here: 1.55 s on one
    // core, 0.83 s on two, 0.78 s on four, 0.72 s on eight with twice the
    // system time).
    for (unsigned i = 0; i < writers_; ++i) threads_.emplace_back([this] { work(); });
}

SpriteWriterPool::~SpriteWriterPool() { finish(); }

void SpriteWriterPool::add(SpriteJob job) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kMostQueued || failure_.has_value(); });
    if (failure_) return;
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

std::optional<StagedFailure> SpriteWriterPool::finish() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
    return failure_;
}

void SpriteWriterPool::work() {
    std::vector<SpriteJob> taken;
    for (;;) {
        taken.clear();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            // A fair share of what is queued, so that the other writers
            // are not left idle behind one that took it all.
            const std::size_t share = std::clamp<std::size_t>(queue_.size() / writers_, 1, kJobsTaken);
            for (std::size_t i = 0; i < share; ++i) {
                taken.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            room_.notify_one();
        }
        for (SpriteJob& job : taken) write(job);
    }
}

void SpriteWriterPool::write(const SpriteJob& job) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (failure_ && job.index > failedIndex_) return;  // the run stops at the first failure
    }
    const std::vector<uint8_t> bytes = encodeSprite(settings_.form, job.pixels.data(), static_cast<int16_t>(job.width),
                                                    static_cast<int16_t>(job.height), settings_.format);
    StagedFailure failure;
    if (staged_.stage(job.index, job.target, bytes.data(), bytes.size(),
                      settings_.replace ? StagedLanding::Replace : StagedLanding::New, failure))
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!failure_ || job.index < failedIndex_) failure_ = failure, failedIndex_ = job.index;
    room_.notify_all();
}
