// Early-return helpers for std::expected, which g++ 12 offers without its
// monadic members. Private to the store's sources.
#pragma once

#include <expected>
#include <utility>

//! Evaluates `expr` (a std::expected); on error returns it from the
//! enclosing function, else binds the value to a new variable `name`.
#define QVL_TRY(name, expr)                                                   \
  auto name##_result = (expr);                                                \
  if (!name##_result) return std::unexpected(std::move(name##_result).error()); \
  auto name = std::move(*name##_result)

//! Evaluates `expr` (a std::expected); on error returns it, else drops the
//! value.
#define QVL_CHECK(expr)                                                  \
  do {                                                                   \
    auto qvl_check_result = (expr);                                      \
    if (!qvl_check_result)                                               \
      return std::unexpected(std::move(qvl_check_result).error());      \
  } while (false)
