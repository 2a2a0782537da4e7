// The session state in its stored form: a property-list dictionary.

#include "platform/sim/desktop/session_state.h"

#include <string>

#include "platform/text.h"

namespace platform::sim {
namespace {

// Names and paths are the file system's bytes, which need not be UTF-8; a property-list string
// cannot hold those, so such a one is stored as data and read back byte for byte.
Value nameValue(const std::string& name) {
    // Valid UTF-8 is stored as a string. Anything else, such as a name holding the byte 0xFF, is
    // stored as data and comes back unchanged through text.
    if (platform::isValidUtf8(name)) {
        return Value(name);
    }
    return Value(Data(name.begin(), name.end()));
}

// Accepts either stored form. A missing value, or one of another type, reads as an empty string.
std::string text(const Value& value) {
    if (const auto* bytes = value.data()) {
        return {bytes->begin(), bytes->end()};
    }
    return value.stringValue().value_or("");
}

template <typename T, typename Encode>
Value encodeList(const std::vector<T>& items, Encode encode) {
    Array array;
    array.reserve(items.size());
    for (const auto& item : items) {
        array.push_back(encode(item));
    }
    return array;
}

template <typename T, typename Decode>
std::vector<T> decodeList(const Value& value, Decode decode) {
    // Anything but an array gives an empty list. Every element is decoded, whatever its shape.
    std::vector<T> items;
    if (const auto* array = value.array()) {
        for (const auto& element : *array) {
            items.push_back(decode(element));
        }
    }
    return items;
}

// Each string picks its own form, so one list may mix strings and data.
Value encodeStrings(const std::vector<std::string>& strings) {
    return encodeList(strings, nameValue);
}

std::vector<std::string> decodeStrings(const Value& value) {
    return decodeList<std::string>(value, text);
}

// Keeps "absent or not a number" apart from 0, so optional fields come back as nothing rather than
// 0.
template <typename T>
std::optional<T> optionalNumber(const Value& value) {
    if (!value.isNumber()) {
        return std::nullopt;
    }
    return static_cast<T>(value.integerValue());
}

Value encodeFrames(const std::map<std::string, Rect>& frames) {
    // Starts from an empty Dictionary, so an empty map is still stored as a dictionary, the only
    // form decodeFrames accepts.
    Value value = Dictionary{};
    for (const auto& [name, frame] : frames) {
        value.set(name, encodeRect(frame));
    }
    return value;
}

std::map<std::string, Rect> decodeFrames(const Value& value) {
    std::map<std::string, Rect> frames;
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [name, frame] : *dictionary) {
            // A frame that does not decode is dropped, and the others are kept.
            if (auto rect = decodeRect(frame)) {
                frames[name] = *rect;
            }
        }
    }
    return frames;
}

Value encodeScreen(const Screen& screen) {
    Value value;
    value.set("frame", encodeRect(screen.frame));
    value.set("depth", screen.depth);
    return value;
}

Screen decodeScreen(const Value& value) {
    // A missing or undecodable frame gives an empty Rect.
    return {decodeRect(value["frame"]).value_or(Rect{}),
            static_cast<int>(value["depth"].integerValue())};
}

Value encodeWindow(const WindowInfo& window) {
    Value value;
    value.set("number", window.number);
    // Optional fields are written only when set, so decodeWindow gets nothing back for them
    // through optionalNumber and decodeRect.
    if (window.layer) {
        value.set("layer", *window.layer);
    }
    if (window.ownerPid) {
        value.set("ownerPid", *window.ownerPid);
    }
    value.set("ownerName", window.ownerName);
    if (window.bounds) {
        value.set("bounds", encodeRect(*window.bounds));
    }
    if (window.backingStoreType) {
        value.set("backingStoreType", *window.backingStoreType);
    }
    value.set("onScreen", window.onScreen);
    // The window name goes through nameValue, while ownerName is stored as a plain string.
    value.set("name", nameValue(window.name));
    return value;
}

WindowInfo decodeWindow(const Value& value) {
    WindowInfo window;
    window.number = static_cast<std::uint32_t>(value["number"].integerValue());
    window.layer = optionalNumber<std::int32_t>(value["layer"]);
    window.ownerPid = optionalNumber<std::int32_t>(value["ownerPid"]);
    window.ownerName = text(value["ownerName"]);
    window.bounds = decodeRect(value["bounds"]);
    window.backingStoreType = optionalNumber<std::int32_t>(value["backingStoreType"]);
    // A window stored without "onScreen" counts as on screen; when the key is present, its boolean
    // decides.
    window.onScreen = !value.contains("onScreen") || value["onScreen"].boolValue();
    window.name = text(value["name"]);
    return window;
}

Value encodeApplication(const ApplicationEntry& application) {
    Value value;
    value.set("pid", application.pid);
    value.set("startTime", static_cast<long long>(application.startTime));
    value.set("bundleIdentifier", application.bundleIdentifier);
    value.set("name", application.name);
    value.set("bundlePath", nameValue(application.bundlePath));
    value.set("executablePath", nameValue(application.executablePath));
    return value;
}

// Fields are given by position in ApplicationEntry's order: pid, startTime, bundleIdentifier,
// name, bundlePath, executablePath. Keep the two in step.
ApplicationEntry decodeApplication(const Value& value) {
    return {static_cast<std::int32_t>(value["pid"].integerValue()),
            value["startTime"].integerValue(),
            text(value["bundleIdentifier"]),
            text(value["name"]),
            text(value["bundlePath"]),
            text(value["executablePath"])};
}

Value encodeFinderWindow(const FinderWindowState& window) {
    Value value;
    value.set("number", window.number);
    value.set("folder", nameValue(window.folder));
    value.set("selection", encodeStrings(window.selection));
    value.set("itemFrames", encodeFrames(window.itemFrames));
    return value;
}

FinderWindowState decodeFinderWindow(const Value& value) {
    return {static_cast<std::uint32_t>(value["number"].integerValue()), text(value["folder"]),
            decodeStrings(value["selection"]), decodeFrames(value["itemFrames"])};
}

Value encodePending(const PendingFinderAction& action) {
    Value value;
    value.set("due", action.dueTime);
    value.set("event", encodeEvent(action.event));
    return value;
}

PendingFinderAction decodePending(const Value& value) {
    return {value["due"].doubleValue(), decodeEvent(value["event"])};
}

Value encodeFinder(const FinderState& finder) {
    Value value;
    value.set("running", finder.running);
    value.set("pid", finder.pid);
    value.set("showsHiddenFiles", finder.showsHiddenFiles);
    value.set("desktopFocused", finder.desktopFocused);
    value.set("desktopFolder", nameValue(finder.desktopFolder));
    value.set("desktopSelection", encodeStrings(finder.desktopSelection));
    value.set("desktopItemFrames", encodeFrames(finder.desktopItemFrames));
    value.set("windows", encodeList(finder.windows, encodeFinderWindow));
    // Key delays are stored as a dictionary of whole milliseconds.
    Value delays = Dictionary{};
    for (const auto& [key, milliseconds] : finder.keyDelaysMs) {
        delays.set(key, static_cast<long long>(milliseconds));
    }
    value.set("keyDelays", std::move(delays));
    value.set("pending", encodeList(finder.pending, encodePending));
    return value;
}

// A finder entry that is not a dictionary keeps the initial Finder state whole. Otherwise only
// desktopFolder falls back to the initial value, and only when it is neither string nor data.
// Every other field starts from a default FinderState.
FinderState decodeFinder(const Value& value, const FinderState& initial) {
    if (!value.isDictionary()) {
        return initial;
    }
    FinderState finder;
    finder.running = value["running"].boolValue();
    finder.pid = static_cast<std::int32_t>(value["pid"].integerValue());
    finder.showsHiddenFiles = value["showsHiddenFiles"].boolValue();
    finder.desktopFocused = value["desktopFocused"].boolValue();
    const Value& desktopFolder = value["desktopFolder"];
    finder.desktopFolder = desktopFolder.isString() || desktopFolder.isData()
                               ? text(desktopFolder)
                               : initial.desktopFolder;
    finder.desktopSelection = decodeStrings(value["desktopSelection"]);
    finder.desktopItemFrames = decodeFrames(value["desktopItemFrames"]);
    finder.windows = decodeList<FinderWindowState>(value["windows"], decodeFinderWindow);
    if (const auto* delays = value["keyDelays"].dictionary()) {
        for (const auto& [key, milliseconds] : *delays) {
            finder.keyDelaysMs[key] = milliseconds.integerValue();
        }
    }
    finder.pending = decodeList<PendingFinderAction>(value["pending"], decodePending);
    return finder;
}

Value encodeOpened(const OpenedRecord& record) {
    Value value;
    value.set("item", nameValue(record.item));
    value.set("application", record.application);
    value.set("bundleIdentifier", record.bundleIdentifier);
    return value;
}

OpenedRecord decodeOpened(const Value& value) {
    return {text(value["item"]), text(value["application"]), text(value["bundleIdentifier"])};
}

Value encodeShared(const SharedRecord& record) {
    Value value;
    value.set("service", record.service);
    value.set("items", encodeStrings(record.items));
    return value;
}

SharedRecord decodeShared(const Value& value) {
    return {text(value["service"]), decodeStrings(value["items"])};
}

}  // namespace

Value encodeEventRecord(const EventRecord& record) {
    Value value;
    value.set("event", encodeEvent(record.event));
    // The target pid is written only when there is one, and optionalNumber turns its absence back
    // into nothing.
    if (record.targetPid) {
        value.set("targetPid", *record.targetPid);
    }
    return value;
}

EventRecord decodeEventRecord(const Value& value) {
    return {decodeEvent(value["event"]), optionalNumber<std::int32_t>(value["targetPid"])};
}

Value encodeState(const SessionState& state) {
    Value value;
    value.set("screens", encodeList(state.screens, encodeScreen));
    value.set("mainScreen", static_cast<long long>(state.mainScreen));
    // The cursor point is stored as a rect with an empty size, and decodeState takes back only its
    // origin.
    value.set("cursor", encodeRect({state.cursor, {}}));
    value.set("windows", encodeList(state.windows, encodeWindow));
    value.set("nextWindowNumber", state.nextWindowNumber);
    value.set("applications", encodeList(state.applications, encodeApplication));
    value.set("frontmostPid", state.frontmostPid);
    value.set("nextSimulatedPid", state.nextSimulatedPid);
    // The trust map is stored as a dictionary of booleans keyed by the program's name.
    Value trust = Dictionary{};
    for (const auto& [program, trusted] : state.accessibility) {
        trust.set(program, trusted);
    }
    value.set("accessibility", std::move(trust));
    value.set("accessibilityPrompts", static_cast<long long>(state.accessibilityPrompts));
    value.set("alertVolume", state.alertVolume);
    if (state.alertVolumeReadFailure) {
        value.set("alertVolumeReadFailure", *state.alertVolumeReadFailure);
    }
    value.set("alertSounds", static_cast<long long>(state.alertSounds));
    value.set("loginItems", encodeStrings(state.loginItems));
    value.set("registeredApplications", encodeStrings(state.registeredApplications));
    value.set("finder", encodeFinder(state.finder));
    value.set("opened", encodeList(state.opened, encodeOpened));
    value.set("shared", encodeList(state.shared, encodeShared));
    return value;
}

SessionState decodeState(const Value& value) {
    // Decoding starts from makeInitialState, and a stored value that is not a dictionary leaves
    // that state unchanged. Fields are not all treated alike. screens, windows and applications
    // are replaced only by arrays. nextWindowNumber, frontmostPid and nextSimulatedPid are
    // replaced only when their keys exist. mainScreen, the counters, the string lists, opened and
    // shared are always taken from the stored value.
    SessionState state = makeInitialState();
    if (!value.isDictionary()) {
        return state;
    }
    // A file without "screens" keeps the initial screens, while one with an empty array leaves no
    // screens at all.
    if (value["screens"].isArray()) {
        state.screens = decodeList<Screen>(value["screens"], decodeScreen);
    }
    // The index is not range-checked here; mainScreen() falls back to the first screen when it is
    // out of range.
    state.mainScreen = static_cast<std::size_t>(value["mainScreen"].integerValue());
    state.cursor = decodeRect(value["cursor"]).value_or(Rect{}).origin;
    if (value["windows"].isArray()) {
        state.windows = decodeList<WindowInfo>(value["windows"], decodeWindow);
    }
    if (value.contains("nextWindowNumber")) {
        state.nextWindowNumber =
            static_cast<std::uint32_t>(value["nextWindowNumber"].integerValue());
    }
    if (value["applications"].isArray()) {
        state.applications = decodeList<ApplicationEntry>(value["applications"], decodeApplication);
    }
    if (value.contains("frontmostPid")) {
        state.frontmostPid = static_cast<std::int32_t>(value["frontmostPid"].integerValue());
    }
    if (value.contains("nextSimulatedPid")) {
        state.nextSimulatedPid =
            static_cast<std::int32_t>(value["nextSimulatedPid"].integerValue());
    }
    // Stored entries override the initial trust map, and initial entries the file does not mention
    // remain.
    if (const auto* trust = value["accessibility"].dictionary()) {
        for (const auto& [program, trusted] : *trust) {
            state.accessibility[program] = trusted.boolValue();
        }
    }
    state.accessibilityPrompts = value["accessibilityPrompts"].integerValue();
    // The initial volume is kept unless a number is stored.
    if (value["alertVolume"].isNumber()) {
        state.alertVolume = value["alertVolume"].doubleValue();
    }
    state.alertVolumeReadFailure = optionalNumber<std::int32_t>(value["alertVolumeReadFailure"]);
    state.alertSounds = value["alertSounds"].integerValue();
    state.loginItems = decodeStrings(value["loginItems"]);
    state.registeredApplications = decodeStrings(value["registeredApplications"]);
    // The initial Finder state is passed in as the fallback for an unusable finder entry.
    state.finder = decodeFinder(value["finder"], state.finder);
    state.opened = decodeList<OpenedRecord>(value["opened"], decodeOpened);
    state.shared = decodeList<SharedRecord>(value["shared"], decodeShared);
    return state;
}

}  // namespace platform::sim
