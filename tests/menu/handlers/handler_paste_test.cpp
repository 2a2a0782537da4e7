/*
 * Checks the paste handlers against a pending cut stored in the group defaults, and the copy
 * handlers that put selected paths or names on the pasteboard. Each paste test pops up over one
 * clicked folder at a fixed mouse location with a two-file cut pending. The paste must hand that
 * cut to the command and remove it from the store before the command runs. It must leave the cut
 * in place when the command cannot run, and drop it when nothing in it can be pasted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/pasteboard.h"
#include "tests/app/send_files/finder_paste_checks.h"
#include "tests/menu/handlers/handler_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Dictionary;
using platform::Value;

// The group key that holds the pending cut as a file URL list.
constexpr const char* kCutKey = "filesUrlOfCutting";

class HandlerPasteTest : public HandlerTest {
  protected:
    void SetUp() override {
        clicked_ = makeFolder("Target");
        popUpOver({clicked_});
        // A fractional coordinate shows that the location is sent as text without rounding:
        // {120.5, 300}.
        CustomMenu::menuMouseLocation = {120.5, 300};
        cut_ = fileUrlList({writeFile("Cut/a.txt"), writeFile("Cut/b.txt")}, true);
        group().set(kCutKey, cut_);
    }
    std::string clicked_;
    std::string cut_;
};

TEST_F(HandlerPasteTest, PasteSendsTheCutAndTakesItFromTheStoreBeforeTheCommandRuns) {
    std::vector<bool> cutPendingWhileRunning;
    // This receiver also records, at the moment the command runs, whether the cut is still stored.
    const menu_handlers::ScopedActionReceiver receiver([&](const Value& action) {
        sent_.push_back(action);
        cutPendingWhileRunning.push_back(group().contains(kCutKey));
        platform::Pasteboard::general().clearContents();  // the paste ran
    });
    choose(&CustomMenu::pasteSelectedFiles);
    ASSERT_EQ(sent_.size(), 1U);
    EXPECT_EQ(sent_[0], Value(Dictionary{{"Action", "pasteSelectedFiles"},
                                         {"MouseLocation", "{120.5, 300}"},
                                         {"PasteInPath", clicked_},
                                         {"CuttingFilesURL", cut_},
                                         {"FromToolbar", "0"}}));
    // false: the handler removed the cut before handing the dictionary over.
    EXPECT_EQ(cutPendingWhileRunning, std::vector<bool>{false});
    EXPECT_FALSE(group().contains(kCutKey)) << "the paste consumed the cut";
}

TEST_F(HandlerPasteTest, APasteThatCouldNotRunLeavesTheCutPending) {
    // The real command, without the Accessibility permission: it stops at the reminder.
    user().expectAlert("Warm reminder").press("OK");
    // No receiver is installed here, so the real command runs.
    choose(&CustomMenu::pasteSelectedFiles);
    // The cut is kept exactly as it was set, so a later paste can still use it.
    EXPECT_EQ(group().string(kCutKey), cut_);
}

TEST_F(HandlerPasteTest, ACutThatCanNeverBePastedIsDropped) {
    // The real command, allowed to drive Finder: it stops only because nothing can be pasted.
    trustAccessibility(true);
    // Created and then deleted, so its URL points at nothing.
    const std::string gone = writeFile("Gone/c.txt");
    const std::string goneCut = fileUrlList({gone}, true);
    std::filesystem::remove(gone);
    struct Case {
        const char* name;
        std::string cut;
    };
    // Three cuts with nothing pasteable: all files gone, no file URLs, or a file URL list joined
    // to a piece that is not one.
    const std::vector<Case> cases = {
        {"every cut item deleted", goneCut},
        {"no file URLs", "/Cut/a.txt|notes"},
        {"one piece no file URL", cut_ + "|notes"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Set again for each case, because the previous case removed the key.
        group().set(kCutKey, each.cut);
        choose(&CustomMenu::pasteSelectedFiles);
        EXPECT_FALSE(group().contains(kCutKey)) << "no Paste is offered for it any more";
    }
}

TEST_F(HandlerPasteTest, NoPendingCutSendsNothing) {
    catchActions();
    // An absent key and an empty string both count as no pending cut.
    group().remove(kCutKey);
    EXPECT_TRUE(choose(&CustomMenu::pasteSelectedFiles).empty());
    group().set(kCutKey, "");
    EXPECT_TRUE(choose(&CustomMenu::pasteSelectedFilesForToolbar).empty());
}

TEST_F(HandlerPasteTest, TheToolbarPasteSaysSo) {
    catchActions();
    const auto sent = choose(&CustomMenu::pasteSelectedFilesForToolbar);
    ASSERT_EQ(sent.size(), 1U);
    // The toolbar variant sets FromToolbar to 1 and still sends the same cut.
    EXPECT_EQ(*sent[0]["FromToolbar"].string(), "1");
    EXPECT_EQ(*sent[0]["CuttingFilesURL"].string(), cut_);
}

class HandlerTextTest : public HandlerTest {};

TEST_F(HandlerTextTest, PathsAndNamesReplaceThePasteboardOneALine) {
    auto pasteboard = platform::Pasteboard::general();
    struct Case {
        std::vector<std::string> paths;
        std::string pathText;
        std::string nameText;
    };
    // Paths are joined with newlines. Names drop the last extension only, so gone.tar.gz becomes
    // gone.tar and .env stays whole. A line break inside a name passes through, and an empty
    // selection gives empty text.
    const std::vector<Case> cases = {
        {{"/a/b.txt", "/a/gone.tar.gz", "/a/Folder"},
         "/a/b.txt\n/a/gone.tar.gz\n/a/Folder",
         "b\ngone.tar\nFolder"},
        {{"/Users/x/Desktop"}, "/Users/x/Desktop", "Desktop"},
        {{"/a/line\nbreak.md", "/a/.env"}, "/a/line\nbreak.md\n/a/.env", "line\nbreak\n.env"},
        {{}, "", ""},
    };
    for (const auto& each : cases) {
        CustomMenu::selectedPaths = each.paths;
        pasteboard.clearContents();
        // Seeding earlier text shows that each copy replaces the pasteboard, even when the
        // selection is empty.
        pasteboard.setString("earlier", "public.utf8-plain-text");
        choose(&CustomMenu::CopyPathToPaste);
        EXPECT_EQ(pasteboard.string(), each.pathText);
        choose(&CustomMenu::copyFileFolderName);
        EXPECT_EQ(pasteboard.string(), each.nameText);
    }
}

}  // namespace
}  // namespace menuvia::testing
