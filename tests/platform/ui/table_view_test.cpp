// Table views: rows from a data source, cells from a delegate, selection, clicks and drag and
// drop between and within tables.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/table_view.h"

namespace {

using namespace platform::ui;

constexpr const char* kRowsType = "rows";

// A list of names shown one per row, reordered by dragging rows within the table.
class NameList : public TableViewDataSource, public TableViewDelegate {
  public:
    // Takes the names by value and moves them in; tests edit list.names directly and call
    // reloadData for the table to show the change.
    explicit NameList(std::vector<std::string> initial) : names(std::move(initial)) {}

    int numberOfRows(TableView&) override { return static_cast<int>(names.size()); }

    // Called once per column of each row, and cellsBuilt counts the calls. The Name cell gets a
    // TextField holding the row's name and tagged with the row. The Option cell gets the shared
    // borrowed view if one is set, otherwise it stays empty.
    std::shared_ptr<View> viewForColumn(TableView&, const TableColumn& column, int row) override {
        ++cellsBuilt;
        auto cell = std::make_shared<View>(Rect{0, 0, 200, 30});
        if (column.identifier == "Name") {
            auto field = std::make_shared<TextField>(Rect{0, 0, 300, 23});
            field->setStringValue(names[static_cast<std::size_t>(row)]);
            field->setTag(row);
            cell->addSubview(field);
        } else if (column.identifier == "Option" && borrowed) {
            // The one borrowed view is added to each Option cell in turn, so it can only stay in
            // one of them.
            cell->addSubview(borrowed);
        }
        return cell;
    }

    double heightOfRow(TableView&, int) override { return 30; }

    // The set must not be empty, since begin is dereferenced. Only the lowest index is stored, as
    // a single byte, which acceptDrop reads back with at(0).
    bool writeRows(TableView&, const std::set<int>& rows, DragPasteboard& pasteboard) override {
        pasteboard.declareTypes({kRowsType});
        pasteboard.setData(kRowsType, platform::Data{static_cast<std::uint8_t>(*rows.begin())});
        return true;
    }

    // Only drops between rows are allowed. A drop On a row gets DragOperationNone, so dragRows
    // reports failure and the list is untouched.
    unsigned validateDrop(TableView&, const DraggingInfo&, int, DropOperation operation) override {
        return operation == DropOperation::Above ? DragOperationEvery : DragOperationNone;
    }

    bool acceptDrop(TableView& table, const DraggingInfo& info, int row, DropOperation) override {
        if (info.source != &table) {
            return true;  // from elsewhere: ignored, yet reported as accepted
        }
        const int from = info.pasteboard->data(kRowsType)->at(0);
        const std::string moved = names[static_cast<std::size_t>(from)];
        const int count = static_cast<int>(names.size());
        names.erase(names.begin() + from);
        // A row equal to count is a drop below the last row; after the erase it becomes the new
        // end. Example: from 1, row 4, four names: erase leaves A C D, to is 3, and B goes last,
        // giving A C D B. From 0, row 2: erase leaves B C D, to stays 2, giving B C A D.
        const int to = row == count ? row - 1 : row;
        names.insert(names.begin() + to, moved);
        table.reloadData();
        return true;
    }

    std::vector<std::string> names;
    std::shared_ptr<View> borrowed;
    // Calls to viewForColumn across every load since the table was made.
    int cellsBuilt = 0;
};

// The table gets plain pointers to the list. Each test declares the list before the table owner,
// so the table is destroyed first.
std::unique_ptr<TableView> makeTable(NameList& list) {
    auto table = std::make_unique<TableView>();
    table->addTableColumn({"Name", "Name", 300});
    table->addTableColumn({"Option", "Option", 120});
    table->setDataSource(&list);
    table->setDelegate(&list);
    table->registerForDraggedTypes({kRowsType});
    return table;
}

std::string nameAt(TableView& table, int row) {
    View* cell = table.viewAt("Name", row);
    auto* field = cell != nullptr ? cell->find<TextField>() : nullptr;
    return field != nullptr ? field->stringValue() : std::string("<none>");
}

TEST(TableViewTest, ReloadBuildsEveryCellFromTheCurrentList) {
    NameList list({"A", "B", "C"});
    const auto tableOwner = makeTable(list);
    TableView& table = *tableOwner;
    EXPECT_EQ(table.numberOfRows(), 3);
    // 3 rows times 2 columns: the cells were built once while makeTable set up the table, with no
    // explicit reload.
    EXPECT_EQ(list.cellsBuilt, 6);
    EXPECT_EQ(nameAt(table, 1), "B");
    EXPECT_EQ(table.heightOfRow(2), 30);
    EXPECT_EQ(table.viewAt("Missing", 0), nullptr);
    // Column 0 exists, but row 3 is one past the last of 3 rows.
    EXPECT_EQ(table.viewAt(0, 3), nullptr);

    list.names[1] = "Renamed";
    EXPECT_EQ(nameAt(table, 1), "B");  // until reloaded
    table.reloadData();
    EXPECT_EQ(nameAt(table, 1), "Renamed");
    // The load during setup plus the explicit reload above.
    EXPECT_EQ(table.reloadCount(), 2);
    // One cell per column.
    EXPECT_EQ(table.rowViewAt(0)->subviews().size(), 2u);
}

TEST(TableViewTest, BorrowedControlMovesIntoTheCellBuiltLast) {
    NameList list({"A", "B"});
    list.borrowed = std::make_shared<PopUpButton>();
    const auto tableOwner = makeTable(list);
    TableView& table = *tableOwner;
    table.reloadData();
    EXPECT_TRUE(table.viewAt("Option", 0)->subviews().empty());
    // Row 1's Option cell is built after row 0's, so the test expects the borrowed view to have
    // left row 0's cell.
    EXPECT_EQ(list.borrowed->superview(), table.viewAt("Option", 1));
}

TEST(TableViewTest, SelectionClicksAndReload) {
    NameList list({"A", "B", "C", "D"});
    const auto tableOwner = makeTable(list);
    TableView& table = *tableOwner;
    std::vector<int> clicked;
    // Records the selection at each click. The last check shows only the two clickRow calls reach
    // the handler.
    table.setHandler([&](UiObject&) { clicked.push_back(table.selectedRow()); });

    table.clickRow(3);
    EXPECT_EQ(table.selectedRow(), 3);
    EXPECT_EQ(table.clickedRow(), 3);
    list.names.resize(2);
    table.reloadData();
    EXPECT_EQ(table.selectedRow(), -1);  // the row is gone
    table.clickRow(-1);
    table.selectRowIndexes({0, 1});
    EXPECT_EQ(table.selectedRowIndexes(), std::set<int>{1});  // single selection keeps the last
    table.setAllowsMultipleSelection(true);
    // The second argument extends the current selection of row 1 instead of replacing it.
    table.selectRowIndexes({0}, true);
    EXPECT_EQ(table.selectedRowIndexes(), (std::set<int>{0, 1}));
    table.deselectAll();
    EXPECT_EQ(table.selectedRow(), -1);
    EXPECT_EQ(clicked, (std::vector<int>{3, -1}));
}

// One drag in a table of A B C D: the dragged row, the drop row and operation, whether dragRows
// should report acceptance, and the names expected afterwards.
struct DragCase {
    const char* name;
    int from;
    int row;
    DropOperation operation;
    bool accepted;
    std::vector<std::string> after;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class TableDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(TableDragTest, DragWithinTheTable) {
    const DragCase& c = GetParam();
    NameList list({"A", "B", "C", "D"});
    const auto tableOwner = makeTable(list);
    TableView& table = *tableOwner;
    // The table is both source and destination, so acceptDrop takes its in-table path.
    EXPECT_EQ(table.dragRows({c.from}, table, c.row, c.operation), c.accepted);
    EXPECT_EQ(list.names, c.after);
    // Checks that the cells were rebuilt after the drop, not only the list.
    EXPECT_EQ(nameAt(table, 0), c.after[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TableDragTest,
    ::testing::Values(
        DragCase{"AboveLaterRow", 0, 2, DropOperation::Above, true, {"B", "C", "A", "D"}},
        DragCase{"BelowLastRow", 1, 4, DropOperation::Above, true, {"A", "C", "D", "B"}},
        DragCase{"ToTheTop", 3, 0, DropOperation::Above, true, {"D", "A", "B", "C"}},
        DragCase{"OnARow", 0, 2, DropOperation::On, false, {"A", "B", "C", "D"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(TableViewTest, DropsFromAnotherTableAndUnregisteredTypes) {
    NameList first({"A", "B"});
    NameList second({"X", "Y"});
    const auto sourceOwner = makeTable(first);
    TableView& source = *sourceOwner;
    const auto destinationOwner = makeTable(second);
    TableView& destination = *destinationOwner;
    EXPECT_TRUE(source.dragRows({0}, destination, 0, DropOperation::Above));
    EXPECT_EQ(second.names, (std::vector<std::string>{"X", "Y"}));  // ignored by the receiver

    // Once the destination's registered types are set to "other", the test expects the drag of
    // "rows" to be refused.
    destination.registerForDraggedTypes({"other"});
    EXPECT_FALSE(source.dragRows({0}, destination, 0, DropOperation::Above));
    EXPECT_FALSE(source.dragRows({5}, source, 0, DropOperation::Above));  // no such row
    // With the source's operation mask set to none, even a drag within the same table is refused.
    source.setDraggingSourceOperationMask(DragOperationNone, true);
    EXPECT_FALSE(source.dragRows({0}, source, 0, DropOperation::Above));
    EXPECT_EQ(first.names, (std::vector<std::string>{"A", "B"}));
}

// A table with no data source has zero rows and no row views, and a click selects nothing.
TEST(TableViewTest, TableWithoutDataSourceIsEmpty) {
    TableView table;
    table.addTableColumn({"Name", "Name", 100});
    EXPECT_EQ(table.numberOfRows(), 0);
    EXPECT_EQ(table.rowViewAt(0), nullptr);
    table.clickRow(0);
    EXPECT_EQ(table.selectedRow(), -1);
}

}  // namespace
