/*
 * Tests SettingsViewController's handling of the five rule lists without loading a window. Each
 * test wires fresh table views and remove buttons into a controller built on the application
 * fixture. It then fills a kind's working list, calls a publish, enable-all click or reset method,
 * and checks four things: the working list, the list in the standard store, the published list and
 * the enable-all switch. kindCases pairs each RuleKind with its publish and reset members so one
 * loop covers every kind. Reset tests script the answer to the confirmation alert through user()
 * before calling the reset.
 */
#include "settings/settings_view_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/entry.h"
#include "platform/defaults.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "rules/app_group.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/settings/rule_list_stores.h"

namespace menuvia::testing {
namespace {

using platform::Value;
namespace ui = platform::ui;

// Informative text that every confirmed or cancelled reset expects on its alert; the alert is then
// answered with Cancel or OK.
constexpr const char* kResetQuestion =
    "All setting parameters in the function library will be reset!";

// The enable flag is taken as a Value so tests can mix "1", 1 and true as on and "0" and 0 as off,
// and check that every form is read alike.
Value record(Value enable, const std::string& name) {
    Value made;
    made.set("enable", std::move(enable));
    made.set("displayName", name);
    return made;
}

// Others records also carry an Action, equal to the display name; the enable-all-of-Others test
// uses these texts to see which rows stay on.
Value othersRecord(const std::string& action, Value enable) {
    Value made;
    made.set("Action", action);
    made.set("displayName", action);
    made.set("enable", std::move(enable));
    return made;
}

// Holds member function pointers as std::function, so a loop can call them with the controller
// (and a sender for resets) as arguments.
struct KindCase {
    RuleKind kind;
    std::function<void(SettingsViewController&)> publish;
    std::function<void(SettingsViewController&, ui::UiObject&)> reset;
};

const std::vector<KindCase>& kindCases() {
    using C = SettingsViewController;
    // SetUp assigns tables_[i] and buttons_[i] in this order, and the reset tests index them by
    // static_cast<std::size_t>(kind). That relies on the enum values running 0 to 4 in this same
    // order; ArrayResetsNeedNoConfirmation also relies on it, since its resets array runs parallel
    // to this one.
    static const std::vector<KindCase> cases{
        {RuleKind::CreateNewFile, &C::setCreateNewFileToSettings, &C::resetCreateNewFileRule},
        {RuleKind::CopyFilesTo, &C::setCopyFilesToSettings, &C::resetCopyFilesToRule},
        {RuleKind::CommonPath, &C::setCommonPathSettings, &C::resetOpenCommonPathRule},
        {RuleKind::CustomIcon, &C::setCustomIconToSettings, &C::resetCustomIconRule},
        {RuleKind::Others, &C::setOthersToSettings, &C::resetOthersRule},
    };
    // A function-local static, built on first use and shared by every test.
    return cases;
}

class SettingsRuleListsTest : public CommandTest {
  protected:
    // One table and one button per kind, sized from kindCases(), become the controller's outlets.
    // Resets can then reload a table and disable a button the test can inspect.
    void SetUp() override {
        for (std::size_t i = 0; i < kindCases().size(); ++i) {
            tables_.push_back(std::make_shared<ui::TableView>());
            buttons_.push_back(std::make_shared<ui::Button>());
        }
        controller_.createNewFileTableView = tables_[0];
        controller_.copyFilesToTableView = tables_[1];
        controller_.commonPathTableView = tables_[2];
        controller_.customIconTableView = tables_[3];
        controller_.othersTableView = tables_[4];
        controller_.removeCreateNewFileViewButton = buttons_[0];
        controller_.removeCopyFilesToViewButton = buttons_[1];
        controller_.removeCommonPathViewButton = buttons_[2];
        controller_.removeCustomIconViewButton = buttons_[3];
        controller_.removeOthersViewButton = buttons_[4];
    }

    // Returns a reference into the application's in-memory list, so assigning through it changes
    // what the controller reads next.
    platform::Array& working(RuleKind kind) { return workingList(app(), kind); }

    // published and stored return copies taken at the moment of the call, so a later change does
    // not alter a value already fetched.
    static platform::Array published(RuleKind kind) { return publishedList(kind); }
    static platform::Array stored(RuleKind kind) { return storedList(kind); }
    static Value enableAll(RuleKind kind) {
        const char* key = ruleListInfo(kind).enableAllKey;
        // Kinds with no switch key yield a default Value, so comparing it with Value(false) or
        // Value(true) fails instead of reading a null key.
        return key != nullptr ? platform::Defaults::standard().object(key) : Value();
    }

    // Initialized from app() while the fixture is constructed, before SetUp assigns the outlets.
    SettingsViewController controller_{app()};
    std::vector<std::shared_ptr<ui::TableView>> tables_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    // Passed as the action sender to click and reset methods; no test inspects it.
    ui::Button sender_;
};

// Enabled, disabled, enabled, disabled, enabled: the first, third and fifth records are
// published whole; a list with a switch turns it off.
TEST_F(SettingsRuleListsTest, PublishingKeepsTheEnabledRecordsInOrder) {
    // Records 0, 2 and 4 are on and 1 and 3 are off, so each publish must yield exactly {a, c, e}
    // in that order.
    const platform::Array list{record(Value("1"), "a"), record(Value(0), "b"),
                               record(Value(1), "c"), record(Value("0"), "d"),
                               record(Value(true), "e")};
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(ruleListInfo(c.kind).key);
        working(c.kind) = list;
        c.publish(controller_);
        EXPECT_EQ(published(c.kind), (platform::Array{list[0], list[2], list[4]}));
        if (ruleListInfo(c.kind).enableAllKey != nullptr) {
            // Two records are off, so any kind with a switch must end with it off.
            EXPECT_EQ(enableAll(c.kind), Value(false));
        }
        EXPECT_TRUE(stored(c.kind).empty()) << "publishing does not store the working list";
    }
    // These keys are absent at the start (see ListsWithoutASwitchLeaveTheSwitchesAlone), so their
    // presence shows the three switched publishes wrote them.
    for (const char* key :
         {"enableAllOfCreateNewFiles", "enableAllOfCustomIcon", "enableAllOfOthers"}) {
        EXPECT_TRUE(platform::Defaults::standard().contains(key)) << key;
    }
}

TEST_F(SettingsRuleListsTest, SwitchSaysWhetherEveryRecordIsEnabled) {
    struct Case {
        platform::Array list;
        bool allEnabled;
        std::size_t publishedCount;
    };
    // An empty list counts as all enabled but publishes nothing. A record without "enable" counts
    // as off, so {"1", no flag} gives a switch that is off and one published record.
    const Case cases[] = {
        {{}, true, 0},
        {{record(Value(0), "a"), record(Value("0"), "b")}, false, 0},
        {{record(Value("1"), "a"), record(Value(1), "b")}, true, 2},
        {{record(Value("1"), "a"), Value(platform::Dictionary{{"displayName", "no flag"}})},
         false,
         1},
    };
    for (const auto& kind : {RuleKind::CreateNewFile, RuleKind::CustomIcon, RuleKind::Others}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ruleListInfo(kind).key) + " " + Value(c.list).describe());
            working(kind) = c.list;
            // Scans kindCases for this kind's publish method rather than indexing it.
            for (const auto& kindCase : kindCases()) {
                if (kindCase.kind == kind) {
                    kindCase.publish(controller_);
                }
            }
            EXPECT_EQ(enableAll(kind), Value(c.allEnabled));
            EXPECT_EQ(published(kind).size(), c.publishedCount);
        }
    }
}

// Each write of the switch rewrites the whole standard store: a publish that leaves it as it
// was writes nothing, one that changes it writes once, never on and then off again.
TEST_F(SettingsRuleListsTest, PublishingChangesASwitchOnlyToItsNewState) {
    const platform::Array mixed{record(Value(1), "a"), record(Value(0), "b")};
    const platform::Array enabled{record(Value(1), "a")};
    struct Case {
        bool before;
        const platform::Array* list;
        std::vector<bool> heard;
    };
    // Each case gives the switch's state before the publish, the list, and the values the observer
    // must hear. For example, a switch that was on plus the mixed list must produce exactly one
    // write of false.
    const Case cases[] = {
        {false, &mixed, {}},
        {true, &mixed, {false}},
        {true, &enabled, {}},
        {false, &enabled, {true}},
    };
    auto& standard = platform::Defaults::standard();
    for (const auto& kind : {RuleKind::CreateNewFile, RuleKind::CustomIcon, RuleKind::Others}) {
        const char* key = ruleListInfo(kind).enableAllKey;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(key) + (c.before ? " on, " : " off, ") +
                         Value(*c.list).describe());
            // Seeded before the observer is attached, so this write is not heard.
            setStandard(key, c.before);
            working(kind) = *c.list;
            std::vector<bool> heard;
            const auto token =
                standard.observe(key, [&heard](std::string_view, const Value& value) {
                    heard.push_back(value.boolValue());
                });
            for (const auto& kindCase : kindCases()) {
                if (kindCase.kind == kind) {
                    kindCase.publish(controller_);
                }
            }
            // Stopped before asserting, so writes from later iterations cannot add to heard.
            standard.stopObserving(token);
            EXPECT_EQ(heard, c.heard);
        }
    }
}

TEST_F(SettingsRuleListsTest, ListsWithoutASwitchLeaveTheSwitchesAlone) {
    // Both kinds have no switch; even all-off lists must not create any of the three switch keys.
    working(RuleKind::CopyFilesTo) = {record(Value(0), "a")};
    working(RuleKind::CommonPath) = {record(Value(0), "a")};
    controller_.setCopyFilesToSettings();
    controller_.setCommonPathSettings();
    for (const char* key :
         {"enableAllOfCreateNewFiles", "enableAllOfCustomIcon", "enableAllOfOthers"}) {
        EXPECT_FALSE(platform::Defaults::standard().contains(key)) << key;
    }
}

// The check box is bound to the key, so it has stored the new state before its action runs.
TEST_F(SettingsRuleListsTest, EnableAllOfOthersKeepsTheServiceRowsOn) {
    // Records 0, 3 and 4 start on in three different forms and 1 and 2 start off.
    working(RuleKind::Others) = {othersRecord("Copy Path", Value(1)),
                                 othersRecord("Open in Terminal", Value(0)),
                                 othersRecord("Change to QR Code", Value(0)),
                                 othersRecord("Translate by Google", Value(true)),
                                 othersRecord("Translate by Baidu", Value("1"))};
    // Remembers the reload count, to show the click reloads the Others table.
    const int reloads = tables_[4]->reloadCount();
    // The check box stores its state before the action runs, so the test writes the key itself and
    // then calls the action.
    setStandard("enableAllOfOthers", false);
    controller_.enableAllOfOthersClick(sender_);
    // After a click with the switch off, the first three rows become false. The last two stay on,
    // rewritten as 1 whatever form they had.
    const std::vector<Value> expected{Value(false), Value(false), Value(1), Value(1), Value(1)};
    ASSERT_EQ(working(RuleKind::Others).size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(working(RuleKind::Others)[i]["enable"], expected[i]) << i;
    }
    // Unlike publishing, the click also writes the working list to the standard store.
    EXPECT_EQ(stored(RuleKind::Others), working(RuleKind::Others));
    EXPECT_EQ(published(RuleKind::Others).size(), 3u);
    // Two rows are still off, so the switch stays off.
    EXPECT_EQ(enableAll(RuleKind::Others), Value(false));
    EXPECT_GT(tables_[4]->reloadCount(), reloads);

    setStandard("enableAllOfOthers", true);
    controller_.enableAllOfOthersClick(sender_);
    EXPECT_EQ(published(RuleKind::Others), working(RuleKind::Others));
    // With the switch on, every row is turned on, and the first row's flag becomes true rather
    // than 1.
    EXPECT_EQ(working(RuleKind::Others)[0]["enable"], Value(true));
    EXPECT_EQ(enableAll(RuleKind::Others), Value(true));
}

TEST_F(SettingsRuleListsTest, EnableAllOfTheOtherTwoLists) {
    struct Case {
        RuleKind kind;
        std::function<void(SettingsViewController&, ui::UiObject&)> click;
    };
    const Case cases[] = {
        {RuleKind::CreateNewFile, &SettingsViewController::enableAllOfCreateNewFilesClick},
        {RuleKind::CustomIcon, &SettingsViewController::enableAllOfCustomIconClick},
    };
    for (const auto& c : cases) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(std::string(ruleListInfo(c.kind).key) + (on ? " on" : " off"));
            // One record on as "1" and one off; the click must overwrite both with a boolean equal
            // to the switch.
            working(c.kind) = {record(Value("1"), "a"), record(Value(0), "b")};
            setStandard(ruleListInfo(c.kind).enableAllKey, on);
            c.click(controller_, sender_);
            for (const auto& made : working(c.kind)) {
                EXPECT_EQ(made["enable"], Value(on));
            }
            EXPECT_EQ(published(c.kind).size(), on ? 2u : 0u);
            EXPECT_EQ(enableAll(c.kind), Value(on));
        }
    }
}

TEST_F(SettingsRuleListsTest, CancelledResetChangesNothing) {
    for (const auto& c : kindCases()) {
        SCOPED_TRACE(ruleListInfo(c.kind).key);
        const platform::Array list{record(Value(1), "mine")};
        working(c.kind) = list;
        // The stored list is seeded too, so "unchanged" can be checked on both stores.
        setStandard(ruleListInfo(c.kind).key, list);
        const auto table = tables_[static_cast<std::size_t>(c.kind)];
        const auto button = buttons_[static_cast<std::size_t>(c.kind)];
        const int reloads = table->reloadCount();
        button->setEnabled(true);
        // Cancel must leave everything as it was. Nothing is published, the table is not reloaded
        // and the remove button stays enabled.
        user().expectAlert("").withInformativeText(kResetQuestion).press("Cancel");
        c.reset(controller_, sender_);
        EXPECT_EQ(working(c.kind), list);
        EXPECT_EQ(stored(c.kind), list);
        EXPECT_TRUE(published(c.kind).empty());
        EXPECT_EQ(table->reloadCount(), reloads);
        EXPECT_TRUE(button->isEnabled());
    }
}

TEST_F(SettingsRuleListsTest, ConfirmedResetRestoresTheFactoryList) {
    for (const auto& c : kindCases()) {
        const char* key = ruleListInfo(c.kind).key;
        SCOPED_TRACE(key);
        // The factory list comes from the default preferences under the list's key. The two
        // asserts stop the comparisons below from passing trivially on a missing or empty list.
        const auto* factory = defaultPreferences()[key].array();
        ASSERT_NE(factory, nullptr);
        ASSERT_FALSE(factory->empty());
        working(c.kind) = {record(Value(1), "mine")};
        const auto table = tables_[static_cast<std::size_t>(c.kind)];
        const auto button = buttons_[static_cast<std::size_t>(c.kind)];
        const int reloads = table->reloadCount();
        button->setEnabled(true);
        // OK replaces both lists with the factory list, publishes its enabled records, reloads the
        // table and disables the remove button.
        user().expectAlert("").withInformativeText(kResetQuestion).press("OK");
        c.reset(controller_, sender_);
        EXPECT_EQ(working(c.kind), *factory);
        EXPECT_EQ(stored(c.kind), *factory);
        EXPECT_EQ(published(c.kind), enabledRecords(*factory));
        EXPECT_GT(table->reloadCount(), reloads);
        EXPECT_FALSE(button->isEnabled());
    }
}

TEST_F(SettingsRuleListsTest, MissingFactoryListResetsToAnEmptyList) {
    // With no factory lists at all, a confirmed reset writes an empty list. The key still exists
    // in the standard store, and the switch ends on because an empty list counts as all enabled.
    setDefaultPreferences(platform::Dictionary{});
    working(RuleKind::CustomIcon) = {record(Value(1), "mine")};
    user().expectAlert("").withInformativeText(kResetQuestion).press("OK");
    controller_.resetCustomIconRule(sender_);
    EXPECT_TRUE(working(RuleKind::CustomIcon).empty());
    EXPECT_TRUE(stored(RuleKind::CustomIcon).empty());
    EXPECT_TRUE(platform::Defaults::standard().contains("arrOfCustomIcon"));
    EXPECT_TRUE(published(RuleKind::CustomIcon).empty());
    EXPECT_EQ(enableAll(RuleKind::CustomIcon), Value(true));
}

TEST_F(SettingsRuleListsTest, ArrayResetsNeedNoConfirmation) {
    using C = SettingsViewController;
    // These resets take no sender and expect no alert; the array runs parallel to kindCases()
    // order.
    const std::function<void(C&)> resets[] = {
        &C::resetArrOfCreateNewFile, &C::resetArrOfCopyFilesTo, &C::resetArrOfOpenCommonPath,
        &C::resetArrOfCustomIcon, &C::resetArrOfOthers};
    for (std::size_t i = 0; i < kindCases().size(); ++i) {
        const RuleKind kind = kindCases()[i].kind;
        // Cleared first, so the equality below proves the reset wrote the factory list.
        working(kind).clear();
        resets[i](controller_);
        EXPECT_EQ(working(kind), *defaultPreferences()[ruleListInfo(kind).key].array());
        EXPECT_EQ(stored(kind), working(kind));
    }
}

TEST_F(SettingsRuleListsTest, SaveDataWritesTheAppGroupStore) {
    controller_.saveData(Value("text"), "someKey");
    // saveData writes to the app-group suite named by kGroupSuite, which the test reads back.
    EXPECT_EQ(platform::Defaults::suite(kGroupSuite).object("someKey"), Value("text"));
}

}  // namespace
}  // namespace menuvia::testing
