// Copy, move, cut and paste with MenuviaPro running as its own, sandboxed process: the Finder
// extension hands it the requests, and the simulated Finder does the file work.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/url.h"
#include "tests/app/support/app_processes.h"
#include "tests/app/support/finder_windows.h"

namespace menuvia {
namespace {

namespace fsys = std::filesystem;
using testing::eventually;

// The identity under which Accessibility trust is given to the application process.
constexpr const char* kApplicationIdentity = "cn.orvane.MenuviaPro";
// The shared suite that the cut command writes its list into; the test reads it back after a cut.
constexpr const char* kGroupSuite = "Q7RX2MZP9K.group.cn.orvane.Menuvia";

// Returns the folder's entry names, sorted, leaving out any name that starts with a dot.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fsys::directory_iterator(folder)) {
        if (auto name = entry.path().filename().string(); !name.starts_with(".")) {
            names.push_back(std::move(name));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Joins the items' file reference URLs with "|". When no reference URL can be made for an item,
// its plain file URL is used instead. One item gives just its URL, and no items give "".
std::string referenceList(const std::vector<std::string>& paths) {
    std::string list;
    for (const auto& path : paths) {
        const auto url = platform::Url::fileUrl(path);
        list += (list.empty() ? "" : "|") + url.fileReferenceUrl().value_or(url).string();
    }
    return list;
}

class FinderPasteProcessTest : public testing::AppProcessTest {
  protected:
    // The root grant and the settings are in place before the process starts. A result of 0 from
    // waitUntilListening means no "listening" log line appeared in time, so no request is posted.
    void SetUp() override {
        grantRoot();
        setStandardValue("MenuviaServiceProInstalled", true);
        platform::desktop::setAccessibilityTrusted(kApplicationIdentity, true);
        for (const char* name : {"one.txt", "two words.txt", "na\xc3\xafve 'q'.md"}) {
            const std::string path = source_ + "/" + name;
            // writeFile takes a path relative to the home, and each file holds its own name as
            // content.
            session_.writeFile(fsys::relative(path, home()), name);
            items_.push_back(path);
        }
        fsys::create_directories(documents_);
        application_ = startMenuviaPro();
        ASSERT_NE(waitUntilListening(), 0);
    }

    // Puts "post" in front of the arguments and returns the extension's exit status; 0 means the
    // request was handed over.
    int post(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "post");
        return runFinderExtension(arguments);
    }

    const std::string source_ = home() + "/Source";
    const std::string documents_ = home() + "/Documents";
    std::vector<std::string> items_;
    std::unique_ptr<testing::ChildProcess> application_;
};

TEST_F(FinderPasteProcessTest, CopyThenMoveToTheDocumentsRule) {
    const std::vector<std::string> names{"na\xc3\xafve 'q'.md", "one.txt", "two words.txt"};
    ASSERT_EQ(post({"--set", "Action=copyFilesTo", "--set",
                    "SelectedFilesUrl=" + referenceList(items_), "--set", "ToPath=~/Documents"}),
              0);
    // The file work happens in other processes, so the test polls with eventually instead of
    // checking once.
    ASSERT_TRUE(eventually([&] { return namesIn(documents_) == names; })) << "copy";
    EXPECT_EQ(namesIn(source_), names);
    EXPECT_TRUE(testing::finderShows(documents_));

    const std::string moved = home() + "/Moved";
    fsys::create_directories(moved);
    ASSERT_EQ(post({"--set", "Action=moveFilesTo", "--set",
                    "SelectedFilesUrl=" + referenceList(items_), "--set", "ToPath=~/Moved"}),
              0);
    ASSERT_TRUE(eventually([&] { return namesIn(moved) == names; })) << "move";
    // The same reference list still names the items after the copy. The move then leaves the
    // source folder empty.
    EXPECT_TRUE(namesIn(source_).empty());
}

TEST_F(FinderPasteProcessTest, CutHidesAndPasteMovesIntoTheFrontWindow) {
    setStandardValue("enableHideWhenCutting", true);
    const std::string list = referenceList(items_);
    ASSERT_EQ(post({"--set", "Action=cutSelectedFiles", "--set", "SelectedFilesUrl=" + list}), 0);
    ASSERT_TRUE(eventually([&] {
        return std::all_of(items_.begin(), items_.end(),
                           [](const std::string& item) { return platform::fs::isHidden(item); });
    }));
    // The suite is synchronized before reading, so the value written by the application process is
    // seen.
    auto& group = platform::Defaults::suite(kGroupSuite);
    group.synchronize();
    EXPECT_EQ(group.string("filesUrlOfCutting"), list);

    // Paste goes into the front window, so Documents is opened first.
    platform::desktop::openFinderWindow(documents_);
    ASSERT_EQ(post({"--set", "Action=pasteSelectedFiles", "--set", "CuttingFilesURL=" + list,
                    "--set", "FromToolbar=1"}),
              0);
    ASSERT_TRUE(eventually([&] { return namesIn(documents_).size() == items_.size(); }));
    for (const auto& name : namesIn(documents_)) {
        // Items that were hidden by the cut are no longer hidden once they are pasted.
        EXPECT_FALSE(platform::fs::isHidden(documents_ + "/" + name)) << name;
    }
    EXPECT_TRUE(namesIn(source_).empty());
}

}  // namespace
}  // namespace menuvia
