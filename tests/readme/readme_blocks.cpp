/*
 * Splits a Markdown page into fenced code blocks, each tagged with the last "## " heading before
 * it and with its fence's info word. It then classifies blocks and lines for the README test:
 * whether a block may run in the suite, whether it opens a shell of its own, and what a line keeps
 * once its trailing comment is dropped.
 */
#include "tests/readme/readme_blocks.h"

#include <fstream>

namespace menuvia::testing {

std::vector<CodeBlock> readCodeBlocks(const std::filesystem::path& page) {
    std::ifstream in(page);
    std::vector<CodeBlock> blocks;
    std::string section;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Any fence line toggles the state, but only an opening fence starts a block, so any text
        // after a closing fence is dropped.
        if (line.rfind("```", 0) == 0) {
            if (!inside) {
                blocks.push_back({section, line.substr(3), {}});
            }
            inside = !inside;
        } else if (inside) {
            blocks.back().lines.push_back(line);
        } else if (line.rfind("## ", 0) == 0) {
            section = line.substr(3);
        }
    }
    return blocks;
}

bool runsInTheSuite(const CodeBlock& block) {
    if (block.language != "sh") {
        return false;
    }
    for (const auto& line : block.lines) {
        for (const char* word : {"install-deps.sh", "cmake ", "ctest "}) {
            if (line.find(word) != std::string::npos) {
                return false;
            }
        }
    }
    return true;
}

bool opensAShell(const CodeBlock& block) {
    return !block.lines.empty() && block.lines.front() == "dbus-run-session -- bash";
}

std::string withoutComment(const std::string& line) {
    const auto comment = line.find("  #");
    if (comment == std::string::npos) {
        return line;
    }
    // Searching back from the comment skips its padding, so "a   # b" gives "a"; a line that is
    // only "  # b" gives "" because npos + 1 wraps to 0.
    const auto end = line.find_last_not_of(' ', comment);
    return line.substr(0, end + 1);
}

}  // namespace menuvia::testing
