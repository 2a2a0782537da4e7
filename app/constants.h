#pragma once

// Names shared with the Finder extension, the companion applications and the service program.

namespace menuvia {

inline constexpr const char* kGroupSuite = "Q7RX2MZP9K.group.cn.orvane.Menuvia";
inline constexpr const char* kGroupNotificationObject = "cn.orvane.Menuvia.group";
inline constexpr const char* kCrateonSuite = "Q7RX2MZP9K.group.cn.orvane.Crateon";
inline constexpr const char* kGlimpsaBundleIdentifier = "cn.orvane.glimpsa";
inline constexpr const char* kGlimpsaProBundleIdentifier = "cn.orvane.GlimpsaPro";

}  // namespace menuvia
