#pragma once

// The image commands' tests: source files in a granted folder of the user's home, the
// application's sandbox entered, and requests made as the menu makes them.

#include <string>
#include <vector>

#include "platform/value.h"
#include "tests/app/commands/command_fixture.h"
#include "tests/platform/media/image_fixtures.h"

namespace menuvia::testing {

inline constexpr const char* kSoundSuccess = "Volume Mount";
inline constexpr const char* kSoundFailure = "Funk";

class ImageCommandTest : public CommandTest {
  protected:
    // The granted folder the sources lie in.
    std::string pictures() const { return inHome(kPictures); }
    // Writes a file into the pictures folder (or a folder below it) and returns its path.
    std::string putPicture(const std::string& relative, const Bytes& bytes) const;
    // Grants the pictures folder and enters the sandbox.
    void enterGrantedSandbox();

    // A request of the command on the selected paths (as file URLs).
    static platform::Value selectionOf(const std::string& action,
                                       const std::vector<std::string>& paths);
    static platform::Value fileRequest(const std::string& action, const std::string& path);

  private:
    static constexpr const char* kPictures = "Pictures";
};

}  // namespace menuvia::testing
