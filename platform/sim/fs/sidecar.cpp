#include "platform/sim/fs/sidecar.h"

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/posix.h"
#include "platform/sim/fs/sidecar_gathered.h"

namespace platform::sim::fs::sidecar {
namespace {

struct ItemKey {
    std::string inode;
    std::int64_t birthNs = 0;
};

// realPath has its links resolved up to the entry, so the entry itself is looked at: the item,
// or a link where a link's own attributes are kept.
std::optional<ItemKey> keyOf(const std::string& realPath) {
    auto stat = statItem(realPath, Follow::NotFinalLink);
    if (!stat) {
        return std::nullopt;
    }
    return ItemKey{std::to_string(stat->inode), stat->birthNs};
}

// The attributes of the item's entry when it is really this item's.
Dictionary attributesOf(const Value& contents, const ItemKey& key) {
    const Value& record = contents[key.inode];
    const std::int64_t recordedBirth = record["birth"].integerValue();
    if (!record.isDictionary() ||
        (recordedBirth != 0 && key.birthNs != 0 && recordedBirth != key.birthNs)) {
        return {};
    }
    const auto* stored = record["attributes"].dictionary();
    return stored != nullptr ? *stored : Dictionary{};
}

void putAttributes(Value& contents, const ItemKey& key, Dictionary stored) {
    if (stored.empty()) {
        contents.remove(key.inode);
        return;
    }
    Value record;
    record.set("birth", Value(static_cast<long long>(key.birthNs)));
    record.set("attributes", Value(std::move(stored)));
    contents.set(key.inode, std::move(record));
}

// Runs change on the sidecar of folder, which touches the record under key alone, and keeps
// the result when change says it changed something: in the batch's copy while a batch is open,
// else on disk under the folder's lock.
int editSidecar(const std::string& folder, const std::string& key,
                const std::function<bool(Value&)>& change) {
    if (GatheredSidecar* gathered = gatheredSidecar(folder)) {
        gathered->edit(key, change);
        return 0;
    }
    const FolderLock lock(folder);
    const std::string file = sidecarIn(folder);
    Value contents = readSidecar(file);
    return change(contents) ? writeSidecar(file, contents) : 0;
}

// The attributes recorded for the item at realPath, from the batch's copy of its folder's
// sidecar while a batch is open, else from the file. An item of a folder without a sidecar is
// not looked at.
Dictionary recordedAttributes(const std::string& realPath) {
    const std::string folder = path::deletingLastComponent(realPath);
    const auto lookUp = [&realPath](const Value& contents) {
        if (contents.size() == 0) {
            return Dictionary{};
        }
        const auto key = keyOf(realPath);
        return key ? attributesOf(contents, *key) : Dictionary{};
    };
    if (const GatheredSidecar* gathered = gatheredSidecar(folder)) {
        return lookUp(gathered->contents());
    }
    return lookUp(readSidecar(sidecarIn(folder)));
}

// No sidecar to change: none on disk, or, in a batch, none left in its copy.
bool hasNoSidecar(const std::string& folder) {
    if (const GatheredSidecar* gathered = gatheredSidecar(folder)) {
        return gathered->contents().size() == 0;
    }
    return ::access(sidecarIn(folder).c_str(), F_OK) != 0;
}

}  // namespace

std::optional<Data> get(const std::string& realPath, std::string_view name) {
    const Dictionary stored = recordedAttributes(realPath);
    const auto found = stored.find(name);
    if (found == stored.end() || found->second.data() == nullptr) {
        return std::nullopt;
    }
    return *found->second.data();
}

int set(const std::string& realPath, std::string_view name, const Data* value) {
    const auto key = keyOf(realPath);
    if (!key) {
        return ENOENT;
    }
    const std::string folder = path::deletingLastComponent(realPath);
    if (value == nullptr && hasNoSidecar(folder)) {
        return 0;
    }
    return editSidecar(folder, key->inode, [&](Value& contents) {
        Dictionary stored = attributesOf(contents, *key);
        if (value != nullptr) {
            stored[std::string(name)] = Value(*value);
        } else {
            stored.erase(std::string(name));
        }
        putAttributes(contents, *key, std::move(stored));
        return true;
    });
}

Dictionary entry(const std::string& realPath) {
    return recordedAttributes(realPath);
}

Dictionary takeEntryFrom(const std::string& oldFolder, const std::string& realPath) {
    Dictionary taken;
    if (hasNoSidecar(oldFolder)) {
        return taken;
    }
    const auto key = keyOf(realPath);
    if (!key) {
        return taken;
    }
    editSidecar(oldFolder, key->inode, [&](Value& contents) {
        taken = attributesOf(contents, *key);
        contents.remove(key->inode);
        return !taken.empty();
    });
    return taken;
}

void erase(const std::string& realPath) {
    const std::string folder = path::deletingLastComponent(realPath);
    if (hasNoSidecar(folder)) {
        return;
    }
    const auto key = keyOf(realPath);
    if (!key) {
        return;
    }
    editSidecar(folder, key->inode, [&](Value& contents) {
        if (attributesOf(contents, *key).empty()) {
            return false;
        }
        contents.remove(key->inode);
        return true;
    });
}

}  // namespace platform::sim::fs::sidecar
