#include "platform/ui/prompt.h"

#include <utility>

#include "platform/log.h"
#include "platform/runloop.h"
#include "platform/ui/application.h"
#include "platform/ui/user_agent.h"
#include "platform/ui/window.h"

namespace platform::ui {
namespace {

// How long one turn of a modal run's nested loop waits before it looks again whether the
// application ended.
constexpr Seconds kModalWaitSlice{0.25};

}  // namespace

Prompt::~Prompt() = default;

ModalResponse Prompt::runPrompt(Presentation how) {
    if (showing_) {
        log::error("{} is already showing; running it again ends at once", describe());
        return kModalResponseAbort;
    }
    presentation_ = how;
    parent_ = nullptr;
    response_.reset();
    completion_ = nullptr;
    showing_ = true;
    asked_ = false;
    willShow();
    Application& application = Application::shared();
    application.pushModal(*this);
    ask();
    waitForAnswer();
    application.popModal(*this);
    return response_.value_or(kModalResponseAbort);
}

namespace {

// A prompt that cannot be shown still answers, so that the code waiting on it goes on.
void answerAborted(std::function<void(ModalResponse)> completion) {
    RunLoop::main().post([completion = std::move(completion)] {
        if (completion) {
            completion(kModalResponseAbort);
        }
    });
}

}  // namespace

void Prompt::beginPrompt(Presentation how, Window* parent,
                         std::function<void(ModalResponse)> completion) {
    std::shared_ptr<Prompt> self = weak_from_this().lock();
    if (!self) {
        log::error("{} was begun without being shared; it ends at once", describe());
        answerAborted(std::move(completion));
        return;
    }
    if (showing_) {
        log::error("{} is already showing; beginning it again ends at once", describe());
        answerAborted(std::move(completion));
        return;
    }
    presentation_ = how;
    parent_ = parent;
    response_.reset();
    completion_ = std::move(completion);
    keepAlive_ = self;
    showing_ = true;
    asked_ = false;
    willShow();
    // The person sees the prompt once the run loop turns; a sheet waits behind the sheets
    // already on its window.
    const bool showsNow = parent == nullptr || parent->attachSheet(self);
    if (showsNow) {
        RunLoop::main().post([self] { self->ask(); });
    }
}

void Prompt::ask() {
    if (!showing_ || asked_) {
        return;
    }
    asked_ = true;
    agent_ = currentUserAgent();
    log::debug("shown: {} ({})", describe(), ui::describe(presentation_));
    const std::shared_ptr<UserAgent> agent = agent_;
    askAgent(*agent);
    if (showing_ && !agent->answersLater()) {
        log::warning("{} was left unanswered; it is dismissed", describe());
        dismiss();
        if (showing_) {
            finish(kModalResponseAbort);
        }
    }
}

void Prompt::waitForAnswer() {
    Application& application = Application::shared();
    while (showing_) {
        if (application.isTerminated()) {
            finish(kModalResponseAbort);
            break;
        }
        RunLoop::main().runUntil(
            [this, &application] { return !showing_ || application.isTerminated(); },
            kModalWaitSlice);
    }
}

void Prompt::detachFromParent() {
    Window* parent = parent_;
    parent_ = nullptr;
    if (parent == nullptr) {
        return;
    }
    if (std::shared_ptr<Prompt> next = parent->detachSheet(*this)) {
        RunLoop::main().post([next] { next->ask(); });
    }
}

void Prompt::finish(ModalResponse response) {
    if (!showing_) {
        return;
    }
    showing_ = false;
    response_ = response;
    detachFromParent();
    if (const std::shared_ptr<UserAgent> agent = std::move(agent_)) {
        agent->promptClosed(*this);
    }
    if (presentation_ == Presentation::Sheet || presentation_ == Presentation::Asynchronous) {
        // The completion runs from the run loop, after the code that ended the prompt; the
        // prompt lives until then. Queued after the agent heard of the close, which
        // afterClosedPromptCompletion relies on.
        RunLoop::main().post(
            [keep = std::move(keepAlive_), completion = std::move(completion_), response] {
                if (completion) {
                    completion(response);
                }
            });
    }
    keepAlive_.reset();
    completion_ = nullptr;
}

void afterClosedPromptCompletion(std::function<void()> block) {
    // Two turns: the first is queued ahead of the completion, the second behind it.
    RunLoop::main().post(
        [block = std::move(block)]() mutable { RunLoop::main().post(std::move(block)); });
}

}  // namespace platform::ui
