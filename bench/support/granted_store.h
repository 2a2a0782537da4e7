#pragma once

// MenuviaPro's store made ready for a benchmark: past its first start, and, for those that drive
// it through the desktop stand-in, able to act without asking, so they time its work and not a
// person's answer to a panel.

#include "platform/bookmark.h"
#include "platform/defaults.h"
#include "platform/url.h"
#include "platform/value.h"

namespace menuvia::bench {

inline constexpr const char* kMenuviaProDomain = "cn.orvane.MenuviaPro";

// The services program taken as installed, as after the first start: a first start launches it,
// and a start ended as soon as it is ready gives it no time to be told to leave, so it would
// outlive the benchmark.
inline void markPastTheFirstStart() {
    platform::Defaults::suite(kMenuviaProDomain).set("MenuviaServiceProInstalled", true);
}

// A grant of "/" in MenuviaPro's store, so that no access panel comes up, past the first start.
// False when no grant could be made.
inline bool grantEverything() {
    auto data = platform::createBookmarkData(platform::Url::fileUrl("/"), {.securityScope = true});
    if (!data.ok()) {
        return false;
    }
    platform::Value grants = platform::Dictionary{};
    grants.set("/", *data);
    auto& store = platform::Defaults::suite(kMenuviaProDomain);
    store.set("cachedBookmarks", grants);
    markPastTheFirstStart();
    return true;
}

}  // namespace menuvia::bench
