#pragma once
// Sprite files of a batch encoded and written on the machine's cores while
// the picture is still being read: a few threads take boxes of pixels from
// a bounded queue and write each file to its temporary in the batch's
// staged files, which land together once the batch is whole; the run
// learns of the first failure in the order of the files.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "formats/pixel_format.h"
#include "formats/sprite_file.h"
#include "formats/staged_files.h"

struct SpriteJob {
    std::size_t index = 0;  // the file's place in the batch
    std::string target;
    std::vector<Pixel16> pixels;
    int width = 0, height = 0;
};

struct SpriteWriterSettings {
    SpriteForm form = SpriteForm::Raw;
    PixelFormat format = PixelFormat::Rgb565;
    bool replace = false;  // --force: replace files; otherwise only create them
};

class SpriteWriterPool {
public:
    SpriteWriterPool(SpriteWriterSettings settings, StagedFiles& staged);
    ~SpriteWriterPool();
    SpriteWriterPool(const SpriteWriterPool&) = delete;
    SpriteWriterPool& operator=(const SpriteWriterPool&) = delete;

    // Queues a file; waits while too many are queued. Ignored once a file
    // has failed: the run stops there.
    void add(SpriteJob job);
    // Waits until every file queued is written or given up; the failure of
    // the lowest index, if any.
    std::optional<StagedFailure> finish();

private:
    void work();
    void write(const SpriteJob& job);

    SpriteWriterSettings settings_;
    StagedFiles& staged_;
    unsigned writers_;
    std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<SpriteJob> queue_;
    bool closing_ = false;
    std::optional<StagedFailure> failure_;
    std::size_t failedIndex_ = 0;
    std::vector<std::thread> threads_;
};
