#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::executeAction(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("executeAction");
}

void AppDelegate::tellMenuviaToDo(const platform::Notification& notification) {
    (void)notification;
    notAvailableYet("tellMenuviaToDo");
}

bool AppDelegate::applicationOpenFile(const std::string& path) {
    (void)path;
    notAvailableYet("openFile");
    return true;
}

bool AppDelegate::takeLaunchAction() {
    return false;
}

void AppDelegate::openCommonPath(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("openCommonPath");
}

void AppDelegate::openInStep(const ActionDictionary& action, const std::string& actionName) {
    (void)action;
    notAvailableYet(actionName);
}

}  // namespace menuvia
