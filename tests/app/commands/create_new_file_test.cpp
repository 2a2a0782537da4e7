/*
 * Tests the new-file command, which copies a template chosen by a numeric tag into a folder under
 * a free untitled name. Each test installs template records, builds a request for a folder and a
 * tag, and calls the command. It then inspects the folder's entries, the copy's contents and
 * dates, the recorded Finder windows and opened items, the sounds played and the log. The tag
 * counts enabled records only. Failures make nothing and play Funk, except a refused access panel,
 * which is silent. Template names that lead out of the template folder are refused before access
 * is asked.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/fs.h"
#include "platform/log.h"
#include "tests/app/commands/new_file_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;

class CreateNewFileTest : public NewFileTest {};

// Enabled, disabled, enabled: a tag counts the enabled records only, whichever form the flag
// is stored in.
TEST_F(CreateNewFileTest, TagCountsOnlyEnabledRecords) {
    // With the first record enabled, tag 0 picks Text, and tag 1 skips the disabled Notes to reach
    // Sheet. With the first disabled, tag 0 already picks Sheet. String "1", integer 1 and true
    // count as enabled; "0" and 0 do not.
    struct Case {
        Value enableOfFirst;
        std::int64_t tag;
        std::string expectedName;
        std::string expectedTemplate;
    };
    const Case cases[] = {
        {Value("1"), 0, "untitled.txt", "Text"},  {Value("1"), 1, "untitled.csv", "Sheet"},
        {Value(1), 1, "untitled.csv", "Sheet"},   {Value(true), 0, "untitled.txt", "Text"},
        {Value("0"), 0, "untitled.csv", "Sheet"}, {Value(0), 0, "untitled.csv", "Sheet"},
    };
    // A folder the command can write without a panel; as TakenNames shows, it is Work under home.
    const std::string folder = grantedFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enableOfFirst.describe() + " tag " + std::to_string(c.tag));
        useTemplates({{c.enableOfFirst, "Text", "txt"},
                      {Value(0), "Notes", "md"},
                      {Value("1"), "Sheet", "csv"}});
        app().createNewFile(request(folder, c.tag));
        // The copy is named untitled plus the chosen template's extension, and it is the only
        // entry.
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{c.expectedName});
        EXPECT_EQ(readFile(folder + "/" + c.expectedName), templateContents(c.expectedTemplate));
        // Removing the copy lets the next case expect an unnumbered name.
        ASSERT_TRUE(std::filesystem::remove(folder + "/" + c.expectedName));
    }
}

TEST_F(CreateNewFileTest, TakenNamesGetTheNextFreeNumber) {
    useTemplates({{Value("1"), "Text", "txt"}});
    const std::string folder = grantedFolder();
    // Because untitled.txt is taken, the first copy becomes untitled 2.txt. With both of those
    // taken, the second becomes untitled 3.txt, and the existing file keeps its contents.
    writeFile("Work/untitled.txt", "mine");
    app().createNewFile(request(folder, 0));
    EXPECT_EQ(readFile(folder + "/untitled 2.txt"), templateContents("Text"));
    app().createNewFile(request(folder, 0));
    EXPECT_EQ(readFile(folder + "/untitled 3.txt"), templateContents("Text"));
    EXPECT_EQ(readFile(folder + "/untitled.txt"), "mine");
}

TEST_F(CreateNewFileTest, NewFileIsRevealedExceptOnTheDesktop) {
    struct Case {
        std::string folder;
        bool revealed;
    };
    useTemplates({{Value("1"), "Text", "txt"}});
    // Only the Desktop folder itself is exempt from revealing; a folder inside it is revealed like
    // any other.
    const Case cases[] = {{"Desktop", false}, {"Documents", true}, {"Desktop/Inner", true}};
    for (const auto& c : cases) {
        makeFolder(c.folder);
    }
    // One grant of home covers all three folders, so no panel is asked.
    grant(home());
    enterSandbox();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = inHome(c.folder);
        app().createNewFile(request(folder, 0));
        ASSERT_TRUE(platform::fs::exists(folder + "/untitled.txt"));
        bool shown = false;
        // A file counts as revealed when some Finder window shows its folder with exactly the new
        // file selected.
        for (const auto& window : platform::desktop::finderWindows()) {
            shown = shown || (window.folder == folder &&
                              window.selection == std::vector<std::string>{"untitled.txt"});
        }
        EXPECT_EQ(shown, c.revealed);
    }
}

TEST_F(CreateNewFileTest, NewFileHasTheDateOfItsMaking) {
    useTemplates({{Value("1"), "Text", "txt"}});
    // The template is dated 400 days back, so a copy that kept the template's dates would fail the
    // checks below.
    std::filesystem::last_write_time(
        templateFolder() + "/Text.txt",
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    const std::string folder = grantedFolder();
    const auto before = std::chrono::system_clock::now();
    app().createNewFile(request(folder, 0));
    const auto attributes = platform::fs::attributes(folder + "/untitled.txt");
    ASSERT_TRUE(attributes);
    // The bound is one second before the clock reading taken ahead of the call, in seconds since
    // 1970 like the attributes.
    const double started = std::chrono::duration<double>(before.time_since_epoch()).count() - 1;
    EXPECT_GE(attributes->modificationDate.secondsSince1970, started);
    EXPECT_GE(attributes->creationDate.secondsSince1970, started);
}

TEST_F(CreateNewFileTest, AutoOpenOpensTheRevealedFile) {
    useTemplates({{Value("1"), "Text", "txt"}});
    setStandard("enableAutoOpenAfterCreateNewFile", true);
    const std::string folder = grantedFolder();
    app().createNewFile(request(folder, 0));
    // Exactly one item is opened, the new file, and a Finder window still shows its folder.
    const auto opened = platform::desktop::openedItems();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().item, folder + "/untitled.txt");
    ASSERT_FALSE(platform::desktop::finderWindows().empty());
    EXPECT_EQ(platform::desktop::finderWindows().front().folder, folder);
}

TEST_F(CreateNewFileTest, SoundsFollowTheSwitch) {
    struct Case {
        bool soundTips;
        std::int64_t tag;
        std::vector<std::string> expected;
    };
    // Tag 0 succeeds and plays Volume Mount. Tag 5 names no record and plays Funk. With the switch
    // off, neither plays anything.
    const Case cases[] = {
        {true, 0, {"Volume Mount"}},
        {true, 5, {"Funk"}},
        {false, 0, {}},
        {false, 5, {}},
    };
    useTemplates({{Value("1"), "Text", "txt"}});
    const std::string folder = grantedFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.soundTips) + " tag " + std::to_string(c.tag));
        setStandard("soundTipsOfNewFile", c.soundTips);
        // soundsPlayed is cumulative for the whole test, so only the sounds after this count
        // belong to the case.
        const auto before = soundsPlayed().size();
        app().createNewFile(request(folder, c.tag));
        const auto all = soundsPlayed();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  c.expected);
    }
}

// Tags that name no enabled record make nothing; the failure is logged and sounded.
TEST_F(CreateNewFileTest, BadTagsMakeNothing) {
    // Only tag 0 is valid, because a single record is enabled; tag 1 would reach Notes only if
    // disabled records were counted.
    useTemplates({{Value("1"), "Text", "txt"}, {Value(0), "Notes", "md"}});
    const std::string folder = grantedFolder();
    // Out-of-range numbers in both directions, a non-numeric string, a null value and an empty
    // array.
    const Value tags[] = {Value(1),      Value(-1), Value(1LL << 62),
                          Value("zero"), Value(),   Value(platform::Array{})};
    for (const auto& tag : tags) {
        SCOPED_TRACE(tag.describe());
        platform::log::Capture log;
        const auto before = soundsPlayed().size();
        app().createNewFile(request(folder, tag));
        EXPECT_TRUE(entriesOf(folder).empty());
        // Each bad tag plays exactly one sound, the failure one, and logs at least one line.
        EXPECT_EQ(soundsPlayed().size(), before + 1);
        EXPECT_EQ(soundsPlayed().back(), "Funk");
        EXPECT_GT(log.count(), 0u);
    }
}

TEST_F(CreateNewFileTest, MissingTemplateFileFails) {
    useTemplates({{Value("1"), "Text", "txt"}});
    // The record stays but its file is gone, so the copy fails, and Funk is the only sound in the
    // test.
    std::filesystem::remove(templateFolder() + "/Text.txt");
    const std::string folder = grantedFolder();
    app().createNewFile(request(folder, 0));
    EXPECT_TRUE(entriesOf(folder).empty());
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

// Template names come from a store other programs write: a name that would lead out of the
// template folder is refused before anything is asked or copied.
TEST_F(CreateNewFileTest, NamesLeadingOutOfTheTemplateFolderAreRefused) {
    // Each refused case has a name or extension that is "." or "..", or that holds a slash; the
    // next test shows that names which merely contain dots are accepted.
    const TemplateSpec unsafe[] = {
        {Value("1"), "../../../Users/tester/secret", "txt"},
        {Value("1"), "..", "txt"},
        {Value("1"), "Text", "txt/../../../../secret"},
        {Value("1"), "Text", "/secret"},
        {Value("1"), ".", "txt"},
        {Value("1"), "Text", ".."},
    };
    // Files in home that a traversing template name could reach.
    writeFile("secret.txt", "private");
    writeFile("secret", "private");
    const std::string folder = makeFolder("Work");
    // There is no grant and no scripted panel, so the refusal must come before access is asked; an
    // unexpected panel would fail the test.
    enterSandbox();
    for (const auto& spec : unsafe) {
        SCOPED_TRACE(spec.displayName + " . " + spec.extension);
        useTemplates({spec});
        platform::log::Capture log;
        const auto before = soundsPlayed().size();
        app().createNewFile(request(folder, 0));
        EXPECT_TRUE(entriesOf(folder).empty());
        EXPECT_TRUE(log.contains("refused the template"));
        EXPECT_EQ(soundsPlayed().size(), before + 1);
        EXPECT_EQ(soundsPlayed().back(), "Funk");
    }
}

// Two dots inside a name are part of an ordinary file name, not a way out of the folder.
TEST_F(CreateNewFileTest, NamesHoldingTwoDotsAreTemplatesLikeAnyOther) {
    const std::string folder = grantedFolder();
    // Each template is copied to untitled.txt, which is removed so the next name can reuse it.
    for (const std::string name : {"Notes v1..2", "...", "..Draft"}) {
        SCOPED_TRACE(name);
        useTemplates({{Value("1"), name, "txt"}});
        app().createNewFile(request(folder, 0));
        EXPECT_EQ(readFile(folder + "/untitled.txt"), templateContents(name));
        std::filesystem::remove(folder + "/untitled.txt");
    }
}

TEST_F(CreateNewFileTest, AccessIsAskedForTheFolderWithoutAGrant) {
    useTemplates({{Value("1"), "Text", "txt"}});
    const std::string folder = makeFolder("Work");
    enterSandbox();
    // Choosing the folder itself in the panel gives the grant the copy needs.
    expectAccessPanelChoosing(folder);
    app().createNewFile(request(folder, 0));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"untitled.txt"});
}

TEST_F(CreateNewFileTest, RefusedAccessMakesNothingSilently) {
    useTemplates({{Value("1"), "Text", "txt"}});
    const std::string folder = makeFolder("Work");
    enterSandbox();
    user().expectOpenPanel().cancel();
    app().createNewFile(request(folder, 0));
    EXPECT_TRUE(entriesOf(folder).empty());
    // A refused panel plays no sound: the command stops silently.
    EXPECT_TRUE(soundsPlayed().empty());
}

}  // namespace
}  // namespace menuvia::testing
