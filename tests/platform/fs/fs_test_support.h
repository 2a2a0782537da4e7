/*
 * Gives the file-manager tests a fixture that hands home-relative paths back as strings and makes
 * files and folders there. It also supplies macros that check a result's ok() and print its error
 * message on failure.
 */
#pragma once

// Shared pieces of the file-manager tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fs_error.h"
#include "platform/value.h"
#include "tests/support/temp_session.h"

namespace menuvia::testing {

// Copies the text's bytes into a Data, one element per char, without a terminating zero.
inline platform::Data bytesOf(std::string_view text) {
    return platform::Data(text.begin(), text.end());
}

// A session whose home paths come back as plain strings, the form the fs module takes.
class FsTest : public SessionTest {
  protected:
    // An empty relative path returns the home itself, because joining an empty part with
    // std::filesystem would leave a trailing slash.
    std::string home(const std::string& relative = "") const {
        return relative.empty() ? session_.home().string() : (session_.home() / relative).string();
    }
    std::string makeFile(const std::string& relative, const std::string& contents = "x") const {
        return session_.writeFile(relative, contents).string();
    }
    // Creates any missing parent folders and succeeds quietly if the folder already exists.
    std::string makeFolder(const std::string& relative) const {
        std::filesystem::create_directories(session_.home() / relative);
        return home(relative);
    }
};

// The do/while(false) makes the macro a single statement, and binding the expression once keeps it
// from being evaluated again for the message.
#define EXPECT_OK(expression)                                               \
    do {                                                                    \
        const auto& menuviaStatus_ = (expression);                          \
        EXPECT_TRUE(menuviaStatus_.ok()) << menuviaStatus_.error().message; \
    } while (false)

// Like EXPECT_OK, but it returns from the enclosing function on failure, so it fits only functions
// that return void.
#define ASSERT_OK(expression)                                               \
    do {                                                                    \
        const auto& menuviaStatus_ = (expression);                          \
        ASSERT_TRUE(menuviaStatus_.ok()) << menuviaStatus_.error().message; \
    } while (false)

inline bool isRoot() {
    return ::geteuid() == 0;
}

}  // namespace menuvia::testing
