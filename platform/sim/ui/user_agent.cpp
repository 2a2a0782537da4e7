/*
 * Keeps one process-wide user agent behind a mutex and falls back to a cancelling agent whenever
 * none is set. Each specific prompt kind is routed to the general answerPrompt. ScopedUserAgent
 * installs an agent for its lifetime and puts back the one it found when destroyed, so nested
 * scopes restore in reverse order.
 */
#include "platform/ui/user_agent.h"

#include <mutex>

#include "platform/ui/alert.h"
#include "platform/ui/cancelling_user_agent.h"
#include "platform/ui/menu.h"
#include "platform/ui/panels.h"

namespace platform::ui {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<UserAgent> agent;
};

Installed& installed() {
    // Allocated once and never deleted, so the slot stays usable even during static destruction.
    static Installed* shared = new Installed();
    return *shared;
}

}  // namespace

void UserAgent::answerAlert(Alert& alert) {
    answerPrompt(alert);
}

void UserAgent::answerOpenPanel(OpenPanel& panel) {
    answerPrompt(panel);
}

void UserAgent::answerSavePanel(SavePanel& panel) {
    answerPrompt(panel);
}

void UserAgent::answerMenu(Menu& menu) {
    answerPrompt(menu);
}

std::shared_ptr<UserAgent> currentUserAgent() {
    Installed& slot = installed();
    const std::lock_guard lock(slot.mutex);
    if (!slot.agent) {
        slot.agent = std::make_shared<CancellingUserAgent>();
    }
    return slot.agent;
}

void installUserAgent(std::shared_ptr<UserAgent> agent) {
    Installed& slot = installed();
    const std::lock_guard lock(slot.mutex);
    // Installing null does not leave the slot empty; it installs a fresh cancelling agent.
    slot.agent = agent ? std::move(agent) : std::make_shared<CancellingUserAgent>();
}

ScopedUserAgent::ScopedUserAgent(std::shared_ptr<UserAgent> agent) : former_(currentUserAgent()) {
    installUserAgent(std::move(agent));
}

ScopedUserAgent::~ScopedUserAgent() {
    installUserAgent(std::move(former_));
}

}  // namespace platform::ui
