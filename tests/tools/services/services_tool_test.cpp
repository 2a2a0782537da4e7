/*
 * Runs the services command-line tool as a child process and collects its output lines and exit
 * status. The application bundle is named with --provider. The tests cover listing by title,
 * performing a service by title or by message name, a refusal with its reason, and exit code 2 for
 * an unknown name. One test registers the bundle with the session first, to show that a provider
 * named twice lists each service once. The terminal test installs a peer and reads the request it
 * recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/sim/peers/peer_record.h"
#include "tests/app/support/app_processes.h"
#include "tests/platform/qrcode/png_pixels.h"
#if MENUVIA_QR_READER
#include "tests/platform/qrcode/qr_reader.h"
#endif

namespace menuvia {
namespace {

using testing::ChildProcess;
using testing::kProcessTimeout;

// Each line of output is stored with "\n" added back, so the texts searched for may span several
// lines.
struct ToolRun {
    int status = -1;
    std::string output;
};

class ServicesToolTest : public testing::AppProcessTest {
  protected:
    static ToolRun run(const std::vector<std::string>& arguments) {
        ChildProcess tool(std::string(MENUVIA_TOOLS_DIR) + "/services", arguments);
        ToolRun result;
        // finish waits at most kProcessTimeout and returns the child's output as lines. The exit
        // status is read afterwards.
        for (const auto& line : tool.finish(kProcessTimeout)) {
            result.output += line + "\n";
        }
        result.status = tool.exitStatus();
        return result;
    }
    static bool mentions(const ToolRun& run, const std::string& text) {
        // Matches anywhere in the output, so the wording around the text is left free.
        return run.output.find(text) != std::string::npos;
    }
};

TEST_F(ServicesToolTest, ChangeToQRCodeWritesThePictureWhereAsked) {
    const auto png = std::filesystem::path(home()) / "codes" / "qr.png";
    std::filesystem::create_directories(png.parent_path());
    // "ChangeToQRCode" is a message name, not the listed title. The non-ASCII text checks that
    // UTF-8 reaches the encoder intact.
    const auto result = run({"--provider", bundlePath(), "perform", "ChangeToQRCode", "--text",
                             "héllo 你好", "--output", png.string()});
    ASSERT_EQ(result.status, 0) << result.output;
    // The output mentions the general pasteboard in addition to the file named with --output.
    EXPECT_TRUE(mentions(result, "general pasteboard")) << result.output;
    std::ifstream file(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    const auto image = testing::decodePng(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 200);
#if MENUVIA_QR_READER
    EXPECT_EQ(testing::readQrCode(*image), "héllo 你好");
#endif
}

TEST_F(ServicesToolTest, ListsByTitleAndPerformsByTitleOrMessage) {
    const auto listed = run({"--provider", bundlePath(), "list"});
    ASSERT_EQ(listed.status, 0);
    for (const char* title : {"Translate by Baidu", "Translate by Google", "Change to QR Code"}) {
        EXPECT_TRUE(mentions(listed, title)) << listed.output;
    }
    const auto google =
        run({"--provider", bundlePath(), "perform", "Translate by Google", "--text", "a&tl=fr"});
    ASSERT_EQ(google.status, 0) << google.output;
    EXPECT_TRUE(mentions(
        google,
        "opened: https://translate.google.com/?sl=auto&tl=zh-CN&text=a%26tl%3Dfr&op=translate"))
        << google.output;
    const auto unknown = run({"--provider", bundlePath(), "perform", "Sing", "--text", "x"});
    // An unknown service exits with 2, which keeps it apart from a refused service, which exits
    // with 1.
    EXPECT_EQ(unknown.status, 2);
}

// Once MenuviaPro is known to the session, naming it again adds nothing twice.
TEST_F(ServicesToolTest, EachServiceIsListedOnce) {
    // Once the bundle is known to the session, the provider is reached twice: through the
    // registration and through --provider.
    ASSERT_TRUE(platform::desktop::registerApplication(bundlePath()));
    const auto listed = run({"--provider", bundlePath(), "list"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const char* title :
         {"Translate by Baidu\t", "Translate by Google\t", "Change to QR Code\t", "Read Aloud\t"}) {
        // The trailing tab matches a whole title column. A second find starting at first + 1 must
        // fail, which proves there is no duplicate.
        const auto first = listed.output.find(title);
        EXPECT_NE(first, std::string::npos) << title << listed.output;
        EXPECT_EQ(listed.output.find(title, first + 1), std::string::npos)
            << title << listed.output;
    }
}

// A refusal says why, and the run fails.
TEST_F(ServicesToolTest, ARefusedServiceSaysTheProvidersReason) {
    const auto result = run({"--provider", bundlePath(), "perform", "ChangeToQRCode", "--text",
                             std::string(2000, 'x')});
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_TRUE(mentions(result,
                         "\"Change to QR Code\" was not performed: no QR code for a text "
                         "of 2000 bytes (too long for level Q)"))
        << result.output;
}

TEST_F(ServicesToolTest, APathGoesToTheTerminalAsAWholePath) {
    // No --provider is given here, so the service must come from the installed peer.
    testing::installPeer("Terminal.app");
    const auto folder = std::filesystem::path(home()) / "Work";
    std::filesystem::create_directories(folder);
    const auto result = run(
        {"perform", "New Terminal at Folder", "--path", (folder / ".." / "Work" / ".").string()});
    ASSERT_EQ(result.status, 0) << result.output;
    const auto records = platform::sim::peers::readRecords("Terminal");
    // Takes the first record whose event is "service"; any other events the peer logged are
    // skipped.
    const auto request = std::find_if(records.begin(), records.end(), [](const auto& record) {
        return record["event"] == platform::Value("service");
    });
    ASSERT_NE(request, records.end());
    EXPECT_EQ((*request)["message"], platform::Value("newTerminalAtFolder"));
    EXPECT_EQ((*request)["path"], platform::Value(folder.string()));
    EXPECT_TRUE((*request)["isFolder"].boolValue());
}

}  // namespace
}  // namespace menuvia
