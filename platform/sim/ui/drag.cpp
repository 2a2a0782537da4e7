/*
 * A drag pasteboard whose declared types limit what data it will hold; the data is kept as type
 * and bytes pairs, at most one per type.
 */
#include "platform/ui/drag.h"

#include <algorithm>

namespace platform::ui {

void DragPasteboard::declareTypes(std::vector<std::string> types) {
    types_ = std::move(types);
    // Declaring types discards all data held so far, even for types declared again.
    data_.clear();
}

bool DragPasteboard::hasType(std::string_view type) const {
    return std::find(types_.begin(), types_.end(), type) != types_.end();
}

// Data for an undeclared type is refused; setting a type that already has data replaces it in
// place.
bool DragPasteboard::setData(std::string_view type, Data data) {
    if (!hasType(type)) {
        return false;
    }
    for (auto& [held, bytes] : data_) {
        if (held == type) {
            bytes = std::move(data);
            return true;
        }
    }
    data_.emplace_back(std::string(type), std::move(data));
    return true;
}

// Returns a copy of the bytes; a declared type that has no data yet gives nullopt.
std::optional<Data> DragPasteboard::data(std::string_view type) const {
    for (const auto& [held, bytes] : data_) {
        if (held == type) {
            return bytes;
        }
    }
    return std::nullopt;
}

}  // namespace platform::ui
