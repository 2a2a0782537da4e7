/*
 * Keeps one optional test action for each of two race points in process-wide slots; the set
 * functions replace a slot and the run functions call its action with the path about to be acted
 * on. A run copies the shared pointer under the one lock and calls the action only after releasing
 * it. As a result, an action may set a new action without deadlock, and a replacement made during
 * a call leaves the running copy alive.
 */
#include "platform/sim/fs/race_points.h"

#include <memory>
#include <mutex>
#include <utility>

namespace platform::sim::fs {
namespace {

std::mutex& actionLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<const RaceAction>& beforeCreateDirectory() {
    static std::shared_ptr<const RaceAction> action;
    return action;
}

std::shared_ptr<const RaceAction>& beforeRemove() {
    static std::shared_ptr<const RaceAction> action;
    return action;
}

void setAction(std::shared_ptr<const RaceAction>& slot, RaceAction action) {
    // An empty action is stored as nullptr, which runAction treats as nothing to run, and the
    // allocation happens before the lock is taken.
    auto shared = action ? std::make_shared<const RaceAction>(std::move(action)) : nullptr;
    const std::scoped_lock lock(actionLock());
    slot = std::move(shared);
}

void runAction(const std::shared_ptr<const RaceAction>& slot, const std::string& path) {
    std::shared_ptr<const RaceAction> action;
    {
        const std::scoped_lock lock(actionLock());
        action = slot;
    }
    if (action) {
        (*action)(path);
    }
}

}  // namespace

void setBeforeCreateDirectory(RaceAction action) {
    setAction(beforeCreateDirectory(), std::move(action));
}

void runBeforeCreateDirectory(const std::string& path) {
    runAction(beforeCreateDirectory(), path);
}

void setBeforeRemove(RaceAction action) {
    setAction(beforeRemove(), std::move(action));
}

void runBeforeRemove(const std::string& path) {
    runAction(beforeRemove(), path);
}

}  // namespace platform::sim::fs
