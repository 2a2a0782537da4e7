#include "menu/finder_answer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace menuvia {

bool isValidUtf8(std::string_view text) {
    return platform::isValidUtf8(text);
}

std::vector<std::string> absolutePathLines(std::string_view text) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        if (!line.empty() && line.front() == '/' && line.find('\0') == std::string_view::npos) {
            paths.emplace_back(line);
        }
        start = end + 1;
    }
    return paths;
}

}  // namespace menuvia
