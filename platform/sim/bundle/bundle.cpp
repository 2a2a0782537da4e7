/*
 * Gives every Bundle of one folder a single shared State and reads that State's Info.plist and
 * string tables lazily. stateFor maps a normalized folder path to its State in a registry, which a
 * session reset empties. Bundle::main goes through mainState, which remembers the state of an
 * absolute main folder by its exact path text to skip normalizing. infoDictionary loads Info.plist
 * once per State, and localizedString loads each table on first use, keeping an empty table when
 * loading fails.
 */
#include "platform/bundle.h"

#include <fstream>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/log.h"
#include "platform/session.h"
#include "platform/sim/bundle/bundle_state.h"

namespace platform {
namespace {

// One state per folder, so that every Bundle of the same folder shares what was read. A new
// session forgets them: a test may build a different bundle at a path used before.
struct Registry {
    std::mutex mutex;
    std::map<std::filesystem::path, std::shared_ptr<Bundle::State>> states;
    // Set and read under the mutex, so the reset hook is installed only on the first stateFor
    // call.
    bool resetHookInstalled = false;
    // The main bundle's state and the absolute folder it was found for: the main bundle is
    // asked for by every menu item, and making its folder's path normal was most of that cost.
    std::filesystem::path mainFolder;
    std::shared_ptr<Bundle::State> mainState;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::shared_ptr<Bundle::State> stateFor(const std::filesystem::path& folder) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.resetHookInstalled) {
        r.resetHookInstalled = true;
        onSessionReset([] {
            auto& reg = registry();
            std::lock_guard resetLock(reg.mutex);
            reg.states.clear();
            reg.mainFolder.clear();
            reg.mainState.reset();
        });
    }
    // operator[] makes an empty slot for a new folder, which is filled at once; later calls for
    // the same normalized path get the same State.
    auto& slot = r.states[folder];
    if (!slot) {
        slot = std::make_shared<Bundle::State>(folder);
    }
    return slot;
}

std::filesystem::path normalizedFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    // On error this overload returns an empty path, and the path as given is used instead.
    auto absolute = std::filesystem::absolute(path, ignored);
    if (absolute.empty()) {
        absolute = path;
    }
    absolute = absolute.lexically_normal();
    // "/a/b/" and "/a/b" name one bundle.
    if (!absolute.has_filename() && absolute.has_parent_path() &&
        absolute != absolute.root_path()) {
        absolute = absolute.parent_path();
    }
    return absolute;
}

std::shared_ptr<Bundle::State> mainState() {
    const auto& folder = sim::mainBundleFolder();
    // A relative folder is normalized on every call and never kept as mainState.
    if (!folder.is_absolute()) {
        return stateFor(normalizedFolder(folder));  // the current folder may change
    }
    auto& r = registry();
    {
        std::lock_guard lock(r.mutex);
        // The match is on exact text: asking for "/a/b/" after "/a/b" normalizes again and
        // replaces the remembered entry, but both reach the same State.
        if (r.mainState && r.mainFolder.native() == folder.native()) {
            return r.mainState;
        }
    }
    // The lock is not held while normalizing; two threads may both get here, but stateFor gives
    // them the same State, so either store leaves the same value.
    auto state = stateFor(normalizedFolder(folder));
    std::lock_guard lock(r.mutex);
    r.mainFolder = folder;
    r.mainState = state;
    return state;
}

std::optional<std::string> readFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    // The loop also takes the short last read, which sets failbit but still has a gcount: 10000
    // bytes arrive as 8192, then 1808.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// Every failure gives an empty table, so lookups in it fall back to the key or given value.
sim::StringTable loadTable(const Bundle& bundle, std::string_view table) {
    // Without a table every key stands for itself, which is all a program without
    // translations needs.
    const auto path = sim::findInResources(bundle.resourcePath(), std::string(table) + ".strings");
    if (!path) {
        log::debug("bundle {} has no string table {}", bundle.bundlePath().string(), table);
        return {};
    }
    const auto bytes = readFileText(*path);
    if (!bytes) {
        log::warning("cannot read the string table {}", path->string());
        return {};
    }
    std::string failure;
    auto parsed = sim::parseStringTable(*bytes, failure);
    if (!parsed) {
        log::warning("string table {} is malformed ({}); its keys stand for themselves",
                     path->string(), failure);
        return {};
    }
    return std::move(*parsed);
}

std::string infoString(const Bundle& bundle, std::string_view key) {
    const auto* text = bundle.infoValue(key).string();
    return text != nullptr ? *text : std::string();
}

}  // namespace

Bundle::State::State(std::filesystem::path folder) : path(std::move(folder)) {
    std::error_code ignored;
    // A folder with a Contents directory is laid out; otherwise the folder itself serves as
    // contents.
    contents = std::filesystem::is_directory(path / "Contents", ignored) ? path / "Contents" : path;
}

Bundle::Bundle(std::shared_ptr<State> state) : state_(std::move(state)) {}

Bundle Bundle::main() {
    return Bundle(mainState());
}

std::optional<Bundle> Bundle::atPath(const std::filesystem::path& path) {
    std::error_code ignored;
    if (path.empty() || !std::filesystem::is_directory(path, ignored)) {
        return std::nullopt;
    }
    return Bundle(stateFor(normalizedFolder(path)));
}

const std::filesystem::path& Bundle::bundlePath() const {
    return state_->path;
}

const Value& Bundle::infoDictionary() const {
    std::call_once(state_->infoLoaded, [this] {
        const auto file = state_->contents / "Info.plist";
        std::error_code ignored;
        if (!std::filesystem::exists(file, ignored)) {
            // A program that stands alone in a folder has no Info.plist, and needs none.
            const bool laidOut = state_->contents != state_->path;
            log::write(laidOut ? log::Level::Warning : log::Level::Debug,
                       fmt::format("bundle {} has no Info.plist", state_->path.string()));
        } else if (auto value = readPropertyListFile(file); value && value->isDictionary()) {
            state_->info = std::move(*value);
        } else if (value) {
            log::warning("{} is not a dictionary", file.string());
        }
        // This also covers a file that could not be read at all, so info is always a dictionary
        // afterwards.
        if (!state_->info.isDictionary()) {
            state_->info = Value(Dictionary{});
        }
    });
    return state_->info;
}

const Value& Bundle::infoValue(std::string_view key) const {
    return infoDictionary()[key];
}

std::string Bundle::bundleIdentifier() const {
    return infoString(*this, "CFBundleIdentifier");
}

std::string Bundle::shortVersion() const {
    return infoString(*this, "CFBundleShortVersionString");
}

std::string Bundle::displayName() const {
    auto name = infoString(*this, "CFBundleDisplayName");
    return name.empty() ? infoString(*this, "CFBundleName") : name;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
    // An empty table name means the Localizable table.
    const std::string_view tableName = table.empty() ? std::string_view("Localizable") : table;
    // The lock is held across loadTable, so each table is read at most once per State, and
    // concurrent lookups wait for it.
    std::lock_guard lock(state_->tablesMutex);
    auto found = state_->tables.find(tableName);
    if (found == state_->tables.end()) {
        // A table that failed to load is stored empty and is not tried again.
        found = state_->tables.emplace(std::string(tableName), loadTable(*this, tableName)).first;
    }
    if (const auto entry = found->second.find(key); entry != found->second.end()) {
        return entry->second;
    }
    // A missing key yields the given value, or the key itself when that value is empty.
    return std::string(value.empty() ? key : value);
}

std::string localizedString(std::string_view key) {
    return Bundle::main().localizedString(key);
}

}  // namespace platform
