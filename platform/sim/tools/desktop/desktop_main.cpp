// desktop: the person at the simulated screen. Opens Finder windows, selects items, moves the
// pointer, clicks with the middle button or taps with three fingers, grants or revokes
// Accessibility trust, makes Finder slow to copy, and prints the session.
//
//   desktop open-window FOLDER [--bounds "{{x, y}, {w, h}}"]
//   desktop select PATH...
//   desktop move-pointer X Y | desktop move-pointer --window FOLDER
//   desktop middle-click [X Y]
//   desktop three-finger-tap
//   desktop trust [PROGRAM] | desktop untrust [PROGRAM]
//   desktop alert-volume VOLUME
//   desktop slow-finder MILLISECONDS
//   desktop session [--events N]
//
// Events reach the event taps of the session's programs over the session bus: run it in the
// same D-Bus session as MenuviaPro.

#include <CLI/CLI.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/sim/core/version_flag.h"
#include "platform/sim/tools/desktop/desktop_actions.h"
#include "platform/sim/tools/desktop/desktop_report.h"

namespace tool = platform::sim::desktop_tool;

namespace {

std::optional<platform::Point> pointOf(const std::vector<double>& numbers) {
    if (numbers.size() != 2) {
        return std::nullopt;
    }
    return platform::Point{numbers[0], numbers[1]};
}

}  // namespace

int main(int argc, char** argv) {
    platform::log::setProgramName("desktop");
    CLI::App app{"Acts as the person at the simulated screen."};
    platform::sim::addVersionFlag(app, "desktop");
    app.require_subcommand(1);
    // The subcommand's work, run once the command line is read and the session bus is there.
    std::function<int()> action;

    std::string folder;
    std::string bounds;
    auto* open = app.add_subcommand("open-window", "open (or raise) a Finder window on a folder");
    open->add_option("folder", folder, "an absolute folder path")->required();
    open->add_option("--bounds", bounds, "the window's frame, \"{{x, y}, {w, h}}\"");
    open->callback([&] {
        action = [&] {
            return tool::openWindow(folder, bounds.empty()
                                                ? std::nullopt
                                                : std::optional(platform::rectFromString(bounds)));
        };
    });

    std::vector<std::string> paths;
    auto* select = app.add_subcommand("select", "select items of one folder in Finder");
    select->add_option("paths", paths, "absolute paths")->required();
    select->callback([&] { action = [&] { return tool::select(paths); }; });

    std::vector<double> point;
    std::string windowFolder;
    auto* move = app.add_subcommand("move-pointer", "move the pointer (event space)");
    auto* coordinates = move->add_option("point", point, "X Y")->expected(2);
    move->add_option("--window", windowFolder, "the centre of the window showing this folder")
        ->excludes(coordinates);
    move->callback([&] {
        action = [&] {
            if (!windowFolder.empty()) {
                return tool::movePointerToWindow(windowFolder);
            }
            if (auto at = pointOf(point)) {
                return tool::movePointer(*at);
            }
            fmt::print(stderr, "desktop: move-pointer X Y, or --window FOLDER\n");
            return 2;
        };
    });

    std::vector<double> clickPoint;
    auto* click = app.add_subcommand("middle-click", "press and release the middle button");
    click->add_option("point", clickPoint, "X Y (the pointer's position when absent)")->expected(2);
    click->callback([&] { action = [&] { return tool::middleClick(pointOf(clickPoint)); }; });

    app.add_subcommand("three-finger-tap", "tap the trackpad with three fingers")->callback([&] {
        action = [] { return tool::threeFingerTap(); };
    });

    std::string program = tool::kMenuviaProIdentity;
    auto* trust = app.add_subcommand("trust", "grant a program Accessibility trust");
    trust->add_option("program", program, "bundle identifier or executable path");
    trust->callback([&] { action = [&] { return tool::setTrust(program, true); }; });
    auto* untrust = app.add_subcommand("untrust", "revoke a program's Accessibility trust");
    untrust->add_option("program", program, "bundle identifier or executable path");
    untrust->callback([&] { action = [&] { return tool::setTrust(program, false); }; });

    double volume = 0;
    auto* alert = app.add_subcommand("alert-volume", "set the system alert volume (0 to 1)");
    alert->add_option("volume", volume)->required();
    alert->callback([&] { action = [&] { return tool::setAlertVolume(volume); }; });

    long long delay = 0;
    auto* slow = app.add_subcommand("slow-finder", "make Finder take its time over its copy keys");
    slow->add_option("milliseconds", delay, "the time for each key (0: none)")->required();
    slow->callback([&] { action = [&] { return tool::slowFinder(delay); }; });

    std::size_t eventCount = 20;
    auto* session = app.add_subcommand("session", "print the session");
    session->add_option("--events", eventCount, "how many recorded events to print");
    session->callback([&] {
        action = [&] {
            tool::printSession(eventCount);
            return 0;
        };
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error);
    }
    // The session's programs are reached, and told of changes, over its bus only: without it
    // nothing the person does here would arrive.
    if (!tool::sessionBusReachable()) {
        fmt::print(
            stderr,
            "desktop: no session bus; run it in MenuviaPro's D-Bus session (export "
            "DBUS_SESSION_BUS_ADDRESS as that session prints it, or use dbus-run-session)\n");
        return 1;
    }
    return action();
}
