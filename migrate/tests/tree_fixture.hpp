// Trees for the exchange tests: a fresh tree in memory and one-value
// queries that fail the test instead of the program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::migrate::testing {

//! The whole content of a file; empty when it cannot be read.
inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

//! A new, empty tree in memory.
inline store::TreeDocument memory_tree() {
  auto doc = store::open_connection(":memory:");
  EXPECT_TRUE(doc.has_value());
  return std::move(*doc);
}

//! The integer `sql` answers, or -1 (and a failed test) when it fails.
inline std::int64_t count(store::TreeDocument& doc, const std::string& sql) {
  auto n = store::query_count(doc, sql);
  EXPECT_TRUE(n.has_value()) << sql;
  return n.value_or(-1);
}

//! The text `sql` answers, "<null>" for NULL or no row.
inline std::string text_of(store::TreeDocument& doc, const std::string& sql) {
  auto value = store::query_optional_text(doc, sql, {});
  EXPECT_TRUE(value.has_value()) << sql;
  return value && *value ? **value : std::string("<null>");
}

}  // namespace qvl::migrate::testing
