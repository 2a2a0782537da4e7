#include <array>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/bundle.h"
#include "platform/task.h"

namespace platform {
namespace {

// The platform's own tools that Linux lacks, by the path the system runs them under, and the
// stand-in program of the tools folder that takes their place. mv and rm have stand-ins too:
// children inherit the sandbox, and Linux's own tools know nothing of it.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kStandIns = {{
    {"/usr/bin/open", "open"},
    {"/usr/bin/sips", "sips"},
    {"/usr/bin/iconutil", "iconutil"},
    {"/usr/bin/say", "say"},
    {"/bin/mv", "mv"},
    {"/bin/rm", "rm"},
}};

}  // namespace

std::filesystem::path toolsFolder() {
    if (const char* chosen = std::getenv("MENUVIA_TOOLS_DIR"); chosen != nullptr && *chosen) {
        return chosen;
    }
    // An installed or built bundle has the tools folder beside it.
    std::error_code ignored;
    if (auto beside = Bundle::main().bundlePath().parent_path() / "tools";
        std::filesystem::is_directory(beside, ignored)) {
        return beside;
    }
    return MENUVIA_BUILT_TOOLS_DIR;
}

std::filesystem::path resolveToolPath(std::string_view launchPath) {
    for (const auto& [platformPath, standIn] : kStandIns) {
        if (launchPath == platformPath) {
            return toolsFolder() / standIn;
        }
    }
    return std::filesystem::path(launchPath);
}

}  // namespace platform
