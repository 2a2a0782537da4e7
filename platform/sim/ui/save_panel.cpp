/*
 * Runs a save panel as a prompt, either as a sheet on a window or on its own, through beginPrompt.
 * willShow clears the previous choice. saveAs, which ok uses, checks a file name and hands it to
 * confirm. confirm stores the choice, moves directory_ to its folder, starts access to each path,
 * tells the panel-choice observers, and then finishes with OK. cancel clears the choice and
 * finishes with Cancel. refusal holds the checks shared with OpenPanel, which defines its own
 * kindRefusal.
 */
#include <algorithm>

#include "accessory.h"
#include "describe_text.h"
#include "panel_choice.h"
#include "panel_paths.h"
#include "platform/sandbox.h"
#include "platform/ui/panels.h"
#include "platform/ui/user_agent.h"

namespace platform::ui {

SavePanel::SavePanel() : Window(Rect{0, 0, 800, 500}) {}

SavePanel::~SavePanel() = default;

// Empty before anything is confirmed, after cancel, and again each time the panel shows.
std::optional<std::string> SavePanel::url() const {
    if (chosen_.empty()) {
        return std::nullopt;
    }
    return chosen_.front();
}

void SavePanel::beginSheetModalForWindow(Window& window,
                                         std::function<void(ModalResponse)> completion) {
    beginPrompt(Presentation::Sheet, &window, std::move(completion));
}

void SavePanel::begin(std::function<void(ModalResponse)> completion) {
    beginPrompt(Presentation::Asynchronous, nullptr, std::move(completion));
}

void SavePanel::willShow() {
    chosen_.clear();
}

// The name field is resolved against directory_ like any typed path.
std::string SavePanel::ok() {
    return saveAs(nameField_);
}

void SavePanel::cancel() {
    chosen_.clear();
    finish(kModalResponseCancel);
}

std::string SavePanel::absolutePath(const std::string& path) const {
    return detail::panelPath(path, directory_);
}

std::string SavePanel::kindRefusal(const std::string& path, bool isFolder) const {
    (void)path;
    // A save panel itself accepts only folders, as places to save in.
    return isFolder ? std::string() : "it is not a folder";
}

// Checks run in a fixed order: existence, then kind, then the delegate. A package counts as a
// folder only when packagesAsFolders_ is set; otherwise kindRefusal sees it as a file.
std::string SavePanel::refusal(const std::string& path) {
    const detail::ItemKind kind = detail::itemKind(path);
    if (kind == detail::ItemKind::Missing) {
        return "nothing exists there";
    }
    const bool isFolder = kind == detail::ItemKind::Folder ||
                          (kind == detail::ItemKind::Package && packagesAsFolders_);
    if (std::string reason = kindRefusal(path, isFolder); !reason.empty()) {
        return reason;
    }
    if (delegate_ != nullptr && !delegate_->shouldEnableURL(*this, path)) {
        return "the panel's delegate does not enable it";
    }
    return {};
}

bool SavePanel::isURLEnabled(const std::string& path) {
    // Relative and "~" paths are resolved against the panel's folder before the checks.
    return refusal(detail::panelPath(path, directory_)).empty();
}

// Callers pass at least one path, since front() is read.
void SavePanel::confirm(std::vector<std::string> chosen) {
    chosen_ = std::move(chosen);
    // The panel's folder moves to where the choice was made.
    directory_ = detail::parentFolder(chosen_.front());
    // What a person chose in a panel is open to the program from then on, inside the sandbox
    // too, as with the desktop's own panels; it learns of the choice before the program does.
    for (const auto& path : chosen_) {
        startAccessing(path);
    }
    detail::notifyPanelChoice(chosen_);
    // Finishing comes last, after access is started and observers are told.
    finish(kModalResponseOK);
}

// For example, with directory_ "/d" and allowedTypes_ {"txt", "md"}, "notes" has no allowed
// extension, so "/d/notes.txt" is saved. "pic.png" is kept as it is when allowsOtherTypes_ is set.
std::string SavePanel::saveAs(const std::string& path) {
    if (!isShowing()) {
        return "the panel is not showing";
    }
    std::string target = absolutePath(path);
    const std::string folder = detail::parentFolder(target);
    // Rejects an empty name and "/", which has no last component to save as.
    if (path.empty() || detail::lastComponent(target).empty() || target == "/") {
        return "no file name was given";
    }
    // The folder that would hold the file must exist and pass the panel's refusal checks.
    if (std::string reason = SavePanel::refusal(folder); !reason.empty()) {
        return "cannot save in " + folder + ": " + reason;
    }
    if (!allowedTypes_.empty()) {
        const std::string extension = detail::extensionOf(target);
        const bool allowed =
            std::any_of(allowedTypes_.begin(), allowedTypes_.end(), [&extension](const auto& type) {
                return detail::sameTextIgnoringCase(type, extension);
            });
        // Like the desktop's panel: a name of another type gets the first allowed extension,
        // unless other types are welcome.
        if (!allowed && !(allowsOtherTypes_ && !extension.empty())) {
            target += "." + allowedTypes_.front();
        }
    }
    // Only a folder with that name blocks saving; an existing file does not.
    if (detail::itemKind(target) == detail::ItemKind::Folder) {
        return "cannot save as " + target + ": a folder of that name exists";
    }
    // The name field shows the final name, with any added extension.
    nameField_ = detail::lastComponent(target);
    confirm({target});
    return {};
}

std::string SavePanel::describeOptions() const {
    std::string out;
    if (!allowedTypes_.empty()) {
        out += " types " + detail::listed(allowedTypes_);
    }
    if (accessory_) {
        out += " accessory" + detail::describeAccessory(*accessory_);
    }
    return out;
}

std::string SavePanel::describe() const {
    return "save panel title " + detail::inQuotes(title()) + " message " +
           detail::inQuotes(message_) + " prompt " + detail::inQuotes(prompt_) + " in " +
           detail::inQuotes(directory_) + " name " + detail::inQuotes(nameField_) +
           describeOptions();
}

void SavePanel::askAgent(UserAgent& agent) {
    agent.answerSavePanel(*this);
}

}  // namespace platform::ui
