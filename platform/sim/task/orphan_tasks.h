#pragma once

// Tools whose Task was destroyed before they ended. Each is collected on a thread of its own so
// that it leaves no zombie behind, and those threads belong to the session: its end stops the
// tools still running and joins their collectors.

#include <memory>

#include "platform/task.h"

namespace platform::sim {

// Takes over a launched tool that has not been collected yet; never blocks on it.
void adoptOrphanTask(std::unique_ptr<Task::State> state);

}  // namespace platform::sim
