#pragma once

// The part of the script language that bridge scripts use: handlers whose bodies hand a text
// parameter to the shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sim::user_script {

struct Statement {
    // The only statement understood: "do shell script <parameter>".
    std::string shellTextParameter;
};

struct Handler {
    std::string name;
    std::vector<std::string> parameters;
    std::vector<Statement> body;
};

struct ParsedScript {
    std::vector<Handler> handlers;
    const Handler* handler(std::string_view name) const;
};

// The script's handlers, or the reason the text is not a script this platform reads (with the
// line number).
struct ParseResult {
    std::optional<ParsedScript> script;
    std::string error;
};
ParseResult parseScript(std::string_view text);

}  // namespace platform::sim::user_script
