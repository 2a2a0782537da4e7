#include "app/app_delegate.h"
#include "app/not_available.h"
#include "platform/notify.h"

namespace menuvia {

void AppDelegate::startCGEvent() {
    notAvailableYet("the pop-up trigger");
}

void AppDelegate::stopCGEvent() {
    notAvailableYet("the pop-up trigger");
}

void AppDelegate::distribute_notif(const platform::Notification& notification) {
    notAvailableYet("the pop-up trigger's handling of " + notification.name);
}

}  // namespace menuvia
