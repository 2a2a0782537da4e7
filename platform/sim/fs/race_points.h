#pragma once

// Moments between a program's look at the file system and its change to it, at which a test can
// act as another process would. A race is then shown by one run instead of a sweep of timings
// that only sometimes lands in the gap.

#include <functional>
#include <string>

namespace platform::sim::fs {

using RaceAction = std::function<void(const std::string& path)>;

// Runs just before createDirectory makes path, on the thread that calls it; an empty action
// (the default) runs nothing.
void setBeforeCreateDirectory(RaceAction action);
void runBeforeCreateDirectory(const std::string& path);

// Runs just before remove takes away the item it has looked at, with the path it was given.
void setBeforeRemove(RaceAction action);
void runBeforeRemove(const std::string& path);

}  // namespace platform::sim::fs
