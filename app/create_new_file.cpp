#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::createNewFile(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("createNewFile");
}

}  // namespace menuvia
