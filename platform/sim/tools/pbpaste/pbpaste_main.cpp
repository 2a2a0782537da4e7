// pbpaste: prints what a pasteboard of the session holds as text, as a person pastes it to see
// what a program copied (a path, a name, a digest).
//
//   pbpaste [--pasteboard NAME] [--types]
//
// Without text on the pasteboard it prints nothing. --types lists every item's types instead.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/core/version_flag.h"

int main(int argc, char** argv) {
    platform::log::setProgramName("pbpaste");
    CLI::App app{"Prints the text on the general pasteboard.", "pbpaste"};
    platform::sim::addVersionFlag(app, "pbpaste");
    std::string name = "general";
    bool types = false;
    app.add_option("--pasteboard", name, "the pasteboard to read (general by default)");
    app.add_flag("--types", types, "list each item's types and sizes instead");
    CLI11_PARSE(app, argc, argv);

    const auto pasteboard =
        name == "general" ? platform::Pasteboard::general() : platform::Pasteboard::named(name);
    if (types) {
        std::size_t number = 0;
        for (const auto& item : pasteboard.items()) {
            ++number;
            for (const auto& [type, data] : item.entries) {
                fmt::print("item {}: {} ({} bytes)\n", number, type, data.size());
            }
        }
        return 0;
    }
    if (const auto text = pasteboard.string()) {
        std::fwrite(text->data(), 1, text->size(), stdout);
    }
    return 0;
}
