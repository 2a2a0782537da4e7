/*
 * Answers prompts from a queue of expectations, for scripted runs. Each prompt shown is recorded
 * first and then compared with the front expectation. A match is answered by carrying out its
 * steps in order, through helpers that reach into alerts, panels, menus and accessory views. A
 * mismatch, a failed step or a prompt left open is recorded and the prompt is dismissed. report
 * later gathers the failures, the expectations never met and every shown prompt with its answer.
 */
#include "platform/ui/scripted_user_agent.h"

#include "accessory.h"
#include "describe_text.h"
#include "platform/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"

namespace platform::ui {
namespace {

// Alerts, save panels (including any class derived from them) and menus fill extra fields. Any
// other prompt records only its kind, presentation and description. For menus, buttons holds the
// item title paths.
PromptRecord recordOf(const Prompt& prompt) {
    PromptRecord record;
    record.kind = prompt.promptKind();
    record.presentation = prompt.presentation();
    record.description = prompt.describe();
    if (const auto* alert = dynamic_cast<const Alert*>(&prompt)) {
        record.messageText = alert->messageText();
        record.informativeText = alert->informativeText();
        for (const auto& button : alert->buttons()) {
            record.buttons.push_back(button->title());
        }
    } else if (const auto* panel = dynamic_cast<const SavePanel*>(&prompt)) {
        record.messageText = panel->message();
        record.title = panel->title();
    } else if (const auto* menu = dynamic_cast<const Menu*>(&prompt)) {
        record.buttons = menu->titlePaths();
        record.menuTree = menu->treeDescription();
    }
    return record;
}

// Gives nullptr when the prompt has no accessory view or nothing in it passes accept.
template <typename T>
T* findInAccessory(Prompt& prompt, const std::function<bool(const T&)>& accept) {
    View* accessory = detail::accessoryOf(prompt);
    return accessory != nullptr ? accessory->find<T>(accept) : nullptr;
}

std::string typeIntoAccessory(Prompt& prompt, const std::string& text) {
    // Types into the first editable text field in the accessory.
    auto* field = findInAccessory<TextField>(
        prompt, [](const TextField& candidate) { return candidate.isEditable(); });
    if (field == nullptr) {
        return "it has no text field to type into";
    }
    field->typeText(text);
    return {};
}

std::string selectInAccessoryPopUp(Prompt& prompt, const std::string& title) {
    // Picks a pop-up that has an item with the title. chooseItem can still refuse that item.
    auto* popUp = findInAccessory<PopUpButton>(prompt, [&title](const PopUpButton& candidate) {
        return candidate.menu().itemWithTitle(title) != nullptr;
    });
    if (popUp == nullptr) {
        return "it has no pop-up button with an item " + detail::inQuotes(title);
    }
    return popUp->chooseItem(title) ? std::string() : "the pop-up item is disabled";
}

std::string clickAccessoryButton(Prompt& prompt, const std::string& title) {
    auto* button = findInAccessory<Button>(
        prompt, [&title](const Button& candidate) { return candidate.title() == title; });
    if (button == nullptr) {
        return "it has no button " + detail::inQuotes(title);
    }
    return button->performClick() ? std::string() : "the button is disabled";
}

// number counts from 1, so 2 presses index 1. A number below 1 leaves index at the button count
// and reports no such button. By title, the first button with that title is pressed.
std::string pressAlertButton(Prompt& prompt, int number, const std::string& title, bool byTitle) {
    auto* alert = dynamic_cast<Alert*>(&prompt);
    if (alert == nullptr) {
        return "only alerts have buttons to press";
    }
    const auto& buttons = alert->buttons();
    std::size_t index = buttons.size();
    if (byTitle) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->title() == title) {
                index = i;
                break;
            }
        }
    } else if (number >= 1) {
        index = static_cast<std::size_t>(number - 1);
    }
    if (index >= buttons.size()) {
        return "it has no button " + (byTitle ? detail::inQuotes(title) : std::to_string(number));
    }
    return alert->pressButton(index) ? std::string() : "the button is disabled";
}

std::string setSuppression(Prompt& prompt, bool ticked) {
    auto* alert = dynamic_cast<Alert*>(&prompt);
    if (alert == nullptr || !alert->showsSuppressionButton()) {
        return "it shows no suppression box";
    }
    Button& box = alert->suppressionButton();
    // Clicks only to change the state; a box already in the wanted state succeeds without a click.
    if (box.isOn() != ticked && !box.performClick()) {
        return "the suppression box is disabled";
    }
    return {};
}

std::string chooseInOpenPanel(Prompt& prompt, const std::vector<std::string>& paths) {
    auto* panel = dynamic_cast<OpenPanel*>(&prompt);
    if (panel == nullptr) {
        return "only open panels let you choose items";
    }
    return panel->choose(paths);
}

// Succeeds only when every path is refused; the first enabled path fails the step.
std::string expectRefusal(Prompt& prompt, const std::vector<std::string>& paths) {
    auto* panel = dynamic_cast<OpenPanel*>(&prompt);
    if (panel == nullptr) {
        return "only open panels let you choose items";
    }
    for (const auto& path : paths) {
        if (panel->isURLEnabled(path)) {
            return "the panel lets you choose " + path + ", which it should refuse";
        }
    }
    return {};
}

std::string saveInPanel(Prompt& prompt, const std::string& path) {
    auto* panel = dynamic_cast<SavePanel*>(&prompt);
    // The kind check also turns away a prompt that is a SavePanel by type but reports another
    // kind.
    if (panel == nullptr || prompt.promptKind() != Prompt::Kind::SavePanel) {
        return "only save panels save";
    }
    return panel->saveAs(path);
}

std::string pickInMenu(Prompt& prompt, const std::string& titlePath) {
    auto* menu = dynamic_cast<Menu*>(&prompt);
    if (menu == nullptr) {
        return "only menus have items to pick";
    }
    std::string reason;
    // pick fills reason when it fails.
    return menu->pick(titlePath, &reason) ? std::string() : reason;
}

}  // namespace

// Returns the new expectation so steps can be chained onto it. Later additions leave the reference
// valid, because expectations_ is a list.
Expectation& ScriptedUserAgent::expectAlert(TextMatch messageText) {
    return expectations_.emplace_back(Expectation(Prompt::Kind::Alert, std::move(messageText)));
}

Expectation& ScriptedUserAgent::expectOpenPanel(TextMatch message) {
    return expectations_.emplace_back(Expectation(Prompt::Kind::OpenPanel, std::move(message)));
}

Expectation& ScriptedUserAgent::expectSavePanel(TextMatch message) {
    return expectations_.emplace_back(Expectation(Prompt::Kind::SavePanel, std::move(message)));
}

Expectation& ScriptedUserAgent::expectPanel(TextMatch message) {
    Expectation& expectation =
        expectations_.emplace_back(Expectation(Prompt::Kind::OpenPanel, std::move(message)));
    // Marked as accepting any panel, though it is queued with the open-panel kind.
    expectation.anyPanel_ = true;
    return expectation;
}

Expectation& ScriptedUserAgent::expectMenu() {
    return expectations_.emplace_back(Expectation(Prompt::Kind::Menu, TextMatch::any()));
}

// Returns "" on success, otherwise the problem. Cancel and Custom always succeed.
std::string ScriptedUserAgent::carryOut(const Expectation::Step& step, Prompt& prompt) {
    using Kind = Expectation::Step::Kind;
    switch (step.kind) {
        case Kind::Press:
        case Kind::PressTitled: {
            const bool byTitle = step.kind == Kind::PressTitled;
            return pressAlertButton(prompt, step.number, step.text, byTitle);
        }
        case Kind::Suppress:
            return setSuppression(prompt, step.flag);
        case Kind::Type:
            return typeIntoAccessory(prompt, step.text);
        case Kind::PopUp:
            return selectInAccessoryPopUp(prompt, step.text);
        case Kind::Accessory:
            return clickAccessoryButton(prompt, step.text);
        case Kind::Choose:
            return chooseInOpenPanel(prompt, step.paths);
        case Kind::ChooseRefused:
            return expectRefusal(prompt, step.paths);
        case Kind::Save:
            return saveInPanel(prompt, step.text);
        case Kind::Pick:
            return pickInMenu(prompt, step.text);
        case Kind::Cancel:
            prompt.dismiss();
            return {};
        case Kind::Custom:
            if (step.custom) {
                step.custom(prompt);
            }
            return {};
    }
    // Reached only by a kind outside the listed values.
    return {};
}

void ScriptedUserAgent::answerPrompt(Prompt& prompt) {
    // An index, not a reference: answering may show nested prompts that add records and move
    // shown_'s storage.
    const std::size_t recordIndex = shown_.size();
    shown_.push_back(recordOf(prompt));
    // An unexpected prompt, or one arriving after the queue is empty, is a failure and gets
    // dismissed.
    if (expectations_.empty() || !expectations_.front().matches(prompt)) {
        const std::string expected = expectations_.empty()
                                         ? std::string("nothing more was expected")
                                         : "expected " + expectations_.front().describe();
        fail("unexpected " + prompt.describe() + " (" + ui::describe(prompt.presentation()) +
             "); " + expected);
        prompt.dismiss();
        shown_[recordIndex].answer = "cancelled (unexpected)";
        return;
    }
    // Taken off the queue before acting: an answer may show further prompts at once.
    const Expectation expectation = expectations_.front();
    // remaining_ lets one expectation answer several prompts; it leaves the queue when its count
    // runs out.
    if (--expectations_.front().remaining_ == 0) {
        expectations_.pop_front();
    }
    std::string answer;
    for (const auto& step : expectation.steps_) {
        // A step after the prompt has closed fails instead of acting on a closed prompt.
        std::string problem =
            prompt.isShowing() ? carryOut(step, prompt) : std::string("it was already answered");
        if (!problem.empty()) {
            fail("cannot " + step.describe() + " in " + prompt.describe() + ": " + problem);
            answer += "could not " + step.describe() + "; ";
            break;
        }
        answer += step.describe() + "; ";
    }
    // A prompt still open after all steps is cancelled, and the answer says so.
    if (prompt.isShowing()) {
        prompt.dismiss();
        answer += "cancel; ";
    }
    // Drops the final "; ". For example, "press 1; cancel; " becomes "press 1; cancel", and an
    // empty answer stays empty.
    answer.resize(answer.size() >= 2 ? answer.size() - 2 : 0);
    shown_[recordIndex].answer = answer;
}

void ScriptedUserAgent::fail(std::string message) {
    // Every failure is kept for report; logging is optional.
    if (logsFailures_) {
        log::warning("answer script: {}", message);
    }
    failures_.push_back(std::move(message));
}

void ScriptedUserAgent::appendExpectationsOf(ScriptedUserAgent&& other) {
    // Moves the other agent's expectations to the end of this queue, leaving that queue empty.
    expectations_.splice(expectations_.end(), other.expectations_);
}

std::vector<std::string> ScriptedUserAgent::unmet() const {
    std::vector<std::string> descriptions;
    for (const auto& expectation : expectations_) {
        descriptions.push_back(expectation.describe());
    }
    return descriptions;
}

std::string ScriptedUserAgent::report() const {
    std::string out;
    for (const auto& failure : failures_) {
        out += "failure: " + failure + "\n";
    }
    for (const auto& expectation : unmet()) {
        out += "never shown: " + expectation + "\n";
    }
    for (const auto& record : shown_) {
        out += "shown: " + record.description + " -> " + record.answer + "\n";
    }
    // An agent with nothing to report still returns one line.
    return out.empty() ? "nothing was shown or expected\n" : out;
}

}  // namespace platform::ui
