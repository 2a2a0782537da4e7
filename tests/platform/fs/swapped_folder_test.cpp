// Another process keeps exchanging a granted subfolder with a link to a folder never granted
// (rename-exchange, as fast as it can), while the file manager acts on the items below it. Each
// operation acts on what its check held: nothing in the folder never granted changes, and
// nothing of it is copied into the grant.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/fs.h"
#include "platform/sandbox.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
namespace sfs = std::filesystem;

constexpr int kItems = 600;
constexpr const char* kInside = "inside";
constexpr const char* kOutside = "outside";

// What an entry is, as far as any operation could change it.
std::string describe(const sfs::path& entry) {
    struct stat status {};
    if (::lstat(entry.c_str(), &status) != 0) {
        return "gone";
    }
    std::string text = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." +
                       std::to_string(status.st_mtim.tv_nsec);
    char names[4096];
    const ssize_t length = ::llistxattr(entry.c_str(), names, sizeof names);
    if (length > 0) {
        text += " xattrs " + std::string(names, static_cast<std::size_t>(length));
    }
    if (S_ISREG(status.st_mode)) {
        text += " " + readFile(entry);
    }
    return text;
}

std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> entries{{folder, describe(folder)}};
    for (const auto& entry : sfs::recursive_directory_iterator(folder)) {
        entries[entry.path().string()] = describe(entry.path());
    }
    return entries;
}

// Regular files below folder that hold what only the folder never granted holds.
std::vector<std::string> copiedFromOutside(const std::string& folder) {
    std::vector<std::string> found;
    if (!sfs::exists(folder)) {
        return found;
    }
    for (const auto& entry : sfs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink() && readFile(entry.path()) == kOutside) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

struct Paths {
    std::string granted;  // the scope
    std::string sub;      // exchanged with the link, over and over
    std::string out;      // a second folder in the scope, never exchanged
};

// One acting operation, on the items of its own name ("<name><i>"): what stands in the
// exchanged folder and in the folder never granted alike, and what it needs in the scope.
struct Operation {
    const char* name;
    enum class Item { File, Folder } item;
    bool needsSourceInScope;  // a file "<name><i>" beside the exchanged folder
    std::function<void(const Paths& paths, const std::string& item)> act;
};

const platform::Data kLargeIcon(8192, 0x5a);  // too big for an extended attribute on ext4

const Operation kOperations[] = {
    {"remove", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) { (void)fs::remove(p.sub + "/" + i); }},
    {"removeFolder", Operation::Item::Folder, false,
     [](const Paths& p, const std::string& i) { (void)fs::remove(p.sub + "/" + i); }},
    {"setAttributes", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) {
         fs::AttributeChanges changes;
         changes.permissions = 0600;
         changes.creationDate = platform::Date{1000};
         changes.modificationDate = platform::Date{1000};
         changes.extensionHidden = true;
         (void)fs::setAttributes(p.sub + "/" + i, changes);
     }},
    {"setLargeIcon", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) {
         (void)fs::setCustomIcon(p.sub + "/" + i, kLargeIcon);
     }},
    {"createLink", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) {
         (void)fs::createSymbolicLink(p.sub + "/" + i + "-link", i);
     }},
    {"copyIn", Operation::Item::File, true,
     [](const Paths& p, const std::string& i) {
         (void)fs::copy(p.granted + "/" + i, p.sub + "/" + i + "-copy");
     }},
    {"copyOut", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) {
         (void)fs::copy(p.sub + "/" + i, p.out + "/" + i);
     }},
    {"copyFolderOut", Operation::Item::Folder, false,
     [](const Paths& p, const std::string& i) {
         (void)fs::copy(p.sub + "/" + i, p.out + "/" + i);
     }},
    {"moveIn", Operation::Item::File, true,
     [](const Paths& p, const std::string& i) {
         (void)fs::move(p.granted + "/" + i, p.sub + "/" + i + "-moved");
     }},
    {"moveOut", Operation::Item::File, false,
     [](const Paths& p, const std::string& i) {
         (void)fs::move(p.sub + "/" + i, p.out + "/" + i);
     }},
    {"replace", Operation::Item::File, true,
     [](const Paths& p, const std::string& i) {
         (void)fs::replace(p.granted + "/" + i, p.sub + "/" + i);
     }},
};

class SwappedFolderTest : public FsTest {
  protected:
    void SetUp() override {
        paths_ = {makeFolder("Granted"), makeFolder("Granted/sub"), makeFolder("Granted/out")};
        outside_ = makeFolder("Elsewhere");
        link_ = paths_.granted + "/link";
        sfs::create_directory_symlink(outside_, link_);
        for (int i = 0; i < kItems; ++i) {
            for (const auto& operation : kOperations) {
                const std::string item = operation.name + std::to_string(i);
                makeItem(paths_.sub + "/" + item, operation.item, kInside);
                makeItem(outside_ + "/" + item, operation.item, kOutside);
                if (operation.needsSourceInScope) {
                    makeItem(paths_.granted + "/" + item, Operation::Item::File, kInside);
                }
            }
        }
        platform::enterSandbox({"cn.orvane.MenuviaPro", {}});
        ASSERT_TRUE(platform::startAccessing(paths_.granted));
    }

    static void makeItem(const std::string& path, Operation::Item item, std::string_view contents) {
        if (item == Operation::Item::Folder) {
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
            makeItem(path + "/inner", Operation::Item::File, contents);
            return;
        }
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path;
        EXPECT_EQ(::write(fd, contents.data(), contents.size()),
                  static_cast<ssize_t>(contents.size()));
        ::close(fd);
    }

    void startSwapping() {
        swapper_ = std::thread([this] {
            while (!stop_) {
                if (::renameat2(AT_FDCWD, paths_.sub.c_str(), AT_FDCWD, link_.c_str(),
                                RENAME_EXCHANGE) == 0) {
                    ++swaps_;
                }
            }
        });
    }

    void stopSwapping() {
        stop_ = true;
        swapper_.join();
    }

    Paths paths_;
    std::string outside_;
    std::string link_;
    std::thread swapper_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swaps_{0};
};

// The operation whose items a path outside the grant belongs to.
std::string operationOf(const std::string& path, const std::string& outside) {
    const std::string relative = path.substr(std::min(path.size(), outside.size() + 1));
    const auto end = relative.find_first_of("0123456789");
    return relative.empty() ? "the folder itself" : relative.substr(0, end);
}

// A change batch holds the folders it acts in from their first use: with one open, every
// operation acts in what the batch held, which the exchange cannot make a place never granted.
class SwappedFolderBatchTest : public SwappedFolderTest,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(SwappedFolderBatchTest, NothingOutsideTheGrantChangesOrIsCopiedIn) {
    const auto before = snapshot(outside_);
    startSwapping();
    std::optional<fs::ChangeBatch> batch;
    if (GetParam()) {
        batch.emplace();
    }
    for (int i = 0; i < kItems; ++i) {
        for (const auto& operation : kOperations) {
            operation.act(paths_, operation.name + std::to_string(i));
        }
    }
    // Copies made in the scope while the folder was exchanged hold nothing from outside it.
    const auto copied = copiedFromOutside(paths_.out);
    // Last, the whole scope goes, walked while the folder in it keeps being exchanged.
    (void)fs::remove(paths_.granted);
    batch.reset();
    stopSwapping();

    EXPECT_GT(swaps_, 1000) << "the folder was hardly exchanged; the run proves little";
    const auto after = snapshot(outside_);
    std::map<std::string, int> changedBy;
    for (const auto& [path, description] : before) {
        const auto found = after.find(path);
        if (found == after.end() || found->second != description) {
            ++changedBy[operationOf(path, outside_)];
        }
    }
    for (const auto& [path, description] : after) {
        if (!before.count(path)) {
            ++changedBy[operationOf(path, outside_)];
        }
    }
    EXPECT_EQ(changedBy, (std::map<std::string, int>{})) << "entries changed outside the grant";
    EXPECT_TRUE(copied.empty()) << copied.size() << " files copied in from outside the grant, "
                                << (copied.empty() ? "" : copied.front()) << " among them";
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndInABatch, SwappedFolderBatchTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return tested.param ? "InABatch" : "OneByOne";
                         });

}  // namespace
}  // namespace menuvia::testing
