// Whole choices: the menu built from the published lists pops up, the scripted person picks an
// item, and the command its handler sends changes real files in the simulated Finder session.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/custom_menu.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/image.h"
#include "platform/runloop.h"
#include "platform/sim/peers/peer_record.h"
#include "tests/app/commands/new_file_fixture.h"
#include "tests/app/send_files/finder_paste_checks.h"
#include "tests/app/support/app_processes.h"

namespace menuvia::testing {
namespace {

namespace stdfs = std::filesystem;
using platform::Dictionary;
using platform::Value;

// One enabled record for the published others list. Its display name equals its action, so a test
// picks the item by the action's own text.
Value othersRule(const std::string& action) {
    return Dictionary{{"enable", "1"}, {"Action", action}, {"displayName", action}};
}

// Builds on the new-file fixture for its template and granted-folder helpers. The constructor
// publishes the lists the menu is built from before any test body runs.
class HandlerEndToEndTest : public NewFileTest {
  protected:
    HandlerEndToEndTest() {
        // Accessibility trust is granted up front, so commands that drive Finder are not stopped
        // at the permission reminder.
        trustAccessibility(true);
        // The conversion record is the one the first test picks; Copy Path is published alongside
        // it.
        publish("arrOfOthers",
                {othersRule("Convert to webp format image"), othersRule("Copy Path")});
        // The copy-to feature is enabled with no stored folders, and the copy test picks the
        // Select Folder item from that submenu.
        publish("arrOfCopyFilesTo", {});
        group().set("enableCopyFilesTo", "1");
    }

    // Lists are written straight into the suite named by kGroupSuite.
    static platform::Defaults& group() { return platform::Defaults::suite(kGroupSuite); }
    static void publish(const std::string& key, platform::Array records) {
        group().set(key, Value(std::move(records)));
    }

    // A small opaque PNG.
    std::string writePng(const std::string& relative) const {
        // 8 by 8 pixels at 3 bytes each with no row padding, so a row is 24 bytes and the buffer
        // is 192 bytes, every byte 0x80.
        platform::Bitmap bitmap;
        bitmap.width = 8;
        bitmap.height = 8;
        bitmap.bytesPerRow = std::size_t{8} * 3;
        bitmap.pixels.assign(bitmap.bytesPerRow * 8, 0x80);
        const auto png = platform::encodeImage(bitmap, platform::ImageFormat::PNG);
        EXPECT_TRUE(png.has_value());
        auto path = inHome(relative);
        // Parent folders are created first, so a nested relative path can be written.
        stdfs::create_directories(stdfs::path(path).parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()),  // NOLINT
                   static_cast<std::streamsize>(png->size()));
        return path;
    }
};

TEST_F(HandlerEndToEndTest, ConvertToWebPWritesTheWebPBesideTheImage) {
    // The space in the file name checks that the webp keeps the whole stem.
    const auto image = writePng("Pictures/photo one.png");
    grant(inHome("Pictures"));
    // Access to Pictures is granted before entering the sandbox, so the conversion can write next
    // to the image.
    enterSandbox();
    // The scripted person is told what to pick before createCustomMenu pops up the menu; the pick
    // then runs the handler.
    user().expectMenu().pick("Convert to webp format image");
    CustomMenu::createCustomMenu({image}, false);
    // The command finishes on the run loop, so the loop is drained before the folder is listed.
    drain();
    // Exactly the original and a webp with the same stem, listed in this order.
    EXPECT_EQ(entriesOf(inHome("Pictures")),
              (std::vector<std::string>{"photo one.png", "photo one.webp"}));
}

TEST_F(HandlerEndToEndTest, CopyFilesToAChosenFolderHasFinderCopyTheSelection) {
    const auto first = writeFile("Source/one.txt", "first");
    // Quotes in the name check that the selection reaches Finder intact.
    const auto second = writeFile("Source/two 'words'.txt", "second");
    const auto target = makeFolder("Chosen");
    grant(inHome("Source"));
    enterSandbox();
    // Picking Select Folder brings up an open panel answered with target, followed by an access
    // panel for the same folder.
    user().expectMenu().pick("Copy Files To ... > Select Folder ...");
    user().expectOpenPanel("").choose(target);
    expectAccessPanelChoosing(target);
    CustomMenu::createCustomMenu({first, second}, false);
    platform::RunLoop::main().drain();
    EXPECT_EQ(entriesOf(target), (std::vector<std::string>{"one.txt", "two 'words'.txt"}));
    EXPECT_EQ(readFile(target + "/one.txt"), "first");
    // The source still existing tells a copy apart from a move.
    EXPECT_TRUE(stdfs::exists(first)) << "copied, not moved";
}

TEST_F(HandlerEndToEndTest, CreateNewFileFromTheSubmenuMakesTheFileInTheClickedFolder) {
    // Two templates supply the contents of new text and sheet files.
    useTemplates({{Value("1"), "Text", "txt"}, {Value("1"), "Sheet", "csv"}});
    // The sheet record has enableMainMenu set to 0, and it is reached through the Create New File
    // submenu.
    publish("arrOfCreateNewFile", {Dictionary{{"enable", "1"},
                                              {"displayName", "Text"},
                                              {"extension", "txt"},
                                              {"enableMainMenu", "1"}},
                                   Dictionary{{"enable", "1"},
                                              {"displayName", "Sheet"},
                                              {"extension", "csv"},
                                              {"enableMainMenu", "0"}}});
    const auto folder = grantedFolder();
    user().expectMenu().pick("Create New File > Sheet");
    CustomMenu::createCustomMenu({folder}, true);
    drain();
    // The new file takes the untitled name with the sheet's extension and holds the sheet
    // template's bytes.
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"untitled.csv"});
    EXPECT_EQ(readFile(folder + "/untitled.csv"), templateContents("Sheet"));
}

TEST_F(HandlerEndToEndTest, OpenInTabbyFromTheSelectionMenuHandsItTheFolderUnchanged) {
    installPeer("Tabby.app");
    const auto scripts =
        platform::folders::applicationScripts(platform::Bundle::main().bundleIdentifier());
    ASSERT_TRUE(scripts.ok());
    // Tool.scpt is copied from the bundle's resources into this application's scripts folder
    // before the menu runs.
    stdfs::copy_file(stdfs::path(MENUVIA_BUNDLE_DIR) / "Contents/Resources/Tool.scpt",
                     stdfs::path(*scripts) / "Tool.scpt");
    publish("arrOfOthers", {othersRule("Copy Path"), othersRule("Open in Tabby")});
    // The name contains shell substitution syntax and a quote; if the name were ever evaluated by
    // a shell, a file named x would appear.
    const auto folder = makeFolder("$(touch x); `id` it's");
    grant(home());
    enterSandbox();
    user().expectMenu().pick("Open in Tabby");
    CustomMenu::createCustomMenu({folder}, false);
    // The peer records its launch asynchronously, so the test polls until a record exists.
    ASSERT_TRUE(eventually([] { return !platform::sim::peers::readRecords("Tabby").empty(); }));
    const auto records = platform::sim::peers::readRecords("Tabby");
    ASSERT_EQ(records.size(), 1U);
    const auto& arguments = records[0]["arguments"];
    // Exactly two arguments: the verb open and the folder path, byte for byte.
    ASSERT_EQ(arguments.size(), 2U);
    EXPECT_EQ(*arguments.at(0).string(), "open");
    EXPECT_EQ(*arguments.at(1).string(), folder);
    // Neither home nor the working directory gained x, so the name was passed as data.
    EXPECT_FALSE(stdfs::exists(stdfs::path(home()) / "x"));
    EXPECT_FALSE(stdfs::exists(stdfs::current_path() / "x"));
}

}  // namespace
}  // namespace menuvia::testing
