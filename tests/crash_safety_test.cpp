#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "formats/file_io.h"
#include "scratch_folder.h"

namespace {

// Kills the editor at random moments while F5 rewrites "0.SPR" in every
// frame. After each kill the file must be one whole save, and the only
// other file may be the temporary of the save that was cut short.
TEST(CrashSafety, KilledWhileSavingLeavesAWholeSprite) {
    ScratchFolder folder;
    writePicture("0.pcx", makeObjectsPicture(100, 80, 9));
    std::mt19937 random(12345);
    int whole = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl(SAVE_LOOP_HELPER, SAVE_LOOP_HELPER, folder.path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the helper ended by itself: " << status;

        for (const std::string& name : folderEntries())
            EXPECT_TRUE(name == "0.pcx" || name == "0.SPR" ||
                        (name.rfind(".0.SPR.saving-", 0) == 0 && isTemporaryName(name)))
                << name;
        if (!fileExists("0.SPR")) continue;  // killed before its first save
        const auto bytes = readBytes("0.SPR");
        ASSERT_GE(bytes.size(), 4u);
        const int width = bytes[0] | (bytes[1] << 8), height = bytes[2] | (bytes[3] << 8);
        // F5 writes nothing before a capture exists, so every file is a box.
        EXPECT_TRUE((width == 50 || width == 51) && height == 40) << width << " x " << height;
        EXPECT_EQ(bytes.size(), std::size_t(4 + 2 * width * height)) << "round " << round;
        ++whole;
    }
    EXPECT_GT(whole, 20) << "too few rounds got as far as a save to say anything";

    // The temporaries of killed writers, once a minute old, are cleared; the
    // next save leaves nothing but the sprite.
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const std::string& name : folderEntries()) {
        if (isTemporaryName(name)) {
            ASSERT_EQ(utimes(name.c_str(), anHourAgo), 0);
        }
    }
    removeStaleTemporaries("");
    const uint8_t header[4] = {0, 0, 0, 0};
    std::string error;
    ASSERT_TRUE(replaceFile("0.SPR", header, sizeof header, error)) << error;
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"0.SPR", "0.pcx"}));
}

}  // namespace
