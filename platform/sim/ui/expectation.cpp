/*
 * Describes a prompt that a scripted user agent expects and the steps that answer it. TextMatch
 * compares one text as any text, the exact text or a part of it. Expectation's builder methods
 * return the same object so calls chain: the with and shownAs methods narrow which prompts match,
 * and the step methods append answers in order. matches tests a prompt against the kind, the
 * presentation and the texts that prompt type has, and describe renders the whole expectation as
 * one line.
 */
#include "describe_text.h"
#include "platform/ui/alert.h"
#include "platform/ui/panels.h"
#include "platform/ui/scripted_user_agent.h"

namespace platform::ui {
namespace {

// The names lead the line that describe builds.
const char* kindName(Prompt::Kind kind) {
    switch (kind) {
        case Prompt::Kind::Alert:
            return "alert";
        case Prompt::Kind::OpenPanel:
            return "open panel";
        case Prompt::Kind::SavePanel:
            return "save panel";
        case Prompt::Kind::Menu:
            return "menu";
    }
    return "prompt";
}

}  // namespace

TextMatch TextMatch::containing(std::string part) {
    TextMatch match(std::move(part));
    match.mode_ = Mode::Contains;
    return match;
}

// Both Exact and Contains compare case-sensitively, and Contains with an empty part matches any
// text.
bool TextMatch::matches(std::string_view text) const {
    switch (mode_) {
        case Mode::Any:
            return true;
        case Mode::Exact:
            return text == text_;
        case Mode::Contains:
            return text.find(text_) != std::string_view::npos;
    }
    return false;
}

// For example, a part Save gives containing "Save".
std::string TextMatch::describe() const {
    switch (mode_) {
        case Mode::Any:
            return "any text";
        case Mode::Exact:
            return detail::inQuotes(text_);
        case Mode::Contains:
            return "containing " + detail::inQuotes(text_);
    }
    return {};
}

Expectation& Expectation::withInformativeText(TextMatch text) {
    informative_ = std::move(text);
    return *this;
}

Expectation& Expectation::withMessage(TextMatch text) {
    primary_ = std::move(text);
    return *this;
}

Expectation& Expectation::withTitle(TextMatch text) {
    title_ = std::move(text);
    return *this;
}

Expectation& Expectation::withPrompt(TextMatch text) {
    promptText_ = std::move(text);
    return *this;
}

Expectation& Expectation::shownAs(Presentation presentation) {
    // Without shownAs a prompt matches in any presentation.
    checksPresentation_ = true;
    presentation_ = presentation;
    return *this;
}

Expectation& Expectation::times(int count) {
    // Counts below 1 become 1: times(0) gives 1 and times(3) gives 3.
    remaining_ = count < 1 ? 1 : count;
    return *this;
}

Expectation& Expectation::add(Step step) {
    // Steps are kept in the order added, and describe lists them in that order.
    steps_.push_back(std::move(step));
    return *this;
}

Expectation& Expectation::press(int buttonNumber) {
    // The Step fields are given by position: kind, number, flag, text, paths and custom action.
    return add(Step{Step::Kind::Press, buttonNumber, false, {}, {}, {}});
}

Expectation& Expectation::press(std::string buttonTitle) {
    return add(Step{Step::Kind::PressTitled, 0, false, std::move(buttonTitle), {}, {}});
}

Expectation& Expectation::tickSuppression(bool ticked) {
    return add(Step{Step::Kind::Suppress, 0, ticked, {}, {}, {}});
}

Expectation& Expectation::type(std::string text) {
    return add(Step{Step::Kind::Type, 0, false, std::move(text), {}, {}});
}

Expectation& Expectation::selectInPopUp(std::string itemTitle) {
    return add(Step{Step::Kind::PopUp, 0, false, std::move(itemTitle), {}, {}});
}

Expectation& Expectation::clickAccessoryButton(std::string title) {
    return add(Step{Step::Kind::Accessory, 0, false, std::move(title), {}, {}});
}

Expectation& Expectation::choose(std::vector<std::string> paths) {
    return add(Step{Step::Kind::Choose, 0, false, {}, std::move(paths), {}});
}

Expectation& Expectation::chooseRefused(std::vector<std::string> paths) {
    return add(Step{Step::Kind::ChooseRefused, 0, false, {}, std::move(paths), {}});
}

Expectation& Expectation::saveAs(std::string path) {
    return add(Step{Step::Kind::Save, 0, false, std::move(path), {}, {}});
}

Expectation& Expectation::pick(std::string titlePath) {
    return add(Step{Step::Kind::Pick, 0, false, std::move(titlePath), {}, {}});
}

Expectation& Expectation::cancel() {
    return add(Step{Step::Kind::Cancel, 0, false, {}, {}, {}});
}

Expectation& Expectation::then(std::function<void(Prompt&)> action) {
    return add(Step{Step::Kind::Custom, 0, false, {}, {}, std::move(action)});
}

bool Expectation::matches(const Prompt& prompt) const {
    // An expectation of window commands never matches a prompt.
    if (window_) {
        return false;
    }
    const bool isPanel = prompt.promptKind() == Prompt::Kind::OpenPanel ||
                         prompt.promptKind() == Prompt::Kind::SavePanel;
    // anyPanel_ accepts an open panel or a save panel; otherwise the kind must equal kind_
    // exactly.
    const bool kindMatches = anyPanel_ ? isPanel : prompt.promptKind() == kind_;
    if (!kindMatches || (checksPresentation_ && prompt.presentation() != presentation_)) {
        return false;
    }
    if (const auto* alert = dynamic_cast<const Alert*>(&prompt)) {
        return primary_.matches(alert->messageText()) &&
               informative_.matches(alert->informativeText());
    }
    // Prompts that are neither an Alert nor a SavePanel are matched by kind and presentation
    // alone.
    if (const auto* panel = dynamic_cast<const SavePanel*>(&prompt)) {
        return primary_.matches(panel->message()) && title_.matches(panel->title()) &&
               promptText_.matches(panel->prompt());
    }
    return true;
}

// A custom step is shown only as act, since its function cannot be described.
std::string Expectation::Step::describe() const {
    switch (kind) {
        case Kind::Press:
            return "press button " + std::to_string(number);
        case Kind::PressTitled:
            return "press " + detail::inQuotes(text);
        case Kind::Suppress:
            return flag ? "tick the suppression box" : "untick the suppression box";
        case Kind::Type:
            return "type " + detail::inQuotes(text);
        case Kind::PopUp:
            return "select " + detail::inQuotes(text) + " in the pop-up";
        case Kind::Accessory:
            return "click " + detail::inQuotes(text);
        case Kind::Choose:
            return "choose " + detail::listed(paths);
        case Kind::ChooseRefused:
            return "try to choose " + detail::listed(paths) + " (refused)";
        case Kind::Save:
            return "save as " + detail::inQuotes(text);
        case Kind::Pick:
            return "pick " + detail::inQuotes(text);
        case Kind::Cancel:
            return "cancel";
        case Kind::Custom:
            return "act";
    }
    return {};
}

// For example, an alert with the message Quit? and a single press of button 1 becomes alert
// message "Quit?" -> press button 1, because pop_back drops the final semicolon; with no steps the
// line ends in -> cancel.
std::string Expectation::describe() const {
    if (window_) {
        return describeWindowCommands();
    }
    std::string out = anyPanel_ ? "panel" : kindName(kind_);
    if (!primary_.isAny()) {
        out += " message " + primary_.describe();
    }
    if (!informative_.isAny()) {
        out += " informative " + informative_.describe();
    }
    if (!title_.isAny()) {
        out += " title " + title_.describe();
    }
    if (!promptText_.isAny()) {
        out += " prompt " + promptText_.describe();
    }
    if (checksPresentation_) {
        out += std::string(" shown as ") + ui::describe(presentation_);
    }
    out += " ->";
    for (const auto& step : steps_) {
        out += ' ';
        out += step.describe();
        out += ';';
    }
    if (steps_.empty()) {
        out += " cancel;";
    }
    out.pop_back();
    return out;
}

}  // namespace platform::ui
