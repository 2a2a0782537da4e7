#pragma once

// The entry of MenuviaPro: seeds both stores from the factory defaults and runs the application.

#include <string>
#include <vector>

#include "platform/value.h"

namespace platform {
class Defaults;
}

namespace menuvia {

// The factory values of the resource "DefaultPreferences" (an empty dictionary when missing).
const platform::Value& defaultPreferences();
void setDefaultPreferences(platform::Value preferences);

// Copies every key of preferences that a store lacks into that store; stored values, also NO or
// empty ones, are never overwritten.
void seedDefaults(const platform::Value& preferences, platform::Defaults& group,
                  platform::Defaults& standard);

// documents: files to open once launched, as given on the command line.
int applicationMain(const std::vector<std::string>& documents);

}  // namespace menuvia
