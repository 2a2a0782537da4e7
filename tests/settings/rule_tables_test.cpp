// The five rule tables as the settings controller answers them: rows, heights and every cell.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "app/global/global.h"
#include "platform/folders.h"
#include "platform/image.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "tests/settings/settings_window_fixture.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace ui = platform::ui;

// Strings file for the translating bundle. A cell showing a right-hand form proves the name was
// localized, and a cell showing the left-hand form proves it was passed through as typed.
constexpr const char* kTranslations = R"(
"Text Document" = "Textdokument";
"Undefined" = "Unbestimmt";
"Downloads" = "Herunterladen";
"Cut" = "Ausschneiden";
"Open in " = "Öffnen in ";
"Kitten" = "Kätzchen";
)";

// Starts from a default-constructed Value and sets the fields in the order given, so tests can
// write records as literal key/value lists.
Value dictionary(std::initializer_list<std::pair<const char*, Value>> fields) {
    Value record;
    for (const auto& [key, value] : fields) {
        record.set(key, value);
    }
    return record;
}

// Encodes a fresh bitmap of the given pixel size as TIFF bytes, so the Size column has a real
// image to measure. For example, 512 by 512 should read "512 x 512".
platform::Data tiffOfSize(int width, int height) {
    auto bitmap = platform::makeBitmap(width, height, platform::AlphaInfo::Last);
    auto tiff = platform::encodeImage(*bitmap, platform::ImageFormat::TIFF);
    return platform::Data(tiff->begin(), tiff->end());
}

class RuleTables : public SettingsWindowTest {
  protected:
    // Installing the translating bundle in the constructor makes it active before any test body
    // calls open(), so the first cells built are already localized.
    RuleTables() { useTranslatingBundle(kTranslations); }
    std::string home() const { return platform::folders::home(); }
};

TEST_F(RuleTables, RowsFollowTheWorkingListsAndAreThirtyPointsHigh) {
    useList(RuleKind::CommonPath,
            {dictionary({{"realPath", "~/a"}}), dictionary({{"realPath", "~/b"}})});
    open();
    EXPECT_EQ(table(RuleKind::CommonPath).numberOfRows(), 2);
    // The others list is not set by this test, so its row count is compared with whatever working
    // list the fixture holds rather than with a fixed number.
    EXPECT_EQ(table(RuleKind::Others).numberOfRows(),
              static_cast<int>(working(RuleKind::Others).size()));
    EXPECT_EQ(table(RuleKind::CommonPath).heightOfRow(1), 30.0);
    // A table that is none of the four named ones is served as the "others" table.
    ui::TableView sixth;
    // The controller is asked directly with a table view it never registered. The count it gives
    // must match the others list.
    EXPECT_EQ(controller().numberOfRows(sixth), static_cast<int>(working(RuleKind::Others).size()));
}

// The enable flag is given as the string "1" on row 0 and as the number 0 on row 1, so the
// checkbox state must be read from either form. Only row 1 carries "modified".
TEST_F(RuleTables, CreateNewFileCells) {
    useList(RuleKind::CreateNewFile,
            {dictionary({{"enable", "1"}, {"displayName", "Text Document"}, {"extension", "txt"}}),
             dictionary({{"enable", 0},
                         {"displayName", "Text Document"},
                         {"extension", "txt"},
                         {"modified", "1"},
                         {"enableMainMenu", 1}})});
    open();
    // The extension column is read-only, and its tag is the row index (1 here), which is how a
    // cell is tied back to its record.
    auto* extension = cell<ui::TextField>(RuleKind::CreateNewFile, "Extension", 1);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->stringValue(), "txt");
    EXPECT_FALSE(extension->isEditable());
    EXPECT_EQ(extension->tag(), 1);
    EXPECT_EQ(extension->frame(), (ui::Rect{{0, 0}, {300, 23}}));

    // Same stored name on both rows. Row 0 has no "modified" flag and shows the translated name,
    // while row 1 is marked modified and shows the name exactly as stored.
    auto* localized = cell<ui::TextField>(RuleKind::CreateNewFile, "NewFileDisplayName", 0);
    auto* named = cell<ui::TextField>(RuleKind::CreateNewFile, "NewFileDisplayName", 1);
    EXPECT_EQ(localized->stringValue(), "Textdokument");
    EXPECT_EQ(named->stringValue(), "Text Document");
    // The display-name field is editable and has the controller as its delegate, which is the path
    // by which a rename reaches the settings code.
    EXPECT_TRUE(named->isEditable());
    EXPECT_EQ(named->identifier(), "NewFileDisplayName");
    EXPECT_EQ(named->delegate(), &controller());
    EXPECT_EQ(named->frame(), (ui::Rect{{0, 0}, {500, 23}}));

    // The checkbox sends the named selector string to the controller. The frames of this checkbox
    // and the main-menu checkbox fix the layout at x 1 and x 30.
    auto* enable = cell<ui::Button>(RuleKind::CreateNewFile, "Enable", 0);
    EXPECT_TRUE(enable->isOn());
    EXPECT_EQ(enable->frame(), (ui::Rect{{1, 5}, {20, 20}}));
    EXPECT_EQ(enable->action(), "OnOffcheckedStateChangedOfCreateNewFile:");
    EXPECT_EQ(enable->target(), &controller());
    EXPECT_FALSE(cell<ui::Button>(RuleKind::CreateNewFile, "Enable", 1)->isOn());
    auto* mainMenu = cell<ui::Button>(RuleKind::CreateNewFile, "EnableMainMenu", 1);
    EXPECT_TRUE(mainMenu->isOn());
    EXPECT_EQ(mainMenu->frame(), (ui::Rect{{30, 5}, {20, 20}}));
    EXPECT_FALSE(cell<ui::Button>(RuleKind::CreateNewFile, "EnableMainMenu", 0)->isOn());
    // With no custom icon, the icon image is looked up by the record's extension ("txt").
    auto* icon = cell<ui::ImageView>(RuleKind::CreateNewFile, "NewFileIcon", 0);
    ASSERT_TRUE(icon->image().has_value());
    EXPECT_EQ(icon->image()->name, "txt");
    EXPECT_EQ(icon->frame(), (ui::Rect{{8, 1}, {28, 28}}));

    // A column the table does not know gets an empty cell.
    auto empty = controller().tableViewForCreateNewFile("Unknown", 0);
    EXPECT_TRUE(empty->subviews().empty());
    EXPECT_EQ(empty->frame(), (ui::Rect{{0, 0}, {200, 30}}));
}

TEST_F(RuleTables, CopyToTitlesAndPaths) {
    const std::string home = platform::folders::home();
    useList(
        RuleKind::CopyFilesTo,
        {dictionary({{"enable", 0}, {"realPath", "Undefined"}, {"displayName", ""}}),
         dictionary({{"enable", 1}, {"realPath", "~/Downloads"}, {"displayName", ""}}),
         dictionary({{"enable", 1}, {"realPath", home + "/Projects"}, {"displayName", ""}}),
         dictionary({{"enable", 1}, {"realPath", home + "x/Other"}, {"displayName", "Kitten"}})});
    open();
    // Both helpers fetch a cell per call, so every expectation reads the text the table gives for
    // that row now.
    const auto title = [this](int row) {
        return cell<ui::TextField>(RuleKind::CopyFilesTo, "DisplayName", row)->stringValue();
    };
    const auto path = [this](int row) {
        return cell<ui::TextField>(RuleKind::CopyFilesTo, "realPath", row)->stringValue();
    };
    // With an empty display name the title is drawn from the path. "Undefined" and "~/Downloads"
    // show their translated names. home/Projects shows the full expanded path as its title and the
    // home-abbreviated "~/Projects" in the path column.
    EXPECT_EQ(title(0), "Unbestimmt");
    EXPECT_EQ(path(0), "Undefined");
    EXPECT_EQ(title(1), "Herunterladen");
    EXPECT_EQ(path(1), "~/Downloads");
    EXPECT_EQ(title(2), home + "/Projects");
    EXPECT_EQ(path(2), "~/Projects");
    // A title typed by the user is never localized; a neighbour of the home keeps its path.
    EXPECT_EQ(title(3), "Kitten");
    // home + "x" starts with the home string but is not inside the home folder, so the path is not
    // shortened to a tilde form.
    EXPECT_EQ(path(3), home + "x/Other");

    // The title field's identifier is "Note", not the column name, and its tag is the row index.
    // The path field is read-only and keeps tag 0 whatever the row.
    auto* field = cell<ui::TextField>(RuleKind::CopyFilesTo, "DisplayName", 2);
    EXPECT_EQ(field->identifier(), "Note");
    EXPECT_EQ(field->tag(), 2);
    auto* pathField = cell<ui::TextField>(RuleKind::CopyFilesTo, "realPath", 2);
    EXPECT_FALSE(pathField->isEditable());
    EXPECT_EQ(pathField->tag(), 0);
    // The checkbox is the cell itself.
    auto* enable = dynamic_cast<ui::Button*>(cellView(RuleKind::CopyFilesTo, "Enable", 1));
    ASSERT_NE(enable, nullptr);
    EXPECT_TRUE(enable->isOn());
    EXPECT_EQ(enable->tag(), 1);
    EXPECT_EQ(enable->action(), "OnOffcheckedStateChangedOfCopyTo:");
    // The stored path is "~/Downloads", but the icon is named by the expanded path, so the tilde
    // is resolved before the icon is looked up.
    auto* icon = cell<ui::ImageView>(RuleKind::CopyFilesTo, "SendFileIcon", 1);
    ASSERT_TRUE(icon->image().has_value());
    EXPECT_EQ(icon->image()->name, home + "/Downloads");
}

// A common path equal to the home folder shows the full home path as its title and just "~" in the
// path column.
TEST_F(RuleTables, CommonPathCells) {
    const std::string home = platform::folders::home();
    useList(RuleKind::CommonPath,
            {dictionary({{"enable", 1}, {"realPath", home}, {"displayName", ""}})});
    open();
    auto* title = cell<ui::TextField>(RuleKind::CommonPath, "commonPathDisplayName", 0);
    EXPECT_EQ(title->identifier(), "commonPathDisplayName");
    EXPECT_EQ(title->stringValue(), home);
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CommonPath, "realPath", 0)->stringValue(), "~");
    EXPECT_NE(cell<ui::ImageView>(RuleKind::CommonPath, "commonPathIcon", 0), nullptr);
    // The common-path table has no enable column, so asking for a checkbox there yields a null
    // pointer.
    EXPECT_EQ(cell<ui::Button>(RuleKind::CommonPath, "Enable", 0), nullptr);
}

// Row 0 holds a real 512 by 512 TIFF, and row 1 holds three bytes that do not decode. The Size
// column reads "0 x 0" for an image it cannot measure rather than failing.
TEST_F(RuleTables, CustomIconCellsShowTheIconAndItsSize) {
    useList(RuleKind::CustomIcon,
            {dictionary({{"enable", 1}, {"icon", tiffOfSize(512, 512)}, {"displayName", "Kitten"}}),
             dictionary({{"enable", 0},
                         {"icon", platform::Data{1, 2, 3}},
                         {"displayName", "Kitten"},
                         {"modified", "1"}})});
    open();
    auto* size = cell<ui::TextField>(RuleKind::CustomIcon, "Size", 0);
    EXPECT_EQ(size->stringValue(), "512 x 512");
    EXPECT_EQ(size->alignment(), ui::TextAlignment::Center);
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CustomIcon, "Size", 1)->stringValue(), "0 x 0");
    // As in the other tables, the unmodified row is localized and the row flagged "modified" keeps
    // its typed name.
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CustomIcon, "CustomIconName", 0)->stringValue(),
              "Kätzchen");
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CustomIcon, "CustomIconName", 1)->stringValue(),
              "Kitten");
    EXPECT_EQ(cell<ui::ImageView>(RuleKind::CustomIcon, "Icon", 0)->image()->size,
              (ui::Size{512, 512}));
    EXPECT_FALSE(cell<ui::Button>(RuleKind::CustomIcon, "Enable", 1)->isOn());
}

TEST_F(RuleTables, OthersRowsServiceRowsArchiverRowsAndBorrowedControls) {
    useList(
        RuleKind::Others,
        {dictionary({{"Action", "Cut"}, {"displayName", "Cut"}, {"enable", 1}}),
         dictionary(
             {{"Action", "Open in Nowhere"}, {"displayName", "Open in Nowhere"}, {"enable", 0}}),
         dictionary({{"Action", "Compressed to zip By Crateon"},
                     {"displayName", "Compressed to zip By Crateon"},
                     {"enable", 1}}),
         dictionary({{"Action", "Paste"}, {"displayName", "Mine"}, {"nameModified", "1"}}),
         dictionary({{"Action", "Change to QR Code"},
                     {"displayName", "Change to QR Code"},
                     {"enable", 0}}),
         dictionary({{"Action", "Translate by Google"},
                     {"displayName", "Translate by Google"},
                     {"enable", "0"}}),
         dictionary({{"Action", "Translate by Baidu"},
                     {"displayName", "Translate by Baidu"},
                     {"enable", 1}})});
    // This short list lacks built-in functions of the factory list.
    user().expectAlert("Warm reminder").press("Cancel");
    open();
    const auto title = [this](int row) {
        return cell<ui::TextField>(RuleKind::Others, "OthersDisplayName", row);
    };
    // Row 0 is translated whole. Row 1 keeps the unknown application name and translates only the
    // "Open in " prefix. Row 3 has "nameModified" set and shows the user's name.
    EXPECT_EQ(title(0)->stringValue(), "Ausschneiden");
    EXPECT_EQ(title(1)->stringValue(), Global::getOpenInDisplayNameWithAction("Open in Nowhere"));
    EXPECT_EQ(title(1)->stringValue(), "Öffnen in Nowhere");
    EXPECT_EQ(title(3)->stringValue(), "Mine");
    // Plain built-in rows take edits. The companion archiver row and the three service rows have
    // fixed titles.
    for (int row : {0, 1, 3}) {
        EXPECT_TRUE(title(row)->isEditable()) << row;
    }
    for (int row : {2, 4, 5, 6}) {
        EXPECT_FALSE(title(row)->isEditable()) << row;
    }
    EXPECT_TRUE(cell<ui::Button>(RuleKind::Others, "OthersEnable", 2)->isEnabled());
    // The three service rows show their checkbox on and disabled, even though their stored enable
    // values are 0, "0" and 1, so the stored flag does not drive these boxes.
    for (int row : {4, 5, 6}) {
        auto* box = cell<ui::Button>(RuleKind::Others, "OthersEnable", row);
        EXPECT_FALSE(box->isEnabled()) << row;
        EXPECT_TRUE(box->isOn()) << row;
    }
    auto& c = controller();
    // The option cells hand out the controller's own controls rather than new ones. The pop-up for
    // Cut is the controller's member, and each service row gets its own help button, in order.
    EXPECT_EQ(cell<ui::PopUpButton>(RuleKind::Others, "Option", 0), c.popUpButtonOfCut.get());
    EXPECT_EQ(cellView(RuleKind::Others, "Option", 4)->subviews().at(0), c.helpButtonAboutService1);
    EXPECT_EQ(cellView(RuleKind::Others, "Option", 5)->subviews().at(0), c.helpButtonAboutService2);
    EXPECT_EQ(cellView(RuleKind::Others, "Option", 6)->subviews().at(0), c.helpButtonAboutService3);
    // A row without options, such as Paste, gets an option cell with no subviews.
    EXPECT_TRUE(cellView(RuleKind::Others, "Option", 3)->subviews().empty());
    // The archiver row shows the companion's logo at a 20 by 20 frame, while a built-in row's icon
    // is named after its action.
    auto* icon = cell<ui::ImageView>(RuleKind::Others, "OthersIcon", 2);
    EXPECT_EQ(icon->image()->name, "CrateonLogo");
    EXPECT_EQ(icon->frame(), (ui::Rect{{20, 5}, {20, 20}}));
    EXPECT_EQ(cell<ui::ImageView>(RuleKind::Others, "OthersIcon", 0)->image()->name, "Cut");
}

// Rows are counted from the working list whatever their shape. A string or number record yields no
// text field at all, and a record whose extension is a number yields an empty string.
TEST_F(RuleTables, RecordsOfTheWrongShapeGiveEmptyCells) {
    useList(RuleKind::CreateNewFile, {Value("a text"), Value(3), dictionary({{"extension", 5}})});
    open();
    EXPECT_EQ(table(RuleKind::CreateNewFile).numberOfRows(), 3);
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CreateNewFile, "Extension", 0), nullptr);
    EXPECT_EQ(cell<ui::TextField>(RuleKind::CreateNewFile, "Extension", 2)->stringValue(), "");
}

}  // namespace
}  // namespace menuvia::testing
