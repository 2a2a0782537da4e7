#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::addToCommonPath(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("addToCommonPath");
}

void AppDelegate::getFileInformation(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("getFileInformation");
}

}  // namespace menuvia
