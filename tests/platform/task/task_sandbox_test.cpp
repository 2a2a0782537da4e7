#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sandbox.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

namespace sfs = std::filesystem;

// Tools started by a sandboxed program are in its sandbox with the grants it holds at the
// time: mv and rm (and sips, iconutil) can reach only what the program itself could.
class InheritedSandbox : public SessionTest {
  protected:
    void SetUp() override {
        granted_ = session_.home() / "Granted";
        outside_ = session_.home() / "Outside";
        sfs::create_directories(granted_);
        sfs::create_directories(outside_);
        session_.writeFile("Outside/keep.txt", "private");
        session_.writeFile("Granted/a.txt", "a");
        session_.writeFile("Granted/b.txt", "b");
    }
    static int run(const char* tool, const std::vector<std::string>& arguments) {
        platform::TaskOptions options;
        options.captureOutput = true;
        const auto result = platform::runTask(tool, arguments, options);
        EXPECT_TRUE(result.launched) << tool;
        return result.exitStatus;
    }

    sfs::path granted_;
    sfs::path outside_;
};

TEST_F(InheritedSandbox, ToolsReachOnlyWhatTheirParentMay) {
    platform::enterSandbox({"cn.orvane.MenuviaPro", {}});
    ASSERT_TRUE(platform::startAccessing(granted_.string()));

    EXPECT_NE(run("/bin/rm", {"-R", outside_.string()}), 0);
    EXPECT_NE(run("/bin/mv", {(granted_ / "a.txt").string(), (outside_ / "a.txt").string()}), 0);
    EXPECT_NE(run("/bin/mv", {(outside_ / "keep.txt").string(), (granted_ / "k.txt").string()}), 0);
    EXPECT_NE(run("/usr/bin/sips", {"-z", "16", "16", (outside_ / "keep.txt").string()}), 0);
    EXPECT_TRUE(sfs::exists(outside_ / "keep.txt"));
    EXPECT_FALSE(sfs::exists(outside_ / "a.txt"));

    EXPECT_EQ(run("/bin/mv", {(granted_ / "a.txt").string(), (granted_ / "c.txt").string()}), 0);
    EXPECT_EQ(run("/bin/rm", {(granted_ / "b.txt").string()}), 0);
    EXPECT_TRUE(sfs::exists(granted_ / "c.txt"));
    EXPECT_FALSE(sfs::exists(granted_ / "b.txt"));

    // A scope stopped before the tool starts is not handed down.
    platform::stopAccessing(granted_.string());
    EXPECT_NE(run("/bin/rm", {(granted_ / "c.txt").string()}), 0);
    EXPECT_TRUE(sfs::exists(granted_ / "c.txt"));
}

// Outside the sandbox nothing confines the tools, even when this process was itself handed a
// sandbox description it did not enter.
TEST_F(InheritedSandbox, AnUnsandboxedParentHandsNoSandboxDown) {
    ::setenv(platform::kInheritedSandboxVariable, "not a description", 1);
    const int removed = run("/bin/rm", {"-R", outside_.string()});
    ::unsetenv(platform::kInheritedSandboxVariable);
    EXPECT_EQ(removed, 0);
    EXPECT_FALSE(sfs::exists(outside_));
}

}  // namespace
}  // namespace menuvia::testing
