// Costs of defaults reads and writes: a read of an unchanged domain (one stat), a read right
// after another process replaced the file (a reload), and a locked merge-write, each for
// domains of growing size.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "bench/support/scratch_session.h"
#include "platform/defaults.h"

namespace {

const menuvia::bench::ScratchSession& scratch() {
    static const menuvia::bench::ScratchSession session("menuvia-bench");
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

// Another program of the session: a child process that sets "Key" of the domain to each value
// it is sent and answers once the file is written.
class OtherProcessWriter {
  public:
    explicit OtherProcessWriter(const std::string& domain) {
        int toChild[2];
        int fromChild[2];
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            serve(domain, toChild[0], fromChild[1]);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        requests_ = toChild[1];
        answers_ = fromChild[0];
    }
    ~OtherProcessWriter() {
        ::close(requests_);
        ::close(answers_);
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherProcessWriter(const OtherProcessWriter&) = delete;
    OtherProcessWriter& operator=(const OtherProcessWriter&) = delete;

    // Whether the other process wrote the value.
    bool write(std::int64_t value) {
        std::int64_t written = 0;
        return pid_ > 0 && ::write(requests_, &value, sizeof value) == kValueSize &&
               ::read(answers_, &written, sizeof written) == kValueSize && written == value;
    }

  private:
    static constexpr ssize_t kValueSize = sizeof(std::int64_t);

    [[noreturn]] static void serve(const std::string& domain, int requests, int answers) {
        // A store object of its own: nothing it caches is shared with the reader.
        platform::Defaults store(domain);
        std::int64_t value = 0;
        while (::read(requests, &value, sizeof value) == kValueSize) {
            store.set("Key", value);
            if (::write(answers, &value, sizeof value) != kValueSize) {
                break;
            }
        }
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int answers_ = -1;
};

void readAfterAnotherWriter(benchmark::State& state) {
    platform::Defaults& suite = filledDomain("bench.reload", state.range(0));
    OtherProcessWriter other(suite.domain());
    std::int64_t value = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!other.write(++value)) {
            state.SkipWithError("the other process could not write");
            break;
        }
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
