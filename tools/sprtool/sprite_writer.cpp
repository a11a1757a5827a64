#include "sprtool/sprite_writer.h"

#include <algorithm>

#include "formats/file_io.h"

namespace {

// Enough files queued to keep the writers busy while decoding goes on,
// few enough that the queue holds little of the picture.
constexpr std::size_t kMostQueued = 256;

}  // namespace

SpriteWriterPool::SpriteWriterPool(SpriteWriterSettings settings) : settings_(settings) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Files made in one folder wait on its lock: past four writers more of
    // them only add system time (8192 x 8192 into 64 x 64 here: 1.55 s on one
    // core, 0.83 s on two, 0.78 s on four, 0.72 s on eight with twice the
    // system time).
    for (unsigned i = 0; i < std::min(cores, 4u); ++i) threads_.emplace_back([this] { work(); });
}

SpriteWriterPool::~SpriteWriterPool() { finish(); }

void SpriteWriterPool::add(SpriteJob job) {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return queue_.size() < kMostQueued || failure_.has_value(); });
    if (failure_) return;
    queue_.push_back(std::move(job));
    wake_.notify_one();
}

std::optional<SpriteWriteFailure> SpriteWriterPool::finish() {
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
    for (;;) {
        SpriteJob job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            room_.notify_one();
            if (failure_ && job.index > failure_->index) continue;  // the run stops at the first failure
        }
        const std::vector<uint8_t> bytes =
            encodeSprite(settings_.form, job.pixels.data(), static_cast<int16_t>(job.width),
                         static_cast<int16_t>(job.height), settings_.format);
        std::string reason;
        bool existed = false;
        const bool written = settings_.replace ? replaceResolvedFile(job.target, bytes.data(), bytes.size(), reason)
                                               : createNewFile(job.target, bytes.data(), bytes.size(), existed, reason,
                                                               FolderSweep::AlreadyDone);
        if (written) continue;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!failure_ || job.index < failure_->index)
            failure_ = SpriteWriteFailure{job.index, job.target, reason, existed};
        room_.notify_all();
    }
}
