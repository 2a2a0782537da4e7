#include "app/app_delegate.h"
#include "app/not_available.h"

namespace menuvia {

void AppDelegate::openFile(const std::string& file, const std::string& path,
                           const std::string& appName) {
    (void)file;
    (void)path;
    notAvailableYet("open in " + appName);
}

}  // namespace menuvia
