// A second process of the test's desktop session (it inherits the session's environment).
//
//   desktop_test_helper pasteboard-set NAME TEXT     clears NAME, puts TEXT on it, prints the count
//   desktop_test_helper pasteboard-read NAME         prints NAME's text and change count
//   desktop_test_helper post-key KEYCODE FLAGS       posts a key press and release to the session
//   desktop_test_helper post-mouse BUTTON ACTION X Y posts one mouse event to the session
//   desktop_test_helper volume VOLUME                sets the alert volume
//   desktop_test_helper open-documents PID SESSION PATH...
//                                                    sends PID the open-documents message naming
//                                                    SESSION as its desktop session, and exits

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/input.h"
#include "platform/notify.h"
#include "platform/pasteboard.h"
#include "platform/workspace.h"

namespace {

int usage() {
    std::fputs("desktop_test_helper: unknown command\n", stderr);
    return 2;
}

long long number(const char* text) {
    return std::strtoll(text, nullptr, 0);
}

}  // namespace

int sendOpenDocuments(int argc, char** argv) {
    platform::Value paths;
    for (int i = 4; i < argc; ++i) {
        paths.append(argv[i]);
    }
    platform::Value userInfo;
    userInfo.set("paths", std::move(paths));
    userInfo.set("org.menuvia.session", argv[3]);
    const bool sent = platform::DistributedNotificationCenter::shared().postToProcess(
        static_cast<int>(number(argv[2])), platform::kOpenDocumentsMessage, "org.menuvia.desktop",
        std::move(userInfo));
    return sent ? 0 : 1;
}

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "open-documents" && argc >= 4) {
        return sendOpenDocuments(argc, argv);
    }
    if (command == "pasteboard-set" && argc == 4) {
        auto board = platform::Pasteboard::named(argv[2]);
        const auto count = board.clearContents();
        board.setString(argv[3]);
        std::printf("%lld\n", static_cast<long long>(count));
        return 0;
    }
    if (command == "pasteboard-read" && argc == 3) {
        const auto board = platform::Pasteboard::named(argv[2]);
        std::printf("%s\n%lld\n", board.string().value_or("<none>").c_str(),
                    static_cast<long long>(board.changeCount()));
        return 0;
    }
    if (command == "post-key" && argc == 4) {
        const auto key = static_cast<std::uint16_t>(number(argv[2]));
        const auto flags = static_cast<std::uint64_t>(number(argv[3]));
        platform::postEvent(platform::Event::key(key, true, flags));
        platform::postEvent(platform::Event::key(key, false, flags));
        return 0;
    }
    if (command == "post-mouse" && argc == 6) {
        const auto type = platform::Event::mouseEventType(
            static_cast<std::int32_t>(number(argv[2])), static_cast<std::int32_t>(number(argv[3])));
        if (!type) {
            return 1;
        }
        const auto button = number(argv[2]);
        platform::postEvent(platform::Event::mouse(
            *type, {std::strtod(argv[4], nullptr), std::strtod(argv[5], nullptr)}, button));
        return 0;
    }
    if (command == "volume" && argc == 3) {
        return platform::setAlertVolume(std::strtof(argv[2], nullptr)) == 0 ? 0 : 1;
    }
    return usage();
}
