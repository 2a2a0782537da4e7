/*
 * Checks the file digest routine against reference tools, and the file-information command that
 * shows a digest and can copy it. Random files of chosen sizes are written with a generator seeded
 * by their size. Each is digested by the routine and by every reference program, and the results
 * are compared case-insensitively, while the routine's own output must hold no lowercase letters.
 * Other cases cover what gets digested: a bundle stands for its executable, while folders,
 * incomplete bundles, missing paths, unknown type names and special files give an empty string.
 * The command tests script the alert and check the pasteboard and the access panels.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/pasteboard.h"
#include "platform/value.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/platform/digest/reference_tool.h"
#include "tests/support/special_files.h"

namespace menuvia::testing {
namespace {

using platform::Value;

// Expected for the empty file, in the lowercase form the reference tools print.
constexpr const char* kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Pairs a type name the routine accepts with the reference program whose output it must match.
struct ReferenceTool {
    const char* type;
    const char* program;
};

constexpr ReferenceTool kTools[] = {
    {"MD5", "md5sum"}, {"SHA1", "sha1sum"}, {"SHA256", "sha256sum"}, {"SHA512", "sha512sum"}};

// The cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowercase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Seeding with the size makes each size's contents repeatable. Each pass refills a block of 65536
// words (524288 bytes) and writes up to that many bytes. For example, 3145735 bytes give six full
// blocks and then 7 bytes. Size 0 never enters the loop and leaves an empty file.
std::string writeRandomFile(const std::string& path, std::uint64_t size) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(size);
    std::vector<std::uint64_t> block(1 << 16);
    for (std::uint64_t written = 0; written < size;) {
        for (auto& word : block) {
            word = random();
        }
        const auto count = std::min<std::uint64_t>(size - written, block.size() * 8);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(count));
        written += count;
    }
    return path;
}

// Every reference result must exist. Finding no a to f in the routine's digest means it was
// produced in upper case.
void expectMatchesEveryTool(const std::string& file) {
    for (const auto& tool : kTools) {
        const auto expected = referenceDigest(tool.program, file);
        ASSERT_TRUE(expected.has_value()) << tool.program << " could not be run";
        const std::string digest = AppDelegate::fileHashString(file, tool.type);
        EXPECT_EQ(lowercase(digest), *expected) << tool.program << " on " << file;
        EXPECT_EQ(digest.find_first_of("abcdef"), std::string::npos) << "not upper case";
    }
}

// Builds a minimal bundle whose Info.plist names the executable, and returns the executable's
// path.
std::string makeApplication(const std::string& bundle, const std::string& executable,
                            const std::string& contents) {
    std::filesystem::create_directories(bundle + "/Contents/MacOS");
    Value info;
    info.set("CFBundleExecutable", executable);
    info.set("CFBundleIdentifier", "com.example.tool");
    EXPECT_TRUE(platform::writePropertyListFile(bundle + "/Contents/Info.plist", info,
                                                platform::PropertyListFormat::Xml));
    std::ofstream(bundle + "/Contents/MacOS/" + executable) << contents;
    return bundle + "/Contents/MacOS/" + executable;
}

class FileHashTest : public CommandTest {};

TEST_F(FileHashTest, DigestsMatchTheReferenceTools) {
    // Empty, one byte, and sizes on either side of a mebibyte plus an uneven larger one.
    const std::uint64_t sizes[] = {0, 1, 1 << 20, (1 << 20) + 1, 3 * (1 << 20) + 7};
    for (const auto size : sizes) {
        SCOPED_TRACE("size " + std::to_string(size));
        expectMatchesEveryTool(writeRandomFile(inHome("data-" + std::to_string(size)), size));
    }
}

// A gigabyte is more than a unit test should read; run with MENUVIA_LARGE_TESTS=1.
TEST_F(FileHashTest, OneGibibyteFileMatchesTheReferenceTools) {
    // Runs only when the variable is exactly "1".
    const char* large = std::getenv("MENUVIA_LARGE_TESTS");
    if (large == nullptr || std::string(large) != "1") {
        GTEST_SKIP() << "set MENUVIA_LARGE_TESTS=1 to digest a 1 GiB file";
    }
    expectMatchesEveryTool(writeRandomFile(inHome("large"), std::uint64_t{1} << 30));
}

TEST_F(FileHashTest, WhatIsDigested) {
    const std::string executable = makeApplication(inHome("Tool.app"), "Tool", "machine code");
    std::filesystem::create_directories(inHome("Plain"));
    writeFile("Odd.app/readme", "no Info.plist");
    // Odd.app has no Info.plist. Broken.app names an executable that is deleted on the next line.
    makeApplication(inHome("Broken.app"), "Missing", "x");
    std::filesystem::remove(inHome("Broken.app/Contents/MacOS/Missing"));
    writeFile("empty", "");
    struct Case {
        std::string path;
        std::string type;
        std::string expected;
    };
    // A bundle is digested as its executable. A plain folder, an incomplete bundle or a missing
    // path gives an empty string. Type names must match exactly, so "sha256", "SHA-256" and an
    // empty name are unknown.
    const Case cases[] = {
        {inHome("empty"), "SHA256", kEmptySha256},
        {inHome("Tool.app"), "SHA256", *referenceDigest("sha256sum", executable)},
        {inHome("Plain"), "SHA256", ""},
        {inHome("Odd.app"), "MD5", ""},
        {inHome("Broken.app"), "SHA1", ""},
        {inHome("missing"), "SHA256", ""},
        {inHome("empty"), "sha256", ""},
        {inHome("empty"), "SHA-256", ""},
        {inHome("empty"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + c.type);
        EXPECT_EQ(lowercase(AppDelegate::fileHashString(c.path, c.type)), c.expected);
    }
}

// A FIFO nobody writes to and an endless device have no digest, and asking must not wait.
TEST_F(FileHashTest, SpecialFilesHaveNoDigestAndDoNotHang) {
    const std::string fifo = inHome("pipe");
    ASSERT_TRUE(makeFifo(fifo));
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        std::string digest = "not computed";
        // The guard reports whether the call completed without blocking; the digest must then be
        // empty, not the marker set before.
        EXPECT_TRUE(finishesWithoutWaitingOn(fifo, [&] {
            digest = AppDelegate::fileHashString(path, "SHA256");
        })) << path;
        EXPECT_EQ(digest, "") << path;
    }
}

class GetFileInformationTest : public CommandTest {
  protected:
    // Builds a request with the type and the files as file-reference URLs.
    Value request(const std::string& type, const std::vector<std::string>& files) {
        Value action;
        action.set("Action", "getFileInformation");
        action.set("Type", type);
        action.set("SelectedFilesUrl", fileUrlList(files, true));
        return action;
    }
};

TEST_F(GetFileInformationTest, CopyPutsTheLowercaseDigestOnThePasteboard) {
    const std::string file = writeFile("Work/a.txt", "");
    const std::string other = writeFile("Other/b.txt", "b");
    // Only Work is granted. The single scripted alert shows the first file's digest, so the second
    // file, outside the grant, must raise neither a panel nor an alert.
    grant(inHome("Work"));
    enterSandbox();
    platform::Pasteboard::general().clearContents();
    // The alert is titled with the type and shows the digest. Copy puts that same lowercase text
    // on the pasteboard.
    user().expectAlert("SHA256").withInformativeText(kEmptySha256).press("Copy");
    app().getFileInformation(request("SHA256", {file, other}));
    EXPECT_EQ(platform::Pasteboard::general().string(), kEmptySha256);
}

TEST_F(GetFileInformationTest, CancelLeavesThePasteboardAlone) {
    const std::string file = writeFile("Work/a.txt", "a");
    grant(inHome("Work"));
    enterSandbox();
    auto pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    // A known string makes it visible if the pasteboard is left untouched.
    pasteboard.setString("before");
    user().expectAlert("MD5").press("Cancel");
    app().getFileInformation(request("MD5", {file}));
    EXPECT_EQ(pasteboard.string(), "before");
}

TEST_F(GetFileInformationTest, UnknownTypeShowsAnEmptyDigest) {
    const std::string file = writeFile("Work/a.txt", "a");
    grant(inHome("Work"));
    enterSandbox();
    // An unknown type still shows the alert, titled as given and with empty text, and Copy puts an
    // empty string on the pasteboard.
    user().expectAlert("sha256").withInformativeText("").press("Copy");
    app().getFileInformation(request("sha256", {file}));
    EXPECT_EQ(platform::Pasteboard::general().string(), "");
}

// The digest is read inside the grant of the file's folder: without one the person is asked,
// and refusing shows no alert at all.
TEST_F(GetFileInformationTest, AccessIsAskedForTheFilesFolder) {
    const std::string file = writeFile("Work/a.txt", "");
    enterSandbox();
    // With no grant, a panel for Work comes first and the alert follows. In the second call the
    // panel is cancelled and no alert is scripted, so showing one would fail the test.
    expectAccessPanelChoosing(inHome("Work"));
    user().expectAlert("SHA256").withInformativeText(kEmptySha256).press("Cancel");
    app().getFileInformation(request("SHA256", {file}));
    user().expectOpenPanel().cancel();
    app().getFileInformation(request("SHA256", {writeFile("Elsewhere/b.txt", "")}));
}

}  // namespace
}  // namespace menuvia::testing
