/*
 * Helpers for the image command tests. putPicture writes a source file below the pictures folder
 * and returns its path, enterGrantedSandbox grants that folder and enters the sandbox, and two
 * builders make the requests the menu sends: one with a list of file URLs, one with a single path.
 */
#include "tests/app/images/image_command_fixture.h"

#include <filesystem>

namespace menuvia::testing {

std::string ImageCommandTest::putPicture(const std::string& relative, const Bytes& bytes) const {
    const std::filesystem::path path = pictures() + "/" + relative;
    // Parent folders are created, so a relative path such as "case 0/logo.png" works.
    std::filesystem::create_directories(path.parent_path());
    writeBytes(path, bytes);
    return path.string();
}

void ImageCommandTest::enterGrantedSandbox() {
    // The folder is created first so that it exists when it is granted, and the grant is made
    // before the sandbox is entered.
    std::filesystem::create_directories(pictures());
    grant(pictures());
    enterSandbox();
}

platform::Value ImageCommandTest::selectionOf(const std::string& action,
                                              const std::vector<std::string>& paths) {
    return selectionRequest(action, fileUrlList(paths));
}

platform::Value ImageCommandTest::fileRequest(const std::string& action, const std::string& path) {
    // The request carries the action and a single path under "File", unlike selectionOf, which
    // sends file URLs.
    platform::Value request;
    request.set("Action", action);
    request.set("File", path);
    return request;
}

}  // namespace menuvia::testing
