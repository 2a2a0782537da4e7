#include "platform/ui/view.h"

#include <algorithm>

namespace platform::ui {

View::~View() {
    for (const auto& child : subviews_) {
        child->superview_ = nullptr;
    }
}

void View::addSubview(std::shared_ptr<View> view) {
    if (!view || view.get() == this) {
        return;
    }
    for (View* ancestor = superview_; ancestor != nullptr; ancestor = ancestor->superview_) {
        if (ancestor == view.get()) {
            return;  // a view cannot hold its own ancestor
        }
    }
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(std::move(view));
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (parent == nullptr) {
        return;
    }
    superview_ = nullptr;
    auto& siblings = parent->subviews_;
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [this](const auto& view) { return view.get() == this; });
    if (found != siblings.end()) {
        // Keep this view alive until it is out of the list: the list may hold the last owner.
        const std::shared_ptr<View> self = *found;
        siblings.erase(found);
    }
}

Window* View::window() const {
    const View* root = this;
    while (root->superview_ != nullptr) {
        root = root->superview_;
    }
    return root->window_;
}

std::vector<View*> View::descendants() {
    std::vector<View*> found{this};
    for (std::size_t next = 0; next < found.size(); ++next) {
        // Depth first: a view's subviews follow it directly.
        std::vector<View*> children;
        for (const auto& child : found[next]->subviews_) {
            children.push_back(child.get());
        }
        found.insert(found.begin() + static_cast<std::ptrdiff_t>(next) + 1, children.begin(),
                     children.end());
    }
    return found;
}

}  // namespace platform::ui
