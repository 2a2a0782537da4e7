#include "app/action_dictionary.h"

#include "platform/folders.h"
#include "platform/log.h"
#include "platform/url.h"

namespace menuvia {
namespace {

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

}  // namespace

std::vector<std::string> urlsOfFileUrlList(std::string_view list) {
    std::vector<std::string> urls;
    std::size_t start = 0;
    while (true) {
        const auto bar = list.find('|', start);
        const auto piece = list.substr(start, bar == std::string_view::npos ? bar : bar - start);
        urls.push_back(platform::Url::parse(piece).string());
        if (bar == std::string_view::npos) {
            return urls;
        }
        start = bar + 1;
    }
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
    return pathsOfUrls(urlsOfFileUrlList(list));
}

std::string absolutePathFromHomeRelative(std::string_view path) {
    if (!path.starts_with('~')) {
        return std::string(path);
    }
    // Only the tilde is replaced: "~name" is not another user's home here either.
    return platform::folders::usersFolder() + "/" + platform::folders::loginName() +
           std::string(path.substr(1));
}

std::string describeActionName(const ActionDictionary& action) {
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
    if (!value.isNumber()) {
        logBadKey(action, key, "is not a number");
        return std::nullopt;
    }
    return value.integerValue();
}

std::optional<std::vector<std::string>> readFileUrlList(const ActionDictionary& action,
                                                        std::string_view key) {
    if (const auto* text = nonEmptyText(action, key)) {
        return pathsOfFileUrlList(*text);
    }
    return std::nullopt;
}

}  // namespace menuvia
