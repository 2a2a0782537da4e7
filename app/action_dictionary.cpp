/*
 * Reads and checks values of action dictionaries. Path keys become absolute standardized paths,
 * and file-URL list keys become "|"-joined lists of checked file URLs. Any failure logs the
 * action's name and the key, and refuses the action. Readers of single values log why a key is
 * missing, of the wrong kind or empty. Lists are split on "|" and turned into URLs or paths piece
 * by piece.
 */
#include "app/action_dictionary.h"

#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/path.h"
#include "platform/url.h"
#include "rules/home_relative_path.h"

namespace menuvia {
namespace {

// Every refusal ends in "nothing done", with the action named as describeActionName gives it.
void logBadKey(const ActionDictionary& action, std::string_view key, std::string_view problem) {
    platform::log::warning("action {}: \"{}\" {}; nothing done", describeActionName(action), key,
                           problem);
}

// The key's value when it is a non-empty text; otherwise logs why not.
const std::string* nonEmptyText(const ActionDictionary& action, std::string_view key) {
    const auto& value = action[key];
    if (value.isNull()) {
        logBadKey(action, key, "is missing");
        return nullptr;
    }
    const auto* text = value.string();
    if (text == nullptr) {
        logBadKey(action, key, "is not a text");
        return nullptr;
    }
    if (text->empty()) {
        logBadKey(action, key, "is empty");
        return nullptr;
    }
    return text;
}

// The pieces between the "|" separators, in order; an empty list is one empty piece.
std::vector<std::string_view> splitFileUrlList(std::string_view list) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto bar = list.find('|', start);
        // substr with npos takes the rest, else the length is bar - start; "a||b" gives "a", ""
        // and "b".
        pieces.push_back(list.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos) {
            return pieces;
        }
        start = bar + 1;
    }
}

// Keys whose values must be paths, and keys whose values are "|"-separated file URL lists;
// withCheckedPaths rewrites each one in the checked copy.
constexpr std::string_view kPathKeys[] = {"Path", "ToPath", "File", "PasteInPath"};
constexpr std::string_view kFileUrlListKeys[] = {"SelectedFilesUrl", "CuttingFilesURL"};

bool mayBeHomeRelative(const ActionDictionary& action, std::string_view key) {
    const auto* name = action["Action"].string();
    // Only "ToPath", and "Path" of an openCommonPath action, get home expansion for a leading "~".
    return key == "ToPath" || (key == "Path" && name != nullptr && *name == "openCommonPath");
}

void logRefusedText(const ActionDictionary& action, std::string_view key, std::string_view text,
                    std::string_view expected) {
    logBadKey(action, key, "is not " + std::string(expected) + " (\"" + std::string(text) + "\")");
}

// The absolute, clean path a path key stands for; nothing for any other text.
std::optional<std::string> checkedPath(const std::string& text, bool homeRelative) {
    // A text starting with "~" is expanded by absolutePathFromHomeRelative and then standardized.
    if (homeRelative && text.starts_with('~')) {
        return platform::path::standardized(absolutePathFromHomeRelative(text));
    }
    if (platform::path::isAbsolute(text)) {
        return platform::path::standardized(text);
    }
    // Anything else counts only as a file URL with a non-empty path, which is then standardized.
    const auto url = platform::Url::parse(text);
    if (!url.isFileUrl()) {
        return std::nullopt;
    }
    const std::string path = url.path();
    if (path.empty()) {
        return std::nullopt;
    }
    return platform::path::standardized(path);
}

// The piece as a file URL of a clean path; a file-reference URL stays as it is, so the item is
// still found by its identity. Nothing for a piece that is no file URL.
std::optional<std::string> checkedUrl(std::string_view piece) {
    const auto url = platform::Url::parse(piece);
    if (!url.isFileUrl()) {
        return std::nullopt;
    }
    if (url.isFileReferenceUrl()) {
        return url.string();
    }
    const std::string path = url.path();
    const std::string clean = platform::path::standardized(path);
    // An already clean URL keeps its text as written; only a path that standardizing changes is
    // rebuilt as a new file URL.
    return clean == path ? url.string() : platform::Url::fileUrl(clean).string();
}

std::optional<std::string> checkedUrlList(std::string_view list) {
    std::string checked;
    for (const auto& piece : splitFileUrlList(list)) {
        auto url = checkedUrl(piece);
        // One bad piece refuses the whole list.
        if (!url) {
            return std::nullopt;
        }
        // Rejoins the checked pieces with "|", putting a separator before every piece but the
        // first.
        if (!checked.empty()) {
            checked += '|';
        }
        checked += *url;
    }
    return checked;
}

}  // namespace

// Each piece is parsed and given back as its parsed text, without the checks checkedUrl makes.
std::vector<std::string> urlsOfFileUrlList(std::string_view list) {
    std::vector<std::string> urls;
    for (const auto piece : splitFileUrlList(list)) {
        urls.push_back(platform::Url::parse(piece).string());
    }
    return urls;
}

// True only when every piece passes checkedUrl.
bool isFileUrlList(std::string_view list) {
    return checkedUrlList(list).has_value();
}

std::vector<std::string> pathsOfUrls(const std::vector<std::string>& urls) {
    std::vector<std::string> paths;
    paths.reserve(urls.size());
    for (const auto& url : urls) {
        paths.push_back(platform::Url::parse(url).path());
    }
    return paths;
}

std::vector<std::string> pathsOfFileUrlList(std::string_view list) {
    // Each piece is parsed once: the text a parse gives is already in its parsed form, so
    // parsing it again would name the same path.
    const auto pieces = splitFileUrlList(list);
    std::vector<std::string> paths;
    paths.reserve(pieces.size());
    for (const auto piece : pieces) {
        paths.push_back(platform::Url::parse(piece).path());
    }
    return paths;
}

std::optional<ActionDictionary> withCheckedPaths(const ActionDictionary& action) {
    ActionDictionary checked = action;
    for (const auto key : kPathKeys) {
        const auto* text = action[key].string();
        // Absent, non-text and empty values are left as they are; only a non-empty text is
        // checked.
        if (text == nullptr || text->empty()) {
            continue;
        }
        const auto path = checkedPath(*text, mayBeHomeRelative(action, key));
        if (!path) {
            logRefusedText(action, key, *text, "an absolute path or a file URL");
            // The first bad key refuses the whole action, and the keys after it are not checked.
            return std::nullopt;
        }
        checked.set(key, *path);
    }
    for (const auto key : kFileUrlListKeys) {
        const auto* text = action[key].string();
        if (text == nullptr || text->empty()) {
            continue;
        }
        auto list = checkedUrlList(*text);
        if (!list) {
            logRefusedText(action, key, *text, "a list of file URLs");
            return std::nullopt;
        }
        // The list is stored in its checked form: clean file URLs joined by "|".
        checked.set(key, std::move(*list));
    }
    return checked;
}

std::string describeActionName(const ActionDictionary& action) {
    // Gives a readable name for log lines in every case: the quoted text, or a note saying what is
    // there instead.
    if (!action.isDictionary()) {
        return "(not a dictionary)";
    }
    const auto& name = action["Action"];
    if (name.isNull()) {
        return "(without a name)";
    }
    if (const auto* text = name.string()) {
        return "\"" + *text + "\"";
    }
    return "(named by " + name.describe() + ")";
}

// Missing, non-text and empty values each log their own reason and give nothing.
std::optional<std::string> readString(const ActionDictionary& action, std::string_view key) {
    if (const auto* text = nonEmptyText(action, key)) {
        return *text;
    }
    return std::nullopt;
}

std::optional<std::int64_t> readInteger(const ActionDictionary& action, std::string_view key) {
    const auto& value = action[key];
    if (value.isNull()) {
        logBadKey(action, key, "is missing");
        return std::nullopt;
    }
    // Only the kind is checked; integerValue decides how a number that is no integer is read.
    if (!value.isNumber()) {
        logBadKey(action, key, "is not a number");
        return std::nullopt;
    }
    return value.integerValue();
}

std::optional<std::vector<std::string>> readFileUrlList(const ActionDictionary& action,
                                                        std::string_view key) {
    if (const auto* text = nonEmptyText(action, key)) {
        // Gives paths, not URLs: each piece is parsed without the checks withCheckedPaths makes.
        return pathsOfFileUrlList(*text);
    }
    return std::nullopt;
}

}  // namespace menuvia
