/*
 * Tests the simulated app sandbox. After enterSandbox, platform::fs refuses work outside the app's
 * container, the listed group containers and the temporary folder with NotPermitted and EPERM,
 * while metadata stays readable. startAccessing opens a counted scope over a folder and what lies
 * below it, and links or races inside a scope must not lead out of it. Scoped bookmarks carry a
 * grant across resetSession, and a SandboxExemption lifts the checks only while it lives. The
 * test's own std::filesystem calls bypass the sandbox and are used to verify the state on disk.
 */
#include "platform/sandbox.h"

#include <sys/xattr.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/bookmark.h"
#include "platform/folders.h"
#include "platform/fs.h"
#include "platform/session.h"
#include "tests/platform/fs/fs_test_support.h"

namespace menuvia::testing {
namespace {

namespace fs = platform::fs;
using platform::Url;

// The identity given to enterSandbox: kBundle names the container, and kGroup is the only group
// container the profile opens.
constexpr const char* kBundle = "cn.orvane.MenuviaPro";
constexpr const char* kGroup = "Q7RX2MZP9K.group.cn.orvane.Menuvia";

class SandboxTest : public FsTest {
  protected:
    // The fixture files are made before enterSandbox, because once it is entered the home folder
    // lies outside every scope.
    void SetUp() override {
        outside_ = makeFolder("Documents");
        makeFile("Documents/existing.txt", "original");
        platform::enterSandbox({kBundle, {kGroup}});
    }

    // A sandbox refusal is told apart from a mode-bit refusal by NotPermitted together with EPERM.
    // ASSERT keeps error() from being read on a success.
    static void expectRefused(const fs::Status& status, const std::string& what) {
        ASSERT_FALSE(status.ok()) << what;
        EXPECT_EQ(status.error().code, fs::ErrorCode::NotPermitted) << what;
        EXPECT_EQ(status.error().posixCode, EPERM) << what;
    }

    std::string outside_;
};

// Copying is refused whichever end lies outside the scopes. Afterwards std::filesystem confirms
// the file kept its content, no file or folder was created, and no ".hidden" list was written. The
// mode comparison with a file written inside the container shows that the chmod to 0600 never took
// effect.
TEST_F(SandboxTest, EveryOperationOutsideTheScopesIsRefusedAndChangesNothing) {
    const auto existing = outside_ + "/existing.txt";
    const auto fresh = outside_ + "/fresh.txt";
    const auto inside = platform::folders::sandboxContainer(kBundle) + "/inside.txt";
    ASSERT_OK(fs::writeFile(inside, std::string_view("mine")));

    expectRefused(fs::writeFile(fresh, std::string_view("x")), "write");
    expectRefused(fs::readFile(existing).status(), "read");
    expectRefused(fs::FileReader::open(existing).status(), "stream");
    expectRefused(fs::StagedFile::create(fresh).status(), "stage");
    expectRefused(fs::contentsOfDirectory(outside_).status(), "list");
    expectRefused(fs::subpaths(outside_).status(), "subpaths");
    expectRefused(fs::createDirectory(outside_ + "/New"), "mkdir");
    expectRefused(fs::copy(existing, inside + ".copy"), "copy out of a scope");
    expectRefused(fs::copy(inside, fresh), "copy into a scope");
    expectRefused(fs::move(existing, fresh), "move");
    expectRefused(fs::remove(existing), "remove");
    expectRefused(fs::createSymbolicLink(fresh, inside), "link");
    expectRefused(fs::setPermissions(existing, 0600), "chmod");
    expectRefused(fs::setHidden(existing, true), "hide");
    expectRefused(fs::setExtensionHidden(existing, true), "extension");
    expectRefused(fs::setCustomIcon(existing, bytesOf("icon")), "icon");

    EXPECT_EQ(readFile(existing), "original");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(std::filesystem::exists(outside_ + "/New"));
    EXPECT_FALSE(std::filesystem::exists(outside_ + "/.hidden"));
    EXPECT_EQ(std::filesystem::status(existing).permissions(),
              std::filesystem::status(inside).permissions());
}

// Existence, type, attributes and the hidden flag are answered outside the scopes. isReadable and
// isWritable, however, report the sandbox's refusal rather than the mode bits.
TEST_F(SandboxTest, MetadataStaysReadableButAccessChecksSayNo) {
    const auto existing = outside_ + "/existing.txt";
    EXPECT_TRUE(fs::exists(existing));
    EXPECT_TRUE(fs::isDirectory(outside_));
    EXPECT_TRUE(fs::attributes(existing).ok());
    EXPECT_FALSE(fs::isHidden(existing));
    EXPECT_FALSE(fs::isReadable(existing));
    EXPECT_FALSE(fs::isWritable(existing));
    EXPECT_FALSE(platform::sandboxAllowsWriting(existing));
}

// The nested Templates/CreateNewFile path shows that createDirectory also makes the missing
// intermediate folders inside an open place.
TEST_F(SandboxTest, ContainersGroupContainersAndTheTemporaryFolderAreOpen) {
    const auto group = platform::folders::groupContainer(kGroup);
    ASSERT_TRUE(group.ok());
    const std::string places[] = {platform::folders::sandboxContainer(kBundle),
                                  *group + "/Templates/CreateNewFile",
                                  platform::folders::temporary()};
    for (const auto& place : places) {
        ASSERT_OK(fs::createDirectory(place));
        EXPECT_OK(fs::writeFile(place + "/file.txt", std::string_view("x")));
        EXPECT_EQ(fs::readTextFile(place + "/file.txt").valueOr(""), "x");
        EXPECT_OK(fs::remove(place + "/file.txt"));
    }
    // groupContainer resolves a path for any group, but only groups named in the profile are open.
    const auto otherGroup = platform::folders::groupContainer("other.group");
    ASSERT_TRUE(otherGroup.ok());
    expectRefused(fs::writeFile(*otherGroup + "/file.txt", std::string_view("x")),
                  "a group not in the profile");
}

// The script is put in place with std::ofstream because platform::fs refuses writes there. Reading
// is allowed, but writing and removing are refused.
TEST_F(SandboxTest, TheApplicationScriptsFolderIsReadOnly) {
    const auto scripts = platform::folders::applicationScripts();
    ASSERT_TRUE(scripts.ok());
    std::filesystem::create_directories(*scripts);
    { std::ofstream(*scripts + "/Tool.scpt") << "script"; }
    EXPECT_EQ(fs::readTextFile(*scripts + "/Tool.scpt").valueOr(""), "script");
    EXPECT_TRUE(fs::isReadable(*scripts + "/Tool.scpt"));
    expectRefused(fs::writeFile(*scripts + "/Other.scpt", std::string_view("x")), "write");
    expectRefused(fs::remove(*scripts + "/Tool.scpt"), "remove");
}

// A scope covers new subfolders and files below it but not its siblings. Once it is stopped, even
// a file created under the grant is refused again.
TEST_F(SandboxTest, AStartedScopeOpensTheFolderBelowItUntilStopped) {
    const auto target = outside_ + "/deep/new.txt";
    ASSERT_TRUE(platform::startAccessing(outside_));
    ASSERT_OK(fs::createDirectory(outside_ + "/deep"));
    ASSERT_OK(fs::writeFile(target, std::string_view("granted")));
    EXPECT_EQ(fs::contentsOfDirectory(outside_).valueOr({}),
              (std::vector<std::string>{"deep", "existing.txt"}));
    expectRefused(fs::writeFile(home("beside.txt"), std::string_view("x")), "sibling of scope");

    platform::stopAccessing(outside_);
    expectRefused(fs::writeFile(target, std::string_view("again")), "after stop");
}

// Two starts need two stops: after the first stop the scope is still open.
TEST_F(SandboxTest, ScopesAreCounted) {
    ASSERT_TRUE(platform::startAccessing(outside_));
    ASSERT_TRUE(platform::startAccessing(outside_));
    platform::stopAccessing(outside_);
    EXPECT_OK(fs::writeFile(outside_ + "/a.txt", std::string_view("x")));
    platform::stopAccessing(outside_);
    expectRefused(fs::writeFile(outside_ + "/b.txt", std::string_view("x")), "all stopped");
}

// Each start raises the scope's count, but the description handed to child processes lists the
// folder in "writable" just once. The folder appears under its link-resolved path, hence
// resolvingSymbolicLinks. All 1000 starts still need 1000 stops: after 999 the scope stays open.
TEST_F(SandboxTest, AScopeStartedForEveryItemIsHandedDownOnce) {
    // A command asks for its folder once per item and keeps each access open.
    constexpr int kStarts = 1000;
    for (int i = 0; i < kStarts; ++i) {
        ASSERT_TRUE(platform::startAccessing(outside_));
    }
    const auto description = platform::sandboxForChildren();
    ASSERT_TRUE(description.has_value());
    const auto parsed =
        platform::parsePropertyList(platform::Data(description->begin(), description->end()));
    ASSERT_TRUE(parsed.has_value());
    const auto* writable = (*parsed)["writable"].array();
    ASSERT_NE(writable, nullptr);
    const auto real = fs::resolvingSymbolicLinks(outside_);
    EXPECT_EQ(std::count(writable->begin(), writable->end(), platform::Value(real)), 1);
    for (int i = 0; i < kStarts - 1; ++i) {
        platform::stopAccessing(outside_);
    }
    EXPECT_OK(fs::writeFile(outside_ + "/still.txt", std::string_view("x")));
    platform::stopAccessing(outside_);
    expectRefused(fs::writeFile(outside_ + "/after.txt", std::string_view("x")), "all stopped");
}

// Access is judged by where a path really leads. A folder link, a file link and ".." that lead out
// of the scope are refused, and so is a copy whose destination passes through a link.
TEST_F(SandboxTest, ALinkInsideAScopeDoesNotLeadOut) {
    const auto secret = makeFolder("Secret");
    makeFile("Secret/data.txt", "private");
    std::filesystem::create_symlink(secret, outside_ + "/escape");
    std::filesystem::create_symlink(secret + "/data.txt", outside_ + "/file-link");
    ASSERT_TRUE(platform::startAccessing(outside_));

    expectRefused(fs::writeFile(outside_ + "/escape/planted.txt", std::string_view("x")),
                  "dir link");
    expectRefused(fs::readFile(outside_ + "/file-link").status(), "file link");
    expectRefused(fs::readFile(outside_ + "/../Secret/data.txt").status(), "dot-dot");
    expectRefused(fs::copy(outside_ + "/existing.txt", outside_ + "/escape/copy.txt"), "copy");
    EXPECT_FALSE(std::filesystem::exists(secret + "/planted.txt"));
    // The link itself lies inside the scope and may go.
    EXPECT_OK(fs::remove(outside_ + "/escape"));
    // Removing the link took away only the link; the file it pointed at is untouched.
    EXPECT_TRUE(std::filesystem::exists(secret + "/data.txt"));
}

// Another process swaps a granted subfolder for a link to a folder never granted, over and over,
// while files and folders are made below it: what was checked is what is acted on, so nothing
// ever lands outside.
TEST_F(SandboxTest, AFolderSwappedForALinkDuringOperationsLeadsNowhere) {
    namespace sfs = std::filesystem;
    const auto granted = makeFolder("Granted");
    const auto sub = granted + "/sub";
    const auto parked = granted + "/parked";
    const auto secret = makeFolder("Secret");
    makeFile("Secret/data.txt", "private");
    sfs::create_directories(sub);
    makeFile("Granted/sub/data.txt", "mine");
    ASSERT_TRUE(platform::startAccessing(granted));

    // The flag the swapper polls; it is set only after the main loop has finished.
    std::atomic<bool> stop{false};
    // Each round moves sub aside, puts a link to the secret folder in its place, yields to widen
    // the window in which the link stands, then restores sub. Errors are ignored because every
    // step races the operations below.
    std::thread swapper([&] {
        std::error_code ignored;
        while (!stop) {
            sfs::rename(sub, parked, ignored);
            sfs::create_symlink(secret, sub, ignored);
            std::this_thread::yield();
            sfs::remove(sub, ignored);
            sfs::rename(parked, sub, ignored);
        }
    });
    int leaked = 0;
    // Results are discarded because calls may fail while the link stands. Only a successful read
    // that returns anything other than "mine" counts as a leak.
    for (int i = 0; i < 2000; ++i) {
        const auto name = std::to_string(i);
        (void)fs::createDirectory(sub + "/d" += name, false);
        (void)fs::writeFile(sub + "/f" += name, std::string_view("x"));
        const auto read = fs::readFile(sub + "/data.txt");
        if (read.ok() && std::string(read->begin(), read->end()) != "mine") {
            ++leaked;
        }
    }
    stop = true;
    swapper.join();

    EXPECT_EQ(leaked, 0) << "reads that reached the folder never granted";
    // The secret folder must end with only its own data.txt, none of the d<i> or f<i> items.
    std::vector<std::string> planted;
    for (const auto& entry : sfs::directory_iterator(secret)) {
        planted.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(planted, std::vector<std::string>{"data.txt"});
}

// The hidden flag is the entry's own: hiding a link (here one whose name holds a newline, so the
// flag is an attribute rather than a ".hidden" line) never marks the item it leads to.
TEST_F(SandboxTest, HidingALinkLeavesItsDestinationAlone) {
    // The newline in the link's name is what makes the flag live in an extended attribute instead
    // of a ".hidden" line.
    const auto granted = makeFolder("Granted");
    const auto secret = makeFile("Secret/photo.jpg", "private");
    const auto link = granted + "/two\nlines";
    std::filesystem::create_symlink(secret, link);
    ASSERT_TRUE(platform::startAccessing(granted));

    EXPECT_OK(fs::setHidden(link, true));
    EXPECT_TRUE(fs::isHidden(link));
    EXPECT_FALSE(fs::isHidden(secret));
    // With a null buffer and size 0, getxattr only asks for the value's size, so a negative result
    // means the target carries no hidden attribute.
    EXPECT_LT(::getxattr(secret.c_str(), "user.menuvia.hidden", nullptr, 0), 0);
    EXPECT_OK(fs::setHidden(link, false));
    EXPECT_FALSE(fs::isHidden(link));
}

// A ".hidden" that is a link to a file elsewhere is neither read nor replaced: hiding fails and
// both the link and the file it leads to stay as they were.
TEST_F(SandboxTest, AHiddenListThatIsALinkIsNotFollowed) {
    // Here ".hidden" itself is a link to a file outside the scope.
    const auto granted = makeFolder("Granted");
    const auto item = makeFile("Granted/item.txt");
    const auto secret = makeFile("Secret/notes.txt", "private text\n");
    std::filesystem::create_symlink(secret, granted + "/.hidden");
    ASSERT_TRUE(platform::startAccessing(granted));

    // Hiding fails rather than reading or rewriting the linked file, so the link stays a link and
    // the file keeps its text.
    EXPECT_FALSE(fs::setHidden(item, true).ok());
    EXPECT_FALSE(fs::isHidden(item));
    EXPECT_TRUE(std::filesystem::is_symlink(granted + "/.hidden"));
    EXPECT_EQ(readFile(secret), "private text\n");
}

TEST_F(SandboxTest, AScopedBookmarkCarriesTheGrantAcrossAFreshStart) {
    // A scoped bookmark ({true}) can only be made for a folder the process can reach, so this
    // first attempt is refused with NotPermitted.
    const auto refusedBookmark = platform::createBookmarkData(Url::fileUrl(outside_), {true});
    ASSERT_FALSE(refusedBookmark.ok());
    EXPECT_EQ(refusedBookmark.error().code, fs::ErrorCode::NotPermitted);

    // The user picks the folder in a panel, which opens it for this run; a bookmark keeps it.
    ASSERT_TRUE(platform::startAccessing(outside_));
    const auto data = platform::createBookmarkData(Url::fileUrl(outside_), {true});
    ASSERT_TRUE(data.ok());

    // After resetSession and a fresh enterSandbox, no scope is open, and a plain file URL cannot
    // start access. Only the URL resolved from the bookmark can.
    platform::resetSession();  // a new run: the sandbox again, no scopes
    platform::enterSandbox({kBundle, {kGroup}});
    expectRefused(fs::writeFile(outside_ + "/x.txt", std::string_view("x")), "before start");
    EXPECT_FALSE(Url::fileUrl(outside_).startAccessingSecurityScopedResource());

    const auto resolved = platform::resolveBookmarkData(*data, {true});
    ASSERT_TRUE(resolved.ok());
    ASSERT_TRUE(resolved->url.startAccessingSecurityScopedResource());
    EXPECT_OK(fs::writeFile(outside_ + "/x.txt", std::string_view("x")));
    resolved->url.stopAccessingSecurityScopedResource();
    expectRefused(fs::writeFile(outside_ + "/y.txt", std::string_view("y")), "after stop");
}

// Renaming the folder after bookmarking makes the resolution stale. The resolved URL still follows
// the folder to "Papers", as the final write there shows.
TEST_F(SandboxTest, AStaleScopedBookmarkIsRenewedFromItsResolvedUrl) {
    ASSERT_TRUE(platform::startAccessing(outside_));
    const auto data = platform::createBookmarkData(Url::fileUrl(outside_), {true});
    ASSERT_TRUE(data.ok());
    platform::resetSession();
    platform::enterSandbox({kBundle, {kGroup}});
    std::filesystem::rename(outside_, home("Papers"));

    const auto resolved = platform::resolveBookmarkData(*data, {true});
    ASSERT_TRUE(resolved.ok());
    EXPECT_TRUE(resolved->isStale);
    // The resolved URL carries the grant, so a fresh bookmark can be made before access starts.
    const auto renewed = platform::createBookmarkData(resolved->url, {true});
    ASSERT_TRUE(renewed.ok());
    const auto again = platform::resolveBookmarkData(*renewed, {true});
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again->isStale);
    ASSERT_TRUE(again->url.startAccessingSecurityScopedResource());
    EXPECT_OK(fs::writeFile(home("Papers/kept.txt"), std::string_view("x")));
}

// SandboxExemption lifts the checks for its scope block only. Writes made while it lived persist
// after it is gone.
TEST_F(SandboxTest, AnExemptionCoversOnlyItsOwnLifetime) {
    {
        const platform::SandboxExemption finderAtWork;
        EXPECT_OK(fs::writeFile(outside_ + "/pasted.txt", std::string_view("x")));
    }
    expectRefused(fs::writeFile(outside_ + "/later.txt", std::string_view("x")), "after it");
    EXPECT_TRUE(std::filesystem::exists(outside_ + "/pasted.txt"));
}

// resetSession leaves the sandbox entirely, not just its scopes, so writing outside the container
// works again.
TEST_F(SandboxTest, AFreshSessionLeavesTheSandbox) {
    EXPECT_TRUE(platform::isSandboxed());
    EXPECT_EQ(platform::sandboxProfile()->bundleIdentifier, kBundle);
    platform::resetSession();
    EXPECT_FALSE(platform::isSandboxed());
    EXPECT_OK(fs::writeFile(outside_ + "/free.txt", std::string_view("x")));
}

}  // namespace
}  // namespace menuvia::testing
