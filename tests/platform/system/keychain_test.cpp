/*
 * Tests the keychain's generic-password calls. Items are keyed by service and account. Add refuses
 * a duplicate, while update and delete need an existing item. The backing file and its folder must
 * keep owner-only modes under the configuration root. Further tests check that the secret appears
 * in the keychain file but not in preferences or the log, that writes leave only the keychain and
 * its lock file, that a damaged file stays as it is while calls report Unavailable, and that three
 * helper processes adding at once lose no item.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/defaults.h"
#include "platform/keychain.h"
#include "platform/locations.h"
#include "platform/log.h"
#include "platform/task.h"
#include "tests/support/temp_session.h"

namespace {

namespace keychain = platform::keychain;
using keychain::Status;
using menuvia::testing::SessionTest;
namespace stdfs = std::filesystem;

constexpr const char* kService = "com.example.mail";
constexpr const char* kSecretText = "correct horse battery staple";

// Copies the characters byte for byte with no terminator, so bytesOf("one") is three bytes and
// compares equal to a secret read back.
platform::Data bytesOf(const std::string& text) {
    return platform::Data(text.begin(), text.end());
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so an owner-only file reads as 0600; a failed stat gives 0, which no expectation here
// accepts.
mode_t modeOf(const stdfs::path& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// Searches the whole contents for the plain text, so a hit means the bytes are stored unencoded
// somewhere in the file.
bool fileHolds(const stdfs::path& path, const std::string& text) {
    const std::string contents = menuvia::testing::readFile(path);
    return contents.find(text) != std::string::npos;
}

class KeychainTest : public SessionTest {
  protected:
    // Always looks under kService; lookups under another service call findGenericPassword
    // directly.
    static Status find(const std::string& account, platform::Data& secret) {
        return keychain::findGenericPassword(kService, account, secret);
    }
};

TEST_F(KeychainTest, ItemsAreFoundByServiceAndAccount) {
    platform::Data secret;
    EXPECT_EQ(find("ann", secret), Status::ItemNotFound);
    ASSERT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf("one")), Status::Success);
    ASSERT_EQ(keychain::addGenericPassword(kService, "bob", bytesOf("two")), Status::Success);
    // The same account under a second service is a separate item, so ann's secret under kService
    // must still read back as "one", not "three".
    ASSERT_EQ(keychain::addGenericPassword("com.example.other", "ann", bytesOf("three")),
              Status::Success);
    EXPECT_EQ(find("ann", secret), Status::Success);
    EXPECT_EQ(secret, bytesOf("one"));
    EXPECT_EQ(find("bob", secret), Status::Success);
    EXPECT_EQ(secret, bytesOf("two"));
    EXPECT_EQ(keychain::findGenericPassword("com.example.other", "ann", secret), Status::Success);
    EXPECT_EQ(secret, bytesOf("three"));
}

TEST_F(KeychainTest, AddRefusesADuplicateAndUpdateNeedsAnItem) {
    platform::Data secret;
    // Called before any add, this shows update never creates an item.
    EXPECT_EQ(keychain::updateGenericPassword(kService, "ann", bytesOf("new")),
              Status::ItemNotFound);
    ASSERT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf("old")), Status::Success);
    // The refused duplicate must leave the stored value alone, which the read that follows checks.
    EXPECT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf("again")),
              Status::DuplicateItem);
    ASSERT_EQ(find("ann", secret), Status::Success);
    EXPECT_EQ(secret, bytesOf("old"));
    EXPECT_EQ(keychain::updateGenericPassword(kService, "ann", bytesOf("new")), Status::Success);
    ASSERT_EQ(find("ann", secret), Status::Success);
    EXPECT_EQ(secret, bytesOf("new"));
}

TEST_F(KeychainTest, DeletedItemsAreGone) {
    ASSERT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf("one")), Status::Success);
    EXPECT_EQ(keychain::deleteGenericPassword(kService, "ann"), Status::Success);
    // A second delete of the same pair reports ItemNotFound rather than Success.
    EXPECT_EQ(keychain::deleteGenericPassword(kService, "ann"), Status::ItemNotFound);
    platform::Data secret;
    EXPECT_EQ(find("ann", secret), Status::ItemNotFound);
}

TEST_F(KeychainTest, OnlyTheUserCanReachTheFile) {
    // A folder the umask left open, as an earlier version or another tool may have made it.
    stdfs::create_directories(keychain::keychainPath().parent_path());
    // perms::all is 0777, a folder anyone can enter and write.
    stdfs::permissions(keychain::keychainPath().parent_path(), stdfs::perms::all);
    ASSERT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf(kSecretText)), Status::Success);
    // Both are tightened by the add: the file to 0600 and the folder to 0700, although the folder
    // was 0777 before.
    EXPECT_EQ(modeOf(keychain::keychainPath()), 0600u);
    EXPECT_EQ(modeOf(keychain::keychainPath().parent_path()), 0700u);
    EXPECT_TRUE(
        keychain::keychainPath().string().starts_with(platform::locations::configRoot().string()));

    // Widens the file to 0640 outside the store; the update must bring it back to 0600, so modes
    // are enforced on update too, not only when the file is made.
    stdfs::permissions(keychain::keychainPath(), stdfs::perms::owner_read |
                                                     stdfs::perms::owner_write |
                                                     stdfs::perms::group_read);
    ASSERT_EQ(keychain::updateGenericPassword(kService, "ann", bytesOf("other")), Status::Success);
    EXPECT_EQ(modeOf(keychain::keychainPath()), 0600u);
}

TEST_F(KeychainTest, SecretsStayOutOfThePreferencesAndTheLog) {
    // The capture is made before the add, so log lines from both the add and the find are
    // collected.
    const platform::log::Capture log;
    ASSERT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf(kSecretText)), Status::Success);
    platform::Data secret;
    ASSERT_EQ(find("ann", secret), Status::Success);
    // Positive control: the secret is stored as plain text in the keychain, so the searches below
    // would find it if it leaked into preferences or the log.
    EXPECT_TRUE(fileHolds(keychain::keychainPath(), kSecretText));
    std::error_code error;
    // With the error_code overload, a missing preferences folder leaves the iterator at its end
    // instead of throwing, so there is simply nothing to check.
    for (const auto& entry :
         stdfs::recursive_directory_iterator(platform::locations::preferencesFolder(), error)) {
        EXPECT_FALSE(fileHolds(entry.path(), kSecretText)) << entry.path();
    }
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find(kSecretText), std::string::npos) << line;
    }
}

TEST_F(KeychainTest, WritesLeaveNoTemporaryFilesBehind) {
    // Three adds and one delete are four writes, and afterwards the folder must hold only the
    // keychain and its lock file.
    for (const char* account : {"ann", "bob", "cy"}) {
        ASSERT_EQ(keychain::addGenericPassword(kService, account, bytesOf(account)),
                  Status::Success);
    }
    ASSERT_EQ(keychain::deleteGenericPassword(kService, "bob"), Status::Success);
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(keychain::keychainPath().parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator yields entries in no fixed order, so the names are sorted before
    // comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"login.keychain", "login.keychain.lock"}));
}

TEST_F(KeychainTest, ADamagedFileIsLeftAsItIs) {
    stdfs::create_directories(keychain::keychainPath().parent_path());
    // Puts text that is not a keychain where the keychain file belongs, before any add.
    std::ofstream(keychain::keychainPath()) << "not a keychain";
    const platform::log::Capture log;
    // Neither add nor find may rewrite the damaged file: both report Unavailable, the contents
    // stay unchanged and at least one log line is written.
    EXPECT_EQ(keychain::addGenericPassword(kService, "ann", bytesOf("one")), Status::Unavailable);
    platform::Data secret;
    EXPECT_EQ(find("ann", secret), Status::Unavailable);
    EXPECT_EQ(menuvia::testing::readFile(keychain::keychainPath()), "not a keychain");
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(KeychainTest, ProcessesAddingAtOnceLoseNoItem) {
    constexpr int kEach = 15;
    std::vector<std::unique_ptr<platform::Task>> helpers;
    // Three helpers take the separate account ranges 0–14, 15–29 and 30–44, passed as first and
    // count to the keychain-add command.
    for (int first : {0, kEach, 2 * kEach}) {
        helpers.push_back(platform::Task::launch(
            SYSTEM_TEST_HELPER,
            {"keychain-add", kService, std::to_string(first), std::to_string(kEach)}));
    }
    for (auto& helper : helpers) {
        ASSERT_TRUE(helper->waitUntilExit().succeeded());
    }
    for (int account = 0; account < 3 * kEach; ++account) {
        platform::Data secret;
        ASSERT_EQ(find(std::to_string(account), secret), Status::Success) << account;
        // The helper stores four copies of the account number's low byte, so account 17 must read
        // back as four bytes of 17.
        EXPECT_EQ(secret, platform::Data(4, static_cast<std::uint8_t>(account)));
    }
}

}  // namespace
