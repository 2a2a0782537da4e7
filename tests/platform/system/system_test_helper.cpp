// Acts on the simulated system from a second process of the session:
//
//   system_test_helper extension on|off
//   system_test_helper keychain-add SERVICE FIRST COUNT   (accounts FIRST .. FIRST+COUNT-1)
//   system_test_helper provide PORT   (answers "shout" until ended: the pasteboard's text in
//                                      capitals, followed by the user data)

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/keychain.h"
#include "platform/runloop.h"
#include "platform/services.h"
#include "platform/system_control.h"

namespace {

// Any state other than "on" turns the extension off.
int setExtension(const std::string& state) {
    platform::system::control::setFinderExtensionEnabled(state == "on");
    return 0;
}

// Adds accounts first through first+count-1 in order and stops at the first failure with status 1,
// so the launching test sees a failed exit.
int addItems(const std::string& service, int first, int count) {
    for (int account = first; account < first + count; ++account) {
        // Four copies of the account number's low byte; account 300, for example, gives four bytes
        // of 44, the value the keychain test expects back.
        const platform::Data secret(4, static_cast<std::uint8_t>(account));
        if (platform::keychain::addGenericPassword(service, std::to_string(account), secret) !=
            platform::keychain::Status::Success) {
            std::fprintf(stderr, "cannot add account %d\n", account);
            return 1;
        }
    }
    return 0;
}

int provide(const std::string& port) {
    auto provider = std::make_shared<platform::services::ServicesProvider>();
    provider->addHandler(
        "shout", [](platform::Pasteboard& pasteboard, const std::string& userData, std::string&) {
            // A board with no string counts as empty text, so the answer is then just the user
            // data.
            std::string text = pasteboard.string().value_or("");
            // The cast to unsigned char keeps toupper defined for bytes above 127.
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            pasteboard.clearContents();
            pasteboard.setString(text + userData);
        });
    platform::services::registerServicesProvider(provider, port);
    // Blocks in the main run loop so the provider keeps answering; the test's fixture ends the
    // process with SIGTERM.
    platform::RunLoop::main().run();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "extension" && argc == 3) {
        return setExtension(argv[2]);
    }
    if (command == "keychain-add" && argc == 5) {
        // std::stoi throws on a non-numeric count or start, ending the program instead of printing
        // the usage.
        return addItems(argv[2], std::stoi(argv[3]), std::stoi(argv[4]));
    }
    if (command == "provide" && argc == 3) {
        return provide(argv[2]);
    }
    std::fprintf(
        stderr,
        "usage: system_test_helper extension on|off | keychain-add S FIRST N | provide P\n");
    // Status 2 marks a usage error, apart from 1 for a failed add.
    return 2;
}
