// Documents handed to a running application by the desktop, taken only from its own user and
// session.

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/notify.h"
#include "platform/path.h"
#include "platform/sandbox.h"
#include "platform/sim/desktop/state_store.h"
#include "platform/sim/fs/document_scope.h"
#include "platform/workspace.h"

namespace platform {
namespace {

// Why a message may not open documents here; nothing when it may.
std::optional<std::string> refusalOf(const Notification& message) {
    const auto& sender = message.sender;
    if (!sender.userId || !sender.processId) {
        return "the bus could not say who sent it";
    }
    if (*sender.userId != ::getuid()) {
        return "it comes from another user (" + std::to_string(*sender.userId) + ")";
    }
    if (!sender.isThisUserAndLoginSession()) {
        return "it comes from another login session";
    }
    if (!sim::fromThisSession(message)) {
        return "it comes from another desktop session";
    }
    return std::nullopt;
}

std::string senderText(const NotificationSender& sender) {
    return sender.processId ? "process " + std::to_string(*sender.processId) : "an unknown sender";
}

}  // namespace

bool openDocumentToSandbox(const std::string& path) {
    if (!path::isAbsolute(path)) {
        return false;
    }
    const int error = sim::fs::startAccessingRegularFile(path);
    if (error == EINVAL) {
        log::warning("cannot open {}: it is no regular file", path);
        return false;
    }
    if (error != 0) {
        log::warning("cannot open {}: {}", path, std::system_category().message(error));
        return false;
    }
    return true;
}

void observeOpenedDocuments(std::function<void(const std::string& path)> handler) {
    DistributedNotificationCenter::shared().addObserver(
        kOpenDocumentsMessage, sim::kDesktopNotificationObject,
        [handler = std::move(handler)](const Notification& message) {
            if (const auto refusal = refusalOf(message)) {
                log::warning("refused documents to open from {}: {}", senderText(message.sender),
                             *refusal);
                return;
            }
            const auto& paths = message.userInfo["paths"];
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (const auto* path = paths.at(i).string()) {
                    openDocumentToSandbox(*path);
                    handler(*path);
                }
            }
        });
}

}  // namespace platform
