// The two substring searches of the global search and the place field:
// the tree's places whose name or display name contains the typed text, and
// the master sources whose title or author contains it. Read only; the typed
// text is bound as a parameter and matched literally.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::tools {

//! Places the place-suggestion command lists before the gazetteer's.
inline constexpr std::int64_t place_suggestion_limit = 10;

//! The limit the global search uses: 100 when none or a negative one is
//! asked for, never more than 500.
std::int64_t search_limit(std::optional<std::int64_t> requested);

//! Up to `limit` places whose name or display name contains `text` (ASCII
//! letters without regard to case), by name in byte order. Fails only when
//! the statement cannot be prepared or bound; a failing step ends the list.
[[nodiscard]] std::expected<std::vector<Place>, StoreError> place_suggestion_rows(TreeDocument& doc,
                                                                                  std::string_view text,
                                                                                  std::int64_t limit);

//! Up to `limit` master sources whose title or author contains `text`, by
//! title in byte order; a row that cannot be read is left out. Fails only
//! when the statement cannot be prepared or bound.
[[nodiscard]] std::expected<std::vector<MasterSource>, StoreError> search_source_rows(TreeDocument& doc,
                                                                                      std::string_view text,
                                                                                      std::int64_t limit);

}  // namespace qvl::store::tools
