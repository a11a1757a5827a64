#pragma once
// Sprite files of a batch encoded and written on the machine's cores while
// the picture is still being read: a few threads take boxes of pixels from
// a bounded queue, each file written as one writer writes it (a temporary
// of its own, then landed), and the run learns of the first failure in the
// order of the files.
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

struct SpriteJob {
    std::size_t index = 0;  // the file's place in the batch
    std::string target;
    std::vector<Pixel16> pixels;
    int width = 0, height = 0;
};

struct SpriteWriteFailure {
    std::size_t index = 0;
    std::string target;
    std::string reason;
    bool existed = false;  // another program made the file meanwhile
};

struct SpriteWriterSettings {
    SpriteForm form = SpriteForm::Raw;
    PixelFormat format = PixelFormat::Rgb565;
    bool replace = false;  // --force: replace files; otherwise only create
};

class SpriteWriterPool {
public:
    explicit SpriteWriterPool(SpriteWriterSettings settings);
    ~SpriteWriterPool();
    SpriteWriterPool(const SpriteWriterPool&) = delete;
    SpriteWriterPool& operator=(const SpriteWriterPool&) = delete;

    // Queues a file; waits while too many are queued. Ignored once a file
    // has failed: the run stops there.
    void add(SpriteJob job);
    // Waits until every file queued is written or given up; the failure of
    // the lowest index, if any.
    std::optional<SpriteWriteFailure> finish();

private:
    void work();
    void write(const SpriteJob& job);

    SpriteWriterSettings settings_;
    unsigned writers_;
    std::mutex mutex_;
    std::condition_variable wake_, room_;
    std::deque<SpriteJob> queue_;
    bool closing_ = false;
    std::optional<SpriteWriteFailure> failure_;
    std::vector<std::thread> threads_;
};
