/*
 * A table whose data source gives the row count and whose delegate gives the cell views and row
 * heights. reloadData builds a row view for each row with one subview per column, and runs lazily
 * on the first query. The selection is a set of rows plus a last row, and the delegate hears of
 * each change. dragRows passes rows to another table through a pasteboard, using both tables' data
 * sources.
 */
#include "platform/ui/table_view.h"

#include <algorithm>

namespace platform::ui {

// By default nothing is written, so dragRows fails at its first data-source step.
bool TableViewDataSource::writeRows(TableView& table, const std::set<int>& rows,
                                    DragPasteboard& pasteboard) {
    (void)table, (void)rows, (void)pasteboard;
    return false;
}

// By default no operation is offered, so the drop is refused.
unsigned TableViewDataSource::validateDrop(TableView& table, const DraggingInfo& info, int row,
                                           DropOperation operation) {
    (void)table, (void)info, (void)row, (void)operation;
    return DragOperationNone;
}

bool TableViewDataSource::acceptDrop(TableView& table, const DraggingInfo& info, int row,
                                     DropOperation operation) {
    (void)table, (void)info, (void)row, (void)operation;
    return false;
}

// The default height is the table's fixed rowHeight.
double TableViewDelegate::heightOfRow(TableView& table, int row) {
    (void)row;
    return table.rowHeight();
}

void TableView::addTableColumn(TableColumn column) {
    columns_.push_back(std::move(column));
}

int TableView::columnWithIdentifier(std::string_view identifier) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].identifier == identifier) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void TableView::reloadData() {
    ++reloads_;
    // Set before the data source is asked, so a callback that calls numberOfRows sees the rows
    // built so far instead of starting another reload.
    loaded_ = true;
    rows_.clear();
    heights_.clear();
    // No data source means no rows, and a negative count is taken as zero.
    const int count = dataSource_ != nullptr ? std::max(0, dataSource_->numberOfRows(*this)) : 0;
    for (int row = 0; row < count; ++row) {
        auto rowView = std::make_shared<View>();
        for (const auto& column : columns_) {
            std::shared_ptr<View> cell =
                delegate_ != nullptr ? delegate_->viewForColumn(*this, column, row) : nullptr;
            // An empty cell keeps its place, so that cells line up with their columns.
            rowView->addSubview(cell ? std::move(cell) : std::make_shared<View>());
        }
        heights_.push_back(delegate_ != nullptr ? delegate_->heightOfRow(*this, row) : rowHeight_);
        rows_.push_back(std::move(rowView));
    }
    // Selected rows past the new end are dropped: {1, 5} with 3 rows keeps {1}. The last row
    // becomes the highest kept row, and setSelection runs only when something was dropped.
    std::set<int> kept;
    std::copy_if(selected_.begin(), selected_.end(), std::inserter(kept, kept.end()),
                 [count](int row) { return row < count; });
    if (kept != selected_) {
        const int last = kept.empty() ? -1 : *kept.rbegin();
        setSelection(std::move(kept), last);
    }
}

void TableView::loadIfNeeded() {
    if (!loaded_) {
        reloadData();
    }
}

// Rows are built once and then stay until reloadData runs again.
int TableView::numberOfRows() {
    loadIfNeeded();
    return static_cast<int>(rows_.size());
}

View* TableView::rowViewAt(int row) {
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    return rows_[static_cast<std::size_t>(row)].get();
}

View* TableView::viewAt(int column, int row) {
    View* rowView = rowViewAt(row);
    // A column past the row's subviews, or the -1 given for an unknown identifier, yields nullptr.
    if (rowView == nullptr || column < 0 ||
        column >= static_cast<int>(rowView->subviews().size())) {
        return nullptr;
    }
    return rowView->subviews()[static_cast<std::size_t>(column)].get();
}

View* TableView::viewAt(std::string_view columnIdentifier, int row) {
    return viewAt(columnWithIdentifier(columnIdentifier), row);
}

double TableView::heightOfRow(int row) {
    if (row < 0 || row >= numberOfRows()) {
        return 0;
    }
    return heights_[static_cast<std::size_t>(row)];
}

void TableView::setSelection(std::set<int> rows, int last) {
    const bool changed = rows != selected_;
    selected_ = std::move(rows);
    // An empty selection always has last -1, whatever was passed.
    lastSelected_ = selected_.empty() ? -1 : last;
    if (changed && delegate_ != nullptr) {
        delegate_->selectionDidChange(*this);
    }
}

void TableView::selectRowIndexes(const std::set<int>& rows, bool byExtendingSelection) {
    const int count = numberOfRows();
    std::set<int> chosen = byExtendingSelection ? selected_ : std::set<int>{};
    // Last keeps its old value when none of the rows is valid.
    int last = lastSelected_;
    for (const int row : rows) {
        if (row < 0 || row >= count) {
            continue;
        }
        // Without multiple selection each valid row replaces the one before it, and the set
        // iterates upward, so {2, 5} selects only 5.
        if (!allowsMultiple_) {
            chosen.clear();
        }
        chosen.insert(row);
        last = row;
    }
    setSelection(std::move(chosen), last);
}

void TableView::deselectAll() {
    setSelection({}, -1);
}

void TableView::registerForDraggedTypes(std::vector<std::string> types) {
    draggedTypes_ = std::move(types);
}

void TableView::setDraggingSourceOperationMask(unsigned mask, bool forLocal) {
    (forLocal ? localMask_ : externalMask_) = mask;
}

unsigned TableView::draggingSourceOperationMask(bool forLocal) const {
    return forLocal ? localMask_ : externalMask_;
}

void TableView::clickRow(int row) {
    // A disabled table neither selects nor sends its action.
    if (!isEnabled()) {
        return;
    }
    // A click outside the rows clears the selection, and the action is sent either way.
    clicked_ = row >= 0 && row < numberOfRows() ? row : -1;
    if (clicked_ >= 0) {
        selectRowIndexes({clicked_});
    } else {
        deselectAll();
    }
    sendAction();
}

bool TableView::dragRows(const std::set<int>& rows, TableView& destination, int row,
                         DropOperation operation) {
    const int count = numberOfRows();
    // The set is sorted, so checking its first and last elements bounds all of them.
    if (rows.empty() || *rows.begin() < 0 || *rows.rbegin() >= count || dataSource_ == nullptr) {
        return false;
    }
    DragPasteboard pasteboard;
    if (!dataSource_->writeRows(*this, rows, pasteboard)) {
        return false;
    }
    // The destination sees the drag only when it registered a type the drag carries.
    const auto& accepted = destination.registeredDraggedTypes();
    const bool wanted = std::any_of(accepted.begin(), accepted.end(),
                                    [&pasteboard](const auto& t) { return pasteboard.hasType(t); });
    TableViewDataSource* target = destination.dataSource();
    if (!wanted || target == nullptr) {
        return false;
    }
    // Both tables are in this application, so the drag offers the mask for local drops.
    const DraggingInfo info{this, &pasteboard, draggingSourceOperationMask(true)};
    const unsigned offered = target->validateDrop(destination, info, row, operation);
    // The drop goes ahead only when the destination's offer shares a bit with this table's local
    // mask.
    if ((offered & info.sourceOperationMask) == DragOperationNone) {
        return false;
    }
    return target->acceptDrop(destination, info, row, operation);
}

}  // namespace platform::ui
