#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/locations.h"
#include "platform/path.h"
#include "platform/session.h"
#include "platform/sim/fs/identity.h"
#include "platform/sim/fs/posix.h"
#include "platform/value.h"

namespace platform::sim::fs {
namespace {

// The session's index keeps the most recent sightings only.
constexpr std::size_t kIndexCapacity = 4096;

struct Sighting {
    std::string path;
    std::int64_t birthNs = 0;
};

using IdentityKey = std::pair<std::uint64_t, std::uint64_t>;

std::string indexKey(const IdentityKey& key) {
    return std::to_string(key.first) + "." + std::to_string(key.second);
}

// Sightings of this process.
struct Memory {
    std::mutex mutex;
    std::map<IdentityKey, Sighting> sightings;
};

Memory& memory() {
    static Memory& instance = *[] {
        auto* created = new Memory;
        onSessionReset([created] {
            std::lock_guard lock(created->mutex);
            created->sightings.clear();
        });
        return created;
    }();
    return instance;
}

// The session's shared index: a binary property list under the runtime folder,
// { "<device>.<inode>": { "path", "birth", "seen" } }, edited under the folder's lock.
class SessionIndex {
  public:
    SessionIndex() : folder_(locations::runtimeRoot().string()) {
        std::error_code ignored;
        std::filesystem::create_directories(folder_, ignored);
        file_ = path::appendingComponent(folder_, "file-references.plist");
    }

    std::optional<Sighting> find(const IdentityKey& key) const {
        const Value contents = read();
        const Value& record = contents[indexKey(key)];
        const auto pathText = record["path"].stringValue();
        if (!pathText) {
            return std::nullopt;
        }
        return Sighting{*pathText, record["birth"].integerValue()};
    }

    void record(const IdentityKey& key, const Sighting& sighting) {
        const FolderLock lock(folder_);
        Value contents = read();
        std::int64_t newest = 0;
        for (const auto& [name, entry] : *contents.dictionary()) {
            newest = std::max(newest, entry["seen"].integerValue());
        }
        Value entry;
        entry.set("path", Value(sighting.path));
        entry.set("birth", Value(static_cast<long long>(sighting.birthNs)));
        entry.set("seen", Value(static_cast<long long>(newest + 1)));
        contents.set(indexKey(key), std::move(entry));
        trim(contents);
        const Data bytes = serializePropertyList(contents, PropertyListFormat::Binary);
        writeAtomically(file_, bytes.data(), bytes.size(), false);
    }

  private:
    Value read() const {
        Data bytes;
        if (readWhole(file_, bytes) == 0 && !bytes.empty()) {
            if (auto parsed = parsePropertyList(bytes); parsed && parsed->isDictionary()) {
                return *parsed;
            }
        }
        return Value(Dictionary{});
    }

    static void trim(Value& contents) {
        while (contents.size() > kIndexCapacity) {
            const auto& entries = *contents.dictionary();
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it) {
                if (it->second["seen"].integerValue() < oldest->second["seen"].integerValue()) {
                    oldest = it;
                }
            }
            contents.remove(oldest->first);
        }
    }

    std::string folder_;
    std::string file_;
};

std::optional<Sighting> rememberedInProcess(const IdentityKey& key) {
    auto& m = memory();
    std::lock_guard lock(m.mutex);
    const auto found = m.sightings.find(key);
    return found == m.sightings.end() ? std::nullopt : std::optional(found->second);
}

// The places to look first and the folders to search around them.
std::vector<std::string> searchRoots(const std::vector<std::string>& knownPaths) {
    std::vector<std::string> roots;
    auto add = [&roots](const std::string& folder) {
        if (std::find(roots.begin(), roots.end(), folder) == roots.end()) {
            roots.push_back(folder);
        }
    };
    for (const auto& known : knownPaths) {
        for (std::string folder = path::deletingLastComponent(known);
             path::isAbsolute(folder) && folder != "/";
             folder = path::deletingLastComponent(folder)) {
            add(folder);
        }
    }
    add(locations::home().string());
    return roots;
}

}  // namespace

std::optional<Identity> identityAt(const std::string& path) {
    const auto stat = statItem(path, Follow::NotFinalLink);
    if (!stat) {
        return std::nullopt;
    }
    return Identity{stat->device, stat->inode, stat->birthNs};
}

bool sameItem(const Identity& wanted, const Identity& found) {
    return wanted.device == found.device && wanted.inode == found.inode &&
           (wanted.birthNs == 0 || found.birthNs == 0 || wanted.birthNs == found.birthNs);
}

void rememberItem(const Identity& identity, const std::string& pathText) {
    const IdentityKey key{identity.device, identity.inode};
    const Sighting sighting{absolutePath(pathText), identity.birthNs};
    {
        auto& m = memory();
        std::lock_guard lock(m.mutex);
        auto& known = m.sightings[key];
        if (known.path == sighting.path && known.birthNs == sighting.birthNs) {
            return;
        }
        known = sighting;
    }
    SessionIndex().record(key, sighting);
}

void noteMovedItem(const Identity& identity, const std::string& newPath) {
    const IdentityKey key{identity.device, identity.inode};
    if (rememberedInProcess(key) || SessionIndex().find(key)) {
        rememberItem(identity, newPath);
    }
}

std::optional<std::string> locateItem(Identity wanted, const std::string& hintPath) {
    const IdentityKey key{wanted.device, wanted.inode};
    std::vector<std::string> knownPaths;
    auto isThere = [&wanted, &knownPaths](const std::string& known) {
        knownPaths.push_back(known);
        const auto found = identityAt(known);
        if (found && sameItem(wanted, *found)) {
            rememberItem(*found, known);
            return true;
        }
        return false;
    };
    // Cheapest first: this process's memory, the session's index, the caller's hint.
    for (int source = 0; source < 2; ++source) {
        const auto sighting = source == 0 ? rememberedInProcess(key) : SessionIndex().find(key);
        if (!sighting) {
            continue;
        }
        if (wanted.birthNs == 0) {
            wanted.birthNs = sighting->birthNs;
        }
        if (isThere(sighting->path)) {
            return sighting->path;
        }
    }
    if (!hintPath.empty() && isThere(absolutePath(hintPath))) {
        return absolutePath(hintPath);
    }
    auto found = searchForItem(wanted, searchRoots(knownPaths));
    if (const auto identity = found ? identityAt(*found) : std::nullopt) {
        rememberItem(*identity, *found);
    }
    return found;
}

}  // namespace platform::sim::fs
