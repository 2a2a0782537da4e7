// The bundle's sounds are read without the sound-file library: what the own reader accepts it
// must read sample for sample as the library does, and every other file must be left to the
// library, so a player is made for exactly the files it was made for before.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/audio/plain_aiff.h"
#include "platform/sim/audio/sound_file.h"
#include "platform/sound.h"
#include "tests/platform/audio/sound_fixture.h"
#include "tests/support/loaded_library.h"
#include "tests/support/temp_session.h"

namespace {

namespace fsys = std::filesystem;
using Bytes = std::string;

platform::sim::PcmSound sweep(int channels, int sampleRate, int frames) {
    platform::sim::PcmSound sound;
    sound.channels = channels;
    sound.sampleRate = sampleRate;
    for (int i = 0; i < channels * frames; ++i) {
        sound.samples.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    }
    return sound;
}

void putBigEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + std::size_t(i)] = static_cast<char>(value >> (24 - 8 * i));
    }
}

struct Edit {
    std::size_t at;
    Bytes with;
};

Bytes edited(Bytes bytes, const std::vector<Edit>& edits, std::size_t size) {
    for (const auto& edit : edits) {
        bytes.replace(edit.at, edit.with.size(), edit.with);
    }
    if (size != 0) {
        bytes.resize(size);
    }
    return bytes;
}

class PlainAiffTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override { ::setenv("MENUVIA_AUDIO", "null", 1); }

    fsys::path written(const std::string& name, const platform::sim::PcmSound& sound) {
        const auto path = session_.home() / name;
        EXPECT_TRUE(platform::sim::writeSoundFile(path, sound)) << name;
        return path;
    }
};

TEST_F(PlainAiffTest, ReadsWhatTheSoundFileLibraryWritesSampleForSample) {
    const struct {
        int channels, sampleRate, frames;
    } cases[] = {{1, 22050, 2205}, {2, 44100, 4999},  {1, 8000, 1},
                 {6, 48000, 777},  {1, 11025, 30000}, {2, 96000, 3}};
    for (const auto& each : cases) {
        const std::string name = std::to_string(each.channels) + "-" +
                                 std::to_string(each.sampleRate) + "-" +
                                 std::to_string(each.frames) + ".aiff";
        const auto path = written(name, sweep(each.channels, each.sampleRate, each.frames));
        const auto layout = platform::sim::plainAiffLayout(path);
        ASSERT_TRUE(layout.has_value()) << name;
        EXPECT_EQ(layout->frames, std::uint32_t(each.frames)) << name;
        const auto ours = platform::sim::readPlainAiff(path, *layout);
        const auto library = platform::sim::readSoundFile(path);
        ASSERT_TRUE(ours.has_value()) << name;
        ASSERT_TRUE(library.has_value()) << name;
        EXPECT_EQ(ours->channels, library->channels) << name;
        EXPECT_EQ(ours->sampleRate, library->sampleRate) << name;
        EXPECT_EQ(ours->samples, library->samples) << name;
    }
}

// Each variant is declined by the own reader; the player is then made exactly when the library
// can decode the file, as before the own reader existed.
TEST_F(PlainAiffTest, LeavesEveryOtherFileToTheLibrary) {
    const Bytes good = menuvia::testing::readFile(written("good.aiff", sweep(1, 22050, 500)));
    ASSERT_EQ(good.size(), 54U + 1000U);
    // Offsets: 4 FORM size, 8 form type, 12 COMM, 20 channels, 22 frames, 26 bits a sample,
    // 28 rate, 38 SSND, 46 offset of the samples; 1054 the end.
    const struct {
        const char* name;
        std::vector<Edit> edits;
        std::size_t size = 0;  // cut to this length when not 0
    } variants[] = {
        {"form size too large", {{4, Bytes("\0\0\x04\x4c", 4)}}},
        {"AIFF-C", {{8, "AIFC"}}},
        {"8-bit samples", {{26, Bytes("\0\x08", 2)}}},
        {"no channels", {{20, Bytes("\0\0", 2)}}},
        {"more frames than data", {{22, Bytes("\0\0\x01\xf5", 4)}}},
        {"no frames", {{22, Bytes("\0\0\0\0", 4)}}},
        {"rate of 22050.5", {{37, "\x01"}}},
        {"negative rate", {{28, "\xc0"}}},
        {"samples at an offset", {{46, Bytes("\0\0\0\x02", 4)}}},
        {"a chunk after the samples",
         {{4, Bytes("\0\0\x04\x20", 4)}, {1054, Bytes("ANNO\0\0\0\x02hi", 10)}}},
        {"cut short", {}, 1044},
        {"only a header", {}, 40},
        {"samples before COMM", {{12, "SSND"}}},
    };
    for (const auto& variant : variants) {
        const auto path = session_.writeFile(std::string(variant.name) + ".aiff",
                                             edited(good, variant.edits, variant.size));
        EXPECT_FALSE(platform::sim::plainAiffLayout(path).has_value()) << variant.name;
        EXPECT_EQ(platform::SoundPlayer::fromFile(path) != nullptr,
                  platform::sim::readSoundFile(path).has_value())
            << variant.name;
    }
    const auto wave = written("tone.wav", sweep(1, 22050, 500));
    EXPECT_FALSE(platform::sim::plainAiffLayout(wave).has_value());
    EXPECT_NE(platform::SoundPlayer::fromFile(wave), nullptr);
    EXPECT_FALSE(platform::sim::plainAiffLayout(session_.home()).has_value());
    EXPECT_FALSE(platform::sim::plainAiffLayout(session_.home() / "missing.aiff").has_value());
}

using menuvia::testing::loaded;

// A mono AIFF file of 16-bit samples, laid out by hand so that making it loads no library.
Bytes handMadeAiff(int sampleRate, int frames) {
    Bytes bytes(54 + 2 * std::size_t(frames), '\0');
    bytes.replace(0, 4, "FORM");
    putBigEndian32(bytes, 4, std::uint32_t(bytes.size() - 8));
    bytes.replace(8, 8, "AIFFCOMM");
    putBigEndian32(bytes, 16, 18);
    bytes[21] = 1;
    putBigEndian32(bytes, 22, std::uint32_t(frames));
    bytes[27] = 16;
    int exponent = 0;
    while ((sampleRate >> (exponent + 1)) != 0) {
        ++exponent;
    }
    const int biased = 16383 + exponent;
    bytes[28] = static_cast<char>(biased >> 8);
    bytes[29] = static_cast<char>(biased & 0xff);
    putBigEndian32(bytes, 30, std::uint32_t(sampleRate) << (31 - exponent));
    bytes.replace(38, 4, "SSND");
    putBigEndian32(bytes, 42, std::uint32_t(8 + 2 * frames));
    for (int i = 0; i < frames; ++i) {
        bytes[54 + 2 * std::size_t(i)] = static_cast<char>(i % 100);
    }
    return bytes;
}

// A process that makes a player for an AIFF sound and then plays it: making it loads neither the
// sound file library nor the output, the play loads the output (whose driver plug-ins may bring
// the sound file library with them). Each failing step exits with its own code.
[[noreturn]] void makeThenPlay(const fsys::path& path) {
    auto player = platform::SoundPlayer::fromFile(path);
    if (player == nullptr || loaded("libsndfile.so.1") || loaded("libao.so.4")) {
        std::exit(1);
    }
    player->prepareToPlay();
    if (loaded("libao.so.4") || player->duration().count() != 0.5) {
        std::exit(2);
    }
    player->play();
    player->waitUntilFinished();
    if (platform::sounds::playsInProcess().size() != 1 || !loaded("libao.so.4")) {
        std::exit(3);
    }
    std::exit(0);
}

TEST_F(PlainAiffTest, AHandMadeFileReadsAsTheLibraryReadsIt) {
    const auto path = session_.writeFile("hand.aiff", handMadeAiff(44100, 1234));
    const auto layout = platform::sim::plainAiffLayout(path);
    ASSERT_TRUE(layout.has_value());
    const auto ours = platform::sim::readPlainAiff(path, *layout);
    const auto library = platform::sim::readSoundFile(path);
    ASSERT_TRUE(ours.has_value());
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(ours->sampleRate, 44100);
    EXPECT_EQ(ours->samples, library->samples);
}

// Making the bundle's players is part of every start, which must not pay for the sound file
// library's codecs or the output's plug-ins. Run in a freshly executed process, since other
// cases in this one may already have loaded them.
TEST_F(PlainAiffTest, MakingAPlayerLoadsNoSoundLibraryAndPlayingLoadsOnlyTheOutput) {
    const auto path = session_.writeFile("Volume Mount.aiff", handMadeAiff(22050, 11025));
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(makeThenPlay(path), ::testing::ExitedWithCode(0), "");
}

}  // namespace
