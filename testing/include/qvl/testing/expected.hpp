// Checks of std::expected results for every library's tests: a test stops
// at the first result that failed and shows that result's error text, so a
// failure names its cause instead of a crash on a dereference further down.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace qvl::test_support {

//! The readable text of an error value: the text itself, or its text(),
//! message() or message member (the libraries' error types have one).
template <class E>
std::string error_text_of(const E& error) {
  if constexpr (std::is_convertible_v<const E&, std::string>) {
    return std::string(error);
  } else if constexpr (requires { error.text(); }) {
    return std::string(error.text());
  } else if constexpr (requires { error.message(); }) {
    return std::string(error.message());
  } else if constexpr (requires { std::string(error.message); }) {
    return std::string(error.message);
  } else {
    return "<error without a text>";
  }
}

//! The result's error text, or "" when it holds a value (or is a
//! std::optional, which carries none).
template <class Result>
std::string failure_text(const Result& result) {
  if constexpr (requires { result.error(); }) {
    return result.has_value() ? std::string() : error_text_of(result.error());
  } else {
    return std::string();
  }
}

}  // namespace qvl::test_support

//! Stops the test unless the std::expected `result` holds a value, showing
//! its error text otherwise.
#define QVL_ASSERT_OK(result) ASSERT_TRUE((result).has_value()) << ::qvl::test_support::failure_text(result)

//! Declares `name` from `expr` and stops the test unless it holds a value;
//! the error text is shown when it does not.
#define QVL_ASSERT_VALUE(name, expr) \
  auto name = (expr);                \
  QVL_ASSERT_OK(name)
