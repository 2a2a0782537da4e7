// Without XDG_RUNTIME_DIR the session lives in a folder of the temporary folder, which every
// local user may write in: the folder is made private, or used only when it is private already.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/locations.h"

namespace menuvia::testing {
namespace {

namespace sfs = std::filesystem;

// Sets an environment variable for the fixture's lifetime, or removes it.
class ScopedVariable {
  public:
    // The earlier value is saved before changing it, and the destructor puts it back or unsets the
    // variable. name_ is kept as a pointer, so it must point to storage that outlives the object,
    // as literals do.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

// mkdtemp replaces the XXXXXX in place and creates a folder only its owner may use; a failure
// throws instead of returning an empty path.
sfs::path makeTemporaryFolder() {
    std::string pattern = (sfs::temp_directory_path() / "menuvia-runtime-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    return pattern;
}

// Members are made in order: the folder, then TMPDIR pointing at it, then XDG_RUNTIME_DIR unset,
// then the expected path menuvia-<uid> inside it. The destructor body removes the folder before
// the members restore the variables.
class RuntimeFolderTest : public ::testing::Test {
  protected:
    ~RuntimeFolderTest() override {
        std::error_code ignored;
        sfs::remove_all(temporary_, ignored);
    }

    // lstat reports a link itself rather than its target, and the 07777 mask keeps the permission
    // bits together with the setuid, setgid and sticky bits.
    mode_t modeOf(const sfs::path& path) const {
        struct stat status {};
        EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
        return status.st_mode & 07777;
    }

    const sfs::path temporary_ = makeTemporaryFolder();
    const ScopedVariable tmpdir_{"TMPDIR", temporary_.string()};
    const ScopedVariable runtime_{"XDG_RUNTIME_DIR", std::nullopt};
    const sfs::path expected_ = temporary_ / ("menuvia-" + std::to_string(::getuid()));
};

TEST_F(RuntimeFolderTest, AMissingFolderIsMadePrivate) {
    // With umask 0, a mode of 0700 can only come from the code under test and not from the
    // process's mask; the mask is restored right away.
    const mode_t previous = ::umask(0);
    const auto folder = platform::locations::runtimeRoot();
    ::umask(previous);
    EXPECT_EQ(folder, expected_);
    EXPECT_EQ(modeOf(folder), 0700);
}

TEST_F(RuntimeFolderTest, ThisUsersPrivateFolderIsTakenAsItIs) {
    // A folder made beforehand that is private and holds a file must be used as it is: its content
    // survives and its mode is unchanged.
    sfs::create_directory(expected_);
    sfs::permissions(expected_, sfs::perms::owner_all, sfs::perm_options::replace);
    std::ofstream(expected_ / "desktop") << "state";
    EXPECT_EQ(platform::locations::runtimeRoot(), expected_);
    EXPECT_TRUE(sfs::exists(expected_ / "desktop"));
    EXPECT_EQ(modeOf(expected_), 0700);
}

// Whoever made the folder that stands there, the session does not move in: the program stops
// with a line that says why and what to do.
TEST_F(RuntimeFolderTest, AFolderThatIsNotPrivatelyOursStopsTheProgram) {
    // Each case first removes whatever the previous case left at expected_ and elsewhere, so the
    // cases do not affect one another.
    const sfs::path elsewhere = temporary_ / "elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* why;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"ours, open to everyone",
         [&] {
             sfs::create_directory(expected_);
             sfs::permissions(expected_, sfs::perms::all, sfs::perm_options::replace);
         },
         "open to other users"},
        {"ours, readable by others",
         [&] {
             sfs::create_directory(expected_);
             sfs::permissions(expected_, static_cast<sfs::perms>(0755), sfs::perm_options::replace);
         },
         "open to other users"},
        {"a link to a private folder of ours",
         [&] {
             sfs::create_directory(elsewhere);
             sfs::permissions(elsewhere, sfs::perms::owner_all, sfs::perm_options::replace);
             // A link to a private folder is refused as well, because the path itself must be a
             // folder.
             sfs::create_directory_symlink(elsewhere, expected_);
         },
         "is not a folder"},
        {"a file", [&] { std::ofstream(expected_) << "x"; }, "is not a folder"},
        {"another user's, open to everyone",
         [&] {
             sfs::create_directory(expected_);
             sfs::permissions(expected_, sfs::perms::all, sfs::perm_options::replace);
             // Only root can change a folder's owner, which is why these two cases are marked
             // needsRoot and skipped otherwise.
             ASSERT_EQ(::chown(expected_.c_str(), 65534, 65534), 0);
         },
         "belongs to another user", true},
        {"another user's, private",
         [&] {
             sfs::create_directory(expected_);
             sfs::permissions(expected_, sfs::perms::owner_all, sfs::perm_options::replace);
             ASSERT_EQ(::chown(expected_.c_str(), 65534, 65534), 0);
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;  // only root can give a folder to another user
        }
        std::error_code ignored;
        sfs::remove_all(expected_, ignored);
        sfs::remove_all(elsewhere, ignored);
        c.make();
        // EXPECT_EXIT runs runtimeRoot in a child process and expects it to exit with EXIT_FAILURE
        // and write text to standard error that matches `why` as a regular expression.
        EXPECT_EXIT(platform::locations::runtimeRoot(), ::testing::ExitedWithCode(EXIT_FAILURE),
                    c.why);
    }
}

}  // namespace
}  // namespace menuvia::testing
