// The global search over persons, places and master sources.
#include "qvl/app/commands/history/search_commands.hpp"

#include "qvl/app/commands/frame.hpp"
#include "qvl/app/shell/app_state.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/store_error.hpp"
#include "qvl/store/tools/person_search.hpp"
#include "qvl/store/tools/place_source_search.hpp"

namespace qvl::app::commands {

// Runs one query text against persons, places and master sources of the open tree and gathers the
// three row lists into one result, which write_json turns into an object with a member for each
// list. The tree stays held from the lock to the return, so the lists describe the same tree. The
// first search that fails ends the call with its text, and no partial result is handed back.
void write_json(json::Writer& writer, const SearchResult& result) {
  writer.begin_object();
  writer.member("people", result.people);
  writer.member("places", result.places);
  writer.member("sources", result.sources);
  writer.end_object();
}

std::expected<SearchResult, std::string> search(std::string query, std::optional<std::int64_t> limit, AppState& state) {
  // The settled number goes to each search in full and is not shared out among them: with 20 here,
  // people, places and sources are each asked for 20 rows.
  const std::int64_t rows = store::tools::search_limit(limit);
  QVL_TRY(held, lock_open_tree(state));
  store::TreeDocument& tree = held.document();
  SearchResult result;
  QVL_TRY_AS(people, store::tools::search_person_rows(tree, query, rows), store_error_to_string);
  result.people = std::move(people);
  QVL_TRY_AS(places, store::tools::place_suggestion_rows(tree, query, rows), store_error_to_string);
  result.places = std::move(places);
  QVL_TRY_AS(sources, store::tools::search_source_rows(tree, query, rows), store_error_to_string);
  result.sources = std::move(sources);
  return result;
}

}  // namespace qvl::app::commands
