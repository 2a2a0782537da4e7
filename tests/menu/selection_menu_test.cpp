/*
 * Checks the tree of rows that CustomMenu::getMenuWithSelectedFiles builds for a selection,
 * compared as the text of treeDescription. Each row shows a title, then the handler after "->",
 * its tag after "#" and "+image" when it has an icon; indented rows belong to the submenu above.
 * The fixture turns every switch on and publishes the full Others list. Tests then publish copy-to
 * and custom icon lists or flip switches to see which rows appear. SelectionOthersTest switches
 * everything off again and builds its expected text from helper strings in menu order.
 */
#include <gtest/gtest.h>

#include "menu/custom_menu.h"
#include "platform/defaults.h"
#include "platform/desktop.h"
#include "platform/ui/menu.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

class SelectionMenuTest : public MenuTest {
  protected:
    SelectionMenuTest() {
        setEverySwitch(true);
        // Publishes every Others rule so that each Others row can appear when the selection allows
        // it.
        publish(kOthersListKey, everyOthersRule());
    }

    // Builds the menu for the paths and renders it; the result is dereferenced, so the builder
    // must return a menu.
    std::string treeFor(const std::vector<std::string>& paths) {
        return CustomMenu::getMenuWithSelectedFiles(paths)->treeDescription();
    }
};

// With every switch on, the Others rows carry icons. Copy and move each show the Documents
// destination before Select Folder. Delete Custom Icon takes tag 0, so Blue gets 1. There is no
// jpg conversion for a jpg. Archive names keep the whole file name, as in "photo.jpg.7z". The four
// hash rows are told apart by tags 0 to 3.
TEST_F(SelectionMenuTest, OneJpegWithEverySwitchOn) {
    publish(kCopyFilesToListKey, {folderRule("~/Documents")});
    publish(kCustomIconListKey, {customIconRule("Blue")});
    EXPECT_EQ(treeFor({file("photo.jpg")}),
              "Copy Files To ... #0\n"
              "  Documents -> copyFilesTo #0 +image\n"
              "  Select Folder ... -> copyFilesToCustom #0\n"
              "Move Files To ... #0\n"
              "  Documents -> moveFilesTo #0 +image\n"
              "  Select Folder ... -> moveFilesToCustom #0\n"
              "Custom Icon of Folder/File #0\n"
              "  Delete Custom Icon -> cancelCustomIcon #0\n"
              "  Blue -> customIcon #1 +image\n"
              "Cut -> cutSelectedFiles #0 +image\n"
              "Convert to webp format image -> convertToWebp #0 +image\n"
              "Convert to png format image -> convertToPNG #0 +image\n"
              "Compressed to \"photo.jpg.7z\" -> compressedTo7z #0 +image\n"
              "Compressed to \"photo.jpg.zip\" -> compressedToZip #0 +image\n"
              "Copy Path -> CopyPathToPaste #0 +image\n"
              "Image to Icons for mac -> imageToIconSetForMac #0 +image\n"
              "Image to Icns for mac -> imageToIcnsForMac #0 +image\n"
              "Image to Icons for iOS -> imageToIconSetForiOS #0 +image\n"
              "Nohidden Selected Files -> unHiddenSelectedFiles #0 +image\n"
              "Hidden Selected Files -> hiddenSelectedFiles #0 +image\n"
              "Delete directly -> deleteDirectlySelectedFiles #0 +image\n"
              "Grant write permission to selected files -> writePermissionToSelectedFiles #0 "
              "+image\n"
              "Send Shortcut to Desktop -> sendShortcutToDesktop #0 +image\n"
              "Copy File(Folder) Name -> copyFileFolderName #0 +image\n"
              "Create Folder by File Name -> createFolderByFileName #0 +image\n"
              "AirDrop -> sendFileByAirDrop #0 +image\n"
              "Open in VSCode -> openInSelectedFilesOrFolder #22 +image\n"
              "File Information #0 +image\n"
              "  MD5 -> getFileInformation #0\n"
              "  SHA1 -> getFileInformation #1\n"
              "  SHA256 -> getFileInformation #2\n"
              "  SHA512 -> getFileInformation #3\n");
}

// The Others entries alone (copy, move and icons switched off), for selections of each kind.
class SelectionOthersTest : public SelectionMenuTest {
  protected:
    // Runs after the base constructor, so the Others list stays published while copy, move, custom
    // icon and icon switches go off; the expected rows then carry no "+image".
    SelectionOthersTest() { setEverySwitch(false); }

    static std::string cut() { return "Cut -> cutSelectedFiles #0\n"; }
    // Picks the conversion rows for the target formats, always in the order webp, jpg, png.
    static std::string conversions(bool webp, bool jpg, bool png) {
        return std::string(webp ? "Convert to webp format image -> convertToWebp #0\n" : "") +
               (jpg ? "Convert to jpg format image -> convertToJPG #0\n" : "") +
               (png ? "Convert to png format image -> convertToPNG #0\n" : "");
    }
    // Both archive rows for a base name: the item's name for one item, "Archive" for several.
    static std::string compress(const std::string& name) {
        return "Compressed to \"" + name + ".7z\" -> compressedTo7z #0\n" + "Compressed to \"" +
               name + ".zip\" -> compressedToZip #0\n";
    }
    static std::string decompress() {
        return "Decompress to the current folder -> decompressToCurrentFolder #0\n";
    }
    static std::string copyPath() { return "Copy Path -> CopyPathToPaste #0\n"; }
    static std::string iconSets() {
        return "Image to Icons for mac -> imageToIconSetForMac #0\n"
               "Image to Icns for mac -> imageToIcnsForMac #0\n"
               "Image to Icons for iOS -> imageToIconSetForiOS #0\n";
    }
    // Rows that appear for every selection in these tests, in their fixed order.
    static std::string always() {
        return "Nohidden Selected Files -> unHiddenSelectedFiles #0\n"
               "Hidden Selected Files -> hiddenSelectedFiles #0\n"
               "Delete directly -> deleteDirectlySelectedFiles #0\n"
               "Grant write permission to selected files -> writePermissionToSelectedFiles #0\n"
               "Send Shortcut to Desktop -> sendShortcutToDesktop #0\n"
               "Copy File(Folder) Name -> copyFileFolderName #0\n"
               "Create Folder by File Name -> createFolderByFileName #0\n"
               "AirDrop -> sendFileByAirDrop #0\n";
    }
    // Appears in these tests only for a single existing file: not for a folder, a missing item or
    // several items.
    static std::string fileInformation() {
        return "File Information #0\n"
               "  MD5 -> getFileInformation #0\n"
               "  SHA1 -> getFileInformation #1\n"
               "  SHA256 -> getFileInformation #2\n"
               "  SHA512 -> getFileInformation #3\n";
    }
    // The editor row's tag 22 is the rule's position in the full Others list, as
    // RenamedOthersRulesKeepTheirNames shows with shorter lists.
    static std::string openInVSCode() {
        return "Open in VSCode -> openInSelectedFilesOrFolder #22\n";
    }
};

// The extensions match regardless of case (.jpg and .JPEG). Several images get all three
// conversions and the name "Archive", but no row for a single item.
TEST_F(SelectionOthersTest, TwoJpegsShowEveryConversionAndNoSingleItemRow) {
    EXPECT_EQ(treeFor({file("a.jpg"), file("b.JPEG")}), cut() + conversions(true, true, true) +
                                                            compress("Archive") + copyPath() +
                                                            iconSets() + always());
}

// Only the conversion to the item's own format is left out, whatever the case of the extension:
// png for a.PNG, webp for a.webp.
TEST_F(SelectionOthersTest, OneImageLeavesOutTheConversionToItsOwnFormat) {
    EXPECT_EQ(treeFor({file("a.PNG")}), cut() + conversions(true, true, false) + compress("a.PNG") +
                                            copyPath() + iconSets() + always() + openInVSCode() +
                                            fileInformation());
    EXPECT_EQ(treeFor({file("a.webp")}), cut() + conversions(false, true, true) +
                                             compress("a.webp") + copyPath() + iconSets() +
                                             always() + openInVSCode() + fileInformation());
}

// A text file gets no conversions or icon sets, and no rows that only folders get.
TEST_F(SelectionOthersTest, OneTextFileHasFileInformationButNoFolderRows) {
    EXPECT_EQ(treeFor({file("notes.txt")}), cut() + compress("notes.txt") + copyPath() + always() +
                                                openInVSCode() + fileInformation());
}

// Photos.7z already exists, so the 7z archive becomes "Photos 2.7z" while the zip name stays free.
// A folder gets the two terminal rows (tags 20 and 21) and the common path row, but no File
// Information.
TEST_F(SelectionOthersTest, AFolderBesideItsArchiveGetsAFreeArchiveName) {
    file("Photos.7z");
    EXPECT_EQ(treeFor({folder("Photos")}),
              cut() + "Compressed to \"Photos 2.7z\" -> compressedTo7z #0\n" +
                  "Compressed to \"Photos.zip\" -> compressedToZip #0\n" + copyPath() + always() +
                  "Open in Terminal -> openSelectedDirectoryInDefaultTerminal #20\n"
                  "Open in iTerm2 -> openSelectedDirectoryInDefaultiTerm2 #21\n" +
                  openInVSCode() + "Add to common path -> addToCommonPath #0\n");
}

// One zip offers only decompression. Two archives offer both compression and decompression. A zip
// with a text file offers compression only.
TEST_F(SelectionOthersTest, ArchivesAreDecompressedAndOnlySeveralAreCompressed) {
    const std::string zip = file("a.zip");
    const std::string sevenZip = file("b.7z");
    const std::string text = file("c.txt");
    EXPECT_EQ(treeFor({zip}),
              cut() + decompress() + copyPath() + always() + openInVSCode() + fileInformation());
    EXPECT_EQ(treeFor({zip, sevenZip}),
              cut() + compress("Archive") + decompress() + copyPath() + always());
    EXPECT_EQ(treeFor({zip, text}), cut() + compress("Archive") + copyPath() + always());
}

TEST_F(SelectionOthersTest, ANameHoldingASlashShowsItInTheArchiveTitle) {
    // A "/" typed into a name is stored as ":".
    EXPECT_EQ(treeFor({file("a:b.txt")}), cut() + compress("a/b.txt") + copyPath() + always() +
                                              openInVSCode() + fileInformation());
}

TEST_F(SelectionOthersTest, AMissingOnlyItemGetsNoRowThatNeedsAnExistingOne) {
    // The path was never created: the name-based rows stay, but the editor row and File
    // Information are dropped.
    EXPECT_EQ(treeFor({home() + "/gone.txt"}),
              cut() + compress("gone.txt") + copyPath() + always());
}

TEST_F(SelectionOthersTest, AnImageAmongOtherItemsIsEnoughForTheImageRows) {
    // One png among the items is enough for all three conversions and the icon sets.
    EXPECT_EQ(treeFor({file("notes.txt"), file("a.png")}), cut() + conversions(true, true, true) +
                                                               compress("Archive") + copyPath() +
                                                               iconSets() + always());
}

// Without the pin row's application running, an image gets no pin row. Each edition in the loop,
// while running, puts the row directly after Cut for an image, but not for a text file.
TEST_F(SelectionOthersTest, ThePinRowNeedsARunningGlimpsaAndAnImage) {
    const std::string pin = "Pin\u3001Annotation by Glimpsa -> pinbyGlimpsa #0\n";
    const std::string image = file("a.gif");
    const std::string text = file("a.txt");
    EXPECT_EQ(treeFor({image}).find(pin), std::string::npos);
    for (const char* edition : {"cn.orvane.glimpsa", "cn.orvane.GlimpsaPro"}) {
        const auto pid = platform::desktop::addSimulatedApplication(edition, "Glimpsa");
        // A match at offset 0 for Cut followed by the pin row means the pin row is second in the
        // menu.
        EXPECT_EQ(treeFor({image}).find(cut() + pin), 0U) << edition;
        EXPECT_EQ(treeFor({text}).find(pin), std::string::npos) << edition;
        // Removing the application lets the next edition be checked on its own.
        platform::desktop::removeRunningApplication(pid);
    }
}

// With no destination list published, each submenu holds only Select Folder, and the icon switch
// leaves the heads without an image. Turning copy and then move off removes each submenu, down to
// an empty tree.
TEST_F(SelectionMenuTest, CopyAndMoveFollowTheirSwitchesAndKeepSelectFolder) {
    publish(kOthersListKey, {});
    setSwitch("enableIconOfSendFilesTo", false);
    const std::string item = file("a.txt");
    EXPECT_EQ(treeFor({item}),
              "Copy Files To ... #0\n"
              "  Select Folder ... -> copyFilesToCustom #0\n"
              "Move Files To ... #0\n"
              "  Select Folder ... -> moveFilesToCustom #0\n");
    setSwitch("enableCopyFilesTo", false);
    EXPECT_EQ(treeFor({item}),
              "Move Files To ... #0\n"
              "  Select Folder ... -> moveFilesToCustom #0\n");
    setSwitch("enableMoveFilesTo", false);
    EXPECT_EQ(treeFor({item}), "");
}

// Tags follow the list positions 0 to 2. The named rule shows "Work", and the unnamed /srv/Plain
// shows its path. The created Downloads folder shows as "Downloads". The installed function icon
// gives images to the head and to every destination.
TEST_F(SelectionMenuTest, DestinationsAreTitledAndTaggedFromTheCopyToList) {
    publish(kOthersListKey, {});
    setSwitch("enableMoveFilesTo", false);
    installFunctionIcon("copyFilesTo");
    folder("Downloads");
    publish(kCopyFilesToListKey, {folderRule("~/Downloads"), folderRule("/srv/Projects", "Work"),
                                  folderRule("/srv/Plain")});
    EXPECT_EQ(treeFor({file("a.txt")}),
              "Copy Files To ... #0 +image\n"
              "  Downloads -> copyFilesTo #0 +image\n"
              "  Work -> copyFilesTo #1 +image\n"
              "  /srv/Plain -> copyFilesTo #2 +image\n"
              "  Select Folder ... -> copyFilesToCustom #0\n");
    // The handlers take the stored, unexpanded record from the list the menu was built from.
    ASSERT_EQ(CustomMenu::copyFilesToMenuList.size(), 3U);
    // The stored record keeps "~/Downloads" unexpanded.
    EXPECT_EQ(CustomMenu::copyFilesToMenuList[0]["realPath"], platform::Value("~/Downloads"));
}

// Delete Custom Icon holds tag 0, so the list entries take tags 1 to 3 in order. Only the entry
// without an icon has no image, even with the custom icon switch off.
TEST_F(SelectionMenuTest, CustomIconsAreTaggedAfterDeleteCustomIcon) {
    publish(kOthersListKey, {});
    setSwitch("enableCopyFilesTo", false);
    setSwitch("enableMoveFilesTo", false);
    setSwitch("enableIconOfCustomIcon", false);
    auto plain = customIconRule("Blue Folder");
    plain.set("modified", 0);  // a name of the factory set: translated
    plain.remove("icon");      // and without a picture: no image
    publish(kCustomIconListKey, {customIconRule("Mine"), plain, customIconRule("Green")});
    EXPECT_EQ(treeFor({file("a.txt")}),
              "Custom Icon of Folder/File #0\n"
              "  Delete Custom Icon -> cancelCustomIcon #0\n"
              "  Mine -> customIcon #1 +image\n"
              "  Blue Folder -> customIcon #2\n"
              "  Green -> customIcon #3 +image\n");
}

// A rename counts with nameModified as the string "1" or the number 1. The unrenamed rule keeps
// its title. The tags are positions in this three-rule list, so the editor row has 1 here instead
// of 22.
TEST_F(SelectionMenuTest, RenamedOthersRulesKeepTheirNames) {
    setEverySwitch(false);
    auto copyPath = othersRule("Copy Path");
    copyPath.set("displayName", "Path please");
    copyPath.set("nameModified", "1");
    auto openIn = othersRule("Open in VSCode");
    openIn.set("displayName", "Code it");
    openIn.set("nameModified", 1);
    publish(kOthersListKey, {copyPath, openIn, othersRule("Open in IDEA")});
    EXPECT_EQ(treeFor({file("a.txt")}),
              "Path please -> CopyPathToPaste #0\n"
              "Code it -> openInSelectedFilesOrFolder #1\n"
              "Open in IDEA -> openInSelectedFilesOrFolder #2\n");
}

// Builds a menu for a file and a folder, with an "Undefined" destination and a value stored under
// arrOfCopyFilesTo, and compares the store files before and after.
TEST_F(SelectionMenuTest, OpeningTheMenuWritesNoStore) {
    publish(kCopyFilesToListKey, {folderRule("~/Documents"), folderRule("Undefined")});
    publish(kCustomIconListKey, {customIconRule("Blue")});
    platform::Defaults::standard().set("arrOfCopyFilesTo", platform::Array{folderRule("~/x")});
    const auto before = storeFiles();
    CustomMenu::getMenuWithSelectedFiles({file("a.jpg"), folder("f")});
    EXPECT_EQ(storeFiles(), before);
}

}  // namespace
}  // namespace menuvia::testing
