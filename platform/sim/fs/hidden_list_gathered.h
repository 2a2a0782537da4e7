#pragma once

// The ".hidden" lists of a ChangeBatch: while one is open on a thread, each folder's list is
// read at its first use, edited in memory, and written once when the batch ends. The folder is
// held open from the first use, so the list written is the one read even when the folder was
// named through a descriptor that has been closed since.

#include <string>
#include <utility>
#include <vector>

#include "platform/sim/fs/listed_names.h"
#include "platform/sim/value/unique_fd.h"

namespace platform::sim::fs::hidden_list {

// Reading and writing a folder's list, the same for one edit and for gathered ones. error is
// set when there is a list that cannot be read.
ListedNames readList(const std::string& folder, int& error);
// A list left blank is removed. 0 or the errno value.
int writeList(const std::string& folder, const ListedNames& names);

class GatheredList {
  public:
    explicit GatheredList(UniqueFd folder);

    bool contains(const std::string& name) const { return names_.contains(name); }
    // What an edit of the list on disk would answer, made in memory: 0 or the errno value.
    int setListed(const std::string& name, bool listed);
    // Writes the edits over the list as it is now on disk, under the folder's lock, so that
    // what another program changed meanwhile stays. 0 or the errno value.
    int write() const;
    // The folder as held: "/proc/self/fd/N".
    std::string heldPath() const;

  private:
    UniqueFd folder_;
    int readError_ = 0;
    ListedNames names_;
    std::vector<std::pair<std::string, bool>> edits_;  // those that changed the list
};

// The gathered list of folder, or nullptr when no batch is open on this thread (or the folder
// cannot be opened, which the edit on disk then reports).
GatheredList* gatheredList(const std::string& folder);
// Writes every list the batch edited and forgets them; failures are logged.
void writeGathered();

}  // namespace platform::sim::fs::hidden_list
