/*
 * Tests the say tool by running it at its system path through the platform task runner, with the
 * MENUVIA_AUDIO variable set to null so nothing is played. Each spoken text is read back from the
 * simulated spoken-text log, so a test can compare the exact words of every utterance. Sound files
 * written with -o are opened with libsndfile to check their container and length. Failing runs
 * must exit nonzero, name the cause on standard error and leave nothing in the log.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/audio/record_log.h"
#include "platform/sim/tools/say/say_log.h"
#include "platform/task.h"
#include "tests/support/environment_setting.h"
#include "tests/support/temp_session.h"

namespace {

using menuvia::testing::EnvironmentSetting;

class SayTest : public menuvia::testing::SessionTest {
  protected:
    // Run by the platform's tool path, as the system runs it. Tests never make noise, with or
    // without a sound card.
    static platform::TaskResult say(const std::vector<std::string>& arguments,
                                    std::optional<std::string> standardInput = std::nullopt) {
        // The setting is held for the whole call, so the child started inside runTask inherits it.
        EnvironmentSetting silent("MENUVIA_AUDIO", "null");
        platform::TaskOptions options;
        // Output is captured so that a failing assertion can print the tool's standard error.
        options.captureOutput = true;
        // With nullopt the task gets no input text; say({}, text) sends the text to the tool this
        // way.
        options.standardInput = std::move(standardInput);
        return platform::runTask("/usr/bin/say", arguments, options);
    }

    static std::vector<std::string> spokenTexts() {
        std::vector<std::string> texts;
        // Records keep the order in which they were logged, and each one holds the text of one
        // utterance.
        for (auto& record : platform::sim::readRecords(platform::sim::spokenTextLogFile())) {
            texts.push_back(std::move(record.text));
        }
        return texts;
    }
};

TEST_F(SayTest, SpeaksItsWordsAsOneTextAndNotesIt) {
    auto run = say({"hello", "world"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    // The two arguments are joined with a single space into one record, not logged as two texts.
    EXPECT_EQ(spokenTexts(), std::vector<std::string>{"hello world"});
}

TEST_F(SayTest, TextAfterTheOptionsEndIsSpokenNotObeyed) {
    // After "--" every argument is text to speak, so -o is not obeyed and no sound file may
    // appear.
    auto run = say({"--", "-o", "spoken.aiff", "-v", "--help"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(spokenTexts(), std::vector<std::string>{"-o spoken.aiff -v --help"});
    EXPECT_FALSE(std::filesystem::exists(session_.home() / "spoken.aiff"));
}

TEST_F(SayTest, ReadsTheTextFromAFileOrStandardInputExactly) {
    // Non-ASCII letters, a tab, a backslash, quotes, a pipe and $HOME show that the text is
    // neither re-encoded nor expanded by a shell. There is no trailing newline, so an added one
    // would fail the comparison.
    const std::string text = "Zeile eins: Grüße\nline two\t你好 \\ \"quoted\" | $HOME";
    auto file = session_.writeFile("text with spaces.txt", text);
    EXPECT_EQ(say({"-f", file.string()}).exitStatus, 0);
    EXPECT_EQ(say({}, text).exitStatus, 0);
    // "-" as the -f argument means standard input, so the same text must arrive a third time.
    EXPECT_EQ(say({"-f", "-"}, text).exitStatus, 0);
    EXPECT_EQ(spokenTexts(), (std::vector<std::string>{text, text, text}));
}

TEST_F(SayTest, WritesTheSpeechToASoundFileOfTheNamedKind) {
    struct Case {
        const char* name;
        int container;
    };
    // The uppercase .WAV checks that the extension is matched without regard to case, and the
    // unknown .sound extension must fall back to AIFF.
    for (auto [name, container] :
         {Case{"speech.aiff", SF_FORMAT_AIFF}, Case{"speech.WAV", SF_FORMAT_WAV},
          Case{"speech.caf", SF_FORMAT_CAF}, Case{"speech.sound", SF_FORMAT_AIFF}}) {
        const auto output = session_.home() / "out put" / name;
        std::filesystem::create_directories(output.parent_path());
        // The folder name contains a space, so the output path must reach the tool as one
        // argument.
        auto run = say({"-o", output.string(), "-r", "300", "testing", "one", "two"});
        ASSERT_EQ(run.exitStatus, 0) << run.standardError;
        SF_INFO info{};
        SNDFILE* sound = sf_open(output.c_str(), SFM_READ, &info);
        ASSERT_NE(sound, nullptr) << name;
        // SF_FORMAT_TYPEMASK strips the encoding bits, leaving only the container kind.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, container) << name;
        // More than a tenth of a second of audio is required: at 22050 Hz, for example, that means
        // more than 2205 frames.
        EXPECT_GT(info.frames, info.samplerate / 10) << name;
        sf_close(sound);
    }
    // Nothing but the finished files is left in the folder.
    std::size_t entries = 0;
    // Counting the entries shows that no temporary files remain: four cases must leave exactly
    // four files.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(session_.home() / "out put")) {
        ++entries;
    }
    EXPECT_EQ(entries, 4U);
}

TEST_F(SayTest, FailuresExitWithAnErrorAndNoteNothing) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        const char* searchPath;
        const char* message;
    };
    // The real PATH is kept for every case except the one that must not find the synthesizer.
    const char* searchPath = std::getenv("PATH");
    const Case cases[] = {
        {"synthesizer missing", {"hello"}, "/nonexistent", "espeak-ng is not installed"},
        {"text and file", {"-f", "/dev/null", "--", "hello"}, searchPath, "excludes"},
        {"unknown option", {"-x", "hello"}, searchPath, "-x"},
        {"unreadable input", {"-f", "/nonexistent/text"}, searchPath, "cannot read"},
        {"unwritable output", {"-o", "/nonexistent/out.aiff", "hello"}, searchPath, "cannot write"},
    };
    for (const auto& c : cases) {
        // "/nonexistent" hides the synthesizer from the tool, so it must report that it is not
        // installed.
        EnvironmentSetting path("PATH", c.searchPath);
        auto run = say(c.arguments);
        // launched must be true, so the failure comes from the tool's own exit and not from a
        // failed start.
        EXPECT_TRUE(run.launched) << c.label;
        EXPECT_NE(run.exitStatus, 0) << c.label;
        EXPECT_NE(run.standardError.find(c.message), std::string::npos)
            << c.label << ": " << run.standardError;
    }
    // Checked once after all cases: none of the failing runs may have logged any text.
    EXPECT_TRUE(spokenTexts().empty());
}

}  // namespace
