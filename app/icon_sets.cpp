#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::imageToIcnsForMac(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("imageToIcnsForMac");
}

void AppDelegate::imageToIconSetForMac(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("imageToIconSetForMac");
}

void AppDelegate::imageToIconSetForiOS(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("imageToIconSetForiOS");
}

}  // namespace menuvia
