/*
 * All of the delegate's event-tap and notification calls go to one pop-up trigger, made on first
 * use and then kept in the delegate.
 */
#include "menu/pop_up_trigger.h"
#include "app/app_delegate.h"
#include "platform/notify.h"

namespace menuvia {

PopUpTrigger& AppDelegate::popUpTrigger() {
    if (!popUpTrigger_) {
        popUpTrigger_ = std::make_shared<PopUpTrigger>(*this);
    }
    return *popUpTrigger_;
}

void AppDelegate::startCGEvent() {
    popUpTrigger().startCGEvent();
}

void AppDelegate::stopCGEvent() {
    popUpTrigger().stopCGEvent();
}

void AppDelegate::distribute_notif(const platform::Notification& notification) {
    popUpTrigger().distribute_notif(notification);
}

}  // namespace menuvia
