// pbcopy: puts its standard input on a pasteboard of the session as text, as a person copies
// something to check what a program then pastes.
//
//   pbcopy [--pasteboard NAME] < TEXT
//
// The bytes are kept as they came, also when they are no UTF-8 text.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/sim/core/version_flag.h"

int main(int argc, char** argv) {
    platform::log::setProgramName("pbcopy");
    CLI::App app{"Puts standard input on the general pasteboard as text.", "pbcopy"};
    platform::sim::addVersionFlag(app, "pbcopy");
    std::string name = "general";
    app.add_option("--pasteboard", name, "the pasteboard to write (general by default)");
    CLI11_PARSE(app, argc, argv);

    const std::string text{std::istreambuf_iterator<char>(std::cin), {}};
    auto pasteboard =
        name == "general" ? platform::Pasteboard::general() : platform::Pasteboard::named(name);
    pasteboard.clearContents();
    if (!pasteboard.setString(text)) {
        fmt::print(stderr, "pbcopy: cannot write the {} pasteboard\n", name);
        return 1;
    }
    return 0;
}
