#include "menu/finder_selection_capture.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/access/grant_keeper.h"
#include "app/app_delegate.h"
#include "app/input/alert_volume.h"
#include "app/input/synthetic_input.h"
#include "app/input/window_lookup.h"
#include "menu/finder_answer.h"
#include "menu/finder_late_copies.h"
#include "menu/pop_up_constants.h"
#include "menu/pop_up_trigger.h"
#include "platform/defaults.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/runloop.h"
#include "platform/task.h"
#include "platform/ui/application.h"
#include "platform/workspace.h"

namespace menuvia {
namespace {

// What one capture carries from its start on the main thread to its worker and back.
struct CaptureRun {
    bool atDesktop = false;
    // The folder whose selection the menu is for: the clicked window's, or the Desktop.
    std::string folder;
    std::shared_ptr<CaptureFlags> flags;
    std::weak_ptr<PopUpTrigger> trigger;
    platform::Defaults* groupDefaults = nullptr;
    // The general pasteboard as the user left it, and its change count once cleared for Finder.
    std::vector<platform::Pasteboard::Item> previousContents;
    std::int64_t clearedChangeCount = 0;
    // Done once the app-group store marks the capture for the Finder extension; the mark is
    // written beside Finder's driving, and taken back only after it was set.
    std::shared_future<void> marked;
};

void activateThisApplication() {
    platform::ui::Application::shared().activate(true);
    platform::Workspace::shared().activateCurrentApplication();
}

// Command-C first: with nothing selected it only sounds the alert, which marks the click as one
// on empty space; with a selection it copies the items, and the copy-as-pathname answer that
// Finder gives next replaces them, so the last change of the pasteboard is always the paths.
void postCopyPathShortcuts(bool atDesktop) {
    if (!atDesktop) {
        postKeyStroke(platform::keycode::C, kCommandFlags);
    }
    postKeyStroke(platform::keycode::C, kCommandOptionFlags);
}

// The text Finder answered with: the first text after the clearing that is a list of paths,
// else the last text seen; nothing when the pasteboard never changed or never held text. A
// writer clears before it writes, so once the pasteboard has changed every read looks again.
std::optional<std::string> pollForFinderAnswer(std::int64_t clearedChangeCount) {
    auto pasteboard = platform::Pasteboard::general();
    std::optional<std::string> latest;
    for (int read = 0; read < kPasteboardPollCount; ++read) {
        platform::sleepFor(kPasteboardPollInterval);
        if (pasteboard.changeCount() == clearedChangeCount) {
            continue;
        }
        if (auto text = pasteboard.string()) {
            latest = std::move(text);
            if (isPathsAnswer(*latest)) {
                break;
            }
        }
    }
    return latest;
}

void restoreAlertVolume(PopUpTrigger& trigger) {
    if (auto saved = trigger.knownSavedAlertVolume()) {
        setAlertVolume(static_cast<float>(*saved));
    }
    trigger.holdingVolumeLowered = false;
}

void popupCustomMenuWithPaths(PopUpTrigger& trigger, const std::vector<std::string>& paths,
                              bool atDesktop) {
    if (atDesktop) {
        trigger.beepFlag = paths.size() == 1 && paths.front() == trigger.delegate().realDesktopPath;
    }
    if (trigger.presentMenu) {
        trigger.presentMenu(paths, trigger.beepFlag);
    }
}

// On the main queue: the capture's end, with or without a menu. Finder has answered the last
// key, so its alert has sounded; the volume is set back at once, before the menu's wait, which
// keeps it off the way to the menu and never sets it back in the middle of the next capture.
void endCapture(const std::weak_ptr<PopUpTrigger>& weak) {
    platform::RunLoop::main().post([weak] {
        if (auto trigger = weak.lock()) {
            restoreAlertVolume(*trigger);
        }
    });
}

std::optional<std::vector<std::string>> pathsOfAnswer(const std::optional<std::string>& answer,
                                                      const std::string& folder) {
    if (!answer) {
        platform::log::info("Finder copied no text within {} reads of the pasteboard",
                            kPasteboardPollCount);
        return std::nullopt;
    }
    auto selection = selectionInFolder(*answer, folder);
    switch (selection.verdict) {
        case AnswerVerdict::Selection:
            return std::move(selection.paths);
        case AnswerVerdict::NotUtf8:
            platform::log::warning("Finder's copied text is not UTF-8; no menu");
            break;
        case AnswerVerdict::NoPath:
            platform::log::info("Finder's copied text holds no path; no menu");
            break;
        case AnswerVerdict::UnknownLine:
            platform::log::warning(
                "Finder's copied text has a line that names no item: a selection holding a name "
                "with a line break cannot be captured; no menu");
            break;
        case AnswerVerdict::OutsideFolder:
            platform::log::warning(
                "Finder's copied items lie outside the clicked folder {}: not its selection; no "
                "menu",
                folder);
            break;
    }
    return std::nullopt;
}

// The capture's busy time ends: a new middle click is accepted from here on.
void finishSelectionCapture(const CaptureRun& run) {
    run.marked.wait();
    run.groupDefaults->set(kTemporaryUsePasteboardKey, false);
    run.flags->busy = false;
}

// On a global queue: wait for Finder's answer and give the user's clipboard back before anything
// else can use the pasteboard; then schedule the menu and end the busy time, which is off the
// way to the menu.
void copySelectionPathsFromFinder(const std::shared_ptr<CaptureRun>& run) {
    const auto answer = pollForFinderAnswer(run->clearedChangeCount);
    const platform::Seconds answered = platform::clock().now();
    platform::Pasteboard::general().replaceItems(run->previousContents);

    endCapture(run->trigger);
    if (auto paths = pathsOfAnswer(answer, run->folder)) {
        // The wait runs from Finder's answer: giving the clipboard back happens inside it.
        const platform::Seconds waited = platform::clock().now() - answered;
        platform::RunLoop::main().postAfter(
            std::max(platform::Seconds(kMenuDelay) - waited, platform::Seconds(0)),
            [weak = run->trigger, paths = std::move(*paths), atDesktop = run->atDesktop] {
                if (auto trigger = weak.lock()) {
                    popupCustomMenuWithPaths(*trigger, paths, atDesktop);
                }
            });
    }
    // Busy until Finder's late copies are off the clipboard, so that no new capture takes one of
    // them aside as the person's or reads it as its own answer.
    if (!answer || !isPathsAnswer(*answer)) {
        keepLateAnswersOffTheClipboard(run->previousContents);
    }
    finishSelectionCapture(*run);
}

// The app-group keys the Finder extension reads, written on a global queue: the stored writes
// take longer than bringing Finder forward.
std::shared_future<void> markCaptureForExtension(platform::Defaults& groupDefaults) {
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> marked = done->get_future().share();
    platform::dispatchGlobal([&groupDefaults, done] {
        groupDefaults.remove(kSelectedFilesKey);
        groupDefaults.set(kTemporaryUsePasteboardKey, true);
        done->set_value();
    });
    return marked;
}

// The folder whose items the answer must name: the Desktop, or the folder the clicked window
// shows (nothing when it shows none, or is gone).
std::optional<std::string> clickedFolder(const AppDelegate& delegate,
                                         const platform::Value& clicked, bool atDesktop) {
    if (atDesktop) {
        return delegate.realDesktopPath;
    }
    return platform::windowDocumentPath(
        static_cast<std::uint32_t>(clicked[kClickedWindowIdKey].integerValue()));
}

void prepareFinderForSelectionCopy(AppDelegate& delegate, const platform::Value& clicked) {
    PopUpTrigger& trigger = delegate.popUpTrigger();
    const bool atDesktop = clicked[kClickAtDesktopKey].boolValue();
    auto folder = clickedFolder(delegate, clicked, atDesktop);
    if (!folder) {
        platform::log::info("the clicked Finder window shows no folder; no menu");
        trigger.flags->busy = false;
        return;
    }
    trigger.flags->busy = true;
    auto run = std::make_shared<CaptureRun>();
    run->atDesktop = atDesktop;
    run->folder = std::move(*folder);
    run->flags = trigger.flags;
    run->trigger = trigger.weak_from_this();
    run->groupDefaults = &delegate.groupDefaults;
    run->marked = markCaptureForExtension(*run->groupDefaults);

    std::unique_ptr<platform::Task> bringingFinderForward;
    if (run->atDesktop) {
        activateThisApplication();
        postLeftClick();
    } else {
        // Also the frontmost window: after a click on the desktop, Finder's keys stay with the
        // desktop until a window is clicked.
        activateThisApplication();
        // Bringing Finder forward takes a process start, which runs while the window is clicked
        // and the alert lowered: either order leaves Finder in front, and neither needs the
        // other. Only this application's activation must come first.
        bringingFinderForward = platform::Task::launch("/usr/bin/open", {"-b", "com.apple.finder"});
        delegate.clickWindowID(
            static_cast<std::uint32_t>(clicked[kClickedWindowIdKey].integerValue()),
            static_cast<std::int32_t>(clicked[kClickedPidKey].integerValue()));
        if (trigger.knownSavedAlertVolume()) {
            setAlertVolume(kLoweredAlertVolume);
            trigger.holdingVolumeLowered = true;
        }
    }

    // Cleared before any key can reach Finder, so that however fast Finder answers, the answer
    // is never wiped.
    auto pasteboard = platform::Pasteboard::general();
    run->previousContents = pasteboard.items();
    run->clearedChangeCount = pasteboard.clearContents();
    if (bringingFinderForward) {
        const auto& opened = bringingFinderForward->waitUntilExit();
        if (!opened.succeeded()) {
            platform::log::warning("could not bring Finder forward: {}", opened.launchError);
        }
    }
    platform::RunLoop::main().post(
        [atDesktop = run->atDesktop] { postCopyPathShortcuts(atDesktop); });
    platform::dispatchGlobal([run] { copySelectionPathsFromFinder(run); });
}

}  // namespace

void AppDelegate::willPopupMenu(const platform::Value& clickedWindowInfo) {
    PopUpTrigger& trigger = popUpTrigger();
    // Busy from here on: a click while the access panel is up starts nothing.
    if (trigger.flags->busy.exchange(true)) {
        return;
    }
    trigger.beepFlag = false;
    const bool granted = sharedGrantKeeper->accessFilePath(
        realLibraryPath, true, [&] { prepareFinderForSelectionCopy(*this, clickedWindowInfo); });
    if (!granted) {
        trigger.flags->busy = false;
    }
}

void AppDelegate::clickWindowID(std::uint32_t windowID, std::int32_t pid) {
    for (const bool down : {true, false}) {
        auto click = platform::Event::mouse(
            down ? platform::EventType::LeftMouseDown : platform::EventType::LeftMouseUp, {0, 0},
            platform::mouse_button::Left);
        click.setIntegerField(platform::event_field::ClickState, down ? 1 : 0);
        click.setIntegerField(platform::event_field::TargetWindowNumber, windowID);
        platform::postEventToProcess(pid, std::move(click));
    }
}

}  // namespace menuvia
