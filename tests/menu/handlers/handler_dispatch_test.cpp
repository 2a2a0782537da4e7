/*
 * Checks that each action handler sends one dictionary shaped for its command, built from the
 * two-photo selection and the chosen item's tag. It also checks that handlers needing a path, a
 * picture or a valid tag send nothing when that input is missing. Each case goes through choose,
 * which builds a menu item carrying the tag, calls the handler and returns what the caught
 * receiver saw. Handlers that act on the whole selection carry the joined selectedFilesUrl, while
 * single-target handlers carry first_ alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/menu/handlers/handler_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Dictionary;
using platform::Value;

class HandlerDispatchTest : public HandlerTest {
  protected:
    void SetUp() override {
        // Both files sit in one folder, and first_ is the path that single-target handlers are
        // expected to pick.
        first_ = writeFile("Photos/a.jpg");
        second_ = writeFile("Photos/b.jpg");
        popUpOver({first_, second_});
        catchActions();
    }
    // Kept so the cases can name the exact path a handler should send.
    std::string first_;
    std::string second_;
};

TEST_F(HandlerDispatchTest, EachHandlerSendsExactlyTheDictionaryItsCommandNeeds) {
    const std::string list = CustomMenu::selectedFilesUrl;
    // Most handlers send only their action name and the selection list; this builds that shape.
    const auto selection = [&](const char* name) {
        return Value(Dictionary{{"Action", name}, {"SelectedFilesUrl", list}});
    };
    struct Case {
        Handler handler;
        std::int64_t tag;
        Value expected;
    };
    // Only createNewFile, customIcon and cancelCustomIcon put the tag into their dictionary; the
    // rest are chosen with tag 0 and carry no Tag key.
    const std::vector<Case> cases = {
        {&CustomMenu::createNewFile, 2,
         Dictionary{{"Action", "createNewFile"}, {"Tag", 2}, {"Path", first_}}},
        {&CustomMenu::customIcon, 3,
         Dictionary{{"Action", "customIcon"}, {"Tag", 3}, {"SelectedFilesUrl", list}}},
        {&CustomMenu::cancelCustomIcon, 0,
         Dictionary{{"Action", "cancelCustomIcon"}, {"Tag", 0}, {"SelectedFilesUrl", list}}},
        {&CustomMenu::sendFileByAirDrop, 0, selection("sendFileByAirDrop")},
        {&CustomMenu::copyFilesToCustom, 0, selection("copyFilesToCustom")},
        {&CustomMenu::moveFilesToCustom, 0, selection("moveFilesToCustom")},
        {&CustomMenu::cutSelectedFiles, 0, selection("cutSelectedFiles")},
        {&CustomMenu::convertToWebp, 0, selection("convertToWebp")},
        {&CustomMenu::convertToJPG, 0, selection("convertToJPG")},
        {&CustomMenu::convertToPNG, 0, selection("convertToPNG")},
        {&CustomMenu::addToCommonPath, 0, selection("addToCommonPath")},
        {&CustomMenu::hiddenSelectedFiles, 0, selection("hiddenSelectedFiles")},
        {&CustomMenu::unHiddenSelectedFiles, 0, selection("unHiddenSelectedFiles")},
        {&CustomMenu::deleteDirectlySelectedFiles, 0, selection("deleteDirectlySelectedFiles")},
        {&CustomMenu::writePermissionToSelectedFiles, 0,
         selection("writePermissionToSelectedFiles")},
        {&CustomMenu::sendShortcutToDesktop, 0, selection("sendShortcutToDesktop")},
        {&CustomMenu::createFolderByFileName, 0, selection("createFolderByFileName")},
        {&CustomMenu::imageToIconSetForMac, 0,
         Dictionary{{"Action", "imageToIconSetForMac"}, {"File", first_}}},
        {&CustomMenu::imageToIcnsForMac, 0,
         Dictionary{{"Action", "imageToIcnsForMac"}, {"File", first_}}},
        {&CustomMenu::imageToIconSetForiOS, 0,
         Dictionary{{"Action", "imageToIconSetForiOS"}, {"File", first_}}},
        {&CustomMenu::hiddenAllFilesInPath, 0,
         Dictionary{{"Action", "hiddenAllFilesInPath"}, {"Path", first_}}},
        {&CustomMenu::unhiddenAllFilesInPath, 0,
         Dictionary{{"Action", "unhiddenAllFilesInPath"}, {"Path", first_}}},
        {&CustomMenu::visibleInvisibleHiddenFiles, 0,
         Dictionary{{"Action", "visibleInvisibleHiddenFiles"}, {"Path", first_}}},
    };
    // choose clears sent_ on each call, so each case sees only its own dictionary.
    for (const auto& each : cases) {
        const auto sent = choose(each.handler, each.tag);
        // describe names the failing case, which the loop would not otherwise show.
        ASSERT_EQ(sent.size(), 1U) << each.expected.describe();
        EXPECT_EQ(sent[0], each.expected);
    }
}

TEST_F(HandlerDispatchTest, TheIconItemsSendTheFirstPictureOfTheSelection) {
    const std::string text = writeFile("Mixed/notes.txt");
    const std::string folder = makeFolder("Mixed/Folder");
    const std::string picture = writeFile("Mixed/picture.png");
    // picture is the image the icon handlers should send: the first one in selection order,
    // skipping text files and folders.
    struct Case {
        std::vector<std::string> selection;
        std::string picture;  // empty: no picture, nothing sent
    };
    // In the second case second_ comes before picture, so selection order decides the result; the
    // third case holds no image at all.
    const std::vector<Case> cases = {
        {{text, picture, first_}, picture},
        {{folder, text, second_, picture}, second_},
        {{text, folder}, ""},
    };
    const std::pair<Handler, const char*> handlers[] = {
        {&CustomMenu::imageToIconSetForMac, "imageToIconSetForMac"},
        {&CustomMenu::imageToIcnsForMac, "imageToIcnsForMac"},
        {&CustomMenu::imageToIconSetForiOS, "imageToIconSetForiOS"}};
    for (const auto& each : cases) {
        // Popping up again replaces selectedPaths, so every handler sees this case's selection.
        popUpOver(each.selection);
        for (const auto& [handler, name] : handlers) {
            const auto sent = choose(handler);
            // An empty expected picture means the handler must send nothing.
            if (each.picture.empty()) {
                EXPECT_TRUE(sent.empty()) << name << " with no picture";
                continue;
            }
            ASSERT_EQ(sent.size(), 1U) << name;
            EXPECT_EQ(sent[0], Value(Dictionary{{"Action", name}, {"File", each.picture}}));
        }
    }
}

TEST_F(HandlerDispatchTest, FileInformationTagsNameTheFourDigests) {
    // Tags 0 to 3 index this table in order; for example, tag 2 must send Type SHA256.
    const char* types[] = {"MD5", "SHA1", "SHA256", "SHA512"};
    for (std::int64_t tag = 0; tag < 4; ++tag) {
        const auto sent = choose(&CustomMenu::getFileInformation, tag);
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(sent[0], Value(Dictionary{{"Action", "getFileInformation"},
                                            {"Type", types[tag]},
                                            {"SelectedFilesUrl", CustomMenu::selectedFilesUrl}}));
    }
    // Tags on either side of 0..3 send nothing rather than falling back to some digest.
    for (const std::int64_t tag : {-1, 4, 99}) {
        EXPECT_TRUE(choose(&CustomMenu::getFileInformation, tag).empty()) << tag;
    }
}

TEST_F(HandlerDispatchTest, HandlersOfTheFirstPathSendNothingForAPopUpWithoutPaths) {
    // Only selectedPaths is cleared; selectedFilesUrl stays set from SetUp, so these handlers must
    // be reading the path list itself.
    CustomMenu::selectedPaths.clear();
    for (const Handler handler :
         {&CustomMenu::createNewFile, &CustomMenu::imageToIcnsForMac,
          &CustomMenu::hiddenAllFilesInPath, &CustomMenu::visibleInvisibleHiddenFiles,
          &CustomMenu::pasteSelectedFiles}) {
        EXPECT_TRUE(choose(handler).empty());
    }
}

}  // namespace
}  // namespace menuvia::testing
