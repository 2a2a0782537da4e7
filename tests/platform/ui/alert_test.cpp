// Alerts answered by a scripted person: modal runs, sheets with a suppression box, text-field
// accessories, and what happens to alerts nobody expected.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/agent_checks.h"

namespace {

using namespace platform::ui;
using menuvia::testing::agentSatisfied;
using menuvia::testing::hasFailure;

// The base fixture installs agent_ through ScopedUserAgent, so every alert a test shows is
// answered from agent_'s script.
class AlertTest : public menuvia::testing::ScriptedSessionTest {};

// kTip is both the alert's message and the text expectAlert matches on.
constexpr const char* kTip = "The menu can now be opened on its own. See the website.";

// Held by shared_ptr because a sheet begun on an alert not owned that way ends aborted, as the
// unshared-alert test shows.
std::shared_ptr<Alert> tipAlert() {
    auto alert = std::make_shared<Alert>();
    alert->setMessageText(kTip);
    alert->setShowsSuppressionButton(true);
    alert->suppressionButton().setTitle("Don't remind me next time");
    alert->addButton("OK");
    alert->addButton("Cancel");
    return alert;
}

TEST_F(AlertTest, ButtonsAnswerInTheOrderTheyWereAdded) {
    Alert alert;
    alert.setMessageText("Warm reminder");
    EXPECT_EQ(alert.addButton("OK").tag(), kAlertFirstButtonReturn);
    EXPECT_EQ(alert.addButton("Cancel").tag(), kAlertSecondButtonReturn);
    EXPECT_EQ(alert.addButton("Later").tag(), kAlertThirdButtonReturn);
    // The first button takes Return as its key equivalent and the second becomes the escape
    // button, which is what unexpected alerts are cancelled with elsewhere in this file.
    EXPECT_EQ(alert.buttons()[0]->keyEquivalent(), "\r");
    EXPECT_EQ(alert.escapeButton(), alert.buttons()[1].get());

    // Expectations are used in order, one per runModal; press takes a 1-based number or a title.
    agent_->expectAlert("Warm reminder").press(3);
    agent_->expectAlert("Warm reminder").press("Cancel");
    EXPECT_EQ(alert.runModal(), kAlertThirdButtonReturn);
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(AlertTest, AlertWithoutButtonsGetsOk) {
    Alert alert;
    alert.setMessageText("Done");
    agent_->expectAlert("Done").press("OK");
    // runModal adds an OK button to an alert that has none, so it ends with exactly one.
    EXPECT_EQ(alert.runModal(), kAlertFirstButtonReturn);
    ASSERT_EQ(alert.buttons().size(), 1u);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(AlertTest, InformativeTextMustMatchWhenExpected) {
    Alert alert;
    alert.setMessageText("SHA256");
    alert.setInformativeText("e3b0c442");
    alert.addButton("Copy");
    alert.addButton("Cancel");

    agent_->expectAlert("SHA256").withInformativeText("something else").press(1);
    // The informative text does not match, so the alert counts as unexpected and is cancelled
    // through its escape button, giving the second return; the expectation stays unmet.
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);  // unexpected: Escape presses Cancel
    EXPECT_TRUE(hasFailure(*agent_, "unexpected alert \"SHA256\" informative \"e3b0c442\""));
    ASSERT_EQ(agent_->unmet().size(), 1u);
    EXPECT_NE(agent_->unmet()[0].find("something else"), std::string::npos);
}

// tick is whether the person ticks the suppression box, button the 1-based button pressed and
// response the answer the completion must receive.
struct SheetCase {
    const char* name;
    bool tick;
    int button;
    ModalResponse response;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SheetCase& c, std::ostream* out) {
    *out << c.name;
}

class TipSheetTest : public AlertTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(TipSheetTest, SheetCompletesFromTheRunLoopWithButtonAndBox) {
    const SheetCase& c = GetParam();
    Window preferences(Rect{0, 0, 600, 400}, "Preferences");
    preferences.makeKeyAndOrderFront();
    auto alert = tipAlert();
    agent_->expectAlert(kTip).shownAs(Presentation::Sheet).tickSuppression(c.tick).press(c.button);

    std::optional<ModalResponse> answer;
    bool tickedAtCompletion = false;
    alert->beginSheetModalForWindow(preferences, [&](ModalResponse response) {
        answer = response;
        // Reading the box inside the completion shows the tick is applied before the handler runs.
        tickedAtCompletion = alert->suppressionButton().isOn();
    });
    // Like the desktop: the call returns at once and the person answers later.
    EXPECT_EQ(preferences.attachedSheet(), alert.get());
    EXPECT_TRUE(alert->isShowing());
    EXPECT_FALSE(answer.has_value());

    // The scripted answer and the completion both happen while the main run loop drains.
    drain();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.response);
    EXPECT_EQ(tickedAtCompletion, c.tick);
    // Completing the sheet detaches it from the window.
    EXPECT_EQ(preferences.attachedSheet(), nullptr);
    EXPECT_TRUE(agentSatisfied(*agent_));
    ASSERT_EQ(agent_->shown().size(), 1u);
    EXPECT_EQ(agent_->shown()[0].presentation, Presentation::Sheet);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TipSheetTest,
    ::testing::Values(SheetCase{"OkTicked", true, 1, kAlertFirstButtonReturn},
                      SheetCase{"OkUnticked", false, 1, kAlertFirstButtonReturn},
                      SheetCase{"CancelTicked", true, 2, kAlertSecondButtonReturn}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AlertTest, SheetCompletionRunsAfterTheCodeThatAnswered) {
    Window window(Rect{0, 0, 300, 200});
    auto alert = tipAlert();
    std::vector<std::string> order;
    // then() runs a custom step; pressButton takes a 0-based index, so 0 is OK.
    agent_->expectAlert(kTip).then([&order](Prompt& prompt) {
        dynamic_cast<Alert&>(prompt).pressButton(std::size_t{0});
        order.emplace_back("answered");
    });
    alert->beginSheetModalForWindow(window,
                                    [&](ModalResponse) { order.emplace_back("completion"); });
    drain();
    // The completion is queued rather than run inside pressButton, so "answered" is recorded
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"answered", "completion"}));
}

TEST_F(AlertTest, SheetsOnOneWindowShowOneAfterAnother) {
    Window window(Rect{0, 0, 300, 200});
    auto first = tipAlert();
    auto second = std::make_shared<Alert>();
    second->setMessageText("second");
    agent_->expectAlert(kTip).press(1);
    agent_->expectAlert("second").press(1);

    std::vector<std::string> order;
    first->beginSheetModalForWindow(window, [&](ModalResponse) { order.push_back("first"); });
    second->beginSheetModalForWindow(window, [&](ModalResponse) { order.push_back("second"); });
    // While the first sheet is attached the second waits; one drain then shows and completes both
    // in the order they were begun.
    EXPECT_EQ(window.attachedSheet(), first.get());
    drain();
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(AlertTest, SheetOfAClosedWindowEndsAborted) {
    auto window = std::make_unique<Window>(Rect{0, 0, 300, 200});
    auto alert = tipAlert();
    std::optional<ModalResponse> answer;
    alert->beginSheetModalForWindow(*window, [&](ModalResponse response) { answer = response; });
    // The window is destroyed before the run loop can show the sheet, so the completion gets abort
    // and the agent never sees the alert.
    window.reset();
    drain();
    EXPECT_EQ(answer, kModalResponseAbort);
    EXPECT_TRUE(agent_->shown().empty());  // never shown: the window went first
}

TEST_F(AlertTest, SheetOfAnUnsharedAlertEndsAbortedInsteadOfDangling) {
    Window window(Rect{0, 0, 300, 200});
    Alert alert;
    alert.setMessageText("kept on the stack");
    std::optional<ModalResponse> answer;
    // The alert lives on the stack, not in a shared_ptr, so its sheet is never shown: the
    // completion gets abort and the window keeps no sheet.
    alert.beginSheetModalForWindow(window, [&](ModalResponse response) { answer = response; });
    drain();
    EXPECT_EQ(answer, kModalResponseAbort);
    EXPECT_EQ(window.attachedSheet(), nullptr);
}

TEST_F(AlertTest, BeginningAShowingAlertAgainEndsTheSecondAborted) {
    Window window(Rect{0, 0, 300, 200});
    auto alert = tipAlert();
    agent_->expectAlert(kTip).press(1);
    std::vector<ModalResponse> answers;
    alert->beginSheetModalForWindow(window, [&](ModalResponse r) { answers.push_back(r); });
    alert->beginSheetModalForWindow(window, [&](ModalResponse r) { answers.push_back(r); });
    drain();
    // The second begin on an already showing alert is answered with abort, and that abort arrives
    // before the first sheet's real answer.
    EXPECT_EQ(answers, (std::vector<ModalResponse>{kModalResponseAbort, kAlertFirstButtonReturn}));
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// typed is null when nothing is typed; finalText is what the field must hold after the alert ends.
struct NameCase {
    const char* name;
    int button;
    const char* typed;
    ModalResponse response;
    const char* finalText;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.name;
}

class NameAlertTest : public AlertTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameAlertTest, TextFieldAccessoryTakesTheTypedName) {
    const NameCase& c = GetParam();
    Alert alert;
    alert.setMessageText("Please give this directory a name:");
    alert.addButton("OK");
    alert.addButton("Cancel");
    auto field = std::make_shared<TextField>(Rect{0, 0, 220, 20});
    field->setStringValue("~/Projects");
    alert.setAccessoryView(field);
    alert.window().setInitialFirstResponder(field.get());

    Expectation& expectation = agent_->expectAlert("Please give this directory a name:");
    // Typing is scripted only when the case gives text, so "KeptAndOk" leaves "~/Projects" in
    // place.
    if (c.typed != nullptr) {
        expectation.type(c.typed);
    }
    expectation.press(c.button);

    EXPECT_EQ(alert.runModal(), c.response);
    // Cancel does not restore the field: "TypedAndCancel" still ends with "x".
    EXPECT_EQ(field->stringValue(), c.finalText);
    EXPECT_EQ(alert.window().initialFirstResponder(), field.get());
    EXPECT_TRUE(agentSatisfied(*agent_));
    // The agent's description of the shown alert records the field's value before typing.
    EXPECT_NE(agent_->shown().at(0).description.find("text field \"~/Projects\""),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NameAlertTest,
    ::testing::Values(NameCase{"TypedAndOk", 1, "Projects", kAlertFirstButtonReturn, "Projects"},
                      NameCase{"KeptAndOk", 1, nullptr, kAlertFirstButtonReturn, "~/Projects"},
                      NameCase{"TypedAndCancel", 2, "x", kAlertSecondButtonReturn, "x"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(AlertTest, StepsThatCannotBeDoneAreFailuresAndTheAlertIsCancelled) {
    struct Case {
        const char* name;
        std::function<void(Expectation&)> steps;
        const char* failure;
    };
    const Case cases[] = {
        {"NoSuchButton", [](Expectation& e) { e.press(3); }, "has no button 3"},
        {"NoSuchTitle", [](Expectation& e) { e.press("Later"); }, "has no button \"Later\""},
        {"NoBox", [](Expectation& e) { e.tickSuppression(); }, "shows no suppression box"},
        {"NoField", [](Expectation& e) { e.type("x"); }, "has no text field"},
        {"PanelStep", [](Expectation& e) { e.choose("/tmp"); }, "only open panels"},
        {"AfterAnswer", [](Expectation& e) { e.press(1).press(2); }, "already answered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own agent and installation so failures from one case cannot count for
        // another.
        auto agent = std::make_shared<ScriptedUserAgent>();
        ScopedUserAgent installed(agent);
        Alert alert;
        alert.setMessageText("Warm reminder");
        alert.addButton("OK");
        alert.addButton("Cancel");
        c.steps(agent->expectAlert("Warm reminder"));
        const ModalResponse response = alert.runModal();
        EXPECT_TRUE(hasFailure(*agent, c.failure)) << agent->report();
        // In "AfterAnswer" the first press(1) succeeds and gives the first button, so only the
        // other cases end through Escape.
        if (std::string(c.name) != "AfterAnswer") {
            EXPECT_EQ(response, kAlertSecondButtonReturn);  // cancelled through Escape
        }
    }
}

TEST_F(AlertTest, DisabledButtonCannotBePressed) {
    Alert alert;
    alert.setMessageText("m");
    alert.addButton("OK").setEnabled(false);
    alert.addButton("Cancel");
    // Pressing the disabled OK fails with a "disabled" failure, and the alert is cancelled through
    // Cancel, its escape button.
    agent_->expectAlert("m").press(1);
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    EXPECT_TRUE(hasFailure(*agent_, "disabled"));
}

TEST_F(AlertTest, UnexpectedAlertWithoutEscapeButtonEndsAborted) {
    Alert alert;
    alert.setMessageText("Warm reminder");
    alert.setInformativeText("Enabling this feature requires a permission");
    alert.addButton("OK");
    // With one button there is no escape button to cancel through, so the unexpected alert ends
    // with abort and exactly one failure.
    EXPECT_EQ(alert.runModal(), kModalResponseAbort);
    ASSERT_EQ(agent_->failures().size(), 1u);
    EXPECT_NE(agent_->failures()[0].find("unexpected alert \"Warm reminder\""), std::string::npos);
    EXPECT_NE(agent_->failures()[0].find("nothing more was expected"), std::string::npos);
    EXPECT_FALSE(agent_->satisfied());
}

TEST_F(AlertTest, CustomStepSeesTheAlert) {
    Alert alert;
    alert.setMessageText("m");
    alert.addButton("A");
    alert.addButton("B");
    std::string seen;
    agent_->expectAlert("m").then([&seen](Prompt& prompt) {
        auto& shown = dynamic_cast<Alert&>(prompt);
        seen = shown.buttons()[1]->title();
        // The step receives the alert as a Prompt; index 1 of the 0-based pressButton is B, the
        // second return.
        shown.pressButton(std::size_t{1});
    });
    EXPECT_EQ(alert.runModal(), kAlertSecondButtonReturn);
    EXPECT_EQ(seen, "B");
}

}  // namespace
