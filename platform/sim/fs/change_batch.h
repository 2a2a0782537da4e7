#pragma once

// Whether a ChangeBatch is open on the calling thread (see platform/fs.h).

namespace platform::sim::fs {

bool changeBatchIsOpen();

}  // namespace platform::sim::fs
