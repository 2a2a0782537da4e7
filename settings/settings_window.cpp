/*
 * Builds the settings window's views in code and wires them to the settings controller.
 * SettingsWindow::load makes and initialises the controller, then lets a short-lived
 * SettingsLayout build one page per tab with TabPage's two-column flow. The layout stores each
 * table, button and pop-up in the controller's fields and binds the switches to standard-store
 * keys; awakeFromNib is called once every outlet is set. The window keeps the observer tokens
 * gathered while building, and its destructor stops them and clears every table's data source and
 * delegate and every control's target before the controller goes away.
 */
#include "settings/settings_window.h"

#include <array>
#include <string>
#include <utility>

#include "app/app_delegate.h"
#include "platform/bundle.h"
#include "platform/defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/pop_up_button.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"
#include "settings/settings_view_controller.h"

namespace menuvia {
namespace {

using platform::ui::Button;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::View;

// Places controls of one tab from top to bottom.
class TabPage {
  public:
    // Every page gets the same 780 by 420 frame; the flow below starts at (10, 10) in the left
    // column.
    TabPage() : view_(std::make_shared<View>(Rect{{0, 0}, {780, 420}})) {}

    const std::shared_ptr<View>& view() const { return view_; }

    // In the two-column flow, a control at x 10 is 360 wide and moves the cursor to x 380 on the
    // same row. One at x 380 is 200 wide and wraps to x 10, one row lower by its height plus 6.
    // Three default-height buttons starting at y 276 land at (10, 276), (380, 276) and (10, 306).
    template <typename T>
    std::shared_ptr<T> place(std::shared_ptr<T> control, double height = 24) {
        control->setFrame(Rect{{x_, y_}, {x_ == 10 ? 360.0 : 200.0, height}});
        view_->addSubview(control);
        if (x_ == 10) {
            x_ = 380;
        } else {
            x_ = 10;
            y_ += height + 6;
        }
        return control;
    }
    // Closes a half-filled row with a fixed 30 step, not the last control's height; on an empty
    // row it does nothing.
    void newLine() {
        if (x_ != 10) {
            x_ = 10;
            y_ += 30;
        }
    }
    // Starts on a fresh row, spans both columns and moves the cursor 266 down, so on a new page
    // the table sits at y 10 and the next control at y 276. Each column's identifier also serves
    // as the key of its localized title.
    std::shared_ptr<TableView> table(const std::vector<std::pair<const char*, double>>& columns) {
        newLine();
        auto table = std::make_shared<TableView>(Rect{{10, y_}, {760, 260}});
        for (const auto& [identifier, width] : columns) {
            table->addTableColumn({identifier, platform::localizedString(identifier), width});
        }
        view_->addSubview(table);
        y_ += 266;
        return table;
    }

  private:
    std::shared_ptr<View> view_;
    double x_ = 10;
    double y_ = 10;
};

// The frame stays empty until place or the caller sets one; target and action name the controller
// method a click reaches.
std::shared_ptr<Button> actionButton(const char* title, SettingsViewController& target,
                                     const char* action) {
    auto button = std::make_shared<Button>(Rect{}, platform::localizedString(title));
    button->setTarget(&target);
    button->setAction(action);
    return button;
}

}  // namespace

// Builds the tabs; a class of its own so the pieces share the controller and the bindings.
class SettingsLayout {
  public:
    // Both are references: the controller receives the outlets, and the vector is the window's,
    // which collects every observer token so the destructor can stop them.
    SettingsLayout(SettingsViewController& controller, std::vector<std::uint64_t>& observers)
        : c_(controller), observers_(observers) {}

    std::shared_ptr<View> build();

  private:
    // A checkbox bound to a standard-store key: it shows the key, stores a click in it before
    // its action runs, and follows the key when something else changes it.
    std::shared_ptr<Button> boundSwitch(const char* title, const char* key,
                                        const char* action = nullptr);
    std::shared_ptr<platform::ui::PopUpButton> boundPopUp(const char* key, const char* off,
                                                          const char* on);
    void ruleButtons(TabPage& page, const char* add, const char* remove, const char* reset,
                     std::shared_ptr<Button>& removeOutlet);
    void tableWiring(TableView& table, const char* clickAction);
    std::shared_ptr<View> createNewFilePage();
    std::shared_ptr<View> copyToPage();
    std::shared_ptr<View> commonPathPage();
    std::shared_ptr<View> customIconPage();
    std::shared_ptr<View> othersPage();
    std::shared_ptr<View> generalPage();
    std::shared_ptr<View> linksPage(const std::vector<std::pair<const char*, const char*>>& links);

    SettingsViewController& c_;
    std::vector<std::uint64_t>& observers_;
};

// The handler writes the store before it performs the action, so the action reads the new value.
// The observer holds the box only weakly, so the store's callback neither keeps it alive nor
// touches it once it is gone; its token goes to the window.
std::shared_ptr<Button> SettingsLayout::boundSwitch(const char* title, const char* key,
                                                    const char* action) {
    auto& standard = platform::Defaults::standard();
    auto box = Button::checkbox(platform::localizedString(title));
    box->setIdentifier(key);
    box->setState(standard.boolean(key) ? platform::ui::ControlState::On
                                        : platform::ui::ControlState::Off);
    std::string actionName = action != nullptr ? action : "";
    // The layout is gone once loaded: handlers hold the controller, never the layout.
    box->setHandler(
        [&controller = c_, key = std::string(key), actionName](platform::ui::UiObject& sender) {
            const auto& button = dynamic_cast<const Button&>(sender);
            platform::Defaults::standard().set(key, button.isOn());
            if (!actionName.empty()) {
                controller.performAction(actionName, sender);
            }
        });
    const std::weak_ptr<Button> weak = box;
    observers_.push_back(standard.observe(key, [weak](std::string_view, const platform::Value& v) {
        if (auto shown = weak.lock()) {
            shown->setState(v.boolValue() ? platform::ui::ControlState::On
                                          : platform::ui::ControlState::Off);
        }
    }));
    return box;
}

// Item 0 stands for false and item 1 for true, both in the store and on screen. The fixed frame at
// (500, 3) puts it inside a table row instead of the page flow. Unlike boundSwitch, a change only
// writes the key and runs no controller action. When the same key is bound elsewhere, as
// enableOpenInTerminalWithWindow is to a switch on the general page, both observers keep the
// controls showing the stored value.
std::shared_ptr<platform::ui::PopUpButton> SettingsLayout::boundPopUp(const char* key,
                                                                      const char* off,
                                                                      const char* on) {
    auto popUp = std::make_shared<platform::ui::PopUpButton>(Rect{{500, 3}, {160, 24}});
    popUp->setIdentifier(key);
    popUp->addItems({platform::localizedString(off), platform::localizedString(on)});
    popUp->selectItemAt(platform::Defaults::standard().boolean(key) ? 1 : 0);
    popUp->setHandler([key = std::string(key)](platform::ui::UiObject& sender) {
        const auto& chosen = dynamic_cast<const platform::ui::PopUpButton&>(sender);
        platform::Defaults::standard().set(key, chosen.indexOfSelectedItem() == 1);
    });
    const std::weak_ptr<platform::ui::PopUpButton> weak = popUp;
    observers_.push_back(platform::Defaults::standard().observe(
        key, [weak](std::string_view, const platform::Value& value) {
            if (auto shown = weak.lock()) {
                shown->selectItemAt(value.boolValue() ? 1 : 0);
            }
        }));
    return popUp;
}

// Add fills the left column and Remove the right, so Reset opens the next row; the Remove button
// is also written into the controller field passed as removeOutlet.
void SettingsLayout::ruleButtons(TabPage& page, const char* add, const char* remove,
                                 const char* reset, std::shared_ptr<Button>& removeOutlet) {
    page.place(actionButton("Add", c_, add));
    removeOutlet = page.place(actionButton("Remove", c_, remove));
    page.place(actionButton("Reset", c_, reset));
}

// The controller answers as the table's data source, its delegate and the target of clickAction;
// rows are 30 high.
void SettingsLayout::tableWiring(TableView& table, const char* clickAction) {
    table.setDataSource(&c_);
    table.setDelegate(&c_);
    table.setTarget(&c_);
    table.setAction(clickAction);
    table.setRowHeight(30);
}

std::shared_ptr<View> SettingsLayout::createNewFilePage() {
    TabPage page;
    // The table must be stored in the controller before tableWiring dereferences that field.
    c_.createNewFileTableView = page.table({{"Enable", 40},
                                            {"NewFileIcon", 40},
                                            {"NewFileDisplayName", 300},
                                            {"Extension", 120},
                                            {"EnableMainMenu", 80}});
    tableWiring(*c_.createNewFileTableView, "createNewFileViewClick:");
    ruleButtons(page, "addCreateNewFileRule:", "removeCreateNewFileRule:",
                "resetCreateNewFileRule:", c_.removeCreateNewFileViewButton);
    // The switches continue the flow after Reset, which took the left column, so Enable all lands
    // in the right one.
    page.place(
        boundSwitch("Enable all", "enableAllOfCreateNewFiles", "enableAllOfCreateNewFilesClick:"));
    page.place(boundSwitch("Play a sound after creating a file", "soundTipsOfNewFile"));
    page.place(boundSwitch("Show icons", "enableIconOfCreateNewFile"));
    page.place(
        boundSwitch("Do not name new files automatically", "disableAutoNameOfCreateNewFile"));
    page.place(boundSwitch("Open the new file", "enableAutoOpenAfterCreateNewFile"));
    page.place(actionButton("How to add templates", c_, "helpAboutNewTemplateFile:"));
    return page.view();
}

std::shared_ptr<View> SettingsLayout::copyToPage() {
    TabPage page;
    c_.copyFilesToTableView =
        page.table({{"Enable", 40}, {"SendFileIcon", 40}, {"DisplayName", 250}, {"realPath", 400}});
    tableWiring(*c_.copyFilesToTableView, "copyFilesToViewClick:");
    ruleButtons(page, "addSendFilesToRule:", "removeCopyFilesToRule:", "resetCopyFilesToRule:",
                c_.removeCopyFilesToViewButton);
    // Chooses the folder of the selected row: the button carries that row as its tag.
    auto choose = std::make_shared<Button>(Rect{}, platform::localizedString("Choose Folder"));
    // The table is held weakly. A click with no selected row (selectedRow below 0) does nothing;
    // otherwise the row goes into the sender's tag before selectPath reads it.
    const std::weak_ptr<TableView> table = c_.copyFilesToTableView;
    choose->setHandler([&controller = c_, table](platform::ui::UiObject& sender) {
        if (auto shown = table.lock(); shown && shown->selectedRow() >= 0) {
            sender.setTag(shown->selectedRow());
            controller.selectPath(sender);
        }
    });
    page.place(choose);
    page.place(boundSwitch("Show Copy Files To", "enableCopyFilesTo"));
    page.place(boundSwitch("Show Move Files To", "enableMoveFilesTo"));
    page.place(boundSwitch("Show icons", "enableIconOfSendFilesTo"));
    return page.view();
}

std::shared_ptr<View> SettingsLayout::commonPathPage() {
    TabPage page;
    // Unlike the other rule tables, this one has no enable column.
    c_.commonPathTableView =
        page.table({{"commonPathIcon", 40}, {"commonPathDisplayName", 250}, {"realPath", 440}});
    tableWiring(*c_.commonPathTableView, "commonPathViewClick:");
    ruleButtons(page, "addCommonPathRule:", "removeCommondPathRule:", "resetOpenCommonPathRule:",
                c_.removeCommonPathViewButton);
    page.place(boundSwitch("Show Common Path", "enableCommonPath"));
    page.place(boundSwitch("Show icons", "enableIconOfCommonPath"));
    return page.view();
}

std::shared_ptr<View> SettingsLayout::customIconPage() {
    TabPage page;
    c_.customIconTableView =
        page.table({{"Enable", 40}, {"Icon", 40}, {"CustomIconName", 300}, {"Size", 120}});
    tableWiring(*c_.customIconTableView, "customIconViewClick:");
    ruleButtons(page, "addCustomIconRule:", "removeCustomIconRule:", "resetCustomIconRule:",
                c_.removeCustomIconViewButton);
    page.place(boundSwitch("Enable all", "enableAllOfCustomIcon", "enableAllOfCustomIconClick:"));
    page.place(boundSwitch("Show icons", "enableIconOfCustomIcon"));
    page.place(actionButton("More icon material", c_, "moreIconMaterial:"));
    return page.view();
}

std::shared_ptr<View> SettingsLayout::othersPage() {
    TabPage page;
    c_.othersTableView = page.table(
        {{"OthersEnable", 40}, {"OthersIcon", 40}, {"OthersDisplayName", 300}, {"Option", 200}});
    tableWiring(*c_.othersTableView, "othersViewClick:");
    ruleButtons(page,
                "addOpenInApp:", "removeOpenInApp:", "resetOthersRule:", c_.removeOthersViewButton);
    page.place(boundSwitch("Enable all", "enableAllOfOthers", "enableAllOfOthersClick:"));
    page.place(boundSwitch("Show icons", "enableIconOfOthers"));
    page.place(boundSwitch("Confirm direct deletion", "deleteDirectlyRequiresConfirmation"));
    // Shown inside the rows of their commands.
    c_.popUpButtonOfCut = boundPopUp("enableHideWhenCutting", "Keep visible", "Hide when cutting");
    c_.popUpButtonOfDirectDelete =
        boundPopUp("enableDirectDeleteFiles", "Move to Trash", "Delete directly");
    c_.popUpButtonOfOpeninTerminal =
        boundPopUp("enableOpenInTerminalWithWindow", "New Tab", "New Window");
    c_.popUpButtonOfOpeniTerm2 =
        boundPopUp("enableOpenIniTerm2WithWindow", "New Tab", "New Window");
    // This pop-up gets no items, key, handler or frame here, unlike the four bound pop-ups above.
    c_.popUpButtonOfImageToIconInMac = std::make_shared<platform::ui::PopUpButton>();
    // Loops over pointers to the three controller fields so each gets its own help button, styled
    // as a help button and framed at (500, 3) like the pop-ups, outside the page flow.
    for (auto* help :
         {&c_.helpButtonAboutService1, &c_.helpButtonAboutService2, &c_.helpButtonAboutService3}) {
        *help = actionButton("?", c_, "helpAboutService:");
        (*help)->setBezelStyle(platform::ui::BezelStyle::HelpButton);
        (*help)->setFrame(Rect{{500, 3}, {24, 24}});
    }
    return page.view();
}

std::shared_ptr<View> SettingsLayout::generalPage() {
    TabPage page;
    page.place(boundSwitch("Open the Menuvia menu separately", "enableMenuviaContextMenu",
                           "popupMenuviaMenuIndependentlyClick:"));
    page.place(actionButton("About the separate menu", c_, "aboutShowMenuviaMenu:"));
    page.place(boundSwitch("Text services (translate, QR code)", "enableTextService",
                           "textServiceCheckButtonClick:"));
    page.place(actionButton("Services in System Settings", c_, "helpServicesOfSystemPreferences:"));
    page.place(boundSwitch("Hide the icon in the menu bar", "hiddenIconInStatusBar"));
    page.place(boundSwitch("Open Terminal in a new window", "enableOpenInTerminalWithWindow"));
    page.place(boundSwitch("Open iTerm2 in a new window", "enableOpenIniTerm2WithWindow"));
    page.place(actionButton("About permissions", c_, "aboutOtherPermissions:"));
    page.place(actionButton("Differences between versions", c_, "differencesBetweenVersions:"));
    // No update button of its own: the window's one, shown at launch, stands over every tab and
    // checks; a second one here would share its title and never be the one a click reaches.
    c_.Version = page.place(platform::ui::TextField::label(""));
    // Added straight to the view at a fixed top-right frame, so it does not move the flow cursor.
    c_.logo = std::make_shared<platform::ui::ImageView>(Rect{{700, 10}, {64, 64}});
    page.view()->addSubview(c_.logo);
    c_.restartFinderButton = std::make_shared<Button>();
    c_.tipOfkillFinder = platform::ui::TextField::label("");
    return page.view();
}

std::shared_ptr<View> SettingsLayout::linksPage(
    const std::vector<std::pair<const char*, const char*>>& links) {
    TabPage page;
    // Buttons fill the two columns in the order given, two per row.
    for (const auto& [title, action] : links) {
        page.place(actionButton(title, c_, action));
    }
    return page.view();
}

std::shared_ptr<View> SettingsLayout::build() {
    // The root sits 60 down in its parent; the tab buttons occupy its top 40 points and the tab
    // view the rest.
    auto view = std::make_shared<View>(Rect{{0, 60}, {800, 460}});
    // In the order of the controller's tabs.
    const std::array<std::shared_ptr<View>, SettingsViewController::kTabCount> pages{
        createNewFilePage(),
        copyToPage(),
        commonPathPage(),
        customIconPage(),
        othersPage(),
        generalPage(),
        linksPage({{"Teaching video", "TeachingVideo:"},
                   {"FAQ", "FAQDocument:"},
                   {"About the text services", "helpAboutService:"}}),
        linksPage({{"Glimpsa", "gotoGlimpsa:"},
                   {"Typesmith", "gotoTypesmith:"},
                   {"Toplinea", "gotoToplinea:"},
                   {"More apps", "MoreApps:"}}),
        linksPage({{"Official website", "gotoOfficialWebsite:"},
                   {"I have a good idea", "haveAGoodIdea:"},
                   {"Technical support", "technicalSupport:"},
                   {"QQ group", "QQExchangeGroup:"},
                   {"Privacy policy", "privacyPolicy:"},
                   {"Terms of use", "termsOfUse:"}}),
    };
    // The pages array is sized by kTabCount and indexed by tab position, so tabs() must list
    // exactly that many tabs, in the order of the pages above.
    const auto& tabs = SettingsViewController::tabs();
    c_.tabView = std::make_shared<platform::ui::TabView>(Rect{{0, 40}, {800, 420}});
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const SettingsViewController::Tab& tab = tabs[i];
        auto button = actionButton(tab.title, c_, tab.action);
        // Buttons sit 88 apart and are 86 wide: the ninth (i 8) starts at 10 + 704 = 714 and ends
        // at 800, the view's width.
        button->setFrame(Rect{{10 + 88.0 * static_cast<double>(i), 4}, {86, 30}});
        button->setBordered(false);
        view->addSubview(button);
        // tab.button is a pointer to a controller member, so this stores the button in that tab's
        // own field.
        c_.*tab.button = std::move(button);
        // The unlocalized title serves as the item's identifier and the localized one as its
        // label.
        c_.tabView->addTabViewItem({tab.title, platform::localizedString(tab.title), pages[i]});
    }
    view->addSubview(c_.tabView);
    return view;
}

// The store's callbacks are stopped first, before any view is touched.
SettingsWindow::~SettingsWindow() {
    auto& standard = platform::Defaults::standard();
    for (const auto token : observers_) {
        standard.stopObserving(token);
    }
    // With no view built, nothing was wired to the controller, so stopping the observers is all
    // there is to do.
    if (!view_) {
        return;
    }
    // The tables and controls may outlive the controller inside the window.
    std::vector<View*> roots{view_.get()};
    // Each tab item's page is searched as a root of its own, so every page is reached whether or
    // not the tab view lists it among view_'s descendants.
    if (controller_->tabView) {
        for (const auto& item : controller_->tabView->tabViewItems()) {
            roots.push_back(item.view.get());
        }
    }
    for (View* root : roots) {
        for (View* shown : root->descendants()) {
            if (auto* table = dynamic_cast<TableView*>(shown)) {
                table->setDataSource(nullptr);
                table->setDelegate(nullptr);
            }
            // Once every target is cleared, no control points at the controller, which the member
            // destructors free after this body.
            if (auto* control = dynamic_cast<platform::ui::Control*>(shown)) {
                control->setTarget(nullptr);
            }
        }
    }
    // Detaches the root from the preferences window's content view, which would otherwise still
    // hold it.
    view_->removeFromSuperview();
}

std::unique_ptr<SettingsWindow> SettingsWindow::load(AppDelegate& delegate) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SettingsWindow> window(new SettingsWindow());
    window->controller_ = std::make_unique<SettingsViewController>(delegate);
    // init runs on the fresh controller before any outlet exists; awakeFromNib runs last, after
    // build has set every outlet and action.
    window->controller_->init();
    // The layout lives only for this call; the handlers and observers it makes refer to the
    // controller or the window's token vector, never to the layout.
    SettingsLayout layout(*window->controller_, window->observers_);
    window->view_ = layout.build();
    // Without a preferences window the view is still built and kept, but it is shown nowhere.
    if (delegate.prefswindow) {
        delegate.prefswindow->contentView().addSubview(window->view_);
    }
    window->controller_->awakeFromNib();
    return window;
}

}  // namespace menuvia
