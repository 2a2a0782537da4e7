#include "platform/sim/fs/change_batch.h"

#include "platform/fs.h"
#include "platform/sim/fs/held_folders.h"
#include "platform/sim/fs/hidden_list_gathered.h"
#include "platform/sim/fs/sidecar_gathered.h"

namespace {

// Batches nest; the outermost one writes what was gathered.
thread_local int openBatches = 0;

}  // namespace

namespace platform::sim::fs {

bool changeBatchIsOpen() {
    return openBatches > 0;
}

}  // namespace platform::sim::fs

namespace platform::fs {

ChangeBatch::ChangeBatch() {
    ++openBatches;
}

ChangeBatch::~ChangeBatch() {
    if (--openBatches == 0) {
        sim::fs::hidden_list::writeGathered();
        sim::fs::sidecar::writeGathered();
        sim::fs::releaseHeldFolders();
    }
}

}  // namespace platform::fs
