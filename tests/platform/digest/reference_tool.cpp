#include "tests/platform/digest/reference_tool.h"

#include "platform/task.h"

namespace menuvia::testing {

std::optional<std::string> referenceDigest(const std::string& tool,
                                           const std::filesystem::path& file) {
    platform::TaskOptions options;
    options.captureOutput = true;
    auto result = platform::runTask("/usr/bin/" + tool, {"--", file.string()}, options);
    if (!result.succeeded()) {
        return std::nullopt;
    }
    // "<hex>  <name>": the digest is the first word; a name with a newline or backslash makes the
    // tool escape the line, marked by a leading backslash.
    const auto& output = result.standardOutput;
    auto start = output.starts_with('\\') ? std::size_t{1} : std::size_t{0};
    return output.substr(start, output.find(' ') - start);
}

}  // namespace menuvia::testing
