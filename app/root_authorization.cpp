#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::authorizeRootButtonClick() {
    notAvailableYet("authorizeRootButtonClick");
}

void AppDelegate::authorizeRootButtonClickFromOpenPanel() {
    notAvailableYet("authorizeRootButtonClickFromOpenPanel");
}

}  // namespace menuvia
