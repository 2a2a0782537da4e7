#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::hiddenSelectedFiles(const ActionDictionary& action, bool isHidden) {
    (void)action;
    (void)isHidden;
    notAvailableYet("hiddenSelectedFiles");
}

bool AppDelegate::isExtensionHiddenForFileAtPath(const std::string& path) {
    (void)path;
    notAvailableYet("isExtensionHiddenForFileAtPath");
    return false;
}

void AppDelegate::changedExtensionForFileAtPath(const std::string& path, bool isHidden) {
    (void)path;
    (void)isHidden;
    notAvailableYet("changedExtensionForFileAtPath");
}

void AppDelegate::writableAllFilesInPath(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("writableAllFilesInPath");
}

void AppDelegate::deleteDirectlySelectedFiles(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("deleteDirectlySelectedFiles");
}

void AppDelegate::hiddenAllFilesInPath(const ActionDictionary& action, bool isHidden) {
    (void)action;
    (void)isHidden;
    notAvailableYet("hiddenAllFilesInPath");
}

void AppDelegate::visibleInvisibleHiddenFiles(const ActionDictionary& action) {
    (void)action;
    notAvailableYet("visibleInvisibleHiddenFiles");
}

}  // namespace menuvia
