#pragma once

// Publishing a working list, the enable-all switches and the reset to the factory lists: the
// three ways a working list reaches the app-group store. The working list is the caller's (the
// application delegate holds the five); these functions change it, store it and publish it.

#include "platform/value.h"
#include "rules/rule_lists.h"

namespace platform {
class Defaults;
}

namespace menuvia {

// The enabled records of the working list become the published list. A list with an
// enable-all switch sets it in the standard store: on when every record is enabled, else off.
void publishRuleList(RuleKind kind, const platform::Array& workingList,
                     platform::Defaults& standard);

// Applies the enable-all switch of the kind, which its check box has already stored: every
// record takes the switch's state, except the Services rows of the "others" list, which stay
// on. The working list is then stored and published. A list without a switch is left as it is.
void applyEnableAll(RuleKind kind, platform::Array& workingList, platform::Defaults& standard);

// The factory list of the kind (from factoryPreferences, the factory defaults; empty when they
// hold none) replaces the working list, in memory and in the standard store, synchronized. It is
// not published: the caller does that once its table shows the new list.
void resetToFactory(RuleKind kind, platform::Array& workingList, platform::Defaults& standard,
                    const platform::Value& factoryPreferences);

}  // namespace menuvia
