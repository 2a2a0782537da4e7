/*
 * Parses script text made of a handler heading, shell statements and an end line into a
 * ParsedScript. parseScript splits the text into lines, skips blank lines and "--" comments, and
 * switches between two states. Outside a handler it expects a heading, which handlerHeading reads.
 * Inside a handler it expects "end" or a "do shell script" statement whose argument is one of the
 * handler's parameters. The first line that fits neither gives an error carrying its line number.
 */
#include "platform/sim/user_script/script_text.h"

#include <fmt/format.h>

#include <cctype>

namespace platform::sim::user_script {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

bool isIdentifier(std::string_view word) {
    // Letters, digits and underscore, not starting with a digit; an empty word fails.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word.front())) != 0) {
        return false;
    }
    for (const char c : word) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') {
            return false;
        }
    }
    return true;
}

// "on name(a, b)" -> the handler's name and parameters; nothing for any other line.
std::optional<Handler> handlerHeading(std::string_view line) {
    // Callers pass trimmed lines; "on" must be lowercase and followed by a space.
    if (!line.starts_with("on ")) {
        return std::nullopt;
    }
    line = trimmed(line.substr(3));
    const auto open = line.find('(');
    // The parameter list must close the line, so "on f(a) x" is refused.
    if (open == std::string_view::npos || !line.ends_with(')')) {
        return std::nullopt;
    }
    // The name is whatever lies before the first "(", trimmed, so "on greet (who)" gives greet.
    Handler handler{std::string(trimmed(line.substr(0, open))), {}, {}};
    if (!isIdentifier(handler.name)) {
        return std::nullopt;
    }
    // Takes what lies between the first "(" and the final ")": "on f(a, b)" gives "a, b", which
    // splits at commas into a and b. "on f()" gives no parameters.
    std::string_view list = trimmed(line.substr(open + 1, line.size() - open - 2));
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto parameter = trimmed(list.substr(0, comma));
        if (!isIdentifier(parameter)) {
            return std::nullopt;
        }
        handler.parameters.emplace_back(parameter);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return handler;
}

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        // A line ends at either CR or LF, so a CR LF pair leaves an empty line between them, which
        // parseScript skips. A last line without a newline is kept.
        const auto end = text.find_first_of("\r\n");
        result.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return result;
}

}  // namespace

const Handler* ParsedScript::handler(std::string_view name) const {
    // Returns the first handler with that name, so a later handler with the same name is never
    // reached.
    for (const auto& each : handlers) {
        if (each.name == name) {
            return &each;
        }
    }
    return nullptr;
}

ParseResult parseScript(std::string_view text) {
    ParsedScript script;
    Handler* open = nullptr;
    const auto all = lines(text);
    // number counts from 1 and includes skipped lines, so an error points at the line as it stands
    // in the text.
    for (std::size_t number = 1; number <= all.size(); ++number) {
        const auto line = trimmed(all[number - 1]);
        if (line.empty() || line.starts_with("--")) {
            continue;
        }
        const auto fail = [&](std::string_view what) {
            return ParseResult{std::nullopt, fmt::format("line {}: {}", number, what)};
        };
        if (open == nullptr) {
            auto heading = handlerHeading(line);
            if (!heading) {
                return fail("expected a handler (\"on name(parameter)\")");
            }
            // open points into handlers. A new handler is added only while open is null, so a
            // reallocation of the vector never leaves open dangling.
            open = &script.handlers.emplace_back(std::move(*heading));
            continue;
        }
        // A handler closes with "end" alone or "end" followed by its own name; "end other" is read
        // as a statement and refused.
        if (line == "end " + open->name || line == "end") {
            open = nullptr;
            continue;
        }
        constexpr std::string_view kShell = "do shell script ";
        // Any other line gives an empty argument. Parameters are identifiers, so an empty argument
        // matches none of them and the line is refused below.
        const auto argument =
            line.starts_with(kShell) ? trimmed(line.substr(kShell.size())) : std::string_view();
        bool isParameter = false;
        for (const auto& parameter : open->parameters) {
            isParameter = isParameter || parameter == argument;
        }
        if (!isParameter) {
            return fail("only \"do shell script\" with a parameter is understood here");
        }
        open->body.push_back({std::string(argument)});
    }
    // Text that ends inside a handler is refused as a whole.
    if (open != nullptr) {
        return {std::nullopt, fmt::format("the handler {} has no end", open->name)};
    }
    return {std::move(script), {}};
}

}  // namespace platform::sim::user_script
