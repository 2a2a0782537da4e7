/*
 * Builds the rule records the benchmarks fill stores with: commonPathRecords makes each record
 * through field, and storeWithCommonPaths wraps that list in a one-key store dictionary.
 */
#include "bench/support/store_records.h"

#include <string>
#include <utility>

namespace menuvia::bench {
namespace {

using platform::Value;

Value field(const std::string& text, int i, bool wrongTyped) {
    if (!wrongTyped) {
        return text + std::to_string(i);
    }
    // Wrong-typed fields cycle through four kinds by i % 4: for example, i = 5 gives the integer 5
    // and i = 6 a date.
    switch (i % 4) {
        case 0:
            return platform::Array{text, i};
        case 1:
            return i;
        case 2:
            return platform::Date{978307200.0 + i};
        default:
            return platform::Data(3, 0x2a);
    }
}

}  // namespace

platform::Array commonPathRecords(int records, bool wrongTyped) {
    platform::Array list;
    for (int i = 0; i < records; ++i) {
        // Only multiples of three are damaged: those that are also multiples of six (0, 6, 12)
        // become a bare string instead of a dictionary, while 3 and 9 keep a dictionary with
        // wrong-typed fields.
        const bool wrong = wrongTyped && i % 3 == 0;
        if (wrong && i % 6 == 0) {
            list.emplace_back("record " + std::to_string(i));
            continue;
        }
        // The extension field uses i % 50, so its wrong kind follows (i % 50) % 4 rather than i %
        // 4.
        list.emplace_back(
            platform::Dictionary{{"enable", wrong ? field("on", i, true) : Value(i % 3 != 0)},
                                 {"displayName", field("Item ", i, wrong)},
                                 {"realPath", field("~/Place ", i, wrong)},
                                 {"extension", field("ext", i % 50, wrong)},
                                 {"Action", field("Open in App ", i, wrong)},
                                 {"modified", wrong ? field("1", i, true) : Value("1")}});
    }
    return list;
}

platform::Value storeWithCommonPaths(int records, bool wrongTyped) {
    return Value(
        platform::Dictionary{{"arrOfCommonPath", Value(commonPathRecords(records, wrongTyped))}});
}

}  // namespace menuvia::bench
