/*
 * Checks SoundPlayer as the rest of the program uses it. Each case writes tone files into the
 * session home and makes players from them with fromFile, with output set to the null driver.
 * Every play must be recorded both in the process's list and in the session's log file. The cases
 * cover naming, limits on volume, plays from many threads, a player destroyed while playing, and
 * the end of a session. A final pair checks the write and read round trip of sound files and the
 * choice of the null driver.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/session.h"
#include "platform/sim/audio/sound_file.h"
#include "platform/sim/audio/sound_output.h"
#include "platform/sound.h"
#include "tests/platform/audio/sound_fixture.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::writeTone;
using platform::SoundPlayer;

class SoundPlayerTest : public menuvia::testing::SessionTest {
  protected:
    // Tests must neither make noise nor depend on a sound card.
    void SetUp() override { ::setenv("MENUVIA_AUDIO", "null", 1); }

    std::filesystem::path tone(const std::string& name, int frames = 2205) {
        // The default of 2205 frames at writeTone's default 22050 Hz lasts a tenth of a second, so
        // the cases that wait for a play finish quickly.
        return writeTone(session_.home() / (name + ".aiff"), frames);
    }

    static std::vector<std::string> namesOf(const std::vector<platform::SoundPlay>& plays) {
        std::vector<std::string> names;
        names.reserve(plays.size());
        for (const auto& play : plays) {
            names.push_back(play.name);
        }
        return names;
    }
};

TEST_F(SoundPlayerTest, AMadePlayerIsNamedAfterItsFileAndStartsAtFullVolume) {
    // 11025 frames at 22050 Hz give the duration of 0.5 seconds checked below, and the player's
    // name is the file name without ".aiff".
    auto player = SoundPlayer::fromFile(tone("Volume Mount", 11025));
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), "Volume Mount");
    EXPECT_FLOAT_EQ(player->volume(), 1.0F);
    EXPECT_DOUBLE_EQ(player->duration().count(), 0.5);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(SoundPlayerTest, AFileThatIsNotASoundMakesNoPlayerAndReportsNothing) {
    // A folder with a sound file's name, so fromFile must reject it for what it is, whatever its
    // extension says.
    std::filesystem::create_directories(session_.home() / "folder.aiff");
    const std::filesystem::path unusable[] = {
        session_.home() / "missing.aiff",
        session_.writeFile("empty.aiff", ""),
        session_.writeFile("text.aiff", "FORM but not really an audio file"),
        session_.home() / "folder.aiff",
    };
    // The capture must stay empty: an unusable file gives nullptr without writing any log line.
    platform::log::Capture capture;
    for (const auto& path : unusable) {
        EXPECT_EQ(SoundPlayer::fromFile(path), nullptr) << path;
    }
    EXPECT_EQ(capture.count(), 0U);
}

TEST_F(SoundPlayerTest, VolumeIsKeptWithinSilentAndFull) {
    auto player = SoundPlayer::fromFile(tone("Funk"));
    ASSERT_NE(player, nullptr);
    // Each pair is a requested and a kept volume. Anything below 0 becomes 0, anything above 1
    // becomes 1, and the last pair shows that full volume can be set again after clamping.
    const std::pair<float, float> cases[] = {
        {0.5F, 0.5F}, {0.0F, 0.0F}, {-1.0F, 0.0F}, {7.0F, 1.0F}, {1.0F, 1.0F}};
    for (auto [requested, kept] : cases) {
        player->setVolume(requested);
        EXPECT_FLOAT_EQ(player->volume(), kept) << "requested " << requested;
    }
}

TEST_F(SoundPlayerTest, EveryPlayIsRecordedInTheProcessAndInTheSessionLog) {
    auto success = SoundPlayer::fromFile(tone("Volume Mount"));
    auto failure = SoundPlayer::fromFile(tone("Funk"));
    ASSERT_NE(success, nullptr);
    ASSERT_NE(failure, nullptr);
    // Only success is prepared, so play must also work for a player that was never prepared.
    ASSERT_TRUE(success->prepareToPlay());

    auto before = std::chrono::system_clock::now();
    EXPECT_TRUE(success->play());
    success->waitUntilFinished();
    // failure starts after success has finished, and success starts again while failure may still
    // be playing; the expected order of the records is the order of the play calls.
    EXPECT_TRUE(failure->play());
    EXPECT_TRUE(success->play());
    failure->waitUntilFinished();
    success->waitUntilFinished();
    auto after = std::chrono::system_clock::now();

    const std::vector<std::string> expected{"Volume Mount", "Funk", "Volume Mount"};
    auto inProcess = platform::sounds::playsInProcess();
    auto inLog = platform::sounds::playsInLogFile();
    EXPECT_EQ(namesOf(inProcess), expected);
    EXPECT_EQ(namesOf(inLog), expected);
    EXPECT_EQ(platform::sounds::playLogFile().parent_path(), session_.root() / "run" / "menuvia");
    for (const auto& play : inLog) {
        // Each logged time may fall up to one millisecond before the clock reading taken ahead of
        // the first play.
        EXPECT_GE(play.time + std::chrono::milliseconds(1), before);
        EXPECT_LE(play.time, after);
    }
    EXPECT_FALSE(success->isPlaying());
}

TEST_F(SoundPlayerTest, PlaysFromManyThreadsAreAllRecorded) {
    auto player = SoundPlayer::fromFile(tone("empty trash"));
    ASSERT_NE(player, nullptr);
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        // Eight threads play the same player ten times each, so all 80 plays must appear in both
        // records, with none lost when calls overlap.
        threads.emplace_back([&player] {
            for (int j = 0; j < 10; ++j) {
                player->play();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Once the joins return, every play call has returned; waiting here as well lets the last play
    // end before the records are counted.
    player->waitUntilFinished();
    EXPECT_EQ(platform::sounds::playsInProcess().size(), 80U);
    EXPECT_EQ(platform::sounds::playsInLogFile().size(), 80U);
}

TEST_F(SoundPlayerTest, APlayerCanGoAwayWhilePlaying) {
    // Five seconds of sound means the player is still playing when reset destroys it, and the play
    // must still be recorded.
    auto player = SoundPlayer::fromFile(tone("Funk", 22050 * 5));
    ASSERT_NE(player, nullptr);
    player->play();
    player.reset();
    EXPECT_EQ(namesOf(platform::sounds::playsInProcess()), std::vector<std::string>{"Funk"});
}

// The worker must not outlive the session (or the process, whose exit ends it the same way).
TEST_F(SoundPlayerTest, TheSessionsEndStopsAPlayAndALaterPlayStartsAnew) {
    auto player = SoundPlayer::fromFile(tone("Funk", 22050 * 5));
    ASSERT_NE(player, nullptr);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    // The session ends before the five-second play does, and isPlaying must report that it
    // stopped. A later play starts again, and the process list keeps both plays.
    platform::endSession();
    EXPECT_FALSE(player->isPlaying());
    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(namesOf(platform::sounds::playsInProcess()),
              (std::vector<std::string>{"Funk", "Funk"}));
}

TEST_F(SoundPlayerTest, ANewSessionStartsWithoutPlays) {
    auto player = SoundPlayer::fromFile(tone("Funk"));
    ASSERT_NE(player, nullptr);
    player->play();
    player->waitUntilFinished();
    {
        // A TempSession made inside the case starts a fresh session, whose lists must be empty
        // although the outer session already holds a play.
        menuvia::testing::TempSession fresh;
        EXPECT_TRUE(platform::sounds::playsInProcess().empty());
        EXPECT_TRUE(platform::sounds::playsInLogFile().empty());
    }
}

TEST_F(SoundPlayerTest, WrittenSoundsReadBackSampleForSample) {
    platform::sim::PcmSound stereo;
    stereo.channels = 2;
    stereo.sampleRate = 8000;
    for (int i = 0; i < 5000; ++i) {
        stereo.samples.push_back(static_cast<std::int16_t>(i * 13 - 30000));
    }
    // One file for each of AIFF, WAV and CAF, and one with an unknown extension, which
    // writeSoundFile must still write in a form that readSoundFile can read.
    for (const char* name : {"a.aiff", "b.wav", "c.caf", "d.unknown"}) {
        auto path = session_.home() / name;
        ASSERT_TRUE(platform::sim::writeSoundFile(path, stereo)) << name;
        auto back = platform::sim::readSoundFile(path);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_EQ(back->channels, 2);
        EXPECT_EQ(back->sampleRate, 8000);
        EXPECT_EQ(back->samples, stereo.samples) << name;
    }
    // Only the finished files remain, and a folder that does not exist takes none.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(session_.home()), {}), 4);
    // The folder "no" does not exist, and writeSoundFile must report failure instead of making it.
    EXPECT_FALSE(platform::sim::writeSoundFile(session_.home() / "no" / "e.aiff", stereo));
}

TEST_F(SoundPlayerTest, TheNullOutputIsUsedWhenAskedFor) {
    // The name comes from the MENUVIA_AUDIO value that SetUp sets before each case.
    EXPECT_EQ(platform::sim::outputDriverName(), "null");
}

}  // namespace
