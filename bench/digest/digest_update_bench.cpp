// In-process throughput of each digest algorithm fed 1 MiB chunks, the way files are streamed.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "platform/digest.h"

namespace {

// Every iteration feeds the same chunk of kFileChunkSize bytes into one running digest. finish
// runs once, after timing has stopped, so the figures cover update alone.
void digestChunks(benchmark::State& state, platform::DigestAlgorithm algorithm) {
    std::vector<std::byte> chunk(platform::kFileChunkSize, std::byte{0x5A});
    platform::Digest digest(algorithm);
    for (auto _ : state) {
        digest.update(chunk);
    }
    benchmark::DoNotOptimize(digest.finish());
    // Iterations times chunk size gives the total bytes, from which the library derives bytes per
    // second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(chunk.size()));
}

BENCHMARK_CAPTURE(digestChunks, MD5, platform::DigestAlgorithm::MD5);
BENCHMARK_CAPTURE(digestChunks, SHA1, platform::DigestAlgorithm::SHA1);
BENCHMARK_CAPTURE(digestChunks, SHA256, platform::DigestAlgorithm::SHA256);
BENCHMARK_CAPTURE(digestChunks, SHA512, platform::DigestAlgorithm::SHA512);

}  // namespace
