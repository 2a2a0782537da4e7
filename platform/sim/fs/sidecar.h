#pragma once

// The per-folder sidecar of the attribute store, for file systems without extended
// attributes: ".menuvia-attributes" in the item's folder, a binary property list
// { "<inode>": { "birth": <ns>, "attributes": { name: data } } }. An entry whose recorded birth
// time differs from the item's belongs to an earlier item that had the same inode and is
// ignored.

#include <optional>
#include <string>
#include <string_view>

#include "platform/value.h"

namespace platform::sim::fs::sidecar {

// realPath: the item's path with links resolved.
std::optional<Data> get(const std::string& realPath, std::string_view name);
// A null value removes the attribute. 0 or the errno value.
int set(const std::string& realPath, std::string_view name, const Data* value);

// Every attribute of the item; empty when none.
Dictionary entry(const std::string& realPath);
// Takes the item's entry out of the sidecar of oldFolder (the item has moved to realPath).
Dictionary takeEntryFrom(const std::string& oldFolder, const std::string& realPath);
void erase(const std::string& realPath);

}  // namespace platform::sim::fs::sidecar
