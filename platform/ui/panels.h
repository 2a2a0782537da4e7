#pragma once

// Open and save panels. Every option the system sets is kept; what a person may choose follows
// from them and from the panel's delegate, which is asked about every item the person tries to
// choose. A panel runs modally, as a sheet on a window, or begun on its own; a sheet's or a
// begun panel's completion runs from the main run loop.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompt.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

class SavePanel;

class PanelDelegate {
  public:
    virtual ~PanelDelegate() = default;
    // Whether the item at path (absolute, no trailing "/") can be selected or entered.
    virtual bool shouldEnableURL(SavePanel& panel, const std::string& path) = 0;
};

class SavePanel : public Window, public Prompt {
  public:
    SavePanel();
    ~SavePanel() override;

    // The window title is the panel's title.
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    // The confirm button's title.
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    const std::string& nameFieldLabel() const { return nameFieldLabel_; }
    void setNameFieldLabel(std::string label) { nameFieldLabel_ = std::move(label); }
    const std::string& nameFieldStringValue() const { return nameField_; }
    void setNameFieldStringValue(std::string name) { nameField_ = std::move(name); }

    // The folder shown (an absolute path); empty for the panel's own choice (the home folder).
    const std::string& directory() const { return directory_; }
    void setDirectory(std::string path) { directory_ = std::move(path); }

    bool canCreateDirectories() const { return canCreateDirectories_; }
    void setCanCreateDirectories(bool can) { canCreateDirectories_ = can; }
    bool showsHiddenFiles() const { return showsHiddenFiles_; }
    void setShowsHiddenFiles(bool shows) { showsHiddenFiles_ = shows; }
    bool isExtensionHidden() const { return extensionHidden_; }
    void setExtensionHidden(bool hidden) { extensionHidden_ = hidden; }
    bool canSelectHiddenExtension() const { return canSelectHiddenExtension_; }
    void setCanSelectHiddenExtension(bool can) { canSelectHiddenExtension_ = can; }
    bool treatsFilePackagesAsDirectories() const { return packagesAsFolders_; }
    void setTreatsFilePackagesAsDirectories(bool treats) { packagesAsFolders_ = treats; }

    // Filename extensions (without the dot) the panel accepts; empty accepts any.
    const std::vector<std::string>& allowedFileTypes() const { return allowedTypes_; }
    void setAllowedFileTypes(std::vector<std::string> types) { allowedTypes_ = std::move(types); }
    bool allowsOtherFileTypes() const { return allowsOtherTypes_; }
    void setAllowsOtherFileTypes(bool allows) { allowsOtherTypes_ = allows; }

    const std::shared_ptr<View>& accessoryView() const { return accessory_; }
    void setAccessoryView(std::shared_ptr<View> view) { accessory_ = std::move(view); }
    bool isAccessoryViewDisclosed() const { return accessoryDisclosed_; }
    void setAccessoryViewDisclosed(bool disclosed) { accessoryDisclosed_ = disclosed; }

    PanelDelegate* delegate() const { return delegate_; }
    void setDelegate(PanelDelegate* delegate) { delegate_ = delegate; }

    // Asks the panel to check its shown items again (after its types changed).
    void validateVisibleColumns() { ++validations_; }
    int validationCount() const { return validations_; }

    // The chosen item after a confirmed run (the first one of an open panel).
    std::optional<std::string> url() const;

    ModalResponse runModal() { return runPrompt(Presentation::Modal); }
    // The panel must be owned by a shared_ptr for these two.
    void beginSheetModalForWindow(Window& window, std::function<void(ModalResponse)> completion);
    void begin(std::function<void(ModalResponse)> completion);

    // The confirm button: a save panel saves under its name field in its folder, an open panel
    // that can choose folders chooses the shown folder. Returns why the panel refused, or "".
    virtual std::string ok();
    // The cancel button.
    void cancel();

    // Whether the panel lets a person select the item: it must exist, be of a kind the panel
    // accepts and be enabled by the delegate.
    bool isURLEnabled(const std::string& path);
    // What a person does in a save panel: names the file to save (a name alone is in the
    // shown folder) and confirms. Returns the reason when the panel does not accept it (the
    // panel stays open), else an empty string.
    std::string saveAs(const std::string& path);

    Kind promptKind() const override { return Kind::SavePanel; }
    std::string describe() const override;
    void dismiss() override { cancel(); }

  protected:
    void askAgent(UserAgent& agent) override;
    void willShow() override;
    // Why the delegate or the panel's kind refuses the existing item at path, or "".
    std::string refusal(const std::string& path);
    void confirm(std::vector<std::string> chosen);
    std::string absolutePath(const std::string& path) const;
    std::string describeOptions() const;
    const std::vector<std::string>& chosen() const { return chosen_; }

  private:
    virtual std::string kindRefusal(const std::string& path, bool isFolder) const;
    std::string message_;
    std::string prompt_ = "Save";
    std::string nameFieldLabel_ = "Save As:";
    std::string nameField_;
    std::string directory_;
    bool canCreateDirectories_ = true;
    bool showsHiddenFiles_ = false;
    bool extensionHidden_ = false;
    bool canSelectHiddenExtension_ = false;
    bool packagesAsFolders_ = false;
    std::vector<std::string> allowedTypes_;
    bool allowsOtherTypes_ = false;
    std::shared_ptr<View> accessory_;
    bool accessoryDisclosed_ = false;
    PanelDelegate* delegate_ = nullptr;
    int validations_ = 0;
    std::vector<std::string> chosen_;
};

class OpenPanel : public SavePanel {
  public:
    OpenPanel();

    bool canChooseFiles() const { return canChooseFiles_; }
    void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    bool allowsMultipleSelection() const { return allowsMultiple_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultiple_ = allows; }
    bool resolvesAliases() const { return resolvesAliases_; }
    void setResolvesAliases(bool resolves) { resolvesAliases_ = resolves; }

    // The chosen items after a confirmed run, in the order chosen.
    std::vector<std::string> urls() const { return chosen(); }

    // What a person does: selects the items (paths absolute, with "~", or names in the shown
    // folder) and confirms. Returns the reason when the panel does not accept them (the panel
    // stays open), else an empty string.
    std::string choose(const std::vector<std::string>& paths);

    Kind promptKind() const override { return Kind::OpenPanel; }
    std::string describe() const override;
    std::string ok() override;

  protected:
    void askAgent(UserAgent& agent) override;

  private:
    std::string kindRefusal(const std::string& path, bool isFolder) const override;
    bool canChooseFiles_ = true;
    bool canChooseDirectories_ = false;
    bool allowsMultiple_ = false;
    bool resolvesAliases_ = true;
};

// Told of the items a person confirmed in any panel, before the panel's answer is returned or
// its completion runs. The sandbox has already opened them to the program (startAccessing), as
// the desktop's own panels do.
using PanelChoiceObserver = std::function<void(const std::vector<std::string>& paths)>;
std::uint64_t addPanelChoiceObserver(PanelChoiceObserver observer);
void removePanelChoiceObserver(std::uint64_t id);

}  // namespace platform::ui
