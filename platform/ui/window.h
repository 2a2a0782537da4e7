#pragma once

// Windows: a title, a frame in screen coordinates, a content view, whether the window is on
// screen, key (receives the keyboard) or main, and the sheets attached to it. Sheets queue: a
// second sheet shows when the first has ended. Nothing is drawn.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/object.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Prompt;
class Window;

class WindowDelegate {
  public:
    virtual ~WindowDelegate() = default;
    virtual bool windowShouldClose(Window& window) {
        (void)window;
        return true;
    }
    virtual void windowWillClose(Window& window) { (void)window; }
};

// Window levels: normal windows, floating panels, modal panels.
inline constexpr int kNormalWindowLevel = 0;
inline constexpr int kFloatingWindowLevel = 3;
inline constexpr int kModalPanelWindowLevel = 8;

class Window : public UiObject {
  public:
    explicit Window(Rect frame = {}, std::string title = {});
    ~Window() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    int level() const { return level_; }
    void setLevel(int level) { level_ = level; }
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }
    const std::optional<Color>& backgroundColor() const { return background_; }
    void setBackgroundColor(Color color) { background_ = std::move(color); }

    View& contentView() const { return *content_; }
    const std::shared_ptr<View>& contentViewPointer() const { return content_; }
    void setContentView(std::shared_ptr<View> view);
    View* initialFirstResponder() const { return initialFirstResponder_; }
    void setInitialFirstResponder(View* view) { initialFirstResponder_ = view; }

    WindowDelegate* delegate() const { return delegate_; }
    void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

    bool isVisible() const { return visible_; }
    bool isKeyWindow() const;
    bool isMainWindow() const;
    // Shows the window in front of the others and makes it key and main.
    void makeKeyAndOrderFront();
    void orderFront();
    void orderFrontRegardless() { orderFront(); }
    void orderOut();
    // Closes the window (no question asked); the last visible window closing may end the
    // application when its delegate says so.
    void close();
    // The person clicks the close button: the delegate may refuse.
    void performClose();

    // The sheet shown on the window now, or nullptr.
    Prompt* attachedSheet() const;

  private:
    friend class Prompt;
    // Queues a sheet; true when it is the one shown at once.
    bool attachSheet(std::shared_ptr<Prompt> sheet);
    // The sheet ended; returns the next sheet to show, if any.
    std::shared_ptr<Prompt> detachSheet(const Prompt& sheet);

    std::string title_;
    Rect frame_;
    int level_ = kNormalWindowLevel;
    bool movableByBackground_ = false;
    std::optional<Color> background_;
    std::shared_ptr<View> content_;
    View* initialFirstResponder_ = nullptr;
    WindowDelegate* delegate_ = nullptr;
    bool visible_ = false;
    std::deque<std::shared_ptr<Prompt>> sheets_;
};

}  // namespace platform::ui
