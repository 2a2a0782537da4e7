/*
 * Tests createNewFile when the tagged template record has no extension. The application then shows
 * a save panel whose pop-up offers the extensions of the stored records, and it copies the
 * template of the chosen extension to the saved location. The fixture stores six records, the
 * first without an extension, and grants Work. Tag 0 names that first record. Each test scripts
 * the panel through user(), inspecting it in then() or saving under a name, then checks files, log
 * and sounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/path.h"
#include "platform/ui/panels.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/text_view.h"
#include "tests/app/commands/new_file_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace ui = platform::ui;

ui::SavePanel& panelOf(ui::Prompt& prompt) {
    // A reference dynamic_cast throws std::bad_cast when the prompt is not a save panel, failing
    // the test.
    return dynamic_cast<ui::SavePanel&>(prompt);
}

ui::PopUpButton& formatPopUp(ui::Prompt& prompt) {
    // Finds the first pop-up button inside the panel's accessory view.
    auto* popUp = panelOf(prompt).accessoryView()->find<ui::PopUpButton>();
    EXPECT_NE(popUp, nullptr);
    return *popUp;
}

// A record without an extension asks for the name and the format; the pop-up offers the
// extension of every record, disabled ones and repeats included.
class SavePanelNewFileTest : public NewFileTest {
  protected:
    void SetUp() override {
        // The pop-up titles are the five non-empty extensions in record order, including disabled
        // Old Sheet and the repeated csv and md.
        useTemplates({{Value("1"), "Other Format", ""},
                      {Value(0), "Old Sheet", "csv"},
                      {Value("1"), "Notes", "md"},
                      {Value("1"), "Sheet", "csv"},
                      {Value(1), "Text", "txt"},
                      {Value("1"), "Readme", "md"}});
        folder_ = grantedFolder();
    }

    std::string folder_;
};

TEST_F(SavePanelNewFileTest, PanelOffersEveryFormatStartingWithTheFirst) {
    user().expectSavePanel().then([this](ui::Prompt& prompt) {
        auto& panel = panelOf(prompt);
        EXPECT_EQ(panel.title(), "Create New File");
        EXPECT_EQ(panel.directory(), folder_);
        EXPECT_EQ(panel.nameFieldStringValue(), "untitled");
        // The allowed type starts as the first pop-up entry, csv.
        EXPECT_EQ(panel.allowedFileTypes(), std::vector<std::string>{"csv"});
        EXPECT_FALSE(panel.allowsOtherFileTypes());
        EXPECT_EQ(panel.level(), 1);
        const auto frame = panel.accessoryView()->frame();
        EXPECT_EQ(frame.origin.x, -30);
        EXPECT_EQ(frame.size.width, 325);
        auto& popUp = formatPopUp(prompt);
        EXPECT_EQ(popUp.itemTitles(), (std::vector<std::string>{"csv", "md", "csv", "txt", "md"}));
        EXPECT_EQ(popUp.titleOfSelectedItem(), "csv");
        auto* label = panel.accessoryView()->find<ui::TextView>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->string(), "Format:");
    });
    app().createNewFile(request(folder_, 0));
    EXPECT_TRUE(entriesOf(folder_).empty());
    EXPECT_TRUE(soundsPlayed().empty());
}

// The chosen format restricts the panel; the template is the first record of that extension,
// enabled or not.
TEST_F(SavePanelNewFileTest, ChosenFormatPicksTheFirstRecordOfThatExtension) {
    struct Case {
        int popUpIndex;
        std::string expectedFile;
        std::string expectedTemplate;
    };
    const Case cases[] = {
        {3, "report.txt", "Text"},
        {2, "report.csv", "Old Sheet"},
        {4, "report.md", "Notes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedFile);
        user()
            .expectSavePanel()
            .then([&c](ui::Prompt& prompt) {
                auto& panel = panelOf(prompt);
                // Counted before choosing, to show that choosing a format makes the panel validate
                // again.
                const int validations = panel.validationCount();
                ASSERT_TRUE(formatPopUp(prompt).chooseItem(c.popUpIndex));
                EXPECT_EQ(panel.allowedFileTypes(),
                          std::vector<std::string>{platform::path::extension(c.expectedFile)});
                EXPECT_GT(panel.validationCount(), validations);
            })
            .saveAs("report");
        app().createNewFile(request(folder_, 0));
        EXPECT_EQ(readFile(folder_ + "/" + c.expectedFile), templateContents(c.expectedTemplate));
        // Removed so each case starts with an empty folder.
        std::filesystem::remove(folder_ + "/" + c.expectedFile);
    }
    EXPECT_EQ(soundsPlayed(), (std::vector<std::string>(3, "Volume Mount")));
}

TEST_F(SavePanelNewFileTest, SavingOverAnExistingFileKeepsIt) {
    // Saving onto an existing keep.csv leaves its contents and plays Funk.
    writeFile("Work/keep.csv", "mine");
    user().expectSavePanel().saveAs("keep.csv");
    app().createNewFile(request(folder_, 0));
    EXPECT_EQ(readFile(folder_ + "/keep.csv"), "mine");
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

TEST_F(SavePanelNewFileTest, AnotherFolderChosenInThePanelGetsTheFile) {
    const std::string elsewhere = makeFolder("Elsewhere");
    // The file goes to the folder picked in the panel, not the request's Path. The default format
    // csv gives Old Sheet's template.
    user().expectSavePanel().saveAs(elsewhere + "/plan.csv");
    app().createNewFile(request(folder_, 0));
    EXPECT_EQ(readFile(elsewhere + "/plan.csv"), templateContents("Old Sheet"));
}

TEST_F(SavePanelNewFileTest, UnsafeNameOfTheChosenRecordIsRefused) {
    // The chosen record's name climbs with "..", and a Sheet.csv exists in home. Nothing is copied
    // into Work, and the refusal is logged with Funk.
    useTemplates({{Value("1"), "Other Format", ""}, {Value("1"), "../../Sheet", "csv"}});
    writeFile("Sheet.csv", "private");
    user().expectSavePanel().saveAs("report");
    platform::log::Capture log;
    app().createNewFile(request(folder_, 0));
    EXPECT_TRUE(entriesOf(folder_).empty());
    EXPECT_TRUE(log.contains("refused the template"));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

TEST_F(SavePanelNewFileTest, NoFormatAtAllShowsNoPanel) {
    // Both records lack an extension, so no pop-up can be built and no panel is expected.
    useTemplates({{Value("1"), "Other Format", ""}, {Value("1"), "Another", ""}});
    platform::log::Capture log;
    app().createNewFile(request(folder_, 1));
    EXPECT_TRUE(log.contains("no template has a format"));
    EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"Funk"});
}

}  // namespace
}  // namespace menuvia::testing
