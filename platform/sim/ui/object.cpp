/*
 * Dispatches actions by name: an ActionTable maps names to handlers, and an ActionBinding sends
 * either its own handler or a named action to its target or, when it has no target, to the
 * application delegate. canSend and send check the same sources in the same order.
 */
#include "platform/ui/object.h"

#include "platform/log.h"
#include "platform/ui/application.h"

namespace platform::ui {

void ActionTable::add(std::string action, ActionHandler handler) {
    // Adding a name again replaces its handler.
    handlers_[std::move(action)] = std::move(handler);
}

bool ActionTable::respondsTo(std::string_view action) const {
    // An empty handler still counts as a response here, though performAction returns false for it.
    return handlers_.find(action) != handlers_.end();
}

bool ActionTable::performAction(std::string_view action, UiObject& sender) {
    const auto found = handlers_.find(action);
    if (found == handlers_.end() || !found->second) {
        return false;
    }
    // A copy, so that a handler that replaces itself in the table stays alive while it runs.
    const ActionHandler handler = found->second;
    handler(sender);
    return true;
}

bool ActionBinding::canSend() const {
    // The sources are tried in the same order as send: the handler, then the named action to the
    // target, then the delegate.
    if (handler_) {
        return true;
    }
    if (action_.empty()) {
        return false;
    }
    if (target_ != nullptr) {
        return target_->respondsTo(action_);
    }
    auto* delegate = dynamic_cast<ActionTarget*>(Application::shared().delegate());
    return delegate != nullptr && delegate->respondsTo(action_);
}

bool ActionBinding::send(UiObject& sender) const {
    if (handler_) {
        // A copy: the handler may change the binding it came from.
        const ActionHandler handler = handler_;
        handler(sender);
        return true;
    }
    if (action_.empty()) {
        return false;
    }
    // Without a target the action goes to the application delegate; when nothing handles it, a
    // warning is logged.
    const bool handled = target_ != nullptr ? target_->performAction(action_, sender)
                                            : Application::shared().sendAction(action_, sender);
    if (!handled) {
        log::warning("nothing answered the action {}", action_);
    }
    return handled;
}

}  // namespace platform::ui
