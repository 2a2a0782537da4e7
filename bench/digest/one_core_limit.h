#pragma once

// The one-core limit of SHA-256: what "openssl speed -evp sha256" hashes per second from memory
// in 1 MiB blocks, the speed no file reader on one core can beat. It is measured by both clocks,
// so a reader timed by the wall clock is held against a wall-clock limit and one timed by
// processor time against a processor-time limit: on a busy machine the two differ.

namespace menuvia::bench {

struct OneCoreLimit {
    double bytesPerSecond = 0;     // by the wall clock
    double bytesPerCpuSecond = 0;  // by the processor time openssl spent
};

// Runs openssl speed twice, once by each clock, for the given whole seconds each; a zero where
// it cannot be run or read.
OneCoreLimit measureOneCoreLimit(int seconds);

}  // namespace menuvia::bench
