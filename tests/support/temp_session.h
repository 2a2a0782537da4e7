#pragma once

// A fresh simulated session for one test: a temporary home with its own XDG folders, so
// defaults, the desktop state and user files never leak between tests or into the real home.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace menuvia::testing {

class TempSession {
  public:
    TempSession();
    ~TempSession();
    TempSession(const TempSession&) = delete;
    TempSession& operator=(const TempSession&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const std::filesystem::path& home() const { return home_; }

    // Writes a file (creating folders) and returns its path.
    std::filesystem::path writeFile(const std::filesystem::path& relativeToHome,
                                    const std::string& contents) const;

  private:
    std::filesystem::path root_;
    std::filesystem::path home_;
    std::string savedEnvironment_[5];
    bool hadEnvironment_[5] = {};
};

// A GoogleTest fixture that gives every test its own TempSession.
class SessionTest : public ::testing::Test {
  protected:
    TempSession session_;
};

std::string readFile(const std::filesystem::path& path);

}  // namespace menuvia::testing
