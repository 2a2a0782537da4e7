/*
 * Gives the save panel's machinery an open-panel flavour: the prompt reads "Open", new folders
 * cannot be made, and items are accepted or refused by kind and file type. choose takes paths a
 * person picks. It resolves each one with absolutePath, checks it with refusal, and passes the
 * whole list to confirm only when every path passes. ok chooses the current folder, and describe
 * renders the panel's settings as one line of text.
 */
#include <algorithm>

#include "describe_text.h"
#include "panel_paths.h"
#include "platform/ui/panels.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {

OpenPanel::OpenPanel() {
    setPrompt("Open");
    setCanCreateDirectories(false);
}

// An empty result accepts the item and any other text is the reason for refusing it. Folders
// depend only on canChooseDirectories_. Files need canChooseFiles_ and, when any types are set, an
// extension equal to one of them ignoring case. For example, with types {"txt"}, "/a/B.TXT" gives
// the extension "TXT" and is accepted.
std::string OpenPanel::kindRefusal(const std::string& path, bool isFolder) const {
    if (isFolder) {
        return canChooseDirectories_ ? std::string() : "the panel does not let you choose folders";
    }
    if (!canChooseFiles_) {
        return "the panel does not let you choose files";
    }
    const std::vector<std::string>& types = allowedFileTypes();
    const std::string extension = detail::extensionOf(path);
    const bool allowed =
        types.empty() || std::any_of(types.begin(), types.end(), [&extension](const auto& type) {
            return detail::sameTextIgnoringCase(type, extension);
        });
    return allowed ? std::string() : "the panel accepts only the types " + detail::listed(types);
}

std::string OpenPanel::choose(const std::vector<std::string>& paths) {
    if (!isShowing()) {
        return "the panel is not showing";
    }
    if (paths.empty()) {
        return "nothing was chosen";
    }
    // The checks run in this order, so an empty list reports "nothing was chosen" even when only
    // one item is allowed.
    if (paths.size() > 1 && !allowsMultiple_) {
        return "the panel lets you choose only one item";
    }
    std::vector<std::string> chosen;
    for (const auto& path : paths) {
        std::string absolute = absolutePath(path);
        // The first refused path ends the whole choice; nothing is confirmed, not even the paths
        // before it.
        if (std::string reason = refusal(absolute); !reason.empty()) {
            std::string message = "cannot choose ";
            message.append(absolute).append(": ").append(reason);
            return message;
        }
        chosen.push_back(std::move(absolute));
    }
    // Reached only when every path passed, so confirm never sees a partial choice.
    confirm(std::move(chosen));
    return {};
}

// With no folder choosing there is no selection to confirm. Otherwise the current folder is
// chosen, or the home folder when directory() is empty, through choose so the same checks apply.
std::string OpenPanel::ok() {
    if (!canChooseDirectories_) {
        return "nothing is selected";
    }
    return choose({directory().empty() ? std::string("~") : directory()});
}

std::string OpenPanel::describe() const {
    std::string choosing;
    // Summarises which kinds of item can be chosen; with neither flag set it says "nothing".
    if (canChooseFiles_ && canChooseDirectories_) {
        choosing = "files and folders";
    } else if (canChooseDirectories_) {
        choosing = "folders";
    } else {
        choosing = canChooseFiles_ ? "files" : "nothing";
    }
    return "open panel title " + detail::inQuotes(title()) + " message " +
           detail::inQuotes(message()) + " prompt " + detail::inQuotes(prompt()) + " in " +
           detail::inQuotes(directory()) + " choosing " + choosing +
           (allowsMultiple_ ? ", several" : ", one") + describeOptions();
}

void OpenPanel::askAgent(UserAgent& agent) {
    agent.answerOpenPanel(*this);
}

}  // namespace platform::ui
