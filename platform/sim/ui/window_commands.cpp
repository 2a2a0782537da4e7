// The commands a person gives an ordinary window: tabs, switches, buttons and the rows of the
// shown table.

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "platform/ui/window_commands.h"
#include "window_parts.h"

namespace platform::ui {
namespace {

// A command's words: a verb, then arguments; a quoted argument keeps its spaces, and the last
// argument a command takes may be the rest of the line unquoted.
class Arguments {
  public:
    explicit Arguments(std::string_view text) : text_(text) {}

    // Returns the next space-delimited word, or the contents of a quoted one, and advances past
    // it; nullopt only when nothing but spaces remains.
    std::optional<std::string> word() {
        skipSpaces();
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        if (text_[at_] == '"') {
            return quoted();
        }
        const std::size_t start = at_;
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) == 0) {
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    // Takes the rest of the line trimmed of trailing spaces, so in click Save As the name is Save
    // As; a leading quote instead reads only the quoted part.
    std::optional<std::string> rest() {
        skipSpaces();
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        if (text_[at_] == '"') {
            return quoted();
        }
        std::string_view rest = text_.substr(at_);
        at_ = text_.size();
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back())) != 0) {
            rest.remove_suffix(1);
        }
        return std::string(rest);
    }

    // Accepts 1 to 6 ASCII digits only, which keeps stoi within int range; on anything else the
    // cursor is put back so the same word can be read again.
    std::optional<int> number() {
        const std::size_t before = at_;
        const auto text = word();
        if (!text || text->empty() || text->size() > 6) {
            at_ = before;
            return std::nullopt;
        }
        for (const char c : *text) {
            if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
                at_ = before;
                return std::nullopt;
            }
        }
        return std::stoi(*text);
    }

  private:
    void skipSpaces() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])) != 0) {
            ++at_;
        }
    }
    // Starts on the opening quote and consumes through the closing one; a backslash before n or t
    // gives newline or tab, and before any other character keeps that character, so a
    // backslash-quote adds a quote. Without a closing quote it takes the rest of the line.
    std::string quoted() {
        std::string out;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c == '\\' && at_ < text_.size()) {
                const char escaped = text_[at_++];
                c = escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            }
            out += c;
        }
        ++at_;
        return out;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Returns the first visible button whose title matches and whose keepsState equals wantSwitch, so
// a switch and a push button with the same title are told apart.
Button* findButton(Window& window, const std::string& title, bool wantSwitch) {
    for (View* view : detail::visibleControls(window)) {
        auto* button = dynamic_cast<Button*>(view);
        if (button != nullptr && button->keepsState() == wantSwitch && button->title() == title) {
            return button;
        }
    }
    return nullptr;
}

// An empty string means success; otherwise the text is the problem shown to the person, and a
// false performClick is reported as disabled.
std::string click(Window& window, const std::string& title, bool wantSwitch) {
    Button* button = findButton(window, title, wantSwitch);
    if (button == nullptr) {
        return std::string("there is no ") + (wantSwitch ? "switch " : "button ") + title;
    }
    return button->performClick() ? "" : title + " is disabled";
}

std::string selectTab(Window& window, const std::string& which) {
    auto* tabs = window.contentView().find<TabView>();
    if (tabs == nullptr) {
        return "the window has no tabs";
    }
    // Tabs match by label, identifier or 1-based position, and the loop does not stop, so the last
    // match wins: tab 2 picks index 1 unless a later tab is labelled 2.
    int index = -1;
    for (int i = 0; i < tabs->numberOfTabViewItems(); ++i) {
        const auto& item = tabs->tabViewItems()[static_cast<std::size_t>(i)];
        if (item.label == which || item.identifier == which || std::to_string(i + 1) == which) {
            index = i;
        }
    }
    if (index < 0) {
        return "there is no tab " + which;
    }
    const std::string& label = tabs->tabViewItems()[static_cast<std::size_t>(index)].label;
    // A button titled like the tab is clicked instead of selecting directly, so the change goes
    // through that button and is blocked when it is disabled.
    if (Button* button = findButton(window, label, false)) {
        return button->performClick() ? "" : label + " is disabled";
    }
    tabs->selectTabViewItemAt(index);
    return {};
}

// The table and the 0-based row of a 1-based row number; the problem otherwise.
std::string tableRow(Window& window, std::optional<int> row, TableView*& table, int& index) {
    // table is set even when the row is rejected, but index is written only on success: row 3 of a
    // 5-row table gives index 2.
    table = detail::shownTable(window);
    if (table == nullptr) {
        return "this tab shows no table";
    }
    if (!row || *row < 1 || *row > table->numberOfRows()) {
        return "there is no such row (the table has " + std::to_string(table->numberOfRows()) + ")";
    }
    index = *row - 1;
    return {};
}

// The owning pointer of a view inside the row: a control's action may reload the table, which
// replaces the row's cells while the control is still at work.
std::shared_ptr<View> retained(const View& holder, const View* wanted) {
    // Searches the holder's subview tree depth first and returns the shared_ptr that owns wanted,
    // so the caller can hold it.
    for (const auto& subview : holder.subviews()) {
        if (subview.get() == wanted) {
            return subview;
        }
        if (auto found = retained(*subview, wanted)) {
            return found;
        }
    }
    return nullptr;
}

std::shared_ptr<View> retainedInRow(TableView& table, int row, const View* wanted) {
    // When the row has no row view, nothing is retained and the caller goes on without a keeper.
    View* rowView = table.rowViewAt(row);
    return rowView != nullptr ? retained(*rowView, wanted) : nullptr;
}

int columnIndex(const TableView& table, const std::string& name) {
    const auto& columns = table.tableColumns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A column is named by identifier or title and the first match wins; -1 means no such
        // column, which then matches no index in toggle.
        if (columns[i].identifier == name || columns[i].title == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string toggle(TableView& table, int row, const std::optional<std::string>& column) {
    const int count = static_cast<int>(table.tableColumns().size());
    // Columns are scanned left to right, or only the named one, and the first cell holding a
    // button that keeps state is clicked.
    for (int c = 0; c < count; ++c) {
        if (column && c != columnIndex(table, *column)) {
            continue;
        }
        View* cell = table.viewAt(c, row);
        auto* box = cell != nullptr
                        ? cell->find<Button>([](const Button& b) { return b.keepsState(); })
                        : nullptr;
        if (box != nullptr) {
            // Held until return so the checkbox outlives a reload that replaces its cell during
            // performClick.
            const auto keep = retainedInRow(table, row, box);
            return box->performClick() ? "" : "that checkbox cannot be changed";
        }
    }
    return "there is no checkbox in that row" + (column ? " and column" : std::string());
}

std::string rename(TableView& table, int row, const std::string& text) {
    // Types into the first editable, enabled text field of the row, scanning columns left to
    // right; typeText's result is not checked, so a delegate refusal still returns no problem.
    for (int c = 0; c < static_cast<int>(table.tableColumns().size()); ++c) {
        View* cell = table.viewAt(c, row);
        auto* field = cell != nullptr ? cell->find<TextField>([](const TextField& f) {
            return f.isEditable() && f.isEnabled();
        })
                                      : nullptr;
        if (field != nullptr) {
            const auto keep = retainedInRow(table, row, field);
            field->typeText(text);
            return {};
        }
    }
    return "that row has no title to edit";
}

}  // namespace

// Only the verb is checked, so a known verb with bad arguments still counts as a window command
// and gets its problem text from performWindowCommand.
bool isWindowCommand(std::string_view command) {
    const auto verb = Arguments(command).word();
    static constexpr std::string_view kVerbs[] = {"tab",    "switch", "click",  "add",
                                                  "remove", "select", "toggle", "rename",
                                                  "move",   "show",   "?"};
    return verb && std::find(std::begin(kVerbs), std::end(kVerbs), *verb) != std::end(kVerbs);
}

std::string performWindowCommand(Window& window, std::string_view command) {
    Arguments arguments(command);
    const auto verb = arguments.word();
    // An empty line, show and ? change nothing and report no problem; reprinting is left to the
    // caller.
    if (!verb || *verb == "show" || *verb == "?") {
        return {};
    }
    TableView* table = nullptr;
    int row = -1;
    if (*verb == "tab" || *verb == "switch" || *verb == "click") {
        const auto name = arguments.rest();
        if (!name) {
            return *verb + " needs a name";
        }
        // switch looks only at buttons that keep state and click only at those that do not.
        return *verb == "tab" ? selectTab(window, *name) : click(window, *name, *verb == "switch");
    }
    if (*verb == "add") {
        // add ignores any arguments and clicks the button titled Add.
        return click(window, "Add", false);
    }
    if (*verb == "select" || *verb == "remove" || *verb == "toggle" || *verb == "rename") {
        // The row number is read before the verb's other arguments: toggle 2 Done reads row 2,
        // then the column Done.
        if (auto problem = tableRow(window, arguments.number(), table, row); !problem.empty()) {
            return problem;
        }
        if (*verb == "toggle") {
            return toggle(*table, row, arguments.rest());
        }
        if (*verb == "rename") {
            return rename(*table, row, arguments.rest().value_or(""));
        }
        // select and remove both click the row first, and remove then clicks the Remove button
        // while that row is clicked.
        table->clickRow(row);
        return *verb == "remove" ? click(window, "Remove", false) : "";
    }
    if (*verb == "move") {
        if (auto problem = tableRow(window, arguments.number(), table, row); !problem.empty()) {
            return problem;
        }
        const auto to = arguments.number();
        // The target may be one past the last row: with 4 rows, targets 1 to 5 are valid, and 5
        // becomes drop index 4, the end of the table.
        if (!to || *to < 1 || *to > table->numberOfRows() + 1) {
            return "move needs the row to drop above (1 to " +
                   std::to_string(table->numberOfRows() + 1) + ")";
        }
        // Drags the single row within the same table; a false result from dragRows is reported as
        // the table's refusal.
        return table->dragRows({row}, *table, *to - 1, DropOperation::Above)
                   ? ""
                   : "the table refused the drop";
    }
    // An unknown verb echoes the whole command back in the problem text.
    return "not understood: " + std::string(command);
}

}  // namespace platform::ui
