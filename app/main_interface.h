#pragma once

// What the application's main interface file holds: the preferences window with the
// root-authorization switch and the store-rating and check-for-updates buttons, and the status
// item's menu. Loading it fills the delegate's outlets and connects the controls' actions, as
// the application framework does with an interface file before launching finishes.

namespace menuvia {

class AppDelegate;

void loadMainInterface(AppDelegate& delegate);

}  // namespace menuvia
