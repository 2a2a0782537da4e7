// Documents opened with a running application arrive from the desktop; only a process of the
// same user and session may send them, and each opens no more than itself to the sandbox.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/notify.h"
#include "platform/sandbox.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/workspace.h"
#include "tests/platform/desktop/desktop_fixture.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {
namespace {

namespace fs = std::filesystem;

class OpenedDocumentsTest : public DesktopTest {
  protected:
    void SetUp() override {
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus == nullptr || *bus == '\0') {
            GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
        }
        document_ = session_.writeFile("Work/Notes/plan.plist", "<plist/>");
        sibling_ = session_.writeFile("Work/Notes/other.txt", "private");
        platform::enterSandbox({"cn.example.documents", {}});
        platform::observeOpenedDocuments(
            [this](const std::string& path) { opened_.push_back(path); });
    }

    // Another process sends this one the open-documents message, naming a desktop session.
    int send(const std::string& session, const std::vector<std::string>& paths) {
        std::vector<std::string> arguments{"open-documents", std::to_string(::getpid()), session};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        return runHelper(arguments).exitStatus;
    }

    static std::string thisSession() { return platform::sim::sessionStateFolder().string(); }

    fs::path document_;
    fs::path sibling_;
    std::vector<std::string> opened_;
};

TEST_F(OpenedDocumentsTest, AFileFromThisSessionOpensAndNothingAroundIt) {
    const std::string folder = document_.parent_path().string();
    ASSERT_EQ(send(thisSession(), {document_.string(), folder}), 0);
    ASSERT_TRUE(runUntil([this] { return opened_.size() == 2; }));
    EXPECT_EQ(opened_, (std::vector<std::string>{document_.string(), folder}));
    EXPECT_TRUE(platform::sandboxAllowsReading(document_.string()));
    // The folder named beside it is no document: it opens nothing below it.
    EXPECT_FALSE(platform::sandboxAllowsReading(sibling_.string()));
    EXPECT_FALSE(platform::sandboxAllowsWriting(folder + "/new.txt"));
}

TEST_F(OpenedDocumentsTest, AMessageNamingAnotherDesktopSessionOpensNothing) {
    platform::log::Capture capture;
    ASSERT_EQ(send(session_.root().string() + "/another/desktop", {document_.string(), "/"}), 0);
    ASSERT_TRUE(runUntil([&capture] { return capture.contains("refused documents"); }));
    EXPECT_TRUE(capture.contains("another desktop session"));
    EXPECT_TRUE(opened_.empty());
    EXPECT_FALSE(platform::sandboxAllowsReading(document_.string()));
}

// Another process keeps exchanging the document's folder with a link to a folder where the
// document's name is a folder of private files. Whatever the moment, the sandbox opens the
// document the person chose, never that folder.
class OpenedDocumentScopeTest : public SessionTest {};

TEST_F(OpenedDocumentScopeTest, AFolderSwappedOnTheWayNeverWidensTheGrant) {
    const auto document = session_.writeFile("Work/Notes/plan.txt", "<plist/>");
    const auto secret = session_.writeFile("Private/plan.txt/secret.txt", "private");
    const auto notes = document.parent_path();
    const auto link = session_.home() / "Work/Other";
    fs::create_directory_symlink(session_.home() / "Private", link);
    platform::enterSandbox({"cn.example.documents", {}});

    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!stop) {
            if (::renameat2(AT_FDCWD, notes.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) ==
                0) {
                ++swaps;
            }
        }
    });
    int opened = 0;
    for (int i = 0; i < 3000; ++i) {
        opened += platform::openDocumentToSandbox(document.string()) ? 1 : 0;
    }
    stop = true;
    swapper.join();

    EXPECT_GT(swaps, 1000) << "the folder was hardly exchanged; the run proves little";
    EXPECT_GT(opened, 0);
    EXPECT_FALSE(platform::sandboxAllowsReading(secret.string()));
    EXPECT_FALSE(platform::sandboxAllowsWriting((secret.parent_path() / "planted.txt").string()));
}

// The bus's word about the sender decides, never a claim inside the message.
TEST(NotificationSenderTest, OnlyThisUserInThisLoginSessionCounts) {
    const auto self = platform::NotificationSender::thisProcess();
    ASSERT_TRUE(self.processId && self.userId);
    struct Case {
        const char* name = nullptr;
        platform::NotificationSender sender;
        bool counts = false;
    };
    const Case cases[] = {
        {"this process", self, true},
        {"another process of this user and session", {1, self.userId, self.loginSession}, true},
        {"another user", {*self.processId, *self.userId + 1, self.loginSession}, false},
        {"another login session",
         {*self.processId, self.userId,
          self.loginSession ? std::optional<std::uint32_t>(*self.loginSession + 1)
                            : std::optional<std::uint32_t>(1)},
         false},
        {"a sender the bus could not name", {}, false},
        {"an unknown user", {*self.processId, std::nullopt, self.loginSession}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sender.isThisUserAndLoginSession(), c.counts);
    }
}

}  // namespace
}  // namespace menuvia::testing
