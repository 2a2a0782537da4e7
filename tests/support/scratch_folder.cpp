/*
 * Creates one uniquely named folder under GoogleTest's temporary directory on the first
 * scratchPath call, through a function-local static whose destructor deletes the folder tree at
 * process exit. scratchPath only joins a name onto that folder.
 */
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace menuvia::testing {
namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / "menuvia-scratch-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the folder with owner-only
        // permissions; on failure the first scratchPath call throws.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder under " + ::testing::TempDir());
        }
        path_ = pattern;
    }
    // A forked child that exits normally runs this too; only the maker removes the folder.
    ~ScratchFolder() {
        if (::getpid() != maker_) {
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    // Set when the object is constructed, so a child forked afterwards still holds the parent's
    // pid and its check at exit fails.
    pid_t maker_ = ::getpid();
};

}  // namespace

std::filesystem::path scratchPath(const std::string& name) {
    static const ScratchFolder folder;
    return folder.path() / name;
}

}  // namespace menuvia::testing
