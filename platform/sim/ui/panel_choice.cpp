/*
 * Keeps one process-wide list of observers of confirmed panel choices, guarded by a mutex. Adding
 * an observer returns an id that removes it later. Notifying copies the list under the lock and
 * calls each observer after releasing it, so an observer may add or remove observers without
 * blocking on the lock.
 */
#include "panel_choice.h"

#include <mutex>
#include <utility>

#include "platform/ui/panels.h"

namespace platform::ui {
namespace {

struct Observers {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, PanelChoiceObserver>> list;
    // Ids start at 1, only grow and are never reused.
    std::uint64_t nextId = 1;
};

Observers& observers() {
    // Allocated once and never deleted, so the registry is not destroyed while the program runs.
    static Observers* shared = new Observers();
    return *shared;
}

}  // namespace

std::uint64_t addPanelChoiceObserver(PanelChoiceObserver observer) {
    Observers& all = observers();
    const std::lock_guard lock(all.mutex);
    const std::uint64_t id = all.nextId++;
    all.list.emplace_back(id, std::move(observer));
    return id;
}

void removePanelChoiceObserver(std::uint64_t id) {
    Observers& all = observers();
    const std::lock_guard lock(all.mutex);
    std::erase_if(all.list, [id](const auto& entry) { return entry.first == id; });
}

namespace detail {

void notifyPanelChoice(const std::vector<std::string>& paths) {
    std::vector<std::pair<std::uint64_t, PanelChoiceObserver>> copy;
    {
        const std::lock_guard lock(observers().mutex);
        copy = observers().list;
    }
    // Works on the copy, so an observer removed during this round is still called in it.
    for (const auto& [id, observer] : copy) {
        observer(paths);
    }
}

}  // namespace detail
}  // namespace platform::ui
