// dispatchApply: the pieces of one job on every processor. Its threads live for the one call and
// are joined before it returns, so a piece never outlives what the caller lent it, and a call
// never waits for the global queue's few workers, which may be busy with other work.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "platform/runloop.h"
#include "platform/sim/runloop/runloop_internal.h"

namespace platform {

void dispatchApply(std::size_t count, const std::function<void(std::size_t index)>& block) {
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t index = next++; index < count; index = next++) {
            sim::runGuarded([&] { block(index); }, "dispatchApply");
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(count, std::max(1U, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    helpers.reserve(threads > 0 ? threads - 1 : 0);
    for (std::size_t i = 1; i < threads; ++i) {
        helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace platform
