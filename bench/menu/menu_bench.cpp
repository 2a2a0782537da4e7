// The menus are built afresh at every pop-up, from the published lists, so building one must
// cost next to nothing beside the reads of the stores: under a millisecond for 100 selected
// items with every list at 50 records.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/custom_menu.h"
#include "platform/defaults.h"
#include "platform/session.h"
#include "platform/ui/menu.h"
#include "platform/value.h"
#include "rules/app_group.h"
#include "rules/built_in_actions.h"
#include "rules/rule_lists.h"

namespace {

// Each published list gets kRecords records; kSelected files are created and selected.
constexpr int kRecords = 50;
constexpr int kSelected = 100;

// The application's own commands, in the order of its table of actions.
std::vector<std::string> builtInCommands() {
    // Keeps only the Command entries, in table order; publish uses them to fill the first records
    // of the others list.
    std::vector<std::string> names;
    for (const menuvia::BuiltInAction& action : menuvia::kBuiltInActions) {
        if (action.kind == menuvia::BuiltInAction::Kind::Command) {
            names.emplace_back(action.name);
        }
    }
    return names;
}

// A private home and stores, the built bundle as the main bundle, and the lists published.
class MenuSession {
  public:
    MenuSession() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "menuvia-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            root_ = pattern;
        }
        const std::filesystem::path home = root_ / "home";
        std::filesystem::create_directories(home / "Pictures");
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("MENUVIA_MAIN_BUNDLE", MENUVIA_BUNDLE_DIR, 1);
        // Comes after every setenv above, so the reset sees the private folders and the built
        // bundle.
        platform::resetSession();
        for (int i = 0; i < kSelected; ++i) {
            // Odd i gives a .jpg and even i a .txt, such as "photo 3.jpg" and "photo 4.txt"; each
            // file holds one byte.
            const auto file =
                home / "Pictures" / ("photo " + std::to_string(i) + (i % 2 ? ".jpg" : ".txt"));
            std::ofstream(file) << "x";
            selected_.push_back(file.string());
        }
        publish();
    }
    // Removes the whole private tree and ignores errors; the environment variables are not
    // restored.
    ~MenuSession() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    MenuSession(const MenuSession&) = delete;
    MenuSession& operator=(const MenuSession&) = delete;

    const std::vector<std::string>& selected() const { return selected_; }

  private:
    static void publish() {
        platform::Defaults& group = platform::Defaults::suite(menuvia::kGroupSuite);
        platform::Array folders, icons, others, newFiles;
        const std::vector<std::string> commands = builtInCommands();
        for (int i = 0; i < kRecords; ++i) {
            const std::string n = std::to_string(i);
            // Odd records get an empty display name, and even ones get "Folder n".
            folders.push_back(platform::Dictionary{{"realPath", "~/Folder " + n},
                                                   {"displayName", i % 2 ? "" : "Folder " + n}});
            icons.push_back(platform::Dictionary{
                {"displayName", "Icon " + n}, {"icon", platform::Data(64, 0x2a)}, {"modified", 1}});
            // The commands first, then added applications up to the count.
            const std::string action = static_cast<std::size_t>(i) < commands.size()
                                           ? commands[static_cast<std::size_t>(i)]
                                           : "Open in App " + n;
            others.push_back(platform::Dictionary{{"Action", action}, {"displayName", action}});
            newFiles.push_back(platform::Dictionary{
                {"displayName", "File " + n}, {"extension", "ext" + n}, {"enableMainMenu", i % 2}});
        }
        // The same folder array is published under both keys.
        group.set(menuvia::kCopyFilesToListKey, folders);
        group.set(menuvia::kCommonPathListKey, folders);
        group.set(menuvia::kCustomIconListKey, icons);
        group.set(menuvia::kOthersListKey, others);
        group.set(menuvia::kCreateNewFileListKey, newFiles);
        // Every switch is turned on, so each section of the menu is built.
        for (const char* key : {"enableCopyFilesTo", "enableMoveFilesTo", "enableIconOfSendFilesTo",
                                "enableIconOfCustomIcon", "enableIconOfOthers", "enableCommonPath",
                                "enableIconOfCreateNewFile", "enableIconOfCommonPath"}) {
            group.set(key, true);
        }
        // The others list also goes into the standard store, so both stores hold one.
        platform::Defaults::standard().set(menuvia::kOthersListKey, others);
    }

    std::filesystem::path root_;
    std::vector<std::string> selected_;
};

// A function-local static, built on the first call and removed at exit. Each benchmark calls it
// before its timing loop, so setup never falls inside the measured time.
const MenuSession& session() {
    static const MenuSession made;
    return made;
}

void selectionMenu(benchmark::State& state) {
    const auto& paths = session().selected();
    for (auto _ : state) {
        auto menu = menuvia::CustomMenu::getMenuWithSelectedFiles(paths);
        // Using the item count keeps the build from being optimised away.
        benchmark::DoNotOptimize(menu->numberOfItems());
    }
}
BENCHMARK(selectionMenu)->Unit(benchmark::kMicrosecond);

void emptySpaceMenu(benchmark::State& state) {
    session();
    for (auto _ : state) {
        // An empty path stands for a click on empty space.
        auto menu = menuvia::CustomMenu::getMenuWithClickAtTargetedPath("");
        benchmark::DoNotOptimize(menu->numberOfItems());
    }
}
BENCHMARK(emptySpaceMenu)->Unit(benchmark::kMicrosecond);

// "Copy Path" and "Copy File(Folder) Name" over selections of growing size: the time per item
// should stay the same from 1 000 items to 100 000.
std::vector<std::string> manyPaths(std::int64_t count) {
    // These paths exist only in memory; no files are made for them.
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        paths.push_back("/home/someone/Projects/item " + std::to_string(i) + ".txt");
    }
    return paths;
}

// Handler is a function taking a UiObject, so one body times both copy commands.
template <void (*Handler)(platform::ui::UiObject&)>
void copyOfSelection(benchmark::State& state) {
    session();
    // selectedPaths is static and shared by every benchmark, so it is set before the loop and
    // cleared after it.
    menuvia::CustomMenu::selectedPaths = manyPaths(state.range(0));
    platform::ui::UiObject sender;
    for (auto _ : state) {
        Handler(sender);
    }
    // Counts every path, so the report shows time per path: 10 iterations at 1000 paths make 10
    // 000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    menuvia::CustomMenu::selectedPaths.clear();
}
BENCHMARK(copyOfSelection<&menuvia::CustomMenu::CopyPathToPaste>)
    ->Name("copyPath")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyOfSelection<&menuvia::CustomMenu::copyFileFolderName>)
    ->Name("copyName")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// What the menus cannot do without: every list and switch they read, from both stores.
void readTheTwoStores(benchmark::State& state) {
    session();
    platform::Defaults& group = platform::Defaults::suite(menuvia::kGroupSuite);
    platform::Defaults& standard = platform::Defaults::standard();
    for (auto _ : state) {
        for (const char* key : {menuvia::kCopyFilesToListKey, menuvia::kCommonPathListKey,
                                menuvia::kCustomIconListKey, menuvia::kOthersListKey,
                                menuvia::kCreateNewFileListKey}) {
            // Ten reads per iteration: five keys from each of the two stores.
            benchmark::DoNotOptimize(group.object(key));
            benchmark::DoNotOptimize(standard.object(key));
        }
    }
}
BENCHMARK(readTheTwoStores)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, which runs every benchmark registered above.
BENCHMARK_MAIN();
