// The programs' command lines: help and version print and start nothing, a mistyped word is an
// error that names it, and every tool answers --version.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/locations.h"
#include "tests/app/support/app_processes.h"

namespace menuvia {
namespace {

namespace fs = std::filesystem;
using testing::kProcessTimeout;

// status stays -1 unless exitStatus reports otherwise; output joins standard output and error in
// one string.
struct Outcome {
    int status = -1;
    std::string output;  // standard output and error
};

// finish waits up to kProcessTimeout and yields the collected lines. Each line gets a newline, so
// the searches below may also match across lines. The status is read only after finish.
Outcome run(const std::string& program, const std::vector<std::string>& arguments,
            const testing::ChildProcess::Environment& environment = {}) {
    testing::ChildProcess child(program, arguments, environment);
    Outcome outcome;
    for (const auto& line : child.finish(kProcessTimeout)) {
        outcome.output += line + "\n";
    }
    outcome.status = child.exitStatus();
    return outcome;
}

class CommandLineTest : public testing::AppProcessTest {
  protected:
    // The bytes of both stores of MenuviaPro (empty for one that does not exist).
    static std::string stores() {
        const auto folder = platform::locations::preferencesFolder();
        std::string bytes;
        for (const char* domain : {"cn.orvane.MenuviaPro", "Q7RX2MZP9K.group.cn.orvane.Menuvia"}) {
            std::ifstream file(folder / (std::string(domain) + ".plist"), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(file), {}) + "\n--\n";
        }
        return bytes;
    }

    // The service program sits inside the bundle's PlugIns folder, not beside the main program.
    static std::string serviceExecutable() {
        return bundlePath() +
               "/Contents/PlugIns/MenuviaService.service/Contents/MacOS/MenuviaService";
    }
};

TEST_F(CommandLineTest, HelpAndVersionPrintAndStartNothing) {
    const auto before = stores();
    // Help must mention the --answers option and the DOCUMENT argument.
    const auto help = run(menuviaProExecutable(), {"--help"});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_NE(help.output.find("--answers"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("DOCUMENT"), std::string::npos) << help.output;

    const auto version = run(menuviaProExecutable(), {"--version"});
    EXPECT_EQ(version.status, 0) << version.output;
    // rfind with position 0 only checks the start, so the output must begin with the program name
    // and a space.
    EXPECT_EQ(version.output.rfind("MenuviaPro ", 0), 0U) << version.output;

    // Neither seeded a store, started the service nor came to listen.
    EXPECT_EQ(stores(), before);
    // No service process may be running, and the main program must not have logged that it
    // listens.
    EXPECT_TRUE(runningPids(testing::kServiceIdentifier).empty());
    EXPECT_FALSE(findLog("MenuviaPro", "listening for requests").has_value());
}

TEST_F(CommandLineTest, AMistypedWordIsAnErrorNamingIt) {
    const auto before = stores();
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    };
    // Each wrong command line must exit with 2 and name the word at fault. That word is the
    // unknown option, the stray value, or the option whose file is missing.
    const std::vector<Case> cases = {
        {{"--bogus"}, "--bogus"},
        {{"--user-agent", "robot"}, "robot"},
        {{"--answers"}, "--answers"},
    };
    for (const auto& [arguments, named] : cases) {
        const auto outcome = run(menuviaProExecutable(), arguments);
        EXPECT_EQ(outcome.status, 2) << named << ": " << outcome.output;
        EXPECT_NE(outcome.output.find(named), std::string::npos) << outcome.output;
    }
    EXPECT_EQ(stores(), before);

    // The service program treats an unknown option the same way, exit 2 with the option named.
    const auto service = run(serviceExecutable(), {"--bogus"});
    EXPECT_EQ(service.status, 2) << service.output;
    EXPECT_NE(service.output.find("--bogus"), std::string::npos) << service.output;
}

TEST_F(CommandLineTest, AMissingDocumentIsNamedAsMissing) {
    const std::string missing = home() + "/no such action.plist";
    // The missing document must be named with the system's no-such-file reason, and nothing may
    // then try to read it.
    auto application = startMenuviaPro({missing});
    ASSERT_TRUE(waitForLog("MenuviaPro", "cannot open " + missing + ": No such file"));
    // Nothing went on to read it: no refusal by the sandbox, no failed read.
    EXPECT_FALSE(findLog("MenuviaPro", "deny file-read").has_value());
    EXPECT_FALSE(findLog("MenuviaPro", "cannot read the action file").has_value());
}

// The person's tool says when what was asked cannot be done, instead of printing success.
TEST_F(CommandLineTest, TheDesktopToolFailsClearly) {
    // MENUVIA_TOOLS_DIR is set at build time to the folder holding the helper tools.
    const std::string desktop = std::string(MENUVIA_TOOLS_DIR) + "/desktop";
    const std::string missing = home() + "/Pictures/none.png";
    // Selecting a missing item must exit with 1 and a message, instead of reporting success.
    const auto select = run(desktop, {"select", missing});
    EXPECT_EQ(select.status, 1) << select.output;
    EXPECT_NE(select.output.find("cannot select " + missing + ": no such item"), std::string::npos)
        << select.output;

    const std::vector<std::vector<std::string>> commands = {
        {"session"}, {"middle-click", "10", "10"}, {"trust"}};
    for (const auto& command : commands) {
        // With the session bus variable removed, each of these commands must exit with 1 and say
        // that there is no session bus.
        const auto outcome = run(desktop, command, {{"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
        EXPECT_EQ(outcome.status, 1) << command.front() << ": " << outcome.output;
        EXPECT_NE(outcome.output.find("desktop: no session bus"), std::string::npos)
            << outcome.output;
    }
}

TEST_F(CommandLineTest, EveryProgramAndToolAnswersVersion) {
    const std::string tools = MENUVIA_TOOLS_DIR;
    // Each entry pairs a program with the name, followed by a space, that its --version output
    // must begin with.
    const std::vector<std::pair<std::string, std::string>> programs = {
        {serviceExecutable(), "MenuviaService "},
        {tools + "/desktop", "desktop "},
        {tools + "/services", "services "},
        {tools + "/open", "open "},
        {tools + "/sips", "sips "},
        {tools + "/iconutil", "iconutil "},
        {tools + "/say", "say "},
        {tools + "/mv", "mv "},
        {tools + "/rm", "rm "},
        {tools + "/pbcopy", "pbcopy "},
        {tools + "/pbpaste", "pbpaste "},
    };
    for (const auto& [program, name] : programs) {
        const auto outcome = run(program, {"--version"});
        EXPECT_EQ(outcome.status, 0) << program << ": " << outcome.output;
        EXPECT_EQ(outcome.output.rfind(name, 0), 0U) << program << ": " << outcome.output;
    }
}

}  // namespace
}  // namespace menuvia
