// The global search box: persons by the full-text index, places and master
// sources by substring, three lists of at most one limit each, neither
// merged nor ranked against each other.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/sources/master_source.hpp"

namespace qvl::json {
class Writer;
}

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! The answer of the global search.
struct SearchResult {
  std::vector<store::PersonSummary> people;  //!< best match first
  std::vector<store::Place> places;          //!< by name
  std::vector<store::MasterSource> sources;  //!< by title
};

//! {people, places, sources}.
void write_json(json::Writer& writer, const SearchResult& result);

//! Searches the open tree for `query`, each list holding at most `limit`
//! rows: 100 when absent or negative, never more than 500.
[[nodiscard]] std::expected<SearchResult, std::string> search(std::string query, std::optional<std::int64_t> limit,
                                                              AppState& state);

}  // namespace qvl::app::commands
