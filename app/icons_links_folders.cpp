#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::customIcon(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("customIcon");
}

void AppDelegate::cancelCustomIcon(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("cancelCustomIcon");
}

void AppDelegate::sendShortcutToDesktop(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("sendShortcutToDesktop");
}

void AppDelegate::createFolderByFileName(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("createFolderByFileName");
}

void AppDelegate::sendFilesByAirDrop(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("sendFilesByAirDrop");
}

void AppDelegate::pinbyGlimpsa(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("pinbyGlimpsa");
}

}  // namespace menuvia
