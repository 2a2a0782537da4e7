#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::convertToWebp(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("convertToWebp");
}

void AppDelegate::convertToJPG(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("convertToJPG");
}

void AppDelegate::convertToPNG(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("convertToPNG");
}

}  // namespace menuvia
