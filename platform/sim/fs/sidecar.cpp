#include "platform/sim/fs/sidecar.h"

#include <unistd.h>

#include <cerrno>
#include <functional>

#include "platform/path.h"
#include "platform/sim/fs/attribute_store.h"
#include "platform/sim/fs/posix.h"

namespace platform::sim::fs::sidecar {
namespace {

std::string sidecarIn(const std::string& folder) {
    return path::appendingComponent(folder, attributes::kSidecarName);
}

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

Value readSidecar(const std::string& file) {
    Data bytes;
    if (readWhole(file, bytes) != 0 || bytes.empty()) {
        return Value(Dictionary{});
    }
    auto parsed = parsePropertyList(bytes);
    return parsed && parsed->isDictionary() ? *parsed : Value(Dictionary{});
}

int writeSidecar(const std::string& file, const Value& contents) {
    if (contents.size() == 0) {
        return ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    }
    const Data bytes = serializePropertyList(contents, PropertyListFormat::Binary);
    return writeAtomically(file, bytes.data(), bytes.size());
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

// Runs change on the sidecar of folder under its lock and writes the result back when change
// says it changed something.
int editSidecar(const std::string& folder, const std::function<bool(Value&)>& change) {
    const FolderLock lock(folder);
    const std::string file = sidecarIn(folder);
    Value contents = readSidecar(file);
    return change(contents) ? writeSidecar(file, contents) : 0;
}

}  // namespace

std::optional<Data> get(const std::string& realPath, std::string_view name) {
    const auto key = keyOf(realPath);
    if (!key) {
        return std::nullopt;
    }
    const Dictionary stored =
        attributesOf(readSidecar(sidecarIn(path::deletingLastComponent(realPath))), *key);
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
    if (value == nullptr && ::access(sidecarIn(folder).c_str(), F_OK) != 0) {
        return 0;
    }
    return editSidecar(folder, [&](Value& contents) {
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
    const auto key = keyOf(realPath);
    if (!key) {
        return {};
    }
    return attributesOf(readSidecar(sidecarIn(path::deletingLastComponent(realPath))), *key);
}

Dictionary takeEntryFrom(const std::string& oldFolder, const std::string& realPath) {
    const auto key = keyOf(realPath);
    Dictionary taken;
    if (!key || ::access(sidecarIn(oldFolder).c_str(), F_OK) != 0) {
        return taken;
    }
    editSidecar(oldFolder, [&](Value& contents) {
        taken = attributesOf(contents, *key);
        contents.remove(key->inode);
        return !taken.empty();
    });
    return taken;
}

void erase(const std::string& realPath) {
    const std::string folder = path::deletingLastComponent(realPath);
    const auto key = keyOf(realPath);
    if (!key || ::access(sidecarIn(folder).c_str(), F_OK) != 0) {
        return;
    }
    editSidecar(folder, [&](Value& contents) {
        if (attributesOf(contents, *key).empty()) {
            return false;
        }
        contents.remove(key->inode);
        return true;
    });
}

}  // namespace platform::sim::fs::sidecar
