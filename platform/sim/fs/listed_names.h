#pragma once

// The lines of a ".hidden" list with the positions of each name kept beside them, so that
// looking a name up, adding it and dropping it cost the same however long the list is. The
// lines keep their order and their text, empty ones included, so that a list written back
// differs from the one read only by the edits made.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::sim::fs {

class ListedNames {
  public:
    ListedNames() = default;
    // The lines of text: split at each newline, the last line with or without one.
    explicit ListedNames(std::string_view text);

    bool contains(const std::string& name) const;
    // Appends the name when it is not listed, or drops every line that holds it. True when the
    // list changed.
    bool setListed(const std::string& name, bool listed);

    // Nothing but empty lines is left: the list has no reason to exist.
    bool isBlank() const;
    // The lines left, each ended by a newline.
    std::string text() const;

  private:
    void appendLine(std::string line);

    std::vector<std::string> lines_;
    std::vector<bool> dropped_;
    std::unordered_map<std::string, std::vector<std::size_t>> positions_;
    std::size_t namedLines_ = 0;  // lines not dropped that are not empty
};

}  // namespace platform::sim::fs
