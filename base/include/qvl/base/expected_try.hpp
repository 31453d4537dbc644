// Early-return helpers for std::expected, which g++ 12 offers without its
// monadic members. One set for every library, so a check reads the same in
// each of them.
#pragma once

#include <expected>
#include <utility>

namespace qvl::base {

//! Hands an error on unchanged: the conversion behind QVL_TRY and QVL_CHECK.
template <typename Error>
constexpr Error&& same_error(Error&& error) noexcept {
  return std::forward<Error>(error);
}

}  // namespace qvl::base

//! Evaluates `expr` (a std::expected); on error returns `convert(error)` from
//! the enclosing function, else binds the value to a new variable `name`.
#define QVL_TRY_AS(name, expr, convert)                                                  \
  auto name##_result = (expr);                                                           \
  if (!name##_result) return std::unexpected(convert(std::move(name##_result).error())); \
  auto name = std::move(*name##_result)

//! Evaluates `expr` (a std::expected); on error returns `convert(error)`, else
//! drops the value.
#define QVL_CHECK_AS(expr, convert)                                                              \
  do {                                                                                           \
    auto qvl_check_result = (expr);                                                              \
    if (!qvl_check_result) return std::unexpected(convert(std::move(qvl_check_result).error())); \
  } while (false)

//! Evaluates `expr` (a std::expected); on error returns it from the
//! enclosing function, else binds the value to a new variable `name`.
#define QVL_TRY(name, expr) QVL_TRY_AS(name, expr, ::qvl::base::same_error)

//! Evaluates `expr` (a std::expected); on error returns it, else drops the
//! value.
#define QVL_CHECK(expr) QVL_CHECK_AS(expr, ::qvl::base::same_error)
