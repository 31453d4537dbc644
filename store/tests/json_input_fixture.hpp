// Reading a command input from JSON text the way a command argument is
// read: parsed first, then read from the parsed value (object members in
// key order), for the tests of the store's input readers.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "qvl/json/reader.hpp"
#include "qvl/json/record.hpp"

namespace qvl::store::test_support {

//! The T that the text holds, or the reader's text.
template <class T>
json::Result<T> read_input(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return std::unexpected(value.error());
  return json::read_value<T>(*value);
}

//! The reader's text for the input, or "" when it reads.
template <class T>
std::string input_error(std::string_view text) {
  auto read_back = read_input<T>(text);
  return read_back ? std::string() : read_back.error();
}

}  // namespace qvl::store::test_support
