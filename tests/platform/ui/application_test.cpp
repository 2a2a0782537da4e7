// The application object: launch, termination, activation, reopening and the window order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/agent_checks.h"

namespace {

using namespace platform::ui;

// Records each delegate callback it receives, in order, as a short string. Its two flags let a
// test decide whether termination is allowed and whether closing the last window ends the
// application.
class RecordingDelegate : public ApplicationDelegate {
  public:
    std::vector<std::string> calls;
    bool allowTermination = true;
    bool terminateAfterLastWindow = false;

    void applicationWillFinishLaunching() override { calls.emplace_back("willFinish"); }
    void applicationDidFinishLaunching() override { calls.emplace_back("didFinish"); }
    // Records whether reopen came with a visible window, and always agrees to handle it.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override {
        calls.push_back(hasVisibleWindows ? "reopen visible" : "reopen none");
        return true;
    }
    bool applicationShouldTerminateAfterLastWindowClosed() override {
        return terminateAfterLastWindow;
    }
    bool applicationShouldTerminate() override {
        calls.emplace_back("shouldTerminate");
        return allowTermination;
    }
    void applicationWillTerminate() override { calls.emplace_back("willTerminate"); }
    bool applicationOpenFile(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
};

// Application::shared() is one shared object, so the recording delegate is set on it again in each
// test's SetUp.
class ApplicationTest : public menuvia::testing::SessionTest {
  protected:
    void SetUp() override { application.setDelegate(&delegate); }
    Application& application = Application::shared();
    RecordingDelegate delegate;
};

// run launches the application and then turns the main run loop. The posted terminate runs inside
// the loop, and run returns 0 once the application has terminated. Launch and termination reach
// the delegate and the observer once each.
TEST_F(ApplicationTest, RunLaunchesOnceAndReturnsAfterTermination) {
    int observed = 0;
    application.addTerminationObserver([&observed] { ++observed; });
    platform::RunLoop::main().post([this] { application.terminate(); });
    EXPECT_EQ(application.run(), 0);
    application.finishLaunching();  // a second time does nothing
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"willFinish", "didFinish",
                                                        "shouldTerminate", "willTerminate"}));
    EXPECT_TRUE(application.isTerminated());
    EXPECT_EQ(observed, 1);
    application.terminate();  // already ended: nobody is told again
    EXPECT_EQ(observed, 1);
}

// A refused termination leaves the application running and notifies no observer. An observer
// removed by its id is not called on the later termination either, so the count stays 0.
TEST_F(ApplicationTest, DelegateCanRefuseTermination) {
    delegate.allowTermination = false;
    int observed = 0;
    const auto id = application.addTerminationObserver([&observed] { ++observed; });
    application.terminate();
    EXPECT_FALSE(application.isTerminated());
    delegate.allowTermination = true;
    application.removeTerminationObserver(id);
    application.terminate();
    EXPECT_TRUE(application.isTerminated());
    EXPECT_EQ(observed, 0);
}

// orderedWindows lists the front window first. "other" was ordered front after "preferences", so
// it comes first. orderFront alone does not take key status, so "preferences" stays key.
TEST_F(ApplicationTest, WindowsOrderKeyAndLastWindowClosing) {
    Window preferences(Rect{0, 0, 600, 400}, "Preferences");
    Window other(Rect{0, 0, 100, 100}, "Other");
    preferences.makeKeyAndOrderFront();
    other.orderFront();
    EXPECT_EQ(application.orderedWindows(), (std::vector<Window*>{&other, &preferences}));
    EXPECT_TRUE(preferences.isKeyWindow());
    other.makeKeyAndOrderFront();
    EXPECT_TRUE(other.isKeyWindow());
    // Closing the key window passes key status to the next window in the order.
    other.close();
    EXPECT_TRUE(preferences.isKeyWindow());  // the next window takes the keyboard
    preferences.close();
    EXPECT_EQ(application.keyWindow(), nullptr);
    EXPECT_FALSE(application.isTerminated());  // the delegate keeps the application running

    // Once the delegate asks for termination after the last window, closing the only window ends
    // the application.
    delegate.terminateAfterLastWindow = true;
    preferences.makeKeyAndOrderFront();
    preferences.performClose();
    EXPECT_TRUE(application.isTerminated());
}

// Destroying a window removes it from the order and clears the key window, so neither one still
// refers to the destroyed window.
TEST_F(ApplicationTest, DestroyedWindowLeavesTheOrder) {
    auto window = std::make_unique<Window>();
    window->makeKeyAndOrderFront();
    window.reset();
    EXPECT_TRUE(application.orderedWindows().empty());
    EXPECT_EQ(application.keyWindow(), nullptr);
}

// The four calls raise the activation count to 3. The delegate hears reopen first without a
// visible window, then with one, and then the opened path.
TEST_F(ApplicationTest, ActivationReopenAndOpenFile) {
    Window window;
    application.activate(true);
    EXPECT_TRUE(application.isActive());
    EXPECT_TRUE(application.reopen());
    window.makeKeyAndOrderFront();
    application.reopen();
    EXPECT_TRUE(application.openFile("/tmp/action.plist"));
    EXPECT_EQ(application.activationCount(), 3);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"reopen none", "reopen visible",
                                                        "open /tmp/action.plist"}));
}

// resetSession makes the shared application forget its termination, its active state and its
// delegate.
TEST_F(ApplicationTest, FreshSessionForgetsTheApplicationState) {
    application.activate();
    application.terminate();
    platform::resetSession();
    EXPECT_FALSE(application.isTerminated());
    EXPECT_FALSE(application.isActive());
    EXPECT_EQ(application.delegate(), nullptr);
}

// An agent that answers later, from the run loop, as a person at a terminal does.
class LaterAgent : public UserAgent {
  public:
    // Presses the button at index 1, the second button, only when the run loop next turns, after
    // answerAlert has already returned.
    void answerAlert(Alert& alert) override {
        platform::RunLoop::main().post([&alert] { alert.pressButton(std::size_t{1}); });
    }
    void answerPrompt(Prompt&) override {}
    // Returning true makes the modal run keep turning the run loop while it waits for the posted
    // answer.
    bool answersLater() const override { return true; }
};

// The modal run turns the main loop, so both the task posted earlier and the delayed button press
// run. When it returns, no modal prompt is left.
TEST_F(ApplicationTest, ModalRunKeepsTheRunLoopTurningForALaterAnswer) {
    ScopedUserAgent installed(std::make_shared<LaterAgent>());
    bool otherWorkRan = false;
    platform::RunLoop::main().post([&otherWorkRan] { otherWorkRan = true; });
    Alert alert;
    alert.setMessageText("later");
    alert.addButton("OK");
    alert.addButton("Cancel");
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    EXPECT_TRUE(otherWorkRan);
    EXPECT_EQ(application.modalPrompt(), nullptr);
}

// This agent never presses a button. The terminate it posts ends the waiting modal run with
// kModalResponseAbort.
TEST_F(ApplicationTest, TerminationEndsAWaitingModalRun) {
    class SilentAgent : public LaterAgent {
      public:
        void answerAlert(Alert&) override {
            platform::RunLoop::main().post([] { Application::shared().terminate(); });
        }
    };
    ScopedUserAgent installed(std::make_shared<SilentAgent>());
    Alert alert;
    alert.setMessageText("never answered");
    EXPECT_EQ(alert.runModal(), kModalResponseAbort);
    EXPECT_TRUE(application.isTerminated());
}

// The agent returns without answering and does not answer later, so the alert is dismissed as its
// second button, "Cancel" here.
TEST_F(ApplicationTest, AgentThatLeavesAPromptUnansweredGetsItDismissed) {
    class ForgetfulAgent : public UserAgent {
      public:
        void answerPrompt(Prompt&) override {}
    };
    ScopedUserAgent installed(std::make_shared<ForgetfulAgent>());
    Alert alert;
    alert.setMessageText("forgotten");
    alert.addButton("OK");
    alert.addButton("Cancel");
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
}

}  // namespace
