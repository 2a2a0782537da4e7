/*
 * Prints a table view as terminal text. Each cell becomes a short string taken from the first
 * control that matches in the cell's view tree. Widths are counted in terminal columns by decoding
 * UTF-8, and every column except the last is padded to its widest cell.
 */
#include "table_text.h"

#include <algorithm>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

namespace platform::ui::detail {
namespace {

// For example, a disabled box that is off reads "[ ](fixed)".
std::string box(const Button& button) {
    std::string shown = button.isOn() ? "[x]" : "[ ]";
    return button.isEnabled() ? shown : shown + "(fixed)";
}

// One cell as text: a checkbox, a field's text, a pop-up's choice, a button's title; an image
// gives the icon mark, an empty cell the empty mark.
std::string cellText(View* cell) {
    if (cell == nullptr) {
        return std::string(kEmptyCellMark);
    }
    bool showsImage = false;
    // Descendants are tried in the order given, and the first button, pop-up or field with text
    // decides; an image counts only if nothing else matched.
    for (View* view : cell->descendants()) {
        if (auto* button = dynamic_cast<Button*>(view)) {
            return button->keepsState() ? box(*button) : "(" + button->title() + ")";
        }
        if (auto* popUp = dynamic_cast<PopUpButton*>(view)) {
            return "<" + popUp->titleOfSelectedItem() + ">";
        }
        if (auto* field = dynamic_cast<TextField*>(view); field && !field->stringValue().empty()) {
            return field->stringValue();
        }
        if (auto* image = dynamic_cast<ImageView*>(view); image && image->image()) {
            // The last image view with an image decides, so a hidden one found later cancels a
            // visible one found before it.
            showsImage = !image->isHidden();
        }
    }
    return std::string(showsImage ? kIconMark : kEmptyCellMark);
}

// Decodes one UTF-8 sequence at text[at]; the code point, or the byte itself when invalid.
char32_t codePointAt(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // UTF-8 lead bytes: 110xxxxx starts 2 bytes, 1110xxxx 3 and 11110xxx 4; a continuation byte or
    // any other lead gives 0.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // A stray or cut-off sequence moves on by one byte, so the loop in terminalWidth always
    // advances.
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // Keeps the lead byte's payload bits: for length 3, 0x7F >> 3 is 0x0F, its low four bits.
    char32_t point = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        // At a bad continuation byte only the lead is consumed, and decoding starts again at the
        // next byte.
        if ((next & 0xC0) != 0x80) {
            ++at;
            return lead;
        }
        point = (point << 6) | (next & 0x3F);
    }
    at += length;
    return point;
}

bool isWide(char32_t point) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    // Linear scan; both ends of every range count as wide.
    return std::any_of(std::begin(kWide), std::end(kWide), [point](const Range& range) {
        return point >= range.first && point <= range.last;
    });
}

std::string rowNumber(int row, bool selected) {
    const std::string number = std::to_string(row + 1);
    // Mark, then the 1-based number right-aligned in three columns: row 4, selected, gives " >  5
    // ". Numbers past 999 are not padded and push the row right.
    return (selected ? " >" : "  ") + std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') +
           number + "  ";
}

}  // namespace

std::size_t terminalWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        width += isWide(codePointAt(text, at)) ? 2 : 1;
    }
    return width;
}

std::string tableText(TableView& table) {
    const int rows = table.numberOfRows();
    const int columns = static_cast<int>(table.tableColumns().size());
    std::string titles;
    for (const auto& column : table.tableColumns()) {
        titles += (titles.empty() ? "" : " | ") + column.title;
    }
    // A negative row count yields no rows instead of a huge allocation.
    std::vector<std::vector<std::string>> cells(static_cast<std::size_t>(std::max(rows, 0)));
    std::vector<std::size_t> widths(static_cast<std::size_t>(columns), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Texts are stored so each cell is converted once, and the widths are known before any
            // line is built.
            auto& text = cells[static_cast<std::size_t>(row)].emplace_back(
                cellText(table.viewAt(column, row)));
            auto& width = widths[static_cast<std::size_t>(column)];
            width = std::max(width, terminalWidth(text));
        }
    }
    std::string out =
        "table, " + std::to_string(rows) + (rows == 1 ? " row" : " rows") + " (" + titles + "):\n";
    for (int row = 0; row < rows; ++row) {
        std::string line = rowNumber(row, table.selectedRowIndexes().contains(row));
        for (int column = 0; column < columns; ++column) {
            const auto& text =
                cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            line += (column == 0 ? "" : " | ") + text;
            if (column + 1 < columns) {
                // The last column is left unpadded, so lines have no trailing spaces; widths hold
                // the maximum, so the subtraction cannot go below zero.
                line.append(widths[static_cast<std::size_t>(column)] - terminalWidth(text), ' ');
            }
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace platform::ui::detail
