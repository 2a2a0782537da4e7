/*
 * Tests fs::ChangeBatch, a scope in which hiding edits to a folder's .hidden list, and attribute
 * edits to its .menuvia-attributes sidecar, are gathered and written to disk when the outermost
 * batch ends. The central tests run a table of edit sequences twice, once one by one and once
 * inside a batch, and require identical bytes on disk. Others check that the editing thread reads
 * its pending edits before they reach the disk and that a nested batch writes nothing on its own.
 * They also check that entries written by others meanwhile are merged, that every folder of a
 * large batch gets its list, that a removed folder is no failure, and that a list which is a link
 * is refused. SidecarBatchTest repeats the checks with extended attributes turned off, so the
 * sidecar is used.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs.h"
#include "platform/log.h"
#include "platform/sim/fs/attribute_store.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;

using ChangeBatchTest = FsTest;

// Writes the text, truncating what was there; the temporary stream closes, and so flushes, at the
// end of the statement.
void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Edit {
    const char* name;
    bool hidden;
};

// The label names the case in failure messages.
struct EditCase {
    const char* what;
    std::optional<std::string> listBefore;  // nothing: the folder has no list
    std::vector<Edit> edits;
};

// The list of folder after the edits, made one by one or inside one batch; nothing when the
// folder has no list afterwards.
std::optional<std::string> listAfter(const std::string& folder, const EditCase& edits,
                                     bool batched) {
    // The list is the .hidden file directly inside the folder.
    const std::filesystem::path list = std::filesystem::path(folder) / ".hidden";
    if (edits.listBefore) {
        writeText(list, *edits.listBefore);
    }
    {
        // Held in an optional so a batch exists only in batched mode; it ends at the closing
        // brace, so its writes land before the list is read below.
        std::optional<fs::ChangeBatch> batch;
        if (batched) {
            batch.emplace();
        }
        for (const auto& edit : edits.edits) {
            const std::string item = folder + "/" + edit.name;
            // An item is created only the first time its name comes up; later edits of the same
            // name act on the same file.
            if (!fs::entryExists(item)) {
                writeText(item, "x");
            }
            EXPECT_TRUE(fs::setHidden(item, edit.hidden).ok()) << edits.what;
        }
    }
    // Gives nothing when no list remains, as when a list becomes blank and is removed.
    return std::filesystem::exists(list) ? std::optional(readFile(list)) : std::nullopt;
}

TEST_F(ChangeBatchTest, EditsGatheredInABatchLeaveTheListThatEditsOneByOneLeave) {
    // The cases cover a list made from nothing, a hiding undone, hand-written lines kept (blank
    // ones and a last line without a newline among them), a name listed twice being removed
    // entirely, and a list that becomes blank being removed. They also cover edits that change
    // nothing (y was never listed, x is listed already) and a mixed order of hiding and showing
    // that the batch must reproduce exactly.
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
        // Every case gets two new folders per round, so no case sees a list left by another.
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
        // The pending edit is visible to this thread through isHidden while the disk holds no list
        // yet.
        EXPECT_TRUE(fs::isHidden(file));
        EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
        {
            // Ending the nested batch writes nothing: only the outer batch's end writes, and it
            // writes both names.
            fs::ChangeBatch nested;
            ASSERT_OK(fs::setHidden(makeFile("Box/b.txt"), true));
        }
        EXPECT_FALSE(std::filesystem::exists(home("Box/.hidden")));
    }
    // The names appear in the order they were hidden, each on its own line ended by a newline.
    EXPECT_EQ(readFile(home("Box/.hidden")), "a.txt\nb.txt\n");
}

TEST_F(ChangeBatchTest, WhatAnotherProgramListsMeanwhileStays) {
    const auto file = makeFile("Box/a.txt");
    {
        fs::ChangeBatch batch;
        ASSERT_OK(fs::setHidden(file, true));
        // Another program writes the list while the batch is open; at the end the batch adds its
        // name to what is there instead of writing its own copy, so theirs stays first.
        writeText(home("Box/.hidden"), "theirs\n");
    }
    EXPECT_EQ(readFile(home("Box/.hidden")), "theirs\na.txt\n");
}

TEST_F(ChangeBatchTest, EveryFolderOfABatchOverManyFoldersGetsItsList) {
    constexpr int kFolders = 70;  // more than the batch holds open at once
    {
        fs::ChangeBatch batch;
        // Each item lies in its own new folder, so the batch handles one folder per iteration.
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
        // The folder, and with it the place its pending list would go, is gone before the batch
        // writes.
        ASSERT_OK(fs::remove(home("Gone")));
    }
    EXPECT_FALSE(std::filesystem::exists(home("Gone")));
    // Capture collects log output; the vanished folder must not be reported as a failed write.
    EXPECT_FALSE(capture.contains("cannot write"));
}

TEST_F(ChangeBatchTest, AListThatIsALinkIsNeitherReadNorChangedInABatch) {
    const auto outside = makeFile("elsewhere", "theirs\n");
    const auto file = makeFile("Box/a.txt");
    // The folder's .hidden entry is a link to a file outside the folder.
    std::filesystem::create_symlink(outside, home("Box/.hidden"));
    {
        fs::ChangeBatch batch;
        // The edit is refused at once rather than deferred to the end of the batch, and the
        // pending state shows nothing hidden.
        EXPECT_FALSE(fs::setHidden(file, true).ok());
        EXPECT_FALSE(fs::isHidden(file));
    }
    // The link's target keeps its content and the link stays a link.
    EXPECT_EQ(readFile(outside), "theirs\n");
    EXPECT_TRUE(std::filesystem::is_symlink(home("Box/.hidden")));
}

// The attribute sidecar, where the file system has no extended attributes (and for a link's
// own attributes everywhere), is gathered the same way.
class SidecarBatchTest : public ChangeBatchTest {
  protected:
    // The sidecar-only switch is process-wide, so TearDown turns it off again for later tests.
    void SetUp() override {
        ChangeBatchTest::SetUp();
        platform::sim::fs::attributes::setSidecarOnly(true);
    }
    void TearDown() override {
        platform::sim::fs::attributes::setSidecarOnly(false);
        ChangeBatchTest::TearDown();
    }

    // Reads the sidecar of a folder below home; nothing when there is none.
    std::optional<std::string> sidecar(const std::string& folder) const {
        const auto file = std::filesystem::path(home(folder)) / ".menuvia-attributes";
        return std::filesystem::exists(file) ? std::optional(readFile(file)) : std::nullopt;
    }
};

struct AttributeEdit {
    const char* item;  // below Box
    // Three attributes, each with a set and a clear edit.
    enum { ExtensionHidden, ExtensionShown, Icon, NoIcon, Hidden, Shown } what;
};

void apply(const std::string& folder, const AttributeEdit& edit) {
    const std::string item = folder + "/" + edit.item;
    // The icon bytes name the item, so icons of different items differ.
    const auto icon = bytesOf(std::string("icon of ") + edit.item);
    switch (edit.what) {
        case AttributeEdit::ExtensionHidden:
            EXPECT_OK(fs::setExtensionHidden(item, true));
            break;
        case AttributeEdit::ExtensionShown:
            EXPECT_OK(fs::setExtensionHidden(item, false));
            break;
        case AttributeEdit::Icon:
            EXPECT_OK(fs::setCustomIcon(item, icon));
            break;
        case AttributeEdit::NoIcon:
            EXPECT_OK(fs::removeCustomIcon(item));
            break;
        case AttributeEdit::Hidden:
            EXPECT_OK(fs::setHidden(item, true));
            break;
        case AttributeEdit::Shown:
            EXPECT_OK(fs::setHidden(item, false));
            break;
    }
}

TEST_F(SidecarBatchTest, EditsGatheredInABatchLeaveTheBytesThatEditsOneByOneLeave) {
    using enum decltype(AttributeEdit::what);
    struct Case {
        const char* what;
        std::vector<AttributeEdit> edits;
    };
    // A name with a line break cannot be written into a .hidden list, so its hiding goes to the
    // sidecar; a link's own flags are also kept in the sidecar.
    const Case cases[] = {
        {"a new sidecar", {{"a.txt", ExtensionHidden}, {"b.txt", Icon}, {"a.txt", Icon}}},
        {"set then cleared", {{"a.txt", ExtensionHidden}, {"a.txt", ExtensionShown}}},
        {"cleared, set again", {{"a.txt", Icon}, {"a.txt", NoIcon}, {"a.txt", Icon}}},
        {"everything cleared: the sidecar goes",
         {{"a.txt", Icon},
          {"b.txt", ExtensionHidden},
          {"a.txt", NoIcon},
          {"b.txt", ExtensionShown}}},
        {"nothing set, nothing written", {{"a.txt", NoIcon}, {"b.txt", ExtensionShown}}},
        {"a name that no list can hold", {{"line\nbreak", Hidden}, {"a.txt", Icon}}},
        {"a link's own flag", {{"link", Hidden}, {"link", ExtensionHidden}, {"link", Shown}}},
    };
    const std::string folder = makeFolder("Box");
    for (const char* name : {"a.txt", "b.txt", "line\nbreak"}) {
        makeFile(std::string("Box/") + name);
    }
    // A relative link to a.txt, whose own flags are edited in the last case.
    std::filesystem::create_symlink("a.txt", home("Box/link"));
    // Each case starts from a sidecar that holds an earlier record, so that both ways edit a
    // sidecar that is there already.
    const std::string before = [&] {
        EXPECT_OK(fs::setCustomIcon(makeFile("Box/kept.txt"), bytesOf("kept")));
        // Setting an icon in sidecar-only mode leaves a sidecar, so the optional holds a value
        // here.
        return *sidecar("Box");
    }();
    // Each case runs one by one, records the bytes, resets the sidecar to the earlier record, runs
    // again in a batch, and resets once more, so the next case also starts from that record.
    for (const auto& each : cases) {
        for (const auto& edit : each.edits) {
            apply(folder, edit);
        }
        const auto oneByOne = sidecar("Box");
        writeText(home("Box/.menuvia-attributes"), before);
        {
            // A const batch is enough: it gathers edits only by being alive.
            const fs::ChangeBatch batch;
            for (const auto& edit : each.edits) {
                apply(folder, edit);
            }
        }
        EXPECT_EQ(sidecar("Box"), oneByOne) << each.what;
        writeText(home("Box/.menuvia-attributes"), before);
    }
}

TEST_F(SidecarBatchTest, TheThreadSeesItsEditsAtOnceTheDiskWhenTheBatchEnds) {
    const auto file = makeFile("Box/a.txt");
    EXPECT_OK(fs::setCustomIcon(makeFile("Box/kept.txt"), bytesOf("kept")));
    const auto before = sidecar("Box");
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setExtensionHidden(file, true));
        ASSERT_OK(fs::setCustomIcon(file, bytesOf("icon")));
        EXPECT_TRUE(fs::isExtensionHidden(file).valueOr(false));
        EXPECT_EQ(fs::customIcon(file), std::optional(bytesOf("icon")));
        // The disk keeps the old sidecar until the batch ends, while this thread already reads the
        // new flag and icon.
        EXPECT_EQ(sidecar("Box"), before);
    }
    // Once the batch ends the sidecar has changed, and reading afterwards still gives the same
    // values.
    EXPECT_NE(sidecar("Box"), before);
    EXPECT_TRUE(fs::isExtensionHidden(file).valueOr(false));
    EXPECT_EQ(fs::customIcon(file), std::optional(bytesOf("icon")));
}

TEST_F(SidecarBatchTest, WhatAnotherProgramRecordsMeanwhileStays) {
    const auto mine = makeFile("Box/mine.txt");
    const auto theirs = makeFile("Box/theirs.txt");
    {
        const fs::ChangeBatch batch;
        ASSERT_OK(fs::setCustomIcon(mine, bytesOf("mine")));
        // The other thread's edit is made while the batch is open, and joining finishes it before
        // the batch writes; the batch must keep that record next to its own.
        std::thread([&] { EXPECT_OK(fs::setCustomIcon(theirs, bytesOf("theirs"))); }).join();
    }
    EXPECT_EQ(fs::customIcon(mine), std::optional(bytesOf("mine")));
    EXPECT_EQ(fs::customIcon(theirs), std::optional(bytesOf("theirs")));
}

}  // namespace
}  // namespace menuvia::testing
