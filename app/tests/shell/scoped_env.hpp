// Setting an environment variable for one test and putting the former value
// back afterwards, for the code that finds the user's folders from it.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>

namespace qvl::app::testing {

class ScopedEnv {
 public:
  //! Sets `name` to `value`, or unsets it when `value` is none.
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = ::getenv(name)) saved_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;                  //!< the variable
  std::optional<std::string> saved_;  //!< its value before, if any
};

}  // namespace qvl::app::testing
