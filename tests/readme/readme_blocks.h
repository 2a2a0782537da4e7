#pragma once

// The fenced code blocks of a Markdown page, with the section each stands in.

#include <filesystem>
#include <string>
#include <vector>

namespace menuvia::testing {

struct CodeBlock {
    std::string section;   // the heading above it ("" before the first)
    std::string language;  // the fence's info word ("sh", or "" for a sample)
    std::vector<std::string> lines;
};

std::vector<CodeBlock> readCodeBlocks(const std::filesystem::path& page);

// Blocks that set up the machine, build other configurations or run the suite itself (package
// installation, other presets, ctest) cannot run inside the suite; the rest can.
bool runsInTheSuite(const CodeBlock& block);

// A block that opens a shell of its own (`dbus-run-session -- bash`): a first terminal whose last
// command keeps running while the section's next block runs in a second one.
bool opensAShell(const CodeBlock& block);

// The line without a trailing shell comment ("  # ..."), as a person may leave it out.
std::string withoutComment(const std::string& line);

}  // namespace menuvia::testing
