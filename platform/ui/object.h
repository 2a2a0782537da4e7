#pragma once

// What every user-interface object shares (a tag and an identifier) and target-action: a
// control or menu item names an action and a target; using it sends the action to the target,
// which runs the handler it has under that name. A handler may also be given directly.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace platform::ui {

class UiObject {
  public:
    UiObject() = default;
    UiObject(const UiObject&) = delete;
    UiObject& operator=(const UiObject&) = delete;
    virtual ~UiObject() = default;

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

  private:
    std::int64_t tag_ = 0;
    std::string identifier_;
};

using ActionHandler = std::function<void(UiObject& sender)>;

// An object that answers actions by name, like a class whose methods the menus and controls
// call. Targets are not owned by the controls that name them; a target must outlive them or
// be cleared from them.
class ActionTarget {
  public:
    virtual ~ActionTarget() = default;
    virtual bool respondsTo(std::string_view action) const = 0;
    // Runs the handler named action; false when there is none.
    virtual bool performAction(std::string_view action, UiObject& sender) = 0;
};

// A target made of named handlers.
class ActionTable : public ActionTarget {
  public:
    void add(std::string action, ActionHandler handler);
    bool respondsTo(std::string_view action) const override;
    bool performAction(std::string_view action, UiObject& sender) override;

  private:
    std::map<std::string, ActionHandler, std::less<>> handlers_;
};

// The target, action and direct handler of one control or menu item.
class ActionBinding {
  public:
    ActionTarget* target() const { return target_; }
    void setTarget(ActionTarget* target) { target_ = target; }
    const std::string& action() const { return action_; }
    void setAction(std::string action) { action_ = std::move(action); }
    void setHandler(ActionHandler handler) { handler_ = std::move(handler); }
    bool hasHandler() const { return static_cast<bool>(handler_); }

    // Whether using the sender would do something: a handler, or an action that the target
    // (or, without a target, the application's delegate) answers.
    bool canSend() const;
    // The handler when there is one; else the action to the target, or without a target to the
    // application's delegate. False (and a log line) when nothing answered the action.
    bool send(UiObject& sender) const;

  private:
    ActionTarget* target_ = nullptr;
    std::string action_;
    ActionHandler handler_;
};

}  // namespace platform::ui
