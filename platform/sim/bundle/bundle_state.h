#pragma once

// What one bundle object knows about its folder. Info.plist and the string tables are read once,
// when first asked for, and kept; the files of a built bundle do not change while it runs.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/bundle.h"
#include "platform/sim/bundle/resource_index.h"
#include "platform/sim/bundle/strings_table.h"
#include "platform/value.h"

namespace platform {

struct Bundle::State {
    explicit State(std::filesystem::path folder);

    std::filesystem::path path;
    // Contents/ of a bundle laid out that way; the bundle folder itself for a flat one.
    std::filesystem::path contents;

    std::once_flag infoLoaded;
    Value info;

    std::mutex tablesMutex;
    std::map<std::string, sim::StringTable, std::less<>>
        tables;  // a table that failed to load is empty

    std::once_flag resourcesIndexed;
    std::optional<sim::ResourceIndex> resources;

    // What image lookups by plain name found, by name: a menu asks for the same few dozen at
    // every pop-up, each under ten file types.
    std::mutex plainImagesMutex;
    std::map<std::string, std::optional<std::filesystem::path>, std::less<>> plainImages;
};

}  // namespace platform

namespace platform::sim {

// The folder of the running program's bundle (see Bundle::main), valid until the thread's next
// call.
const std::filesystem::path& mainBundleFolder();
// <bundle>/Contents/MacOS/<program> gives <bundle>; a program outside that layout is its own
// flat bundle, the folder that holds it.
std::filesystem::path bundleFolderOfExecutable(const std::filesystem::path& program);

// A file below a resource folder: there itself, else in its language folders. Says nothing
// when there is none.
std::optional<std::filesystem::path> findInResources(const std::filesystem::path& resources,
                                                     const std::filesystem::path& relative);

}  // namespace platform::sim
