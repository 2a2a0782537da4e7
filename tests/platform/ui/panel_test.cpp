// Open and save panels answered by a scripted person: modal runs with a delegate and an
// accessory view, sheets, panels begun on their own, save panels with a format pop-up, and
// what a panel lets a person choose.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/runloop.h"
#include "platform/sandbox.h"
#include "platform/ui/controls.h"
#include "platform/ui/panels.h"
#include "tests/platform/ui/agent_checks.h"

namespace {

using namespace platform::ui;
using menuvia::testing::agentSatisfied;
using menuvia::testing::hasFailure;
namespace fs = std::filesystem;

// Iterating a std::filesystem::path yields its root and then each name. For example,
// "/h/top/wanted" gives "/", "h", "top", "wanted".
std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> components;
    for (const auto& part : fs::path(path)) {
        components.push_back(part.string());
    }
    return components;
}

// Enables the requested item and its ancestors only, like the grant broker's delegate.
class RequestedPathDelegate : public PanelDelegate {
  public:
    explicit RequestedPathDelegate(const std::string& requested)
        : requested_(componentsOf(requested)) {}
    // A path is enabled when its components are a prefix of the requested ones. With requested
    // "/h/top/wanted": "/h/top" passes, "/h/top/sibling" differs in its last component, and
    // "/h/top/wanted/inside.txt" is longer, so it fails.
    bool shouldEnableURL(SavePanel&, const std::string& path) override {
        asked.push_back(path);
        const auto candidate = componentsOf(path);
        return candidate.size() <= requested_.size() &&
               std::equal(candidate.begin(), candidate.end(), requested_.begin());
    }
    // Every path the panel asked about, in order, whether enabled or not.
    std::vector<std::string> asked;

  private:
    std::vector<std::string> requested_;
};

class PanelTest : public menuvia::testing::ScriptedSessionTest {
  protected:
    // The files also bring top, top/wanted and top/sibling into existence as folders. The
    // Editor.app folder serves the case that chooses an application bundle as a file.
    void SetUp() override {
        session_.writeFile("top/wanted/inside.txt", "x");
        session_.writeFile("top/sibling/other.txt", "y");
        session_.writeFile("top/picture.png", "png");
        fs::create_directories(session_.home() / "Applications/Editor.app/Contents");
    }
    // Turns a path relative to the session's home folder into an absolute path string.
    std::string path(const std::string& relative) const {
        return (session_.home() / relative).string();
    }
};

// The access panel: files and folders, one item, the delegate, an explanation and a button
// that gives up on this panel in favour of another question.
struct AccessPanel {
    std::shared_ptr<OpenPanel> panel = std::make_shared<OpenPanel>();
    // The panel is given only a raw pointer to this delegate, so the AccessPanel must outlive any
    // use of the panel.
    std::unique_ptr<RequestedPathDelegate> delegate;
    bool rootFollowUpRan = false;

    explicit AccessPanel(const std::string& requested) {
        delegate = std::make_unique<RequestedPathDelegate>(requested);
        panel->setTitle("Allow Access");
        panel->setPrompt("Authorization");
        panel->setCanCreateDirectories(false);
        panel->setCanChooseFiles(true);
        panel->setCanChooseDirectories(true);
        panel->setAllowsMultipleSelection(false);
        panel->setDirectory(requested);
        panel->setDelegate(delegate.get());
        auto accessory = std::make_shared<View>(Rect{0, 0, 650, 70});
        auto text = TextField::label("Please click \"Authorization\".", Rect{120, 0, 100, 100});
        // The label is resized to the size its text needs within 600 by 100, which
        // LabelSizeComesFromItsTextWithinTheBounds checks.
        text->setFrameSize(text->cellSizeForBounds(Rect{120, 0, 600, 100}));
        accessory->addSubview(text);
        auto root = std::make_shared<Button>(Rect{10, 12, 100, 22}, "Authority Root");
        root->setButtonType(ButtonType::PushOnPushOff);
        root->setState(ControlState::On);
        // The handler cancels the running panel and then posts a follow-up 0.1 seconds later. It
        // captures this, so the AccessPanel must live until the follow-up has run.
        root->setHandler([this](UiObject&) {
            panel->cancel();
            platform::RunLoop::main().postAfter(platform::Seconds(0.1),
                                                [this] { rootFollowUpRan = true; });
        });
        accessory->addSubview(root);
        panel->setAccessoryView(accessory);
        panel->setAccessoryViewDisclosed(true);
    }
};

struct AccessCase {
    const char* name;
    // Each of these must be refused before chosen is accepted.
    std::vector<std::string> refused;  // tried first, must be refused
    std::string chosen;                // then chosen
    ModalResponse response;
    // Otherwise this is a text expected within one of the agent's recorded failures.
    const char* failure;  // nullptr: none expected
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const AccessCase& c, std::ostream* out) {
    *out << c.name;
}

class AccessPanelTest : public PanelTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessPanelTest, DelegateDecidesWhatCanBeChosen) {
    const AccessCase& c = GetParam();
    // The requested path, and so the panel's starting folder, is <home>/top/wanted in every case.
    AccessPanel access(path("top/wanted"));
    Expectation& expectation = agent_->expectOpenPanel().withTitle("Allow Access");
    std::vector<std::string> refused;
    for (const auto& relative : c.refused) {
        refused.push_back(path(relative));
    }
    if (!refused.empty()) {
        // The refused attempts are registered before the final choice, so the agent tries them
        // first.
        expectation.chooseRefused(refused);
    }
    expectation.choose(path(c.chosen));

    // When a case fails, the panel ends as cancelled and keeps no chosen URL.
    EXPECT_EQ(access.panel->runModal(), c.response);
    if (c.failure == nullptr) {
        EXPECT_TRUE(agentSatisfied(*agent_));
        EXPECT_EQ(access.panel->url(), path(c.chosen));
        EXPECT_EQ(access.panel->urls(), std::vector<std::string>{path(c.chosen)});
    } else {
        EXPECT_TRUE(hasFailure(*agent_, c.failure)) << agent_->report();
        EXPECT_FALSE(access.panel->url().has_value());
    }
    // The delegate was asked about the first item the person tried to choose.
    const std::string firstTried = refused.empty() ? path(c.chosen) : refused.front();
    EXPECT_NE(std::find(access.delegate->asked.begin(), access.delegate->asked.end(), firstTried),
              access.delegate->asked.end());
}

// Worked outcomes: "top" is an ancestor, so it is enabled, while "top/sibling" is not.
// "RefusalThatIsNot" expects "top" to be refused, but the delegate enables it; that expectation
// fails and the panel ends cancelled.
INSTANTIATE_TEST_SUITE_P(
    Choices, AccessPanelTest,
    ::testing::Values(
        AccessCase{"Requested", {}, "top/wanted", kModalResponseOK, nullptr},
        AccessCase{"Ancestor", {}, "top", kModalResponseOK, nullptr},
        AccessCase{"Sibling",
                   {},
                   "top/sibling",
                   kModalResponseCancel,
                   "the panel's delegate does not enable it"},
        AccessCase{"Inside", {}, "top/wanted/inside.txt", kModalResponseCancel, "cannot choose"},
        AccessCase{"RefusedThenRequested",
                   {"top/sibling", "top/wanted/inside.txt"},
                   "top/wanted",
                   kModalResponseOK,
                   nullptr},
        AccessCase{"RefusalThatIsNot",
                   {"top"},
                   "top/wanted",
                   kModalResponseCancel,
                   "which it should refuse"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PanelTest, AccessoryButtonCancelsThePanelAndAsksAgainLater) {
    // With a manual clock, the follow-up posted by the accessory button runs only when drain()
    // runs the loop, not while runModal returns.
    platform::setClock(std::make_shared<platform::ManualClock>());
    AccessPanel access(path("top/wanted"));
    agent_->expectOpenPanel().clickAccessoryButton("Authority Root");

    EXPECT_EQ(access.panel->runModal(), kModalResponseCancel);
    EXPECT_FALSE(access.rootFollowUpRan);
    drain();
    EXPECT_TRUE(access.rootFollowUpRan);
    EXPECT_TRUE(agentSatisfied(*agent_));
    // The description of the shown panel lists its title, its prompt, the accessory's buttons and
    // what it lets a person choose.
    const std::string& shown = agent_->shown().at(0).description;
    EXPECT_NE(shown.find("open panel title \"Allow Access\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("prompt \"Authorization\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("button \"Authority Root\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("choosing files and folders, one"), std::string::npos) << shown;
    // The clock is global, so the default is restored for later tests.
    platform::setClock(nullptr);
}

TEST_F(PanelTest, LabelSizeComesFromItsTextWithinTheBounds) {
    auto shortLabel = TextField::label("OK");
    // Four hundred 'w' characters cannot fit on one line within 600 points of width, so the text
    // has to wrap.
    auto longLabel = TextField::label(std::string(400, 'w'));
    const Rect bounds{120, 0, 600, 100};
    const Size small = shortLabel->cellSizeForBounds(bounds);
    const Size large = longLabel->cellSizeForBounds(bounds);
    EXPECT_LT(small.width, large.width);
    EXPECT_LE(large.width, 600);
    EXPECT_LE(large.height, 100);
    EXPECT_GT(large.height, small.height);  // wrapped onto more lines
}

struct KindCase {
    const char* name;
    bool files;
    bool folders;
    bool multiple;
    std::vector<std::string> types;
    // A case may choose several items, or none at all.
    std::vector<std::string> chosen;  // relative to the home folder unless absolute or "~"
    const char* refusal;              // nullptr: accepted
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelKindTest : public PanelTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(PanelKindTest, WhatThePanelLetsAPersonChoose) {
    const KindCase& c = GetParam();
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseFiles(c.files);
    panel->setCanChooseDirectories(c.folders);
    panel->setAllowsMultipleSelection(c.multiple);
    panel->setAllowedFileTypes(c.types);
    panel->setDirectory(path("top"));
    // All chosen paths are handed to the agent as one choice.
    agent_->expectOpenPanel().choose(c.chosen);

    const ModalResponse response = panel->runModal();
    if (c.refusal == nullptr) {
        EXPECT_EQ(response, kModalResponseOK);
        EXPECT_TRUE(agentSatisfied(*agent_));
        // An accepted choice keeps one URL per chosen item.
        EXPECT_EQ(panel->urls().size(), c.chosen.size());
    } else {
        EXPECT_EQ(response, kModalResponseCancel);
        EXPECT_TRUE(hasFailure(*agent_, c.refusal)) << agent_->report();
    }
}

// Worked outcomes: two items with multiple selection off fail with "only one item", and allowed
// with it on. "~/top" resolves under home. The folder Editor.app is accepted with files only and
// type "app", so it counts as a file here. An empty choice fails.
INSTANTIATE_TEST_SUITE_P(
    Rules, PanelKindTest,
    ::testing::Values(
        KindCase{"FileWhenFilesOnly", true, false, false, {}, {"picture.png"}, nullptr},
        KindCase{"FolderWhenFilesOnly",
                 true,
                 false,
                 false,
                 {},
                 {"wanted"},
                 "does not let you choose folders"},
        KindCase{"FileWhenFoldersOnly",
                 false,
                 true,
                 false,
                 {},
                 {"picture.png"},
                 "does not let you choose files"},
        KindCase{"AllowedType", true, false, false, {"png"}, {"picture.png"}, nullptr},
        KindCase{"OtherType",
                 true,
                 false,
                 false,
                 {"png"},
                 {"wanted/inside.txt"},
                 "accepts only the types [png]"},
        KindCase{"TwoWhenOne", true, true, false, {}, {"wanted", "sibling"}, "only one item"},
        KindCase{"TwoWhenSeveral", true, true, true, {}, {"wanted", "sibling"}, nullptr},
        KindCase{"Missing", true, true, false, {}, {"nothing-here"}, "nothing exists there"},
        KindCase{"HomeRelative", false, true, false, {}, {"~/top"}, nullptr},
        KindCase{"ApplicationAsFile",
                 true,
                 false,
                 false,
                 {"app"},
                 {"~/Applications/Editor.app"},
                 nullptr},
        KindCase{"NothingChosen", true, true, false, {}, {}, "nothing was chosen"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PanelTest, OpenPanelAsASheetCompletesFromTheRunLoop) {
    // One window serves both rounds, so each sheet must have finished before the next one begins.
    Window window(Rect{0, 0, 500, 400});
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "OK" : "Cancel");
        auto panel = std::make_shared<OpenPanel>();
        panel->setCanChooseDirectories(true);
        panel->setCanChooseFiles(false);
        panel->setPrompt("OK");
        Expectation& expectation = agent_->expectOpenPanel().shownAs(Presentation::Sheet);
        if (confirm) {
            expectation.choose(path("top/wanted"));
        } else {
            expectation.cancel();
        }
        std::vector<std::string> chosen;
        std::optional<ModalResponse> answer;
        // Beginning the sheet returns at once. The completion runs later from the run loop, so
        // answer stays empty until drain().
        panel->beginSheetModalForWindow(window, [&](ModalResponse response) {
            answer = response;
            // The URLs are read inside the completion; after a cancel they are empty.
            chosen = panel->urls();
        });
        EXPECT_EQ(window.attachedSheet(), panel.get());
        EXPECT_FALSE(answer.has_value());
        drain();
        EXPECT_EQ(answer, confirm ? kModalResponseOK : kModalResponseCancel);
        EXPECT_EQ(chosen, confirm ? std::vector<std::string>{path("top/wanted")}
                                  : std::vector<std::string>{});
    }
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// The installation loop: a panel begun on its own that asks again until the right folder is
// chosen or the person cancels.
class FolderAsker {
  public:
    explicit FolderAsker(std::string wanted) : wanted_(std::move(wanted)) {}
    void ask() {
        // Each request uses a new panel, so a wrong choice never carries over into the next
        // request.
        auto panel = std::make_shared<OpenPanel>();
        panel->setDirectory(wanted_);
        panel->setCanChooseDirectories(true);
        panel->setCanChooseFiles(false);
        panel->setMessage("Just press the OK button.");
        ++asked;
        // The completion holds the panel, keeping it alive until it runs. It also captures this,
        // so the asker must outlive every request.
        panel->begin([this, panel](ModalResponse response) {
            // Any response other than OK, such as a cancel, ends the loop without asking again.
            if (response != kModalResponseOK) {
                return;
            }
            if (panel->url() != wanted_) {
                // Asking again is posted instead of called directly, so the next panel appears
                // from the run loop, after this completion has returned.
                platform::RunLoop::main().post([this] { ask(); });
            } else {
                installed = true;
            }
        });
    }
    int asked = 0;
    bool installed = false;

  private:
    std::string wanted_;
};

TEST_F(PanelTest, PanelBegunOnItsOwnAsksAgainAfterAWrongChoice) {
    FolderAsker asker(path("top/wanted"));
    // Expectations are met in the order they were added: the first panel gets the wrong sibling
    // folder, and the second gets the wanted one.
    agent_->expectOpenPanel("Just press the OK button.")
        .shownAs(Presentation::Asynchronous)
        .choose(path("top/sibling"));
    agent_->expectOpenPanel("Just press the OK button.").choose(path("top/wanted"));
    asker.ask();
    // The first panel has only been begun, so its completion has not yet run.
    EXPECT_EQ(asker.asked, 1);
    EXPECT_FALSE(asker.installed);
    // Draining runs the first completion, which posts the second request, and then runs that
    // request's completion.
    drain();
    EXPECT_EQ(asker.asked, 2);
    EXPECT_TRUE(asker.installed);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

TEST_F(PanelTest, PanelBegunOnItsOwnEndsQuietlyWhenCancelled) {
    FolderAsker asker(path("top/wanted"));
    agent_->expectOpenPanel().cancel();
    asker.ask();
    drain();
    EXPECT_EQ(asker.asked, 1);
    EXPECT_FALSE(asker.installed);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// The new-file save panel: a format pop-up whose action restricts the panel to one type.
struct NewFilePanel {
    // "txt" appears twice, at indexes 0 and 2. The handler looks up formats by the pop-up's index,
    // so either entry maps to "txt".
    std::vector<std::string> formats{"txt", "md", "txt", "png"};
    std::shared_ptr<SavePanel> panel = std::make_shared<SavePanel>();
    std::shared_ptr<PopUpButton> popUp = std::make_shared<PopUpButton>(Rect{63, 0, 225, 25});

    explicit NewFilePanel(const std::string& folder) {
        panel->setLevel(1);
        panel->setAllowsOtherFileTypes(false);
        panel->setTitle("Create New File");
        panel->setDirectory(folder);
        panel->setNameFieldStringValue("untitled");
        // The panel starts restricted to the first format, matching the pop-up's initial title.
        panel->setAllowedFileTypes({formats.front()});
        // This is the first of the two validations counted in
        // SavePanelFormatPopUpRestrictsTheType; each pop-up change adds one more.
        panel->validateVisibleColumns();
        auto label = std::make_shared<TextView>(Rect{0, 0, 60, 22});
        label->setString("Format:");
        label->setEditable(false);
        label->setAlignment(TextAlignment::Right);
        popUp->addItems(formats);
        popUp->setTitle(formats.front());
        // The selected index picks the panel's single allowed type. For example, choosing "png"
        // selects index 3, which gives {"png"}.
        popUp->setHandler([this](UiObject&) {
            panel->setAllowedFileTypes(
                {formats[static_cast<std::size_t>(popUp->indexOfSelectedItem())]});
            panel->validateVisibleColumns();
        });
        auto container = std::make_shared<View>(Rect{-30, 0, 225 + 100, 26});
        container->addSubview(label);
        container->addSubview(popUp);
        panel->setAccessoryView(container);
    }
};

TEST_F(PanelTest, SavePanelFormatPopUpRestrictsTheType) {
    NewFilePanel newFile(path("top"));
    EXPECT_EQ(newFile.popUp->itemTitles(), newFile.formats);  // duplicates kept
    // The format is picked before the name is typed, so "untitled" is saved with the extension
    // "png".
    agent_->expectSavePanel().withTitle("Create New File").selectInPopUp("png").saveAs("untitled");

    EXPECT_EQ(newFile.panel->runModal(), kModalResponseOK);
    EXPECT_EQ(newFile.panel->url(), path("top/untitled.png"));
    EXPECT_EQ(newFile.panel->allowedFileTypes(), std::vector<std::string>{"png"});
    // One validation comes from construction and one from the single pop-up change.
    EXPECT_EQ(newFile.panel->validationCount(), 2);
    EXPECT_EQ(newFile.popUp->indexOfSelectedItem(), 3);
    EXPECT_TRUE(agentSatisfied(*agent_));
    EXPECT_NE(agent_->shown().at(0).description.find("pop-up [txt, md, txt, png]"),
              std::string::npos);
}

struct SaveCase {
    const char* name;
    std::vector<std::string> types;
    bool otherTypes;
    std::string typed;
    // When saved is null, refusal holds the text expected in the agent's failure.
    const char* saved;  // relative to the home folder; nullptr: refused
    const char* refusal;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveNameTest : public PanelTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveNameTest, NameAndTypeOfTheSavedFile) {
    const SaveCase& c = GetParam();
    auto panel = std::make_shared<SavePanel>();
    panel->setDirectory(path("top"));
    panel->setAllowedFileTypes(c.types);
    panel->setAllowsOtherFileTypes(c.otherTypes);
    agent_->expectSavePanel().saveAs(c.typed);
    const ModalResponse response = panel->runModal();
    if (c.saved != nullptr) {
        EXPECT_EQ(response, kModalResponseOK);
        EXPECT_EQ(panel->url(), path(c.saved));
        // The name field ends up holding the final file name, extension included. For example,
        // "notes.md" becomes "notes.md.txt".
        EXPECT_EQ(panel->nameFieldStringValue(), fs::path(c.saved).filename().string());
        EXPECT_TRUE(agentSatisfied(*agent_));
    } else {
        EXPECT_EQ(response, kModalResponseCancel);
        EXPECT_TRUE(hasFailure(*agent_, c.refusal)) << agent_->report();
    }
}

// Worked outcomes: "untitled" gains ".txt", and "notes.TXT" keeps its own extension. With other
// types disallowed, "notes.md" becomes "notes.md.txt". A typed "~/..." path replaces the panel's
// folder. A missing folder, a name taken by a folder, and an empty name are all refused.
INSTANTIATE_TEST_SUITE_P(
    Names, SaveNameTest,
    ::testing::Values(
        SaveCase{"TypeAdded", {"txt"}, false, "untitled", "top/untitled.txt", nullptr},
        SaveCase{"TypeKept", {"txt"}, false, "notes.TXT", "top/notes.TXT", nullptr},
        SaveCase{
            "OtherTypeGetsAllowedOne", {"txt"}, false, "notes.md", "top/notes.md.txt", nullptr},
        SaveCase{"OtherTypeWelcome", {"txt"}, true, "notes.md", "top/notes.md", nullptr},
        SaveCase{"AnyType", {}, false, "notes", "top/notes", nullptr},
        SaveCase{"OtherFolder", {}, false, "~/top/wanted/new.txt", "top/wanted/new.txt", nullptr},
        SaveCase{"MissingFolder", {}, false, "~/nowhere/new.txt", nullptr, "nothing exists there"},
        SaveCase{"FolderOfThatName", {}, false, "wanted", nullptr, "a folder of that name"},
        SaveCase{"NoName", {}, false, "", nullptr, "no file name"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(PanelTest, ChoiceObserversLearnTheChoiceBeforeTheCompletion) {
    std::vector<std::string> observed;
    bool observedFirst = false;
    // The returned id is needed later to remove this observer.
    const auto id = addPanelChoiceObserver(
        [&observed](const std::vector<std::string>& paths) { observed = paths; });
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    agent_->expectOpenPanel().choose(path("top/wanted"));
    // The completion records whether the observer had already heard the choice when the completion
    // ran.
    panel->begin([&](ModalResponse) { observedFirst = !observed.empty(); });
    drain();
    removePanelChoiceObserver(id);
    EXPECT_EQ(observed, std::vector<std::string>{path("top/wanted")});
    EXPECT_TRUE(observedFirst);

    observed.clear();
    agent_->expectOpenPanel().choose(path("top/sibling"));
    // Only the observer is gone: the panel still runs and the agent's choice is still made.
    panel->runModal();
    EXPECT_TRUE(observed.empty());  // removed observers hear nothing
}

TEST_F(PanelTest, ChoiceOpensTheSandboxToWhatWasChosen) {
    // Right after entering the sandbox, neither the file inside the folder nor the file to be
    // saved is accessible.
    platform::enterSandbox({"cn.example.panel-test", {}});
    const std::string inside = path("top/wanted/inside.txt");
    const std::string saved = path("top/sibling/new.txt");
    EXPECT_FALSE(platform::sandboxAllowsReading(inside));
    EXPECT_FALSE(platform::sandboxAllowsWriting(saved));

    auto open = std::make_shared<OpenPanel>();
    open->setCanChooseDirectories(true);
    agent_->expectOpenPanel().choose(path("top/wanted"));
    agent_->expectOpenPanel().cancel();
    // The first run chooses top/wanted. The second is cancelled and grants nothing, but it does
    // not take back the first run's grant.
    open->runModal();
    open->runModal();
    auto save = std::make_shared<SavePanel>();
    agent_->expectSavePanel().saveAs(saved);
    save->runModal();

    EXPECT_TRUE(platform::sandboxAllowsReading(inside));
    EXPECT_TRUE(platform::sandboxAllowsWriting(saved));
    // Saving top/sibling/new.txt grants that one file only, so another file in the same folder
    // stays unreadable.
    EXPECT_FALSE(platform::sandboxAllowsReading(path("top/sibling/other.txt")));
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// Names with spaces, quotes, "|", newlines and other scripts are chosen and saved as they are,
// and the sandbox opens to exactly that item.
class UnusualNamePanelTest : public PanelTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(UnusualNamePanelTest, ChosenAndSavedItemsKeepTheirNames) {
    const std::string name = GetParam();
    // The folder is made directly under home, so the chosen path and the save folder both carry
    // the unusual name.
    fs::create_directories(session_.home() / name);
    platform::enterSandbox({"cn.example.panel-test", {}});

    auto open = std::make_shared<OpenPanel>();
    open->setCanChooseDirectories(true);
    open->setDirectory(path("top"));
    agent_->expectOpenPanel().choose(path(name));
    ASSERT_EQ(open->runModal(), kModalResponseOK);
    EXPECT_EQ(open->url(), path(name));
    // Choosing a folder also allows writing inside it; the file name/name does not exist yet.
    EXPECT_TRUE(platform::sandboxAllowsWriting(path(name + "/" + name)));

    auto save = std::make_shared<SavePanel>();
    save->setDirectory(path(name));
    // No allowed types are set, so the typed name is kept exactly, with nothing added.
    agent_->expectSavePanel().saveAs(name);
    ASSERT_EQ(save->runModal(), kModalResponseOK);
    EXPECT_EQ(save->url(), path(name + "/" + name));
    EXPECT_EQ(save->nameFieldStringValue(), name);
    EXPECT_TRUE(agentSatisfied(*agent_));
}

// The names contain characters that test names cannot hold, so cases are named by index: Name0 to
// Name7.
INSTANTIATE_TEST_SUITE_P(Names, UnusualNamePanelTest,
                         ::testing::Values("with space", "double\"quote", "single'quote",
                                           "pipe|name", "new\nline", "Résumé 日本語", "trailing ",
                                           "%41percent"),
                         [](const auto& tested) { return "Name" + std::to_string(tested.index); });

TEST_F(PanelTest, CancelledPanelHasNoChoice) {
    auto panel = std::make_shared<OpenPanel>();
    panel->setCanChooseDirectories(true);
    agent_->expectOpenPanel().choose(path("top/wanted"));
    agent_->expectOpenPanel().cancel();
    // The second run's cancel clears the choice left by the first run's OK.
    EXPECT_EQ(panel->runModal(), kModalResponseOK);
    EXPECT_EQ(panel->runModal(), kModalResponseCancel);
    EXPECT_TRUE(panel->urls().empty());
    EXPECT_FALSE(panel->url().has_value());
}

TEST_F(PanelTest, ExpectationsOfTheWrongKindDoNotMatch) {
    auto save = std::make_shared<SavePanel>();
    agent_->expectOpenPanel().cancel();
    // The open-panel expectation does not match a save panel: the panel ends cancelled, a failure
    // is recorded, and the expectation stays unmet.
    EXPECT_EQ(save->runModal(), kModalResponseCancel);
    EXPECT_TRUE(hasFailure(*agent_, "unexpected save panel"));
    EXPECT_EQ(agent_->unmet().size(), 1u);

    auto open = std::make_shared<OpenPanel>();
    agent_->expectPanel().cancel();  // any panel: meets the waiting one too
    // The first run meets the open-panel expectation left over from above, and the second run
    // meets the any-panel one, so nothing remains unmet.
    open->runModal();
    open->runModal();
    EXPECT_TRUE(agent_->unmet().empty());
}

}  // namespace
