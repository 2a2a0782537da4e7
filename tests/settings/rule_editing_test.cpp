// Editing the rule lists in their tables: checkboxes, renames, adds through panels, removal,
// the remove buttons and drag reordering, each stored, reloaded and published.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/constants.h"
#include "app/entry.h"
#include "platform/defaults.h"
#include "platform/folders.h"
#include "platform/image.h"
#include "platform/notify.h"
#include "platform/ui/button.h"
#include "platform/ui/panels.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "tests/settings/settings_window_fixture.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;
using platform::Value;

Value dictionary(std::initializer_list<std::pair<const char*, Value>> fields) {
    Value record;
    for (const auto& [key, value] : fields) {
        record.set(key, value);
    }
    return record;
}

// Builds a create-new-file record. The rename and remove tests show that its template file is
// expected at templateFolder()/displayName.extension. enable is a Value, so a caller may pass a
// number or a string.
Value newFile(const std::string& name, const std::string& extension, Value enable = 1) {
    return dictionary(
        {{"enable", std::move(enable)}, {"displayName", name}, {"extension", extension}});
}

// Builds a folder record that is always switched on; the display name defaults to empty. The path
// "Undefined" is used below for a copy-to row that has no folder chosen.
Value folder(const std::string& path, const std::string& name = "") {
    return dictionary({{"enable", 1}, {"realPath", path}, {"displayName", name}});
}

// Builds an Others record whose Action and displayName hold the same text. Order checks read
// Action, because a rename changes only displayName.
Value command(const std::string& action) {
    return dictionary({{"Action", action}, {"displayName", action}, {"enable", 1}});
}

// Reads a whole file as text. A missing file fails to open and gives an empty string, so an
// expected non-empty content also proves that the file exists.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Collects one field from each record, in list order. A record whose field is not a string adds
// "?", so a missing or wrongly typed field shows up as a mismatch rather than a null dereference.
std::vector<std::string> names(const platform::Array& records, const char* field = "displayName") {
    std::vector<std::string> result;
    for (const auto& record : records) {
        const auto* text = record[field].string();
        result.push_back(text != nullptr ? *text : "?");
    }
    return result;
}

// Writes a real PNG of size by size pixels to path and returns the path. Icon tests need a
// decodable picture next to a file that only has a .png name.
std::string pngFile(const std::string& path, int size) {
    auto bitmap = platform::makeBitmap(size, size, platform::AlphaInfo::Last);
    auto png = platform::encodeImage(*bitmap, platform::ImageFormat::PNG);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    return path;
}

// Drives the settings window controller the way its controls would, through actions, cell edits
// and drags. It then checks the three copies of each list: working (in memory), stored (defaults)
// and published (what the menu gets).
class RuleEditing : public SettingsWindowTest {
  protected:
    // Only the tag and the on/off state of the shared sender are set, because the action reads the
    // row from the tag and the checkbox value from the state. The defaults suit buttons where
    // neither matters.
    void click(const char* action, std::int64_t tag = 0, bool on = true) {
        sender_.setTag(tag);
        sender_.setState(on ? ui::ControlState::On : ui::ControlState::Off);
        controller().performAction(action, sender_);
    }
    // Simulates finishing an edit in a table cell: the identifier selects the list and column, and
    // the tag selects the row. The controller must let editing end even when it refuses the title,
    // so every call expects true.
    void rename(const char* identifier, std::int64_t row, const std::string& title) {
        ui::TextField field;
        field.setIdentifier(identifier);
        field.setTag(row);
        field.setStringValue(title);
        EXPECT_TRUE(controller().controlTextShouldEndEditing(field));
    }
    // For Others, the records also become the factory default list before the working list is set,
    // so both agree when the window opens.
    void openWith(RuleKind kind, platform::Array records) {
        if (kind == RuleKind::Others) {
            // The short lists here stand for the whole function library.
            platform::Value factory = defaultPreferences();
            factory.set(kOthersListKey, platform::Value(records));
            setDefaultPreferences(std::move(factory));
        }
        useList(kind, std::move(records));
        open();
    }
    // One button serves every click. click() overwrites its tag and state each time, so nothing
    // from an earlier click carries over.
    ui::Button sender_;
};

// ---- Checkboxes ----

TEST_F(RuleEditing, ACheckboxStoresItsStateAndPublishes) {
    openWith(RuleKind::CreateNewFile, {newFile("A", "txt"), newFile("B", "md")});
    // Unchecking row 1 (B) stores enable 0, drops B from the published menu and clears the
    // all-enabled flag, because not every row is on any more.
    click("OnOffcheckedStateChangedOfCreateNewFile:", 1, false);
    EXPECT_EQ(stored(RuleKind::CreateNewFile)[1]["enable"], Value(0));
    EXPECT_EQ(names(published(RuleKind::CreateNewFile)), std::vector<std::string>{"A"});
    EXPECT_FALSE(platform::Defaults::standard().boolean("enableAllOfCreateNewFiles"));
    // The main-menu switch is a separate key, enableMainMenu, and leaves enable alone.
    click("OnOffEnableMainMenuStateChangedOfCreateNewFile:", 0, true);
    EXPECT_EQ(stored(RuleKind::CreateNewFile)[0]["enableMainMenu"], Value(1));
    // With B on again every row is enabled, so the flag returns to true and the row's checkbox
    // cell is redrawn as on.
    click("OnOffcheckedStateChangedOfCreateNewFile:", 1, true);
    EXPECT_TRUE(platform::Defaults::standard().boolean("enableAllOfCreateNewFiles"));
    EXPECT_TRUE(cell<ui::Button>(RuleKind::CreateNewFile, "Enable", 1)->isOn());
}

TEST_F(RuleEditing, ACopyToRowWithoutAFolderCannotBeSwitchedOn) {
    openWith(RuleKind::CopyFilesTo, {folder("Undefined")});
    // Switching on a row whose path is "Undefined" is refused. enable stays 0, the checkbox is
    // turned back off and nothing is published.
    click("OnOffcheckedStateChangedOfCopyTo:", 0, true);
    EXPECT_EQ(working(RuleKind::CopyFilesTo)[0]["enable"], Value(0));
    EXPECT_FALSE(dynamic_cast<ui::Button*>(cellView(RuleKind::CopyFilesTo, "Enable", 0))->isOn());
    EXPECT_TRUE(published(RuleKind::CopyFilesTo).empty());
}

TEST_F(RuleEditing, ServiceRowsAndTagsOutsideTheListChangeNothing) {
    // Row 1 is a service row, so unchecking it is expected to be ignored.
    openWith(RuleKind::Others, {command("Cut"), command("Change to QR Code")});
    const platform::Array before = working(RuleKind::Others);
    click("OnOffcheckedStateChangedOfOthers:", 1, false);
    // Tag -1 is negative, 2 is one past the end of the two-row list and 99 is far beyond it.
    // Checkbox, custom-icon and rename actions with these tags must touch no record.
    for (const std::int64_t tag : {-1, 2, 99}) {
        click("OnOffcheckedStateChangedOfOthers:", tag, false);
        click("OnOffcheckedStateChangedOfCustomIcon:", tag, false);
        rename("OthersDisplayName", tag, "x");
    }
    // Comparing with the copy taken before the clicks proves that both the working list and the
    // stored list stayed unchanged.
    EXPECT_EQ(working(RuleKind::Others), before);
    EXPECT_EQ(stored(RuleKind::Others), before);
}

// ---- Renames ----

TEST_F(RuleEditing, RenamingATemplateRecordMovesItsFile) {
    openWith(RuleKind::CreateNewFile, {newFile("Report", "txt")});
    // Record Report/txt owns the template file Report.txt in the templates folder.
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    rename("NewFileDisplayName", 0, "Summary");
    EXPECT_EQ(working(RuleKind::CreateNewFile)[0]["displayName"], Value("Summary"));
    // A rename marks the record with modified set to the string "1", not the number.
    EXPECT_EQ(working(RuleKind::CreateNewFile)[0]["modified"], Value("1"));
    EXPECT_FALSE(fs::exists(templateFolder() + "/Report.txt"));
    EXPECT_EQ(contentsOf(templateFolder() + "/Summary.txt"), "report");
    EXPECT_EQ(names(published(RuleKind::CreateNewFile)), std::vector<std::string>{"Summary"});
}

TEST_F(RuleEditing, ATemplateTitleThatCannotNameAFileOrWhoseMoveFailsIsRefused) {
    // Record 0 has a template file; record 1 ("Gone") has none. Taken.txt belongs to no record but
    // occupies that name.
    openWith(RuleKind::CreateNewFile, {newFile("Report", "txt"), newFile("Gone", "txt")});
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    std::ofstream(templateFolder() + "/Taken.txt") << "taken";
    const platform::Array before = working(RuleKind::CreateNewFile);
    // Every title here is refused. Separators and parent references would leave or split the
    // folder, "." and ".." are not file names, and the embedded NUL is kept by the explicit length
    // 8. The empty title names nothing, and Taken collides with an existing file.
    for (const std::string& title :
         {std::string("../Escape"), std::string("a/b"), std::string("."), std::string(".."),
          std::string("nul\0byte", 8), std::string(), std::string("Taken")}) {
        rename("NewFileDisplayName", 0, title);
    }
    rename("NewFileDisplayName", 1, "Taken");  // its template is missing, the name is not free
    // No refused title changed the record, both files keep their content, and nothing was created
    // one folder up.
    EXPECT_EQ(working(RuleKind::CreateNewFile), before);
    EXPECT_EQ(contentsOf(templateFolder() + "/Report.txt"), "report");
    EXPECT_EQ(contentsOf(templateFolder() + "/Taken.txt"), "taken");
    EXPECT_FALSE(fs::exists(fs::path(templateFolder()).parent_path() / "Escape.txt"));
    // Newlines and non-ASCII text make file names like any other text.
    const std::string odd = "Line\nbreak \u00e9";
    rename("NewFileDisplayName", 0, odd);
    // Reading the file back under the exact title shows that no character was replaced or
    // stripped.
    EXPECT_EQ(contentsOf(templateFolder() + "/" + odd + ".txt"), "report");
}

TEST_F(RuleEditing, ATemplateTitleThatIsNotUtf8IsRefused) {
    openWith(RuleKind::CreateNewFile, {newFile("Report", "txt")});
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    const platform::Array before = working(RuleKind::CreateNewFile);
    // The last byte cannot stand alone in UTF-8, so this title cannot be kept as text in the
    // record.
    const std::string latin1 = "Caf\xe9";
    rename("NewFileDisplayName", 0, latin1);
    EXPECT_EQ(working(RuleKind::CreateNewFile), before);
    EXPECT_EQ(stored(RuleKind::CreateNewFile), before);
    EXPECT_EQ(contentsOf(templateFolder() + "/Report.txt"), "report");
    EXPECT_FALSE(fs::exists(templateFolder() + "/" + latin1 + ".txt"));
    // The edited cell is set back to the old title, so the table never shows a name the record
    // does not hold.
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CreateNewFile, "NewFileDisplayName", 0)->stringValue(),
              "Report");
    // A chosen file of such a name is not added either: its record could not name it.
    user().expectOpenPanel().choose(writeFile(latin1 + ".txt", "latin"));
    // The add finishes after the panel returns, which is why drain() runs before any check.
    click("addCreateNewFileRule:");
    drain();
    EXPECT_EQ(working(RuleKind::CreateNewFile), before);
    EXPECT_FALSE(fs::exists(templateFolder() + "/" + latin1 + ".txt"));
}

TEST_F(RuleEditing, ATemplateWhoseFileIsMissingTakesAFreeTitle) {
    openWith(RuleKind::CreateNewFile, {newFile("Gone", "txt")});
    // Gone.txt does not exist, so nothing is moved; the rename only needs the new title to be
    // free.
    rename("NewFileDisplayName", 0, "Back");
    EXPECT_EQ(working(RuleKind::CreateNewFile)[0]["displayName"], Value("Back"));
    EXPECT_EQ(names(published(RuleKind::CreateNewFile)), std::vector<std::string>{"Back"});
    EXPECT_FALSE(fs::exists(templateFolder() + "/Back.txt")) << "nothing to move";
}

TEST_F(RuleEditing, RenamingASharedTemplateCopiesItAndLeavesTheOriginalToTheOtherRecord) {
    // Both records name the same file, Report.txt.
    openWith(RuleKind::CreateNewFile, {newFile("Report", "txt"), newFile("Report", "txt")});
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    // The file is copied rather than moved, because moving it would take the template away from
    // record 1.
    rename("NewFileDisplayName", 0, "Summary");
    EXPECT_EQ(contentsOf(templateFolder() + "/Summary.txt"), "report");
    EXPECT_EQ(contentsOf(templateFolder() + "/Report.txt"), "report");
    // The other record's file is its own now: a rename moves it.
    rename("NewFileDisplayName", 1, "Minutes");
    EXPECT_EQ(names(working(RuleKind::CreateNewFile)),
              (std::vector<std::string>{"Summary", "Minutes"}));
    EXPECT_EQ(contentsOf(templateFolder() + "/Minutes.txt"), "report");
    EXPECT_FALSE(fs::exists(templateFolder() + "/Report.txt"));
}

TEST_F(RuleEditing, ATemplateNamedLikeAnIconNeitherReplacesNorTakesTheIcon) {
    // The second record comes from before: its name was let in then.
    openWith(RuleKind::CreateNewFile, {newFile("Notes", "md"), newFile("md", "png")});
    // md.png is written with icon content. Neither the add nor the remove below may change it,
    // even though record md/png names the same path.
    std::ofstream(templateFolder() + "/md.png") << "icon";
    const std::string lookalike = writeFile("Pictures/md.png", "picture");
    // Copying this picture in would overwrite md.png, so the add is refused and the list keeps its
    // two records.
    user().expectOpenPanel().choose(lookalike);
    click("addCreateNewFileRule:");
    drain();
    EXPECT_EQ(names(working(RuleKind::CreateNewFile)), (std::vector<std::string>{"Notes", "md"}));
    EXPECT_EQ(contentsOf(templateFolder() + "/md.png"), "icon");
    // Removing record md/png leaves md.png in place, even though no other record names it.
    table(RuleKind::CreateNewFile).clickRow(1);
    click("removeCreateNewFileRule:");
    EXPECT_EQ(names(working(RuleKind::CreateNewFile)), std::vector<std::string>{"Notes"});
    EXPECT_EQ(contentsOf(templateFolder() + "/md.png"), "icon");
}

TEST_F(RuleEditing, ATemplateWithoutExtensionGoesWithItsLastRecord) {
    openWith(RuleKind::CreateNewFile, {});
    const std::string makefile = writeFile("Templates/Makefile", "all:");
    // Adding the same file twice gives two records that share one template file.
    for (int i = 0; i < 2; ++i) {
        user().expectOpenPanel().choose(makefile);
        click("addCreateNewFileRule:");
        drain();
    }
    ASSERT_EQ(names(working(RuleKind::CreateNewFile)),
              (std::vector<std::string>{"Makefile", "Makefile"}));
    // An empty extension adds no dot, so the template path is just Makefile.
    EXPECT_EQ(contentsOf(templateFolder() + "/Makefile"), "all:");
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    // The first removal keeps the file because record 1 still names it. The second removal below
    // deletes it.
    EXPECT_TRUE(fs::exists(templateFolder() + "/Makefile"));
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    EXPECT_FALSE(fs::exists(templateFolder() + "/Makefile"));
}

TEST_F(RuleEditing, RenamesOfTheOtherKindsMarkWhatTheyMust) {
    // The copy-to and custom-icon lists are set before the window opens. Others is not set, so its
    // rename acts on row 0 of whatever list the fixture opens with.
    useList(RuleKind::CopyFilesTo, {folder("~/Downloads", "Old")});
    useList(RuleKind::CustomIcon, {dictionary({{"enable", 1}, {"displayName", "a.png"}})});
    openWith(RuleKind::CommonPath, {folder("~/Music", "Old")});
    // The Note column edits the copy-to record, and an empty title is stored as an empty
    // displayName.
    rename("Note", 0, "");
    rename("commonPathDisplayName", 0, "Tunes");
    rename("CustomIconName", 0, "Kitten");
    rename("OthersDisplayName", 0, "Mine");
    // An identifier that no column uses is ignored.
    rename("SomethingElse", 0, "Nothing");
    EXPECT_EQ(working(RuleKind::CopyFilesTo)[0]["displayName"], Value(""));
    // With an empty name the cell shows the last part of the folder path instead.
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CopyFilesTo, "DisplayName", 0)->stringValue(),
              "Downloads");
    EXPECT_EQ(stored(RuleKind::CommonPath)[0]["displayName"], Value("Tunes"));
    // A custom-icon rename marks modified, while an Others rename marks nameModified. Both are
    // stored as the string "1".
    EXPECT_EQ(working(RuleKind::CustomIcon)[0]["modified"], Value("1"));
    EXPECT_EQ(working(RuleKind::Others)[0]["nameModified"], Value("1"));
    EXPECT_EQ(working(RuleKind::Others)[0]["displayName"], Value("Mine"));
}

// ---- Adds ----

TEST_F(RuleEditing, AddingTemplatesCopiesThemAndRemembersTheFolder) {
    openWith(RuleKind::CreateNewFile, {});
    const std::string first = writeFile("Templates/Letter.docx", "letter");
    const std::string second = writeFile("Templates/Makefile", "all:");
    // Both files are chosen in one panel and become two records, in the chosen order.
    user().expectOpenPanel().choose(std::vector<std::string>{first, second});
    click("addCreateNewFileRule:");
    drain();
    const auto& list = working(RuleKind::CreateNewFile);
    ASSERT_EQ(list.size(), 2u);
    // The whole record is compared, so an add sets no other keys. Here enable is the string "1",
    // unlike the number that newFile uses.
    EXPECT_EQ(list[0], dictionary({{"enable", "1"},
                                   {"displayName", "Letter"},
                                   {"extension", "docx"},
                                   {"modified", "1"}}));
    EXPECT_EQ(list[1]["displayName"], Value("Makefile"));
    // A file without an extension still gets the key, holding an empty string.
    EXPECT_EQ(list[1]["extension"], Value(""));
    EXPECT_EQ(contentsOf(templateFolder() + "/Letter.docx"), "letter");
    // The folder the files came from is saved as the start folder for the next create-new-file
    // panel.
    EXPECT_EQ(platform::Defaults::standard().string("prePathOfCreateNewFile"), inHome("Templates"));
    EXPECT_EQ(published(RuleKind::CreateNewFile).size(), 2u);
}

TEST_F(RuleEditing, AnAddedTemplateReplacesItsNamesakeAndTheFileItselfIsNotCopied) {
    openWith(RuleKind::CreateNewFile, {});
    std::ofstream(templateFolder() + "/Old.txt") << "old";
    // A file with the same name as the existing template, but outside the templates folder.
    const std::string newer = writeFile("Old.txt", "newer");
    user().expectOpenPanel().choose(newer);
    click("addCreateNewFileRule:");
    drain();
    // Adding it replaces the namesake's content rather than refusing the add.
    EXPECT_EQ(contentsOf(templateFolder() + "/Old.txt"), "newer");
    // Choosing the template file itself copies nothing: the content stays "newer", and only a
    // second record is added.
    user().expectOpenPanel().choose(templateFolder() + "/Old.txt");
    click("addCreateNewFileRule:");
    drain();
    EXPECT_EQ(contentsOf(templateFolder() + "/Old.txt"), "newer");
    EXPECT_EQ(working(RuleKind::CreateNewFile).size(), 2u);
}

TEST_F(RuleEditing, AnUnwritableTemplatesFolderAddsNothingAndLosesNothing) {
    // Permission bits do not stop root, so the folder could not be made unwritable.
    if (runsAsRoot()) {
        GTEST_SKIP() << "root writes into any folder";
    }
    openWith(RuleKind::CreateNewFile, {newFile("Report", "txt")});
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    // The owner may list and enter the folder but cannot create, replace or rename files in it.
    fs::permissions(templateFolder(), fs::perms::owner_read | fs::perms::owner_exec);
    user().expectOpenPanel().choose(writeFile("Report.txt", "newer"));
    click("addCreateNewFileRule:");
    drain();
    rename("NewFileDisplayName", 0, "Summary");
    // The permissions are restored before the checks, so the folder can be written and removed
    // after the test.
    fs::permissions(templateFolder(), fs::perms::owner_all);
    // The add failed and the rename failed, yet the record kept its title and the old file kept
    // its content.
    EXPECT_EQ(working(RuleKind::CreateNewFile).size(), 1u);
    EXPECT_EQ(working(RuleKind::CreateNewFile)[0]["displayName"], Value("Report"));
    EXPECT_EQ(contentsOf(templateFolder() + "/Report.txt"), "report");
}

TEST_F(RuleEditing, PanelOptionsAndStartFolders) {
    openWith(RuleKind::CommonPath, {});
    // Only the common-path start folder is set, so the other three cases expect Desktop under
    // home.
    setStandard("prePathOfCommonPath", inHome("Music"));
    const struct {
        const char* action;
        bool files;
        bool folders;
        std::vector<std::string> types;
        std::string start;
    } cases[] = {
        {"addCreateNewFileRule:", true, false, {}, platform::folders::home() + "/Desktop"},
        {"addSendFilesToRule:", false, true, {}, platform::folders::home() + "/Desktop"},
        {"addCommonPathRule:", false, true, {}, inHome("Music")},
        {"addCustomIconRule:", true, false, {"png"}, platform::folders::home() + "/Desktop"},
    };
    // Each case checks its panel and cancels it, so no case adds a record.
    for (const auto& c : cases) {
        user().expectOpenPanel().then([&c](ui::Prompt& prompt) {
            auto& panel = dynamic_cast<ui::OpenPanel&>(prompt);
            EXPECT_EQ(panel.canChooseFiles(), c.files) << c.action;
            EXPECT_EQ(panel.canChooseDirectories(), c.folders) << c.action;
            // Creating directories is offered exactly when folders can be chosen.
            EXPECT_EQ(panel.canCreateDirectories(), c.folders) << c.action;
            EXPECT_TRUE(panel.showsHiddenFiles());
            EXPECT_TRUE(panel.allowsMultipleSelection());
            EXPECT_EQ(panel.allowedFileTypes(), c.types) << c.action;
            EXPECT_EQ(panel.directory(), c.start) << c.action;
            panel.cancel();
        });
        click(c.action);
        drain();
    }
    // Cancel stores nothing.
    EXPECT_TRUE(working(RuleKind::CommonPath).empty());
    // A cancelled panel does not save the folder it started in.
    EXPECT_FALSE(platform::Defaults::standard().contains("prePathOfSendFilesTo"));
}

TEST_F(RuleEditing, AddedFoldersAreStoredHomeRelative) {
    openWith(RuleKind::CommonPath, {});
    const std::string projects = makeFolder("Projects");
    user().expectOpenPanel().choose(projects);
    click("addCommonPathRule:");
    drain();
    // A folder under home is stored with ~ in front of it. folder() supplies enable 1 and an empty
    // display name for the comparison.
    EXPECT_EQ(working(RuleKind::CommonPath)[0], folder("~/Projects"));
    user().expectOpenPanel().choose(projects);
    // addSendFilesToRule appends to the copy-to list.
    click("addSendFilesToRule:");
    drain();
    EXPECT_EQ(working(RuleKind::CopyFilesTo).back(), folder("~/Projects"));
    // Choosing the folder of an existing copy-to row stores it whole.
    const int row = static_cast<int>(working(RuleKind::CopyFilesTo).size()) - 1;
    user().expectOpenPanel().choose(projects);
    click("selectPath:", row);
    drain();
    // Unlike an add, choosing the folder for an existing row stores the full path without ~.
    EXPECT_EQ(working(RuleKind::CopyFilesTo)[static_cast<std::size_t>(row)]["realPath"],
              Value(projects));
}

TEST_F(RuleEditing, CustomIconsKeepTheirPictureAsTiffAndFilesWithoutOneAddNothing) {
    openWith(RuleKind::CustomIcon, {});
    const std::string good = pngFile(inHome("Kitten.png"), 64);
    const std::string bad = writeFile("Broken.png", "not a picture");
    // The broken file comes first. It is skipped and the good file is still added, so one file
    // without a picture does not stop the rest.
    user().expectOpenPanel().choose(std::vector<std::string>{bad, good});
    click("addCustomIconRule:");
    drain();
    ASSERT_EQ(working(RuleKind::CustomIcon).size(), 1u);
    const auto& record = working(RuleKind::CustomIcon)[0];
    // displayName keeps the whole file name with its extension, unlike template records.
    EXPECT_EQ(record["displayName"], Value("Kitten.png"));
    EXPECT_EQ(record["modified"], Value("1"));
    EXPECT_EQ(record["enable"], Value(1));
    // The picture is stored inside the record as image data rather than as a path, and it keeps
    // its 64-pixel width.
    const auto properties = platform::readImageProperties(std::span(*record["icon"].data()));
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->format, platform::ImageFormat::TIFF);
    EXPECT_EQ(properties->width, 64);
}

TEST_F(RuleEditing, AnAddedApplicationGoesInFrontOfTheServiceRowsSwitchedOff) {
    openWith(RuleKind::Others, {command("Cut"), command("Paste"), command("Change to QR Code"),
                                command("Translate by Google"), command("Translate by Baidu")});
    const std::string app = makeFolder("Apps/Zed.app");
    // An application is chosen through expectPanel, not expectOpenPanel.
    user().expectPanel().choose(app);
    click("addOpenInApp:");
    drain();
    // The new command is inserted before the first service row (index 2) and is switched off.
    EXPECT_EQ(names(working(RuleKind::Others), "Action"),
              (std::vector<std::string>{"Cut", "Paste", "Open in Zed", "Change to QR Code",
                                        "Translate by Google", "Translate by Baidu"}));
    EXPECT_EQ(working(RuleKind::Others)[2]["enable"], Value(0));
    // An icon named after the action is saved in the Others icon folder.
    EXPECT_TRUE(fs::exists(othersIconFolder() + "/Open in Zed.png"));
    // A list without service rows gets the application at its end.
    useList(RuleKind::Others, {command("Cut")});
    user().expectPanel().choose(app);
    click("addOpenInApp:");
    drain();
    EXPECT_EQ(names(working(RuleKind::Others), "Action"),
              (std::vector<std::string>{"Cut", "Open in Zed"}));
}

// ---- Removal and the remove buttons ----

TEST_F(RuleEditing, RemovalFollowsTheSelection) {
    openWith(RuleKind::CommonPath,
             {folder("~/a", "a"), folder("~/b", "b"), folder("~/c", "c"), folder("~/d", "d")});
    auto& t = table(RuleKind::CommonPath);
    auto& button = *controller().removeCommonPathViewButton;
    // Selecting the last row enables the button; after the removal the selection moves to the new
    // last row, 2.
    t.clickRow(3);
    EXPECT_TRUE(button.isEnabled());
    button.performClick();
    EXPECT_EQ(names(working(RuleKind::CommonPath)), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(t.selectedRow(), 2);
    // Removing row 0 keeps the selection at 0, which now holds b.
    t.clickRow(0);
    button.performClick();
    EXPECT_EQ(t.selectedRow(), 0);
    EXPECT_EQ(names(stored(RuleKind::CommonPath)), (std::vector<std::string>{"b", "c"}));
    // Two more clicks empty the list, and with no rows left the button is disabled.
    button.performClick();
    button.performClick();
    EXPECT_TRUE(working(RuleKind::CommonPath).empty());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(published(RuleKind::CommonPath).empty());
}

TEST_F(RuleEditing, WithoutASelectionNothingIsRemoved) {
    openWith(RuleKind::CopyFilesTo, {folder("~/a", "a")});
    // Nothing is selected (row -1), so the remove action has no row to take.
    click("removeCopyFilesToRule:");
    EXPECT_EQ(working(RuleKind::CopyFilesTo).size(), 1u);
    EXPECT_EQ(table(RuleKind::CopyFilesTo).selectedRow(), -1);
}

TEST_F(RuleEditing, RemovingATemplateRecordDeletesItsFileUnlessAnotherRecordNamesIt) {
    // Rows 0 and 1 share Report.txt; Other.md belongs only to row 2.
    openWith(RuleKind::CreateNewFile,
             {newFile("Report", "txt"), newFile("Report", "txt"), newFile("Other", "md")});
    std::ofstream(templateFolder() + "/Report.txt") << "report";
    std::ofstream(templateFolder() + "/Other.md") << "other";
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    // The first removal keeps the file because the remaining Report record still names it.
    EXPECT_TRUE(fs::exists(templateFolder() + "/Report.txt"));
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    EXPECT_FALSE(fs::exists(templateFolder() + "/Report.txt"));
    EXPECT_TRUE(fs::exists(templateFolder() + "/Other.md"));
}

// A stored name that leads out of the templates folder takes nothing with it when its record
// goes: the file it would name outside is kept.
TEST_F(RuleEditing, RemovingARecordWhoseNameLeavesTheFolderDeletesNothingOutsideIt) {
    // The stored name ../Victim points at Victim.txt one folder above the templates folder.
    openWith(RuleKind::CreateNewFile, {newFile("../Victim", "txt")});
    const std::string outside = fs::path(templateFolder()).parent_path() / "Victim.txt";
    std::ofstream(outside) << "not a template";
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    EXPECT_TRUE(working(RuleKind::CreateNewFile).empty());
    EXPECT_EQ(contentsOf(outside), "not a template");
}

TEST_F(RuleEditing, OnlyOpenInCommandsCanBeRemoved) {
    openWith(RuleKind::Others,
             {command("Cut"), command("Open in Zed"), command("Change to QR Code")});
    auto& t = table(RuleKind::Others);
    auto& button = *controller().removeOthersViewButton;
    // Cut is not an "Open in" command, so selecting it disables the button; row 1 enables it.
    t.clickRow(0);
    EXPECT_FALSE(button.isEnabled());
    t.clickRow(1);
    EXPECT_TRUE(button.isEnabled());
    // A button left enabled from another row removes nothing that is no "Open in" command.
    t.selectRowIndexes({2});
    // Both the service row 2 and Cut at row 0 are refused by the action itself, so the list keeps
    // all three rows.
    click("removeOpenInApp:");
    t.selectRowIndexes({0});
    click("removeOpenInApp:");
    EXPECT_EQ(working(RuleKind::Others).size(), 3u);
    t.selectRowIndexes({1});
    click("removeOpenInApp:");
    EXPECT_EQ(names(working(RuleKind::Others), "Action"),
              (std::vector<std::string>{"Cut", "Change to QR Code"}));
}

// ---- Dragging ----

TEST_F(RuleEditing, ADraggedRowLandsWhereItWasDropped) {
    openWith(RuleKind::CommonPath,
             {folder("~/a", "A"), folder("~/b", "B"), folder("~/c", "C"), folder("~/d", "D")});
    auto& t = table(RuleKind::CommonPath);
    // The drop index counts rows before the move. A, dropped above index 2, is taken out of
    // [A,B,C,D] and goes to 2-1=1, giving [B,A,C,D].
    EXPECT_TRUE(t.dragRows({0}, t, 2, ui::DropOperation::Above));
    EXPECT_EQ(names(working(RuleKind::CommonPath)), (std::vector<std::string>{"B", "A", "C", "D"}));
    // Moving up keeps the index: D goes to 0, giving [D,B,A,C].
    EXPECT_TRUE(t.dragRows({3}, t, 0, ui::DropOperation::Above));
    EXPECT_EQ(names(working(RuleKind::CommonPath)), (std::vector<std::string>{"D", "B", "A", "C"}));
    // Index 4 equals the row count. D is taken out, leaving three rows, and goes to 4-1=3, the
    // end.
    EXPECT_TRUE(t.dragRows({0}, t, 4, ui::DropOperation::Above));
    EXPECT_EQ(names(stored(RuleKind::CommonPath)), (std::vector<std::string>{"B", "A", "C", "D"}));
    EXPECT_EQ(names(published(RuleKind::CommonPath)),
              (std::vector<std::string>{"B", "A", "C", "D"}));
    // Dropping on a row is refused.
    EXPECT_FALSE(t.dragRows({0}, t, 1, ui::DropOperation::On));
}

TEST_F(RuleEditing, ServiceRowsStayAndDropsFromElsewhereOrOutOfRangeChangeNothing) {
    useList(RuleKind::CommonPath, {folder("~/a", "A")});
    openWith(RuleKind::Others, {command("Cut"), command("Paste"), command("Change to QR Code")});
    auto& others = table(RuleKind::Others);
    // Dragging the service row to the top is refused.
    others.dragRows({2}, others, 0, ui::DropOperation::Above);
    // A drag from the common-path table into the Others table is refused, so neither list changes.
    table(RuleKind::CommonPath).dragRows({0}, others, 0, ui::DropOperation::Above);
    EXPECT_EQ(names(working(RuleKind::Others), "Action"),
              (std::vector<std::string>{"Cut", "Paste", "Change to QR Code"}));
    EXPECT_EQ(working(RuleKind::CommonPath).size(), 1u);
    // A pasteboard naming rows that do not exist.
    ui::DragPasteboard pasteboard;
    pasteboard.declareTypes({"NSStringPboardType"});
    // Row strings that are past the end, negative, not a number and empty.
    for (const std::string rows : {"7", "-1", "x", ""}) {
        pasteboard.setData("NSStringPboardType", platform::Data(rows.begin(), rows.end()));
        const ui::DraggingInfo info{&others, &pasteboard, ui::DragOperationMove};
        // acceptDrop still answers true at index 1 and at index 9, past the end. The ordered check
        // after the loop shows that these drops moved nothing.
        EXPECT_TRUE(controller().acceptDrop(others, info, 1, ui::DropOperation::Above));
        EXPECT_TRUE(controller().acceptDrop(others, info, 9, ui::DropOperation::Above));
    }
    // Any other record may go below the service rows.
    others.dragRows({0}, others, 3, ui::DropOperation::Above);
    EXPECT_EQ(names(working(RuleKind::Others), "Action"),
              (std::vector<std::string>{"Paste", "Change to QR Code", "Cut"}));
}

// ---- Reset and reload ----

TEST_F(RuleEditing, AResetCreateNewFileListGetsItsTemplatesBack) {
    open();
    const std::string text = templateFolder() + "/Text Document.txt";
    // The default create-new-file list comes with a Text Document template already in the folder.
    ASSERT_TRUE(fs::exists(text));
    table(RuleKind::CreateNewFile).clickRow(0);
    click("removeCreateNewFileRule:");
    ASSERT_FALSE(fs::exists(text));
    // The reset asks for confirmation, so the OK press is queued before the click that shows the
    // alert.
    user().expectAlert().press("OK");
    click("resetCreateNewFileRule:");
    // The reset restores the template file as well as the record.
    EXPECT_TRUE(fs::exists(text));
}

TEST_F(RuleEditing, TheCommonPathNotificationReloadsItsTable) {
    open();
    const int before = table(RuleKind::CommonPath).reloadCount();
    platform::NotificationCenter::shared().post("ReloadDataCommonPathTableView");
    // One post of the notification triggers exactly one reload of that table.
    EXPECT_EQ(table(RuleKind::CommonPath).reloadCount(), before + 1);
}

}  // namespace
}  // namespace menuvia::testing
