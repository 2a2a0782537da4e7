#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::cutSelectedFiles(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("cutSelectedFiles");
}

void AppDelegate::pasteSelectedFiles(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("pasteSelectedFiles");
}

}  // namespace menuvia
