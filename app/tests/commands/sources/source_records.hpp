// Sources and citations for the tests of the source and citation commands,
// added straight through the store so a test arranges only what it needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/sources/master_source.hpp"

namespace qvl::app::commands::testing {

//! A source input with only a title.
inline store::MasterSourceInput titled(std::string title) {
  store::MasterSourceInput input;
  input.title = std::move(title);
  return input;
}

//! A citation input of a source, with a page and a comment when given.
inline store::CitationInput cite(std::int64_t source, std::optional<std::string> page = std::nullopt,
                                 std::optional<std::string> comment = std::nullopt) {
  store::CitationInput input;
  input.master_source_id = source;
  input.page_number = std::move(page);
  input.comment = std::move(comment);
  return input;
}

//! A source with this title; gives its id.
inline std::int64_t add_source(store::TreeDocument& doc, const std::string& title) {
  auto id = store::insert_master_source(doc, titled(title));
  EXPECT_TRUE(id);
  return id.value_or(0);
}

//! A citation; gives its id.
inline std::int64_t add_citation(store::TreeDocument& doc, const store::CitationInput& input) {
  auto id = store::insert_citation(doc, input);
  EXPECT_TRUE(id);
  return id.value_or(0);
}

}  // namespace qvl::app::commands::testing
