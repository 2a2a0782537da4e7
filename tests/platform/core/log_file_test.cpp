// Where the log goes: the program's file under the state folder, capped with one older file
// kept, shared by two processes of the program; the journal when one listens; the terminal
// when someone holds it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/support/environment_setting.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;
namespace log = platform::log;

// If the file does not exist, the stream fails at once and the result is empty, which the tests
// use to mean that nothing was written there.
std::vector<std::string> linesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The program name decides the file name, log-test.log, and it is put back to "menuvia" afterwards
// so that later tests see the usual name. expected() assumes the state folder is root/state.
class LogFileTest : public SessionTest {
  protected:
    LogFileTest() { log::setProgramName("log-test"); }
    ~LogFileTest() override { log::setProgramName("menuvia"); }
    fs::path expected() const { return session_.root() / "state" / "menuvia" / "log-test.log"; }

    // The log file variable is unset so the default path is used, and the journal is pointed at a
    // path where nothing listens; the journal test rebinds it for its own body only.
    EnvironmentSetting noLogFile_{"MENUVIA_LOG_FILE", std::nullopt};
    EnvironmentSetting noJournal_{"MENUVIA_JOURNAL_SOCKET",
                                  (fs::temp_directory_path() / "no-journal-here").string()};
};

TEST_F(LogFileTest, LinesGoToTheProgramsFileInTheStateFolder) {
    EXPECT_EQ(log::filePath(), expected());
    log::info("first {}", "line");
    log::warning("second line");
    const auto lines = linesOf(expected());
    ASSERT_EQ(lines.size(), 2u);
    // A line has two space-free fields, then name[pid], the level, ": " and the message; the file
    // must also be readable and writable by its owner alone.
    const std::regex shape(R"(^\S+ \S+ log-test\[\d+\] (info|warning): (.*)$)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, shape)) << lines[0];
    EXPECT_EQ(match[2], "first line");
    ASSERT_TRUE(std::regex_match(lines[1], match, shape)) << lines[1];
    EXPECT_EQ(match[1], "warning");
    EXPECT_EQ(fs::status(expected()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Numbered lines past twice the cap: the file and one older file remain, each under the cap,
// and the older one ends with the line just before the file's first.
TEST_F(LogFileTest, AFullFileIsKeptOnceAsTheOlderFile) {
    const std::string filler(900, 'x');
    // Each line is longer than 900 bytes, so 2*cap/900 lines already exceed twice the cap, and the
    // extra 100 ensure that at least two rotations happen.
    const int count = static_cast<int>(2 * log::kMaxFileBytes / filler.size()) + 100;
    for (int i = 0; i < count; ++i) {
        log::info("{} {}", i, filler);
    }
    const fs::path older = expected().string() + ".1";
    ASSERT_TRUE(fs::exists(older));
    EXPECT_FALSE(fs::exists(expected().string() + ".2"));
    EXPECT_LE(fs::file_size(expected()), log::kMaxFileBytes);
    EXPECT_LE(fs::file_size(older), log::kMaxFileBytes);
    // The number is the first token after the level's ": "; stoi stops at the space before the
    // filler.
    const auto number = [](const std::string& line) {
        const auto colon = line.find(": ");
        return std::stoi(line.substr(colon + 2));
    };
    const auto current = linesOf(expected());
    const auto before = linesOf(older);
    ASSERT_FALSE(current.empty());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(number(current.back()), count - 1);
    // The line numbers must run on without a gap across the rotation, so no line was lost or
    // duplicated at the switch.
    EXPECT_EQ(number(before.back()) + 1, number(current.front()));
}

// Two processes of one program write at once, across rotations: every line is whole.
TEST_F(LogFileTest, TwoProcessesShareTheFileLineByLine) {
    const std::string filler(500, 'y');
    // Each process writes about one cap's worth of lines, so together they cross a rotation while
    // both are writing.
    const int count = static_cast<int>(log::kMaxFileBytes / filler.size());
    // After the fork, parent and child both run the loop below and append to the same file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    for (int i = 0; i < count; ++i) {
        log::info("{} {} {}", child == 0 ? "child" : "parent", i, filler);
    }
    // _exit ends the child without running gtest teardown or destructors, which would otherwise
    // restore the program name and clean up the session beneath the parent.
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The whole-line match fails if writes from the two processes were interleaved or cut.
    const std::regex whole(R"(^\S+ \S+ log-test\[\d+\] info: (child|parent) \d+ y{500}$)");
    std::size_t lines = 0;
    for (const auto& file : {expected(), fs::path(expected().string() + ".1")}) {
        for (const auto& line : linesOf(file)) {
            EXPECT_TRUE(std::regex_match(line, whole)) << file << ": " << line.substr(0, 80);
            ++lines;
        }
    }
    // More lines than one process wrote must survive across the file and its older copy.
    EXPECT_GT(lines, static_cast<std::size_t>(count));
}

TEST_F(LogFileTest, WarningsAndErrorsReachTheJournalWhenOneListens) {
    const fs::path socketPath = session_.root() / "journal.socket";
    // A datagram socket bound at a path under the session stands in for the listening journal;
    // poll waits up to 5 seconds for the error's entry.
    const int journal = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(journal, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(journal, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const EnvironmentSetting listening("MENUVIA_JOURNAL_SOCKET", socketPath.string());

    log::info("not for the journal");
    log::error("cannot read \"{}\"", "two\nlines.txt");
    pollfd ready{journal, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 5000), 1);
    char buffer[4096];
    const ssize_t size = ::recv(journal, buffer, sizeof buffer, 0);
    ASSERT_GT(size, 0);
    const std::string entry(buffer, static_cast<std::size_t>(size));
    // PRIORITY=3 is the syslog level for errors.
    EXPECT_NE(entry.find("PRIORITY=3\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("SYSLOG_IDENTIFIER=log-test\n"), std::string::npos) << entry;
    // A message containing a newline must be sent in binary form: the field name, a newline, a
    // 64-bit little-endian length, the bytes and a newline. The message is shorter than 256 bytes,
    // so its length is one byte followed by seven zero bytes.
    const std::string message = "cannot read \"two\nlines.txt\"";
    std::string binary = "MESSAGE\n";
    binary += static_cast<char>(message.size());
    binary += std::string(7, '\0') + message + "\n";
    EXPECT_NE(entry.find(binary), std::string::npos) << entry;
    // The ordinary line sent nothing: the error's entry was the first and is the only one.
    EXPECT_EQ(::poll(&ready, 1, 200), 0);
    ::close(journal);
}

// Standard error, read back from a file it was pointed at while the test body ran.
class StandardErrorCapture {
  public:
    // The old standard error is kept with dup, the file is created or emptied through ofstream,
    // and then it is opened and put in place of descriptor 2.
    explicit StandardErrorCapture(const fs::path& file)
        : file_(file), saved_(::dup(STDERR_FILENO)) {
        std::ofstream(file).flush();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    // Standard error is restored before the file is read, so later writes do not land in the file
    // and everything written before is already there.
    std::string text() {
        restore();
        std::ifstream in(file_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    // Setting saved_ to -1 makes a second call do nothing, so the destructor is harmless after
    // text().
    void restore() {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            saved_ = -1;
        }
    }
    fs::path file_;
    int saved_;
};

// While the terminal is held, only the warning reaches the callback and nothing goes to standard
// error; the info line logged after release is printed. The file still gets all three lines.
TEST_F(LogFileTest, WhileTheTerminalIsHeldOnlyWarningsAndErrorsAreHandedOn) {
    std::vector<std::string> shown;
    StandardErrorCapture standardError(session_.root() / "stderr.txt");
    const auto token =
        log::holdTerminal([&shown](const std::string& line) { shown.push_back(line); });
    log::info("ordinary while held");
    log::warning("warning while held");
    log::releaseTerminal(token);
    log::info("ordinary after");
    const std::string printed = standardError.text();

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("warning: warning while held\n"), std::string::npos) << shown[0];
    EXPECT_EQ(printed.find("while held"), std::string::npos) << printed;
    EXPECT_NE(printed.find("info: ordinary after"), std::string::npos) << printed;
    const auto lines = linesOf(expected());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("ordinary while held"), std::string::npos);
}

// A value that counts how often a line is made of it.
struct Counted {
    int* formatted;
};

}  // namespace
}  // namespace menuvia::testing

template <>
struct fmt::formatter<menuvia::testing::Counted> : fmt::formatter<std::string_view> {
    // The counter is raised before "counted" is written in place of the value; the tests read
    // both.
    auto format(const menuvia::testing::Counted& counted, fmt::format_context& context) const {
        ++*counted.formatted;
        return fmt::formatter<std::string_view>::format("counted", context);
    }
};

namespace menuvia::testing {
namespace {

// Debug lines go to the file only when asked for, and to a capture always; a line that goes
// nowhere is not even made, so routine misses logged at that level cost next to nothing.
TEST_F(LogFileTest, DebugLinesAreMadeOnlyWhereTheyGo) {
    struct Case {
        std::optional<std::string> debugSetting;
        bool captured = false;
        bool made = false;
        bool inFile = false;
    };
    // Fields in order: MENUVIA_LOG_DEBUG, capture present, message built, line in file. When the
    // setting is unset or "0" and there is no capture, nothing is built; with a capture alone the
    // line is built but not written to the file; with "1" it goes to the file either way.
    const Case cases[] = {
        {std::nullopt, false, false, false},
        {"0", false, false, false},
        {std::nullopt, true, true, false},
        {"1", false, true, true},
        {"1", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.debugSetting.value_or("(unset)") + (c.captured ? " captured" : ""));
        // The file is removed in each round, so the line count below belongs to this case alone.
        fs::remove(expected());
        const EnvironmentSetting debug("MENUVIA_LOG_DEBUG", c.debugSetting);
        StandardErrorCapture standardError(session_.root() / "stderr.txt");
        std::optional<log::Capture> capture;
        if (c.captured) {
            capture.emplace();
        }
        int formatted = 0;
        log::debug("a miss: {}", Counted{&formatted});
        EXPECT_EQ(formatted, c.made ? 1 : 0);
        if (capture) {
            EXPECT_EQ(capture->lines(), std::vector<std::string>{"a miss: counted"});
        }
        const auto lines = linesOf(expected());
        EXPECT_EQ(lines.size(), c.inFile ? 1u : 0u);
        if (!lines.empty()) {
            EXPECT_TRUE(lines.front().ends_with(" debug: a miss: counted")) << lines.front();
        }
    }
}

}  // namespace
}  // namespace menuvia::testing
