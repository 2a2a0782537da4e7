/*
 * Implements a window that owns its content view and a queue of sheets, and reports ordering,
 * closing and destruction to the shared Application. Showing a window that is not a prompt as key
 * also tells the current user agent, which is how an agent learns that the window is in front.
 * Only the front sheet of the queue counts as attached, and detachSheet returns the next one when
 * the front one leaves. Closing the last visible window terminates the application when its
 * delegate asks for that.
 */
#include "platform/ui/window.h"

#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {

Window::Window(Rect frame, std::string title)
    : title_(std::move(title)),
      frame_(frame),
      content_(std::make_shared<View>(Rect{{0, 0}, frame.size})) {
    content_->window_ = this;
}

Window::~Window() {
    content_->window_ = nullptr;
    // Sheets cannot outlive their window: each ends as aborted, its completion still runs.
    auto sheets = std::move(sheets_);
    sheets_.clear();
    for (const auto& sheet : sheets) {
        // The parent link is cut before finish, so the sheet's completion no longer reaches this
        // window while it is being destroyed.
        sheet->parent_ = nullptr;
        sheet->finish(kModalResponseAbort);
    }
    Application::shared().windowDestroyed(*this);
}

void Window::setContentView(std::shared_ptr<View> view) {
    if (!view) {
        view = std::make_shared<View>(Rect{{0, 0}, frame_.size});
    }
    view->removeFromSuperview();
    // The old content view forgets this window, so its window() lookup no longer reaches here.
    content_->window_ = nullptr;
    content_ = std::move(view);
    content_->window_ = this;
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow() == this;
}

bool Window::isMainWindow() const {
    return Application::shared().mainWindow() == this;
}

void Window::makeKeyAndOrderFront() {
    visible_ = true;
    Application::shared().windowOrderedFront(*this, true);
    if (dynamic_cast<Prompt*>(this) == nullptr) {
        currentUserAgent()->windowShown(*this);
    }
}

void Window::orderFront() {
    visible_ = true;
    Application::shared().windowOrderedFront(*this, false);
}

void Window::orderOut() {
    visible_ = false;
    Application::shared().windowOrderedOut(*this);
}

void Window::close() {
    if (delegate_ != nullptr) {
        delegate_->windowWillClose(*this);
    }
    // Taken before orderOut hides the window: closing a window that was already hidden never
    // terminates the application.
    const bool wasVisible = visible_;
    orderOut();
    Application& application = Application::shared();
    ApplicationDelegate* appDelegate = application.delegate();
    if (wasVisible && application.orderedWindows().empty() && appDelegate != nullptr &&
        appDelegate->applicationShouldTerminateAfterLastWindowClosed()) {
        application.terminate();
    }
}

void Window::performClose() {
    if (delegate_ == nullptr || delegate_->windowShouldClose(*this)) {
        close();
    }
}

Prompt* Window::attachedSheet() const {
    return sheets_.empty() ? nullptr : sheets_.front().get();
}

bool Window::attachSheet(std::shared_ptr<Prompt> sheet) {
    sheets_.push_back(std::move(sheet));
    // True only when the queue was empty, that is when the new sheet is now the front one.
    return sheets_.size() == 1;
}

std::shared_ptr<Prompt> Window::detachSheet(const Prompt& sheet) {
    const bool wasFront = !sheets_.empty() && sheets_.front().get() == &sheet;
    std::erase_if(sheets_, [&sheet](const auto& queued) { return queued.get() == &sheet; });
    // Returns the next sheet only when the removed one was at the front; removing a queued sheet
    // from behind returns null.
    return wasFront && !sheets_.empty() ? sheets_.front() : nullptr;
}

}  // namespace platform::ui
