// pbcopy and pbpaste: the person's view of the session's pasteboards, byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/pasteboard.h"
#include "tests/support/temp_session.h"

namespace {

namespace fs = std::filesystem;

class PasteboardToolsTest : public menuvia::testing::SessionTest {
  protected:
    // Runs the tool with standard input from a file and returns its standard output.
    std::string run(const std::string& tool, const std::string& arguments,
                    const std::string& input = {}) {
        // The input and output files sit under the session root, and each call overwrites both, so
        // a previous run's output can't leak into the next.
        const fs::path in = session_.root() / "in";
        const fs::path out = session_.root() / "out";
        // The temporary stream is closed at the end of this statement, before the tool starts. An
        // empty input gives an empty file.
        std::ofstream(in, std::ios::binary) << input;
        // The tool and file paths are single-quoted for the shell, but the arguments are not, so
        // "--pasteboard find" splits into two words.
        const std::string command = "'" + std::string(MENUVIA_TOOLS_DIR) + "/" + tool + "' " +
                                    arguments + " < '" + in.string() + "' > '" + out.string() + "'";
        // The raw std::system result is 0 only when the shell ran and the tool exited with 0.
        status_ = std::system(command.c_str());
        std::ifstream file(out, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }
    int status_ = -1;
};

TEST_F(PasteboardToolsTest, WhatIsCopiedIsPastedByteForByte) {
    // The third text is built with an explicit length of 13 so that its two high bytes are kept.
    // The empty last text checks that copying nothing replaces the previous text.
    const std::string texts[] = {"/Users/me/Pictures/photo one.png", "line one\nline two\n",
                                 std::string("not utf-8: \xff\xfe", 13), ""};
    for (const auto& text : texts) {
        run("pbcopy", "", text);
        ASSERT_EQ(status_, 0);
        EXPECT_EQ(platform::Pasteboard::general().string(), text);
        EXPECT_EQ(run("pbpaste", ""), text);
    }
}

TEST_F(PasteboardToolsTest, ANamedPasteboardAndTheTypesOfEveryItem) {
    run("pbcopy", "--pasteboard find", "needle");
    EXPECT_EQ(platform::Pasteboard::named("find").string(), "needle");
    EXPECT_EQ(run("pbpaste", "--pasteboard find"), "needle");

    auto general = platform::Pasteboard::general();
    general.clearContents();
    general.writeURLs({"file:///a.txt", "file:///b.txt"});
    EXPECT_EQ(run("pbpaste", ""), "") << "file URLs are no text";
    EXPECT_EQ(run("pbpaste", "--types"),
              "item 1: public.file-url (13 bytes)\nitem 2: public.file-url (13 bytes)\n");
}

}  // namespace
