#pragma once

// Table views: columns with identifiers, a data source that gives the rows and takes part in
// drag and drop, a delegate that builds each cell's view. Reloading asks for every row's cells
// at once (nothing is drawn, so there is nothing to scroll into view); each row's cells sit in
// a row view in column order.

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/drag.h"

namespace platform::ui {

class TableView;

struct TableColumn {
    std::string identifier;
    std::string title;
    double width = 100;
};

enum class DropOperation { On, Above };

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRows(TableView& table) = 0;
    // Drag start: write the dragged rows to the pasteboard; false refuses the drag.
    virtual bool writeRows(TableView& table, const std::set<int>& rows, DragPasteboard& pasteboard);
    virtual unsigned validateDrop(TableView& table, const DraggingInfo& info, int row,
                                  DropOperation operation);
    virtual bool acceptDrop(TableView& table, const DraggingInfo& info, int row,
                            DropOperation operation);
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // The view of one cell; nullptr leaves the cell empty.
    virtual std::shared_ptr<View> viewForColumn(TableView& table, const TableColumn& column,
                                                int row) = 0;
    // The height of a row; the table's row height when not overridden.
    virtual double heightOfRow(TableView& table, int row);
    virtual void selectionDidChange(TableView& table) { (void)table; }
};

class TableView : public Control {
  public:
    using Control::Control;

    void addTableColumn(TableColumn column);
    const std::vector<TableColumn>& tableColumns() const { return columns_; }
    int columnWithIdentifier(std::string_view identifier) const;  // -1 when absent

    TableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }

    // Asks the data source for the rows and the delegate for every cell again. Selected rows
    // that no longer exist are deselected.
    void reloadData();
    int reloadCount() const { return reloads_; }
    // Loads the rows when they were never loaded.
    int numberOfRows();
    // The row view of row (its subviews are the cells), or nullptr.
    View* rowViewAt(int row);
    // The view of one cell, or nullptr.
    View* viewAt(int column, int row);
    View* viewAt(std::string_view columnIdentifier, int row);
    double heightOfRow(int row);

    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultiple_ = allows; }
    // The last selected row, -1 when none.
    int selectedRow() const { return selected_.empty() ? -1 : lastSelected_; }
    const std::set<int>& selectedRowIndexes() const { return selected_; }
    void selectRowIndexes(const std::set<int>& rows, bool byExtendingSelection = false);
    void deselectAll();
    int clickedRow() const { return clicked_; }

    void registerForDraggedTypes(std::vector<std::string> types);
    const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }
    void setDraggingSourceOperationMask(unsigned mask, bool forLocal);
    unsigned draggingSourceOperationMask(bool forLocal) const;

    // A person clicks a row (-1: the empty area below the rows): it becomes the selection and
    // the table's action is sent.
    void clickRow(int row);
    // A person drags the rows and drops them on destination at row. Returns whether the drop
    // was accepted.
    bool dragRows(const std::set<int>& rows, TableView& destination, int row,
                  DropOperation operation);

  private:
    void loadIfNeeded();
    void setSelection(std::set<int> rows, int last);

    std::vector<TableColumn> columns_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = 17;
    bool loaded_ = false;
    int reloads_ = 0;
    std::vector<std::shared_ptr<View>> rows_;
    std::vector<double> heights_;
    bool allowsMultiple_ = false;
    std::set<int> selected_;
    int lastSelected_ = -1;
    int clicked_ = -1;
    std::vector<std::string> draggedTypes_;
    unsigned localMask_ = DragOperationEvery;
    unsigned externalMask_ = DragOperationCopy;
};

}  // namespace platform::ui
