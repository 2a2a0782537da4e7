#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::sendFilesTo(const ActionDictionary& action, bool isCopy) {
    (void)action;
    (void)isCopy;
    notAvailableYet("sendFilesTo");
}

void AppDelegate::sendFilesToCustom(const ActionDictionary& action, bool isCopy) {
    (void)action;
    (void)isCopy;
    notAvailableYet("sendFilesToCustom");
}

}  // namespace menuvia
