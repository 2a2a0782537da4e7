// Costs of defaults reads and writes: a read of an unchanged domain (one stat), a read right
// after another writer replaced the file (a reload), and a locked merge-write, each for domains
// of growing size.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/defaults.h"
#include "platform/session.h"

namespace {

// A private preferences folder, so the benchmark never touches the user's own.
class ScratchSession {
  public:
    ScratchSession() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "menuvia-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
        platform::resetSession();
    }
    ~ScratchSession() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchSession(const ScratchSession&) = delete;
    ScratchSession& operator=(const ScratchSession&) = delete;

  private:
    std::filesystem::path root_;
};

const ScratchSession& scratch() {
    static const ScratchSession session;
    return session;
}

// A domain holding `keys` entries besides "Key", like a settled preferences file.
platform::Defaults& filledDomain(const std::string& name, std::int64_t keys) {
    scratch();
    platform::Defaults& suite = platform::Defaults::suite(name + "." + std::to_string(keys));
    for (std::int64_t i = suite.snapshot().size(); i < keys; ++i) {
        suite.set("Setting" + std::to_string(i), "value " + std::to_string(i));
    }
    suite.set("Key", 0);
    return suite;
}

void readUnchanged(benchmark::State& state) {
    platform::Defaults& suite = filledDomain("bench.read", state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(suite.integer("Key"));
    }
}

void readAfterAnotherWriter(benchmark::State& state) {
    platform::Defaults& suite = filledDomain("bench.reload", state.range(0));
    // A second object of the same domain has its own cache and takes the file lock itself,
    // exactly like another process would.
    platform::Defaults other(suite.domain());
    std::int64_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        other.set("Key", ++value);
        state.ResumeTiming();
        if (suite.integer("Key") != value) {
            state.SkipWithError("the other writer's value was not seen");
            break;
        }
    }
}

void write(benchmark::State& state) {
    platform::Defaults& suite = filledDomain("bench.write", state.range(0));
    std::int64_t value = 0;
    for (auto _ : state) {
        suite.set("Key", ++value);
    }
}

BENCHMARK(readUnchanged)->Arg(10)->Arg(1000);
BENCHMARK(readAfterAnotherWriter)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(write)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
