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

}  // namespace

void setBeforeCreateDirectory(RaceAction action) {
    auto shared = action ? std::make_shared<const RaceAction>(std::move(action)) : nullptr;
    const std::scoped_lock lock(actionLock());
    beforeCreateDirectory() = std::move(shared);
}

void runBeforeCreateDirectory(const std::string& path) {
    std::shared_ptr<const RaceAction> action;
    {
        const std::scoped_lock lock(actionLock());
        action = beforeCreateDirectory();
    }
    if (action) {
        (*action)(path);
    }
}

}  // namespace platform::sim::fs
