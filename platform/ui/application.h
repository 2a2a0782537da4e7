#pragma once

// The application object: launch, activation, the windows in front-to-back order, modal runs,
// reopening, opening files and termination. One per process; a fresh session resets it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {

class Menu;
class Prompt;
class UiObject;
class Window;

class ApplicationDelegate {
  public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching() {}
    virtual void applicationDidFinishLaunching() {}
    // The person opened the application again while it runs.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows) {
        (void)hasVisibleWindows;
        return true;
    }
    virtual bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // False cancels a termination.
    virtual bool applicationShouldTerminate() { return true; }
    virtual void applicationWillTerminate() {}
    // The system asks the application to open a file.
    virtual bool applicationOpenFile(const std::string& path) {
        (void)path;
        return false;
    }
};

class Application {
  public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<Menu> menu) { mainMenu_ = std::move(menu); }

    // Tells the delegate that launching will finish and did finish (once).
    void finishLaunching();
    bool hasFinishedLaunching() const { return launched_; }
    // Finishes launching, then runs the main run loop until terminate(). Returns the exit
    // status for main() to return.
    int run();

    // Ends the application: the delegate may refuse; otherwise it and every termination
    // observer are told, modal runs end and the main run loop stops. The process itself is
    // not ended here; run() returns.
    void terminate();
    bool isTerminated() const { return terminated_; }
    using TerminationObserver = std::function<void()>;
    std::uint64_t addTerminationObserver(TerminationObserver observer);
    void removeTerminationObserver(std::uint64_t id);

    // Brings the application to the front (ignoring other applications when asked).
    void activate(bool ignoringOtherApps = false);
    void deactivate() { active_ = false; }
    bool isActive() const { return active_; }
    int activationCount() const { return activations_; }

    // The person opens the application again while it runs.
    bool reopen();
    // The system hands the application a file to open.
    bool openFile(const std::string& path);

    // Windows on screen, front to back.
    std::vector<Window*> orderedWindows() const;
    Window* keyWindow() const { return key_; }
    Window* mainWindow() const { return main_; }

    // The prompt running modally now (the innermost), or nullptr.
    Prompt* modalPrompt() const { return modal_.empty() ? nullptr : modal_.back(); }

    // Sends an action with no target: to the application delegate when it answers actions.
    bool sendAction(std::string_view action, UiObject& sender);

    // Forgets launch, termination, activation and windows' order (a fresh session).
    void reset();

  private:
    friend class Window;
    friend class Prompt;
    Application() = default;
    void windowOrderedFront(Window& window, bool makeKey);
    void windowOrderedOut(Window& window);
    void windowDestroyed(Window& window);
    void pushModal(Prompt& prompt) { modal_.push_back(&prompt); }
    void popModal(Prompt& prompt);

    ApplicationDelegate* delegate_ = nullptr;
    std::shared_ptr<Menu> mainMenu_;
    bool launched_ = false;
    bool running_ = false;
    bool terminated_ = false;
    bool active_ = false;
    int activations_ = 0;
    std::deque<Window*> order_;  // visible windows, front first
    Window* key_ = nullptr;
    Window* main_ = nullptr;
    std::vector<Prompt*> modal_;
    std::vector<std::pair<std::uint64_t, TerminationObserver>> terminationObservers_;
    std::uint64_t nextObserverId_ = 1;
};

}  // namespace platform::ui
