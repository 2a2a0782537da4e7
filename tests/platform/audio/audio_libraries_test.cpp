#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sim/audio/sound_file.h"
#include "platform/sim/audio/sound_output.h"
#include "tests/platform/audio/sound_fixture.h"
#include "tests/support/loaded_library.h"

namespace {

using menuvia::testing::loaded;

// The steps of a process that starts without sound and then reads, writes and plays one; each
// failing step exits with its own code.
[[noreturn]] void startThenUseSound() {
    if (loaded("libsndfile.so.1") || loaded("libao.so.4")) {
        std::exit(1);
    }
    std::string folder = (std::filesystem::temp_directory_path() / "menuvia-audio-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        std::exit(2);
    }
    auto tone = menuvia::testing::writeTone(std::filesystem::path(folder) / "tone.wav", 441);
    auto sound = platform::sim::readSoundFile(tone);
    std::filesystem::remove_all(folder);
    if (!sound || sound->frames() != 441 || !loaded("libsndfile.so.1") || loaded("libao.so.4")) {
        std::exit(3);
    }
    ::setenv("MENUVIA_AUDIO", "null", 1);
    platform::sim::PlaybackControl control;
    if (!platform::sim::playPcm(*sound, control) || !loaded("libao.so.4") ||
        platform::sim::outputDriverName() != "null") {
        std::exit(4);
    }
    std::exit(0);
}

// A start that plays nothing must not pay for the codecs and output plug-ins. The check runs in
// a freshly executed process, since other cases in this one may already have loaded them.
TEST(AudioLibrariesTest, AreLoadedWhenASoundIsFirstReadOrPlayedNotAtStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startThenUseSound(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
