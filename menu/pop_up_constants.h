#pragma once

// Names and values shared by the pop-up trigger and the Finder-selection capture.

namespace menuvia {

// The pop-up menu switch in the standard store (mirrored into the app-group store).
inline constexpr const char* kContextMenuSwitchKey = "enableMenuviaContextMenu";

// App-group keys of the capture, shared with the Finder extension.
inline constexpr const char* kSelectedFilesKey = "SelectedFiles";
inline constexpr const char* kTemporaryUsePasteboardKey = "temporaryUsePasteboard";

// The alert volume while a capture clicks into Finder: low enough that Finder's beep is not
// heard, and above 0 so it is still told apart from a user's mute.
inline constexpr float kLoweredAlertVolume = 0.001F;

}  // namespace menuvia
