/*
 * Builds a throwaway session root and points HOME and the XDG folder variables at folders inside
 * it. platform::endSession runs before the variables change and platform::resetSession runs after.
 * The destructor resets the session, restores or unsets each variable, then deletes the root.
 */
#include "tests/support/temp_session.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/session.h"

namespace menuvia::testing {
namespace {

// kVariables and the constructor's values array are matched by index, and the header sizes
// savedEnvironment_ and hadEnvironment_ at 5, so all four must change together.
constexpr int kVariableCount = 5;
constexpr const char* kVariables[kVariableCount] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                    "XDG_RUNTIME_DIR", "XDG_STATE_HOME"};

std::filesystem::path makeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "menuvia-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return pattern;
}

}  // namespace

TempSession::TempSession() : root_(makeTemporaryFolder()) {
    platform::endSession();  // nothing of an earlier session reads the variables set here
    // The home is named like a user so that the login name read from it is plausible.
    home_ = root_ / "Users" / "tester";
    // Order follows kVariables: HOME gets home_, XDG_CONFIG_HOME gets root/config, and so on.
    const std::filesystem::path values[kVariableCount] = {home_, root_ / "config", root_ / "data",
                                                          root_ / "run", root_ / "state"};
    for (int i = 0; i < kVariableCount; ++i) {
        std::filesystem::create_directories(values[i]);
        // The old value is captured before setenv overwrites it; hadEnvironment_ tells an unset
        // variable apart from one set to an empty string.
        if (const char* old = std::getenv(kVariables[i]); old != nullptr) {
            hadEnvironment_[i] = true;
            savedEnvironment_[i] = old;
        }
        ::setenv(kVariables[i], values[i].c_str(), 1);
    }
    // The XDG runtime folder must be private to the user, and replace sets exactly owner-only
    // whatever the umask gave.
    std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    platform::resetSession();
}

TempSession::~TempSession() {
    platform::resetSession();
    for (int i = 0; i < kVariableCount; ++i) {
        if (hadEnvironment_[i]) {
            ::setenv(kVariables[i], savedEnvironment_[i].c_str(), 1);
        } else {
            ::unsetenv(kVariables[i]);
        }
    }
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Symlinks are skipped so permissions never follow a link to a folder outside root_.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    // Errors go to ignored, so anything that still cannot be removed stays behind instead of
    // throwing from the destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempSession::writeFile(const std::filesystem::path& relativeToHome,
                                             const std::string& contents) const {
    auto path = home_ / relativeToHome;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace menuvia::testing
