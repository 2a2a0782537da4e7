#pragma once

// Whole-file reads and atomic replacement: a reader sees either the old contents or the new,
// never a part, even when the writer dies half-way.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/sim/value/unique_fd.h"
#include "platform/value.h"

namespace platform::sim {

// Whether a replaced file must survive a power loss. Runtime state of one desktop session (its
// state file, its pasteboards) lives only as long as the session: replacing it atomically is
// enough, and a flush to disk on every change would only slow the session down.
enum class Durability { FlushToDisk, SessionOnly };

// Writes to a temporary file in the same folder, flushes it to disk (unless durability says the
// file lives only for the session) and renames it over path (creating the folder when missing;
// an existing file's permissions are kept). When keepOpen is given it receives a descriptor of
// the new file. On failure nothing at path changes and failure says why.
bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes, std::string& failure,
                         UniqueFd* keepOpen = nullptr,
                         Durability durability = Durability::FlushToDisk);

// Reads everything from an open descriptor, from its current offset.
std::optional<Data> readAll(int fd, std::string& failure);

// Opens and reads a whole file; failure names the cause (for example a missing file).
std::optional<Data> readWholeFile(const std::filesystem::path& path, std::string& failure);

}  // namespace platform::sim
