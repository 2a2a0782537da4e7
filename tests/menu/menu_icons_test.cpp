// The icon files of the app-group container are looked for once per menu: an icon added, changed
// or removed between two pop-ups shows in the second.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/custom_menu.h"
#include "platform/folders.h"
#include "platform/image.h"
#include "platform/ui/menu.h"
#include "rules/app_group.h"
#include "rules/rule_lists.h"
#include "tests/menu/menu_fixture.h"

namespace menuvia::testing {
namespace {

// Which menu shows the item: the empty-space menu at the targeted path, or the menu of the
// selected file.
enum class Pops { EmptySpace, Selection };

// An icon file of the container and the item that shows it.
struct IconCase {
    const char* folder;  // below the container
    const char* file;
    Pops menu;
    const char* title;
};

// "Copy Path.png" appears twice. Under OthersMenuItemIcon it is read by the empty-space menu, and
// under FunctionIcon by the selection menu.
const IconCase kCases[] = {
    {"Templates/OthersMenuItemIcon", "Copy Path.png", Pops::EmptySpace, "Copy Path"},
    {"Templates/FunctionIcon", "Copy Path.png", Pops::Selection, "Copy Path"},
    {"Templates/FunctionIcon", "commonPath.png", Pops::EmptySpace, "Common Path"},
    {"Templates/FunctionIcon", "copyFilesTo.png", Pops::Selection, "Copy Files To ..."},
    {"Templates/CreateNewFile", "xyz.png", Pops::EmptySpace, "Text"},
};

// Every byte is set to the shade, alpha included, so the 4-pixel 0x20 square and the 6-pixel 0xc0
// square differ in both size and content. A missing bitmap or a failed encoding gives empty data,
// which the test rejects.
platform::Data squarePNG(int side, std::uint8_t shade) {
    auto bitmap = platform::makeBitmap(side, side, platform::AlphaInfo::Last);
    EXPECT_TRUE(bitmap.has_value());
    if (!bitmap) {
        return {};
    }
    for (int y = 0; y < side; ++y) {
        auto* row = bitmap->row(y);
        // Four bytes a pixel, so each row holds side * 4 bytes.
        for (int x = 0; x < side * 4; ++x) {
            row[x] = shade;
        }
    }
    return platform::encodeImage(*bitmap, platform::ImageFormat::PNG).value_or(platform::Data{});
}

class MenuIconsTest : public MenuTest {
  protected:
    MenuIconsTest() {
        setEverySwitch(true);
        publish(kOthersListKey, {othersRule("Copy Path")});
        publish(kCreateNewFileListKey, {newFileRule("Text", "xyz", true)});
        publish(kCommonPathListKey, {folderRule("~/Downloads")});
        publish(kCopyFilesToListKey, {folderRule("~/Documents")});
        folder("Downloads");
        folder("Documents");
        selection_ = {file("notes.txt")};
    }

    // Builds a new menu on every call, so each call sees the icon files as they are now. A missing
    // item fails the check and gives no image.
    std::optional<platform::ui::Image> shownIcon(const IconCase& icon) const {
        const auto menu = icon.menu == Pops::EmptySpace
                              ? CustomMenu::getMenuWithClickAtTargetedPath("")
                              : CustomMenu::getMenuWithSelectedFiles(selection_);
        const auto* item = menu->itemWithTitle(icon.title);
        EXPECT_NE(item, nullptr) << icon.title;
        return item != nullptr ? item->image() : std::nullopt;
    }

    static std::string iconPath(const IconCase& icon) {
        const auto container = platform::folders::groupContainer(kGroupSuite);
        EXPECT_TRUE(container.ok());
        // A failed container lookup leaves an empty base, so the path becomes relative to the
        // working folder; the failed expectation reports this.
        const auto folder = std::filesystem::path(container.valueOr({})) / icon.folder;
        // Creates the folder as a side effect, so the later write needs no folder check.
        std::filesystem::create_directories(folder);
        return (folder / icon.file).string();
    }

    static void write(const std::string& path, const platform::Data& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before the next menu is built. trunc drops any earlier, longer content.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::vector<std::string> selection_;
};

TEST_F(MenuIconsTest, AnIconFileAddedChangedOrRemovedShowsInTheNextMenu) {
    const platform::Data first = squarePNG(4, 0x20);
    const platform::Data second = squarePNG(6, 0xc0);
    ASSERT_FALSE(first.empty());
    ASSERT_NE(first, second);
    for (const auto& icon : kCases) {
        SCOPED_TRACE(std::string(icon.folder) + "/" + icon.file);
        // The image the item shows with no file present, which removing the file must bring back.
        const auto without = shownIcon(icon);
        const std::string path = iconPath(icon);

        write(path, first);
        auto shown = shownIcon(icon);
        ASSERT_TRUE(shown.has_value());
        // The image is named by its file path, which shows that the file in the container was the
        // one read.
        EXPECT_EQ(shown->name, path);
        EXPECT_EQ(shown->representation, first);

        write(path, second);
        shown = shownIcon(icon);
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(shown->representation, second);

        std::filesystem::remove(path);
        EXPECT_EQ(shownIcon(icon), without);
    }
}

// A file that is no picture is no icon, as before: the item falls back to what it had.
TEST_F(MenuIconsTest, AFileThatIsNoPictureGivesNoIcon) {
    for (const auto& icon : kCases) {
        SCOPED_TRACE(std::string(icon.folder) + "/" + icon.file);
        const auto without = shownIcon(icon);
        const std::string path = iconPath(icon);
        // Nine bytes of text where a PNG is expected; the item must still show what it showed with
        // no file.
        write(path, platform::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
        EXPECT_EQ(shownIcon(icon), without);
        std::filesystem::remove(path);
    }
}

}  // namespace
}  // namespace menuvia::testing
