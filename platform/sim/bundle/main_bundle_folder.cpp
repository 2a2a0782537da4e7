/*
 * Finds the folder of the running program's bundle: from MENUVIA_MAIN_BUNDLE when it is set and
 * non-empty, else from the executable's path read through /proc/self/exe. The environment is read
 * on every call and its path kept per thread, so the returned reference changes only on that
 * thread's next call.
 */
#include <cstdlib>
#include <string>
#include <system_error>

#include "platform/log.h"
#include "platform/sim/bundle/bundle_state.h"

namespace platform::sim {
namespace {

std::filesystem::path runningExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        log::warning("cannot find the running program ({}); using the current folder",
                     error.message());
        // The made-up program file puts the bundle folder at the current folder, since its parent
        // is not named MacOS.
        return std::filesystem::current_path(error) / "program";
    }
    return path;
}

}  // namespace

std::filesystem::path bundleFolderOfExecutable(const std::filesystem::path& program) {
    auto macOS = program.parent_path();
    const auto contents = macOS.parent_path();
    // For example /x/App/Contents/MacOS/app gives /x/App, while /usr/bin/tool gives /usr/bin.
    if (macOS.filename() == "MacOS" && contents.filename() == "Contents") {
        return contents.parent_path();
    }
    return macOS;
}

const std::filesystem::path& mainBundleFolder() {
    if (const char* chosen = std::getenv("MENUVIA_MAIN_BUNDLE"); chosen != nullptr && *chosen) {
        // Every menu item asks: the path is made once for each folder chosen.
        thread_local std::string text;
        thread_local std::filesystem::path folder;
        if (folder.empty() || text != chosen) {
            text = chosen;
            folder = text;
        }
        return folder;
    }
    // The program file does not move while it runs.
    static const std::filesystem::path folder = bundleFolderOfExecutable(runningExecutable());
    return folder;
}

}  // namespace platform::sim
