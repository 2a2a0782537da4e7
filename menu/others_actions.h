#pragma once

// The entries that the Others rules make in the two menus. Each rule is named by its "Action";
// a table says, for each menu, which actions make an entry, under which condition, with which
// title, icon, tag and handler. Comparisons are exact; the first row whose action matches
// decides, and a rule whose row's condition fails makes no entry.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/value.h"

namespace platform::ui {
class MenuItem;
}

namespace menuvia::menus {

class RecordReader;

// What the selection menu knows about the selected paths, worked out once per menu.
struct Selection {
    std::vector<std::string> paths;
    bool imageAmongItems = false;    // by extension; existence not tested
    bool onlyItem = false;           // exactly one path, existing or not
    bool oneExistingItem = false;    // exactly one path, and something is there
    bool oneExistingFolder = false;  // ... and it is a folder
    std::string onlyItemExtension;   // upper case; "" unless onlyItem
    bool glimpsaRunning = false;

    static Selection of(const std::vector<std::string>& paths);
};

// The entry of the Others record at index in the empty-space menu; nullptr when it makes none.
std::shared_ptr<platform::ui::MenuItem> emptySpaceOthersItem(const platform::Value& record,
                                                             std::size_t index,
                                                             const RecordReader& reader,
                                                             bool cutPending);
// The entry of the Others record at index in the selection menu; nullptr when it makes none.
std::shared_ptr<platform::ui::MenuItem> selectionOthersItem(const platform::Value& record,
                                                            std::size_t index,
                                                            const RecordReader& reader,
                                                            const Selection& selection);

// The "Compressed to ..." title of an archive row: the archive's free name beside the first
// item (the item's display name, or "Archive" for several), with the extension (".7z",
// ".zip"). Nothing when the only item is an archive itself.
std::optional<std::string> archiveTitle(const Selection& selection, const std::string& extension);

}  // namespace menuvia::menus
