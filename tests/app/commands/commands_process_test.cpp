// File commands carried out by MenuviaPro running as its own process, requested by the Finder
// extension stand-in, with their effects seen from outside: the Glimpsa stand-in's record of a
// pin, links on the Desktop, deleted items.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/sim/peers/peer_record.h"
#include "platform/url.h"
#include "platform/workspace.h"
#include "tests/app/support/app_processes.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;

// Joins the plain file URLs with a bar: two paths give the first URL, "|", then the second. An
// empty vector gives an empty string.
std::string fileUrlList(const std::vector<std::string>& paths) {
    std::string list;
    for (const auto& path : paths) {
        list += (list.empty() ? "" : "|") + platform::Url::fileUrl(path).string();
    }
    return list;
}

class CommandsProcessTest : public AppProcessTest {
  protected:
    void SetUp() override {
        grantRoot();
        // Stored before any request starts the application.
        setStandardValue("MenuviaServiceProInstalled", true);
    }

    // Starts MenuviaPro and has the Finder extension request the command on the items.
    void request(const std::string& action, const std::vector<std::string>& items) {
        // The extension runs only once the application is listening, so its post is not sent
        // before anything can receive it.
        application_ = startMenuviaPro();
        ASSERT_NE(waitUntilListening(), 0);
        // The action name and the bar-joined list are passed as the two settings the extension
        // posts.
        ASSERT_EQ(runFinderExtension({"post", "--set", "Action=" + action, "--set",
                                      "SelectedFilesUrl=" + fileUrlList(items)}),
                  0);
    }

    std::string write(const std::string& relative) const {
        return session_.writeFile(relative, "contents").string();
    }

    std::unique_ptr<ChildProcess> application_;
};

TEST_F(CommandsProcessTest, GlimpsaIsHandedOnlyThePictures) {
    // The peer is launched, and the test waits for its first record, so the record at index 1 is
    // the pin.
    installPeer("Glimpsa Pro.app");
    ASSERT_TRUE(platform::Workspace::shared().launchApplicationWithBundleIdentifier(
        "cn.orvane.GlimpsaPro"));
    ASSERT_TRUE(eventually([] { return !platform::sim::peers::readRecords("Glimpsa").empty(); }));
    const std::string picture = write("Pictures/a shot.png");
    // A text file and a picture; only the picture's URL may reach the peer.
    request("pinbyGlimpsa", {write("Pictures/notes.txt"), picture});
    platform::Array records;
    ASSERT_TRUE(eventually([&] {
        records = platform::sim::peers::readRecords("Glimpsa");
        return records.size() >= 2;
    }));
    EXPECT_EQ(records[1]["event"], platform::Value("PinFromPasteboardByMenuvia"));
    EXPECT_EQ(records[1]["urls"],
              platform::Value(platform::Array{platform::Url::fileUrl(picture).string()}));
}

TEST_F(CommandsProcessTest, LinksAppearOnTheDesktop) {
    const std::string report = write("Documents/Report.pdf");
    // A Report.pdf already on the Desktop makes the link's name Report 2.pdf.
    write("Desktop/Report.pdf");
    request("sendShortcutToDesktop", {report});
    const fs::path link = home() + "/Desktop/Report 2.pdf";
    ASSERT_TRUE(eventually([&] { return fs::is_symlink(link); }));
    // The link holds the absolute path of the original.
    EXPECT_EQ(fs::read_symlink(link), report);
}

TEST_F(CommandsProcessTest, DirectDeletionRemovesTheItems) {
    setStandardValue("enableDirectDeleteFiles", true);
    const std::vector<std::string> items = {write("Work/a.txt"), write("Work/b/c.txt")};
    // The switch skips the confirmation. Selecting folder b removes it with its contents, while
    // its parent Work stays.
    request("deleteDirectlySelectedFiles", {items[0], home() + "/Work/b"});
    // The effects come from another process, so the test polls until they appear.
    ASSERT_TRUE(eventually([&] { return !fs::exists(items[0]) && !fs::exists(items[1]); }));
    EXPECT_TRUE(fs::exists(home() + "/Work"));
}

}  // namespace
}  // namespace menuvia::testing
