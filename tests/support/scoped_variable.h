#pragma once

// Sets an environment variable for as long as it lives and puts back what was there before; the
// programs started meanwhile inherit it.

#include <cstdlib>
#include <optional>
#include <string>

namespace menuvia::testing {

class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name); old != nullptr) {
            saved_ = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedVariable() {
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace menuvia::testing
