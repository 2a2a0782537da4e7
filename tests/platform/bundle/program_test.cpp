/*
 * Tests that initializeProgram, given a main bundle built from an info dictionary, names the
 * defaults domain after the bundle identifier and enters the sandbox with the bundle's groups only
 * when AppSandbox is true. It also checks that the arguments are kept as strings, that a bundle
 * without an identifier is reported and leaves the domain as it was, and that the program name
 * appears in the log file. Each test calls start() first, because every platform query it makes
 * reads the state that initialization set.
 */
#include "platform/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/log.h"
#include "platform/sandbox.h"
#include "tests/platform/bundle/bundle_fixture.h"

namespace {

using menuvia::testing::MainBundleOverride;
using menuvia::testing::makeBundle;
using platform::Array;
using platform::Dictionary;

class ProgramStart : public menuvia::testing::SessionTest {
  protected:
    // The bundle is written as Program.app under the session root and stays the main bundle only
    // while `chosen` lives, that is, for the initializeProgram call alone; "TestProgram" is the
    // name the log test looks for.
    void start(const Dictionary& info) {
        const auto bundle = makeBundle(session_.root() / "Program.app", info);
        MainBundleOverride chosen(bundle);
        platform::initializeProgram(static_cast<int>(argv_.size()), argv_.data(), "TestProgram");
    }

    // argv_ holds pointers into program_ and option_, so those two must be declared first and must
    // not be reassigned afterwards; the space in option_ checks that it stays a single argument.
    std::string program_ = "/opt/Program.app/Contents/MacOS/Program";
    std::string option_ = "--answers=/tmp/a b.txt";
    std::vector<char*> argv_ = {program_.data(), option_.data()};
};

TEST_F(ProgramStart, SandboxedBundleEntersItsSandboxWithItsGroups) {
    start(Dictionary{{"CFBundleIdentifier", "cn.example.Sandboxed"},
                     {"AppSandbox", true},
                     {"AppGroups", Array{"G1.group.cn.example", 7, "G2.group.cn.example"}}});
    EXPECT_EQ(platform::Defaults::standard().domain(), "cn.example.Sandboxed");
    ASSERT_TRUE(platform::isSandboxed());
    const auto profile = platform::sandboxProfile();
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->bundleIdentifier, "cn.example.Sandboxed");
    EXPECT_EQ(profile->appGroups,
              (std::vector<std::string>{"G1.group.cn.example", "G2.group.cn.example"}));
}

TEST_F(ProgramStart, UnsandboxedBundleOnlyNamesTheDefaultsDomain) {
    start(Dictionary{{"CFBundleIdentifier", "cn.example.Free"}, {"AppSandbox", false}});
    EXPECT_EQ(platform::Defaults::standard().domain(), "cn.example.Free");
    EXPECT_FALSE(platform::isSandboxed());
}

TEST_F(ProgramStart, KeepsTheArguments) {
    start(Dictionary{{"CFBundleIdentifier", "cn.example.Free"}});
    EXPECT_EQ(platform::programArguments(), (std::vector<std::string>{program_, option_}));
}

TEST_F(ProgramStart, BundleWithoutIdentifierIsReported) {
    // The domain is read before start so the test can show that a bundle without an identifier
    // leaves it as it was.
    const auto before = platform::Defaults::standard().domain();
    platform::log::Capture capture;
    start(Dictionary{{"AppSandbox", true}});
    EXPECT_TRUE(capture.contains("has no identifier"));
    EXPECT_EQ(platform::Defaults::standard().domain(), before);
}

TEST_F(ProgramStart, NamesTheProgramInTheLog) {
    const auto logFile = session_.root() / "program.log";
    ::setenv("MENUVIA_LOG_FILE", logFile.c_str(), 1);
    start(Dictionary{{"CFBundleIdentifier", "cn.example.Free"}});
    platform::log::info("hello from the test");
    ::unsetenv("MENUVIA_LOG_FILE");
    platform::log::setProgramName("test_program");  // closes the file
    const auto text = menuvia::testing::readFile(logFile);
    // The name given to initializeProgram must appear followed by "[", which is where the process
    // number follows in a log line.
    EXPECT_NE(text.find("TestProgram["), std::string::npos) << text;
    EXPECT_NE(text.find("hello from the test"), std::string::npos) << text;
}

}  // namespace
