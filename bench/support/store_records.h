#pragma once

// The rule records the benchmarks fill stores with: the start-up benchmark every list it is
// asked for, the value and store benchmarks the common-path list.

#include "platform/value.h"

namespace menuvia::bench {

// The list of the given number of records; with wrongTyped, every third record is of the wrong
// kind or has fields of the wrong types, as a damaged or foreign store would.
platform::Array commonPathRecords(int records, bool wrongTyped);

// A store holding the list under "arrOfCommonPath".
platform::Value storeWithCommonPaths(int records, bool wrongTyped);

}  // namespace menuvia::bench
