// services: lists the Services the session offers and performs one on a text or a path, as a
// person does with the Services menu, then prints what came back.
//
//   services [--provider BUNDLE]... list
//   services [--provider BUNDLE]... perform NAME (--text TEXT | --path PATH | --stdin)
//            [--output FILE] [--timeout SECONDS]
//
// NAME is the service's menu title ("Change to QR Code") or its handler's message name, in any
// case ("ChangeToQRCode"). The text or path goes on a pasteboard of its own; the answer is that
// pasteboard when the provider changed it, the general pasteboard when it changed, and the items
// opened meanwhile (a translation page, a folder). --output writes the picture that came back.
// A --provider bundle (an application, or a service bundle) is made known to the session first;
// without one, the MenuviaPro bundle beside the tools folder is, when it is there.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>

#include "platform/desktop.h"
#include "platform/log.h"
#include "platform/pasteboard.h"
#include "platform/program.h"
#include "platform/services.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/services/services_answer.h"
#include "platform/task.h"

namespace {

namespace services = platform::services;

struct Options {
    std::vector<std::string> providers;
    std::string name;
    std::optional<std::string> text;
    std::optional<std::string> path;
    bool fromStandardInput = false;
    std::optional<std::string> output;
    double timeout = 30;
};

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The --provider bundles' services, then the session's; each service once, though a bundle
// given here may be installed too (MenuviaPro once it has run).
std::vector<services::ServiceDeclaration> knownServices(const std::vector<std::string>& extra) {
    std::vector<services::ServiceDeclaration> all;
    const auto add = [&all](const std::vector<services::ServiceDeclaration>& declared) {
        for (const auto& declaration : declared) {
            const bool known =
                std::any_of(all.begin(), all.end(), [&declaration](const auto& other) {
                    return other.title == declaration.title &&
                           other.message == declaration.message && other.port == declaration.port;
                });
            if (!known) {
                all.push_back(declaration);
            }
        }
    };
    for (const auto& bundle : extra) {
        add(services::servicesDeclaredBy(bundle));
    }
    add(services::declaredServices());
    return all;
}

std::optional<services::ServiceDeclaration> findService(const Options& options) {
    const auto all = knownServices(options.providers);
    for (const auto& declaration : all) {
        if (declaration.title == options.name) {
            return declaration;
        }
    }
    for (const auto& declaration : all) {
        if (sameIgnoringCase(declaration.message, options.name)) {
            return declaration;
        }
    }
    return std::nullopt;
}

std::string wholePath(const std::string& path) {
    std::string whole = std::filesystem::absolute(path).lexically_normal().string();
    while (whole.size() > 1 && whole.back() == '/') {
        whole.pop_back();
    }
    return whole;
}

void registerProviders(Options& options) {
    if (options.providers.empty()) {
        const auto beside = platform::toolsFolder().parent_path() / "MenuviaPro.app";
        if (std::filesystem::is_directory(beside)) {
            options.providers.push_back(beside.string());
        }
    }
    for (auto& bundle : options.providers) {
        bundle = std::filesystem::absolute(bundle).lexically_normal().string();
        if (!platform::desktop::registerApplication(bundle)) {
            std::cerr << "services: " << bundle << " is no bundle the session can know\n";
        }
    }
}

int list(const Options& options) {
    for (const auto& declaration : knownServices(options.providers)) {
        std::cout << declaration.title << "\t" << declaration.message << " at port "
                  << declaration.port << "\t" << declaration.bundlePath << "\n";
    }
    return 0;
}

int perform(const Options& options) {
    const auto declaration = findService(options);
    if (!declaration) {
        std::cerr << "services: no service named \"" << options.name << "\" (see: services list)\n";
        return 2;
    }
    std::string input;
    if (options.fromStandardInput) {
        input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        // The provider runs elsewhere: only a whole path names the item meant.
        input = options.text ? *options.text : wholePath(*options.path);
    }
    auto pasteboard = platform::Pasteboard::withUniqueName();
    pasteboard.clearContents();
    pasteboard.setString(input);
    const auto before = platform::sim::services_tool::Before::take(pasteboard);
    std::string failure;
    const bool performed = services::performService(*declaration, pasteboard,
                                                    platform::Seconds(options.timeout), &failure);
    int status = 1;
    if (performed) {
        const bool shown =
            platform::sim::services_tool::showAnswer(std::cout, before, pasteboard, options.output);
        status = shown ? 0 : 1;
    } else {
        std::cerr << "services: \"" << declaration->title << "\" was not performed: " << failure
                  << "\n";
    }
    pasteboard.release();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    platform::initializeProgram(argc, argv, "services");
    CLI::App app{"Lists the session's Services and performs one on a text or a path."};
    platform::sim::addVersionFlag(app, "services");
    app.require_subcommand(1);
    Options options;
    app.add_option("--provider", options.providers,
                   "an application or service bundle to make known first");
    auto* listCommand = app.add_subcommand("list", "the services the session offers");
    auto* performCommand = app.add_subcommand("perform", "performs a service, prints the answer");
    performCommand->add_option("name", options.name, "menu title or message name")->required();
    auto* text = performCommand->add_option("--text", options.text, "the selected text");
    auto* path = performCommand->add_option("--path", options.path, "the selected file or folder");
    auto* standardInput =
        performCommand->add_flag("--stdin", options.fromStandardInput, "read the text from stdin");
    text->excludes(path)->excludes(standardInput);
    path->excludes(standardInput);
    performCommand->add_option("--output", options.output,
                               "where to write a picture that came back");
    performCommand->add_option("--timeout", options.timeout, "seconds to wait for the provider")
        ->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);
    if (*performCommand && !options.text && !options.path && !options.fromStandardInput) {
        std::cerr << "services: perform needs --text, --path or --stdin\n";
        return 2;
    }
    registerProviders(options);
    return *listCommand ? list(options) : perform(options);
}
