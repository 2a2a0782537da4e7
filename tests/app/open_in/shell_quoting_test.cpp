/*
 * Checks the shell quoting helpers three ways: each word quoted by shellQuoted comes back from
 * /bin/sh byte for byte, the exact quoted forms of one word and of a detached command line are
 * fixed, and doShellScriptEvent fills the script-handler event's fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/script_runner_bridge.h"
#include "platform/task.h"

namespace menuvia {
namespace {

// What the shell makes of the quoted word must be the word itself.
std::string echoedByShell(const std::string& word) {
    platform::TaskOptions options;
    options.captureOutput = true;
    // The format '%s' prints the argument with no newline added, so the captured output equals the
    // word itself and an empty word gives empty output.
    const auto result =
        platform::runTask("/bin/sh", {"-c", "printf '%s' " + shellQuoted(word)}, options);
    return result.standardOutput;
}

TEST(ShellQuotingTest, EveryWordReachesTheShellAsOneUnchangedWord) {
    // The words cover spaces, quotes, command substitution, separators, a newline, a leading dash,
    // a glob, the empty word and bytes above ASCII.
    for (const std::string word :
         {"plain", "a b", "it's", "''", "$(touch x)", "`id`", "a;b", "a|b", "line\nbreak", "-n",
          "\\'\\", "*", "", "caf\xc3\xa9", "\xff\xfe"}) {
        EXPECT_EQ(echoedByShell(word), word);
    }
}

TEST(ShellQuotingTest, SingleQuotesAreClosedEscapedAndReopened) {
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(detachedShellCommand({"/A b/Tabby", "open", "/x"}),
              "'/A b/Tabby' 'open' '/x' >/dev/null 2>&1 &");
}

TEST(ShellQuotingTest, TheHandlerCallIsTheScriptSubroutineEvent) {
    const auto event = doShellScriptEvent("echo");
    EXPECT_EQ(event.eventClass, platform::fourCharCode("ascr"));
    EXPECT_EQ(event.eventID, platform::fourCharCode("psbr"));
    EXPECT_EQ(event.subroutineName, "doShellScript");
    EXPECT_EQ(event.arguments, std::vector<std::string>{"echo"});
    EXPECT_EQ(event.returnID, -1);
    EXPECT_EQ(event.transactionID, 0);
}

}  // namespace
}  // namespace menuvia
