// Views and controls as the system configures and a person uses them.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/tab_view.h"
#include "platform/ui/window.h"

namespace {

using namespace platform::ui;

// Adding a view to a second superview takes it out of the first. The move leaves its frame
// unchanged.
TEST(ViewTest, AViewHasOneSuperview) {
    auto firstCell = std::make_shared<View>(Rect{0, 0, 200, 30});
    auto secondCell = std::make_shared<View>(Rect{0, 0, 200, 30});
    auto borrowed = std::make_shared<PopUpButton>(Rect{5, 2, 120, 25});
    firstCell->addSubview(borrowed);
    secondCell->addSubview(borrowed);
    EXPECT_TRUE(firstCell->subviews().empty());
    ASSERT_EQ(secondCell->subviews().size(), 1u);
    EXPECT_EQ(borrowed->superview(), secondCell.get());
    EXPECT_EQ(borrowed->frame(), (Rect{5, 2, 120, 25}));

    borrowed->removeFromSuperview();
    EXPECT_EQ(borrowed->superview(), nullptr);
    EXPECT_TRUE(secondCell->subviews().empty());
}

// Adding an ancestor, or the view itself, as a subview is ignored. "outer" stays without a
// superview and "inner" gets no subviews.
TEST(ViewTest, AViewCannotHoldItsAncestor) {
    auto outer = std::make_shared<View>();
    auto inner = std::make_shared<View>();
    outer->addSubview(inner);
    inner->addSubview(outer);
    outer->addSubview(outer);
    EXPECT_EQ(outer->superview(), nullptr);
    EXPECT_TRUE(inner->subviews().empty());
}

// find returns the first match in depth-first order, so the label inside "group" is found before
// the field added later. With a predicate, only editable fields match, and labels are not
// editable. window() follows the superview chain, so once "group" leaves the content view the
// label has no window.
TEST(ViewTest, FindsViewsDepthFirstAndKnowsItsWindow) {
    Window window(Rect{0, 0, 650, 70});
    auto group = std::make_shared<View>();
    auto first = TextField::label("first");
    auto second = std::make_shared<TextField>();
    group->addSubview(first);
    window.contentView().addSubview(group);
    window.contentView().addSubview(second);
    EXPECT_EQ(window.contentView().find<TextField>(), first.get());
    EXPECT_EQ(window.contentView().find<TextField>(
                  [](const TextField& field) { return field.isEditable(); }),
              second.get());
    EXPECT_EQ(first->window(), &window);
    EXPECT_EQ(window.contentView().descendants().size(), 4u);
    group->removeFromSuperview();
    EXPECT_EQ(first->window(), nullptr);
}

// A view starts with no background colour. A named colour given with an alpha equals the same
// named colour withAlpha, and clear() has alpha 0.
TEST(ViewTest, LayerBackgroundColour) {
    View view;
    EXPECT_FALSE(view.backgroundColor().has_value());
    view.setWantsLayer(true);
    view.setBackgroundColor(Color::named("systemGrayColor", 0.4));
    EXPECT_EQ(view.backgroundColor(), Color::named("systemGrayColor").withAlpha(0.4));
    view.setBackgroundColor(Color::clear());
    EXPECT_EQ(view.backgroundColor().value_or(Color::white()).alpha, 0.0);
}

// Button type, whether mixed state is allowed, the state before the click and the state expected
// after it.
struct ClickCase {
    const char* name;
    ButtonType type;
    bool allowsMixed;
    ControlState before;
    ControlState after;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonClickTest : public ::testing::TestWithParam<ClickCase> {};

// The handler reads the state while the action is being sent, so matching c.after shows the state
// changes before the action goes out. sent must be 1 because "seen" alone cannot tell a Mixed
// result from a handler that never ran.
TEST_P(ButtonClickTest, ClickChangesStateThenSendsTheAction) {
    const ClickCase& c = GetParam();
    Button button(Rect{10, 12, 100, 22}, "Authority Root");
    button.setButtonType(c.type);
    button.setAllowsMixedState(c.allowsMixed);
    button.setState(c.before);
    ControlState seen = ControlState::Mixed;
    int sent = 0;
    button.setHandler([&](UiObject& sender) {
        seen = dynamic_cast<Button&>(sender).state();
        ++sent;
    });
    EXPECT_TRUE(button.performClick());
    EXPECT_EQ(button.state(), c.after);
    EXPECT_EQ(seen, c.after);  // the action sees the new state
    EXPECT_EQ(sent, 1);
}

// A push button keeps its state. A switch toggles between Off and On, or with mixed allowed goes
// On to Mixed to Off. PushOnPushOff toggles, and a radio button stays On. For example,
// CheckboxToMixed starts On with mixed allowed and ends Mixed.
INSTANTIATE_TEST_SUITE_P(Types, ButtonClickTest,
                         ::testing::Values(ClickCase{"PushKeepsOff", ButtonType::MomentaryPushIn,
                                                     false, ControlState::Off, ControlState::Off},
                                           ClickCase{"CheckboxOn", ButtonType::Switch, false,
                                                     ControlState::Off, ControlState::On},
                                           ClickCase{"CheckboxOff", ButtonType::Switch, false,
                                                     ControlState::On, ControlState::Off},
                                           ClickCase{"CheckboxToMixed", ButtonType::Switch, true,
                                                     ControlState::On, ControlState::Mixed},
                                           ClickCase{"CheckboxFromMixed", ButtonType::Switch, true,
                                                     ControlState::Mixed, ControlState::Off},
                                           ClickCase{"PushOnPushOff", ButtonType::PushOnPushOff,
                                                     false, ControlState::On, ControlState::Off},
                                           ClickCase{"RadioStaysOn", ButtonType::Radio, false,
                                                     ControlState::On, ControlState::On}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Both a disabled and a hidden checkbox return false from performClick, keep state Off and send
// nothing.
TEST(ButtonTest, DisabledOrHiddenButtonIgnoresClicks) {
    for (const bool hide : {false, true}) {
        auto box = Button::checkbox("");
        int sent = 0;
        box->setHandler([&sent](UiObject&) { ++sent; });
        if (hide) {
            box->setHidden(true);
        } else {
            box->setEnabled(false);
        }
        EXPECT_FALSE(box->performClick());
        EXPECT_EQ(box->state(), ControlState::Off);
        EXPECT_EQ(sent, 0);
    }
}

// The action name is looked up in the target's table, and the handler gets the button as sender,
// so it reads tag 3. An action name missing from the table makes sendAction return false without
// calling anything.
TEST(ButtonTest, ActionGoesToTheTargetWithTheSenderTag) {
    ActionTable controller;
    std::vector<std::int64_t> rows;
    controller.add("OnOffcheckedStateChangedOfCopyTo:",
                   [&rows](UiObject& sender) { rows.push_back(sender.tag()); });
    auto box = Button::checkbox("", Rect{1, 5, 20, 20});
    box->setTag(3);
    box->setTarget(&controller);
    box->setAction("OnOffcheckedStateChangedOfCopyTo:");
    box->performClick();
    box->setAction("missingHandler:");
    EXPECT_FALSE(box->sendAction());
    EXPECT_EQ(rows, std::vector<std::int64_t>{3});
}

// Records "identifier=value" each time it is asked whether editing may end, and answers with
// allow.
class RecordingFieldDelegate : public TextFieldDelegate {
  public:
    bool allow = true;
    std::vector<std::string> asked;
    bool controlTextShouldEndEditing(TextField& field) override {
        asked.push_back(field.identifier() + "=" + field.stringValue());
        return allow;
    }
};

// typeText sets the value and then asks the delegate. The action is sent only when the delegate
// allows, but refused text stays as the value. A non-editable field rejects typing before the
// delegate is asked, so "Refused" remains and nothing more is recorded.
TEST(TextFieldTest, TypingEndsEditingThroughTheDelegate) {
    RecordingFieldDelegate delegate;
    TextField field(Rect{0, 0, 500, 23});
    field.setIdentifier("NewFileDisplayName");
    field.setTag(2);
    field.setBezeled(false);
    field.setDrawsBackground(false);
    field.setDelegate(&delegate);
    int actions = 0;
    field.setHandler([&actions](UiObject&) { ++actions; });

    EXPECT_TRUE(field.typeText("Summary"));
    delegate.allow = false;
    EXPECT_FALSE(field.typeText("Refused"));
    EXPECT_EQ(delegate.asked, (std::vector<std::string>{"NewFileDisplayName=Summary",
                                                        "NewFileDisplayName=Refused"}));
    EXPECT_EQ(actions, 1);

    field.setEditable(false);
    EXPECT_FALSE(field.typeText("Locked"));
    EXPECT_EQ(field.stringValue(), "Refused");
    EXPECT_EQ(delegate.asked.size(), 2u);
}

// A plain field is editable and bezeled. label() gives a field that is not editable, not
// selectable, not bezeled and draws no background, and sizeToFit gives it a positive width and
// height.
TEST(TextFieldTest, LabelAndFieldDefaults) {
    TextField field;
    EXPECT_TRUE(field.isEditable());
    EXPECT_TRUE(field.isBezeled());
    auto label = TextField::label("Format:");
    EXPECT_FALSE(label->isEditable());
    EXPECT_FALSE(label->isSelectable());
    EXPECT_FALSE(label->isBezeled());
    EXPECT_FALSE(label->drawsBackground());
    label->sizeToFit();
    EXPECT_GT(label->frame().width(), 0);
    EXPECT_GT(label->frame().height(), 0);
}

// An empty pop-up reports -1. Adding items selects the first one, and duplicate titles are kept.
// setTitle selects the first item with that title, or adds a new item and selects it. The list is
// then txt, md, txt, png with png selected.
TEST(PopUpButtonTest, ItemsSelectionAndTitle) {
    PopUpButton popUp(Rect{63, 0, 225, 25});
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    popUp.addItems({"txt", "md", "txt"});
    EXPECT_EQ(popUp.itemTitles(), (std::vector<std::string>{"txt", "md", "txt"}));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);

    popUp.setTitle("md");
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    popUp.setTitle("png");  // not there: added and selected
    EXPECT_EQ(popUp.numberOfItems(), 4);
    EXPECT_EQ(popUp.titleOfSelectedItem(), "png");

    // Removing index 0 leaves md, txt, png, with png still selected at index 2. Removing the
    // selected item falls back to index 0, and an out-of-range select leaves -1.
    popUp.removeItemAt(0);
    EXPECT_EQ(popUp.titleOfSelectedItem(), "png");
    popUp.removeItemAt(popUp.indexOfSelectedItem());
    EXPECT_EQ(popUp.indexOfSelectedItem(), 0);
    popUp.selectItemAt(9);
    EXPECT_EQ(popUp.indexOfSelectedItem(), -1);
    popUp.removeAllItems();
    EXPECT_EQ(popUp.numberOfItems(), 0);
}

// chooseItem sends the action only for an existing, enabled item on an enabled pop-up. Of the five
// attempts only "md" succeeds, so the handler records index 1 alone.
TEST(PopUpButtonTest, ChoosingSelectsAndSendsTheAction) {
    PopUpButton popUp;
    popUp.addItems({"txt", "md"});
    std::vector<int> chosen;
    popUp.setHandler([&](UiObject&) { chosen.push_back(popUp.indexOfSelectedItem()); });
    EXPECT_TRUE(popUp.chooseItem("md"));
    EXPECT_FALSE(popUp.chooseItem("png"));
    popUp.itemAt(0)->setEnabled(false);
    EXPECT_FALSE(popUp.chooseItem(0));
    popUp.itemAt(0)->setEnabled(true);
    popUp.setEnabled(false);
    EXPECT_FALSE(popUp.chooseItem(0));
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(popUp.stringValue(), "md");
}

// In pull-down mode, setTitle puts the title in as item 0, and no item counts as selected.
TEST(PopUpButtonTest, PullDownTitleIsItsFirstItem) {
    PopUpButton pullDown(Rect{}, true);
    pullDown.setTitle("Option");
    pullDown.addItem("Cut");
    EXPECT_EQ(pullDown.itemTitles(), (std::vector<std::string>{"Option", "Cut"}));
    EXPECT_EQ(pullDown.indexOfSelectedItem(), -1);
}

// The first item added is selected at once and reported to the handler as 0. A bad index or an
// unknown identifier fails without calling the handler, so only 0, 2 and 1 are recorded.
TEST(TabViewTest, SelectsByIndexAndIdentifier) {
    TabView tabs;
    std::vector<int> selected;
    tabs.setSelectionHandler([&selected](TabView&, int index) { selected.push_back(index); });
    for (const char* identifier : {"createNewFile", "copyTo", "commonPath"}) {
        tabs.addTabViewItem({identifier, identifier, std::make_shared<View>()});
    }
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);  // the first one shows at once
    EXPECT_TRUE(tabs.selectTabViewItemAt(2));
    EXPECT_TRUE(tabs.selectTabViewItemWithIdentifier("copyTo"));
    EXPECT_FALSE(tabs.selectTabViewItemAt(3));
    EXPECT_FALSE(tabs.selectTabViewItemWithIdentifier("others"));
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 1);
    EXPECT_EQ(selected, (std::vector<int>{0, 2, 1}));
    // Only the selected item's view is in the tab view.
    ASSERT_EQ(tabs.subviews().size(), 1u);
    EXPECT_EQ(tabs.subviews()[0], tabs.tabViewItems()[1].view);

    // Removing the selected item at 1 selects the item that moves into its place, "commonPath".
    // Removing index 0 then leaves "commonPath" selected at index 0.
    tabs.removeTabViewItemAt(1);
    EXPECT_EQ(tabs.selectedTabViewItem()->identifier, "commonPath");
    tabs.removeTabViewItemAt(0);
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);
}

}  // namespace
