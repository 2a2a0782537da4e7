/*
 * Each line read is stored in lines_ with a matching dropped_ flag, and positions_ maps a line's
 * text to every index holding it, so dropping a name marks all its copies without a search. Lines
 * are never erased: text() skips the dropped ones, and namedLines_ counts the live non-empty lines
 * so isBlank needs no scan.
 */
#include "platform/sim/fs/listed_names.h"

#include <utility>

namespace platform::sim::fs {

ListedNames::ListedNames(std::string_view text) {
    std::size_t start = 0;
    // The loop stops once start passes the end, so a final newline adds no empty last line:
    // "a\nb\n" gives "a" and "b", while "a\n\nb" keeps the empty middle line.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // A list may repeat a line; it is kept as it was read.
        appendLine(std::string(text.substr(start, end - start)));
        start = end + 1;
    }
}

bool ListedNames::contains(const std::string& name) const {
    const auto found = positions_.find(name);
    // A name whose lines were all dropped keeps an empty position list, which counts as not
    // listed.
    return found != positions_.end() && !found->second.empty();
}

bool ListedNames::setListed(const std::string& name, bool listed) {
    if (listed) {
        if (contains(name)) {
            return false;
        }
        appendLine(name);
        return true;
    }
    auto& positions = positions_[name];
    if (positions.empty()) {
        return false;
    }
    for (const std::size_t position : positions) {
        dropped_[position] = true;
        namedLines_ -= lines_[position].empty() ? 0 : 1;
    }
    positions.clear();
    return true;
}

void ListedNames::appendLine(std::string line) {
    positions_[line].push_back(lines_.size());
    namedLines_ += line.empty() ? 0 : 1;
    lines_.push_back(std::move(line));
    dropped_.push_back(false);
}

bool ListedNames::isBlank() const {
    return namedLines_ == 0;
}

std::string ListedNames::text() const {
    std::string joined;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (!dropped_[i]) {
            joined += lines_[i];
            joined += '\n';
        }
    }
    return joined;
}

}  // namespace platform::sim::fs
