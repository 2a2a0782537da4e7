#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/log.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

using ChangeBatchTest = FsTest;

void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Edit {
    const char* name;
    bool hidden;
};

struct EditCase {
    const char* what;
    std::optional<std::string> listBefore;  // nothing: the folder has no list
    std::vector<Edit> edits;
};

// The list of folder after the edits, made one by one or inside one batch; nothing when the
// folder has no list afterwards.
std::optional<std::string> listAfter(const std::string& folder, const EditCase& edits,
                                     bool batched) {
    const std::filesystem::path list = std::filesystem::path(folder) / ".hidden";
    if (edits.listBefore) {
        writeText(list, *edits.listBefore);
    }
    {
        std::optional<fs::ChangeBatch> batch;
        if (batched) {
            batch.emplace();
        }
        for (const auto& edit : edits.edits) {
            const std::string item = folder + "/" + edit.name;
            if (!fs::entryExists(item)) {
                writeText(item, "x");
            }
            EXPECT_TRUE(fs::setHidden(item, edit.hidden).ok()) << edits.what;
        }
    }
    return std::filesystem::exists(list) ? std::optional(readFile(list)) : std::nullopt;
}

TEST_F(ChangeBatchTest, EditsGatheredInABatchLeaveTheListThatEditsOneByOneLeave) {
    const EditCase cases[] = {
        {"a new list", std::nullopt, {{"a", true}, {"b", true}, {"a", true}}},
        {"hidden then shown", std::nullopt, {{"a", true}, {"a", false}}},
        {"shown then hidden again", std::nullopt, {{"a", true}, {"a", false}, {"a", true}}},
        {"lines kept, blank ones too, last line ended",
         "# by hand\n\nsnap",
         {{"a", true}, {"snap", false}}},
        {"a repeated line goes whole", "a\na\nb\n", {{"a", false}}},
        {"a list that becomes blank goes", "\n\n", {{"a", true}, {"a", false}}},
        {"nothing changed, nothing rewritten", "x", {{"y", false}, {"x", true}}},
        {"order of first hiding kept",
         "c\n",
         {{"b", true}, {"a", true}, {"b", false}, {"b", true}, {"c", false}}},
    };
    int round = 0;
    for (const auto& edits : cases) {
        const auto oneByOne = listAfter(makeFolder("One " + std::to_string(round)), edits, false);
        const auto gathered = listAfter(makeFolder("Batch " + std::to_string(round)), edits, true);
        EXPECT_EQ(gathered, oneByOne) << edits.what;
        ++round;
    }
}

TEST_F(ChangeBatchTest, TheThreadSeesItsEditsAtOnceTheDiskWhenTheBatchEnds) {
    const auto file = makeFile("Box/a.txt");
    {
        fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(file, true));
        EXPECT_TRUE(fs::isHidden(file));
        EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
        {
            fs::ChangeBatch nested;
            ASSERT_OK(fs::setHidden(makeFile("Box/b.txt"), true));
        }
        EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
    }
    EXPECT_EQ(readFile(home("Box/.hidden")), "a.txt\nb.txt\n");
}

TEST_F(ChangeBatchTest, WhatAnotherProgramListsMeanwhileStays) {
    const auto file = makeFile("Box/a.txt");
    {
        fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(file, true));
        writeText(home("Box/.hidden"), "theirs\n");
    }
    EXPECT_EQ(readFile(home("Box/.hidden")), "theirs\na.txt\n");
}

TEST_F(ChangeBatchTest, EveryFolderOfABatchOverManyFoldersGetsItsList) {
    constexpr int kFolders = 70;  // more than the batch holds open at once
    {
        fs::ChangeBatch batch;
        for (int i = 0; i < kFolders; ++i) {
            ASSERT_OK(fs::setHidden(makeFile("Many/" + std::to_string(i) + "/item"), true));
        }
    }
    for (int i = 0; i < kFolders; ++i) {
        EXPECT_EQ(readFile(home("Many/" + std::to_string(i) + "/.hidden")), "item\n") << i;
    }
}

TEST_F(ChangeBatchTest, AFolderRemovedBeforeTheBatchEndsIsNoFailure) {
    const auto file = makeFile("Gone/a.txt");
    platform::log::Capture capture;
    {
        fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(file, true));
        ASSERT_OK(fs::remove(home("Gone")));
    }
    EXPECT_FALSE(std::filesystem::exists(home("Gone")));
    EXPECT_FALSE(capture.contains("cannot write"));
}

TEST_F(ChangeBatchTest, AListThatIsALinkIsNeitherReadNorChangedInABatch) {
    const auto outside = makeFile("elsewhere", "theirs\n");
    const auto file = makeFile("Box/a.txt");
    std::filesystem::create_symlink(outside, home("Box/.hidden"));
    {
        fs::ChangeBatch batch;
        EXPECT_FALSE(fs::setHidden(file, true).ok());
        EXPECT_FALSE(fs::isHidden(file));
    }
    EXPECT_EQ(readFile(outside), "theirs\n");
    EXPECT_TRUE(std::filesystem::is_symlink(home("Box/.hidden")));
}

}  // namespace
}  // namespace menuvia::testing
