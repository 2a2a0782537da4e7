// Costs of the file manager as the commands meet them. Each benchmark runs in a private
// temporary home and session folder, so the user's own index and files are never touched.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/sandbox.h"
#include "platform/session.h"
#include "platform/url.h"

namespace {

// A throw-away home and runtime folder for one benchmark.
class Scratch {
  public:
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "menuvia-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directories(root_ / "home");
        std::filesystem::create_directories(root_ / "run");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        platform::resetSession();
    }
    ~Scratch() {
        platform::resetSession();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string file(const std::string& relative) const {
        const auto path = root_ / "home" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path.string();
    }
    std::string home(const std::string& relative) const {
        return (root_ / "home" / relative).string();
    }

  private:
    std::filesystem::path root_;
};

// The pop-up menu makes a reference of every selected item: the first sighting of each is
// recorded in the session's index.
void referencesOfANewSelection(benchmark::State& state) {
    const Scratch scratch;
    const auto count = static_cast<int>(state.range(0));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(
                scratch.file("round" + std::to_string(round) + "/item" + std::to_string(i)));
        }
        ++round;
        state.ResumeTiming();
        for (const auto& path : paths) {
            benchmark::DoNotOptimize(platform::Url::fileUrl(path).fileReferenceUrl());
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(referencesOfANewSelection)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

// A reference whose item another program moved within a home of a few thousand files.
void resolveAfterAMove(benchmark::State& state) {
    const Scratch scratch;
    for (int i = 0; i < 5000; ++i) {
        scratch.file("Library/Cache/" + std::to_string(i % 50) + "/" + std::to_string(i));
    }
    const auto original = scratch.file("Documents/Projects/report.txt");
    const auto reference = platform::Url::fileUrl(original).fileReferenceUrl()->string();
    std::filesystem::create_directories(scratch.home("Archive"));
    bool atOriginal = true;
    for (auto _ : state) {
        state.PauseTiming();
        const auto from = atOriginal ? original : scratch.home("Archive/report.txt");
        const auto to = atOriginal ? scratch.home("Archive/report.txt") : original;
        std::filesystem::rename(from, to);
        atOriginal = !atOriginal;
        state.ResumeTiming();
        benchmark::DoNotOptimize(platform::Url::parse(reference).path());
    }
}
BENCHMARK(resolveAfterAMove)->Unit(benchmark::kMillisecond);

// Small atomic writes, outside and inside the sandbox (inside, each is checked against the
// container, the group containers and the started scopes).
void smallWrites(benchmark::State& state) {
    const Scratch scratch;
    std::filesystem::create_directories(scratch.home("Work"));
    if (state.range(0) != 0) {
        platform::enterSandbox({"cn.orvane.MenuviaPro", {"group.one", "group.two"}});
        platform::startAccessing(scratch.home("Work"));
    }
    const auto path = scratch.home("Work/note.txt");
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::fs::writeFile(path, std::string_view("text")));
    }
}
BENCHMARK(smallWrites)->ArgName("sandboxed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
