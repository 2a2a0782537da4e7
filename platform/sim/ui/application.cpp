/*
 * Application is one process-wide object that holds the delegate, the launch, terminate and active
 * flags, the windows in front-to-back order, the key and main windows, the termination observers
 * and a stack of modal prompts. finishLaunching calls the delegate's launch hooks, run then turns
 * the main run loop, and terminate ends that loop once the delegate agrees and every observer has
 * run. Windows report each change in their order through windowOrderedFront and windowOrderedOut,
 * which keep order_, key_ and main_ in step. A session reset returns the object to its starting
 * state.
 */
#include "platform/ui/application.h"

#include <algorithm>

#include "platform/runloop.h"
#include "platform/session.h"
#include "platform/ui/object.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"

namespace platform::ui {

// The object is made on the first call and never deleted; the lambda runs once, so the
// session-reset hook is registered once and every later reset clears this same object.
Application& Application::shared() {
    static Application* application = [] {
        auto* made = new Application();
        onSessionReset([made] { made->reset(); });
        return made;
    }();
    return *application;
}

void Application::reset() {
    delegate_ = nullptr;
    mainMenu_.reset();
    launched_ = false;
    terminated_ = false;
    active_ = false;
    activations_ = 0;
    order_.clear();
    key_ = nullptr;
    main_ = nullptr;
    terminationObservers_.clear();
}

// Later calls do nothing, so the hooks run at most once per session; the delegate is checked again
// before the second hook because the first hook may clear or replace it.
void Application::finishLaunching() {
    if (launched_) {
        return;
    }
    launched_ = true;
    if (delegate_ != nullptr) {
        delegate_->applicationWillFinishLaunching();
    }
    if (delegate_ != nullptr) {
        delegate_->applicationDidFinishLaunching();
    }
}

// Always returns 0; if terminate already succeeded during launching, the loop is never entered,
// and running_ lets terminate know whether there is a loop to stop.
int Application::run() {
    finishLaunching();
    if (!terminated_) {
        running_ = true;
        RunLoop::main().run();
        running_ = false;
    }
    return 0;
}

void Application::terminate() {
    if (terminated_) {
        return;
    }
    // A veto leaves terminated_ false, so a later terminate can try again; observers run in the
    // order they were added.
    if (delegate_ != nullptr && !delegate_->applicationShouldTerminate()) {
        return;
    }
    terminated_ = true;
    if (delegate_ != nullptr) {
        delegate_->applicationWillTerminate();
    }
    // Copies: an observer may remove itself.
    const auto observers = terminationObservers_;
    for (const auto& [id, observer] : observers) {
        observer();
    }
    // Only a running loop is stopped: a stop left pending would end the next run at once.
    if (running_) {
        RunLoop::main().stop();
    }
}

std::uint64_t Application::addTerminationObserver(TerminationObserver observer) {
    // Ids keep rising across calls, and reset does not rewind the counter, so an id is not handed
    // out twice in the process.
    const std::uint64_t id = nextObserverId_++;
    terminationObservers_.emplace_back(id, std::move(observer));
    return id;
}

void Application::removeTerminationObserver(std::uint64_t id) {
    // An unknown or already removed id changes nothing.
    std::erase_if(terminationObservers_, [id](const auto& entry) { return entry.first == id; });
}

void Application::activate(bool ignoringOtherApps) {
    (void)ignoringOtherApps;  // there are no other applications in front to ignore here
    active_ = true;
    // Every activation is counted, including the one each reopen makes.
    ++activations_;
}

bool Application::reopen() {
    // Any window in the order counts as visible.
    const bool hasVisibleWindows = !order_.empty();
    activate(true);
    // Without a delegate a reopen is treated as handled.
    return delegate_ == nullptr || delegate_->applicationShouldHandleReopen(hasVisibleWindows);
}

bool Application::openFile(const std::string& path) {
    // Without a delegate no file is opened.
    return delegate_ != nullptr && delegate_->applicationOpenFile(path);
}

std::vector<Window*> Application::orderedWindows() const {
    // The copy lists the frontmost window first.
    return {order_.begin(), order_.end()};
}

bool Application::sendAction(std::string_view action, UiObject& sender) {
    // The delegate handles actions only if it is also an ActionTarget; otherwise the action is not
    // handled.
    auto* target = dynamic_cast<ActionTarget*>(delegate_);
    return target != nullptr && target->performAction(action, sender);
}

void Application::windowOrderedFront(Window& window, bool makeKey) {
    // Erasing first keeps each window in the order at most once, wherever it stood before.
    std::erase(order_, &window);
    order_.push_front(&window);
    if (makeKey) {
        key_ = &window;
        main_ = &window;
    }
}

void Application::windowOrderedOut(Window& window) {
    std::erase(order_, &window);
    // The next window in front takes the keyboard, as when a window closes on the desktop.
    if (key_ == &window) {
        key_ = order_.empty() ? nullptr : order_.front();
    }
    if (main_ == &window) {
        main_ = order_.empty() ? nullptr : order_.front();
    }
}

void Application::windowDestroyed(Window& window) {
    // A destroyed window leaves the order and gives up key and main exactly as if it were ordered
    // out, so none of order_, key_ or main_ keeps its address.
    windowOrderedOut(window);
}

void Application::popModal(Prompt& prompt) {
    // The search runs from the top of the stack, so the most recent entry of the prompt is
    // removed; a prompt not on the stack is ignored, and next(found).base() names the same element
    // as a forward iterator.
    const auto found = std::find(modal_.rbegin(), modal_.rend(), &prompt);
    if (found != modal_.rend()) {
        modal_.erase(std::next(found).base());
    }
}

}  // namespace platform::ui
