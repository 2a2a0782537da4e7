#pragma once

// Views: rectangles in a window's tree, each with its frame in its superview's coordinates.
// A view has at most one superview; adding it to another moves it there.

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/object.h"

namespace platform::ui {

class Window;

class View : public UiObject {
  public:
    explicit View(Rect frame = {}) : frame_(frame) {}
    ~View() override;

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    void setFrameOrigin(Point origin) { frame_.origin = origin; }
    void setFrameSize(Size size) { frame_.size = size; }
    Rect bounds() const { return Rect{{0, 0}, frame_.size}; }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // The layer's background colour; none until set.
    bool wantsLayer() const { return wantsLayer_; }
    void setWantsLayer(bool wants) { wantsLayer_ = wants; }
    const std::optional<Color>& backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = std::move(color); }

    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds view as the last subview, taking it out of its former superview.
    void addSubview(std::shared_ptr<View> view);
    void removeFromSuperview();
    View* superview() const { return superview_; }
    // The window whose content view holds this view, or nullptr.
    Window* window() const;

    // Every view of this tree, this one first, depth first in subview order.
    std::vector<View*> descendants();
    // The first view of this tree (this one included) of type T for which accept is true.
    template <typename T>
    T* find(const std::function<bool(const T&)>& accept = {}) {
        for (View* view : descendants()) {
            if (auto* typed = dynamic_cast<T*>(view); typed && (!accept || accept(*typed))) {
                return typed;
            }
        }
        return nullptr;
    }

  private:
    friend class Window;
    Rect frame_;
    bool hidden_ = false;
    bool wantsLayer_ = false;
    std::optional<Color> background_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;  // set on a window's content view only
};

}  // namespace platform::ui
