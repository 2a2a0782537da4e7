#pragma once

// Names shared with the Finder extension, the companion applications and the service program.
// The app group's store and container are named with the rule lists they hold (rules/app_group.h).

namespace menuvia {

inline constexpr const char* kGroupNotificationObject = "cn.orvane.Menuvia.group";
inline constexpr const char* kCrateonSuite = "Q7RX2MZP9K.group.cn.orvane.Crateon";
inline constexpr const char* kGlimpsaBundleIdentifier = "cn.orvane.glimpsa";
inline constexpr const char* kGlimpsaProBundleIdentifier = "cn.orvane.GlimpsaPro";

}  // namespace menuvia
