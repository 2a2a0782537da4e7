/*
 * Implements an alert whose buttons finish the prompt with a response tied to their position.
 * Buttons are added in order: the first answers Return, and a later one titled Cancel answers
 * Escape. If no button exists when the alert is shown, an OK button is supplied. Pressing,
 * dismissing and describing all work through that button list, and askAgent hands the alert to the
 * agent to answer.
 */
#include "platform/ui/alert.h"

#include "accessory.h"
#include "describe_text.h"
#include "platform/ui/controls.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {
namespace {

constexpr const char* kReturnKey = "\r";
constexpr const char* kEscapeKey = "\x1b";

}  // namespace

Alert::Alert() : suppression_(Button::checkbox("Do not show this message again")) {}

Alert::~Alert() = default;

Button& Alert::addButton(std::string title) {
    const bool isFirst = buttons_.empty();
    auto button = std::make_shared<Button>(Rect{}, std::move(title));
    // The tag is the response, so the third button added finishes with kAlertFirstButtonReturn +
    // 2.
    button->setTag(kAlertFirstButtonReturn + static_cast<ModalResponse>(buttons_.size()));
    if (isFirst) {
        button->setKeyEquivalent(kReturnKey);
    } else if (button->title() == "Cancel") {
        button->setKeyEquivalent(kEscapeKey);
    }
    Button* raw = button.get();
    // The handler captures the raw pointer, not the shared_ptr, so it never owns its own button;
    // buttons_ keeps the button alive as long as the alert.
    button->setHandler([this, raw](UiObject&) { finish(raw->tag()); });
    buttons_.push_back(std::move(button));
    return *raw;
}

void Alert::beginSheetModalForWindow(Window& window,
                                     std::function<void(ModalResponse)> completion) {
    beginPrompt(Presentation::Sheet, &window, std::move(completion));
}

void Alert::willShow() {
    if (buttons_.empty()) {
        addButton("OK");
    }
}

bool Alert::pressButton(std::size_t index) {
    if (!isShowing() || index >= buttons_.size()) {
        return false;
    }
    return buttons_[index]->performClick();
}

bool Alert::pressButton(std::string_view title) {
    // The first button whose title matches exactly is pressed, and only while the alert is
    // showing.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->title() == title) {
            return pressButton(i);
        }
    }
    return false;
}

Button* Alert::escapeButton() const {
    for (const auto& button : buttons_) {
        if (button->keyEquivalent() == kEscapeKey) {
            return button.get();
        }
    }
    return nullptr;
}

void Alert::dismiss() {
    if (!isShowing()) {
        return;
    }
    Button* escape = escapeButton();
    // The Escape button is clicked as a person would click it. With no Escape button, or a click
    // that does not go through, the alert ends with kModalResponseAbort.
    if (escape == nullptr || !escape->performClick()) {
        finish(kModalResponseAbort);
    }
}

std::string Alert::describe() const {
    std::vector<std::string> titles;
    for (const auto& button : buttons_) {
        titles.push_back(button->title());
    }
    std::string out = "alert " + detail::inQuotes(messageText_);
    if (!informativeText_.empty()) {
        out += " informative " + detail::inQuotes(informativeText_);
    }
    out += " buttons " + detail::listed(titles);
    if (showsSuppression_) {
        out += " suppression box " + detail::inQuotes(suppression_->title());
    }
    if (accessory_) {
        out += " accessory" + detail::describeAccessory(*accessory_);
    }
    return out;
}

void Alert::askAgent(UserAgent& agent) {
    agent.answerAlert(*this);
}

}  // namespace platform::ui
