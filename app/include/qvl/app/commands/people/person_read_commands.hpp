// The commands that read persons of the calling window's tree: the detail,
// the list, usage counts, the tooltip, which remembered ids still exist,
// the family group, the two trees, the name-index parts and the person the
// tree opens on. None changes the tree or announces anything; each applies
// its defaults and caps after taking the tree and before asking the store.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/people/name_index_parts.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_summary.hpp"
#include "qvl/store/people/person_tooltip.hpp"
#include "qvl/store/tools/descendant_tree.hpp"
#include "qvl/store/tools/family_group.hpp"
#include "qvl/store/tools/person_usage.hpp"

namespace qvl::app {
struct AppState;
}

namespace qvl::app::commands {

//! Rows `list_persons` answers when no limit is given, or a negative one.
inline constexpr std::int64_t default_person_list_limit = 500;
//! The most rows `list_persons` answers.
inline constexpr std::int64_t max_person_list_limit = 1000000;
//! Generations above the person `ancestor_tree` shows without a depth.
inline constexpr std::uint64_t default_ancestor_depth = 3;
//! The most generations `ancestor_tree` shows.
inline constexpr std::uint64_t max_ancestor_depth = 8;
//! The most ids `name_index_parts` looks at; later ones are dropped.
inline constexpr std::size_t max_name_index_ids = 5000;

//! The full person; "person not found" when there is none.
[[nodiscard]] std::expected<store::PersonDetail, std::string> get_person(std::int64_t id, AppState& state);

//! Persons whose display name contains the trimmed query ("%" dropped),
//! ASCII case ignored, in display-name order or, for the sort text exactly
//! "family", family order; at most `limit` (500 when absent or negative,
//! at most 1000000) from `offset` (0 when absent); only the ids given when
//! `ids` is there.
[[nodiscard]] std::expected<std::vector<store::PersonSummary>, std::string> list_persons(
    std::string query, std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
    std::optional<std::string> sort, std::optional<std::vector<std::int64_t>> ids, AppState& state);

//! What refers to the person; all 0 for an id without a person.
[[nodiscard]] std::expected<store::tools::PersonUsage, std::string> person_usage(std::int64_t id, AppState& state);

//! The tooltip texts of the person; "person not found" when there is none.
[[nodiscard]] std::expected<store::PersonTooltip, std::string> person_tooltip(std::int64_t person_id, AppState& state);

//! The given ids whose persons exist, each once, in the order of their
//! first mention.
[[nodiscard]] std::expected<std::vector<std::int64_t>, std::string> existing_persons(std::vector<std::int64_t> ids,
                                                                                     AppState& state);

//! The family group sheet of the person; "person not found" when none.
[[nodiscard]] std::expected<store::tools::FamilyGroup, std::string> family_group(std::int64_t person_id,
                                                                                 AppState& state);

//! The person with `depth` generations of ancestors (3 when absent, at
//! most 8); "person not found" when there is none.
[[nodiscard]] std::expected<store::AncestorNode, std::string> ancestor_tree(std::int64_t person_id,
                                                                            std::optional<std::uint64_t> depth,
                                                                            AppState& state);

//! The person with `depth` generations of descendants (4 when absent, at
//! most 8); "person not found" when there is none.
[[nodiscard]] std::expected<store::tools::DescendantNode, std::string> descendant_tree(
    std::int64_t person_id, std::optional<std::uint64_t> depth, AppState& state);

//! The name-index parts of the persons among the first 5000 ids, in the
//! order given; ids without a person are left out.
[[nodiscard]] std::expected<std::vector<store::NameIndexEntry>, std::string> name_index_parts(
    std::vector<std::int64_t> ids, AppState& state);

//! The person the tree opens on: the stored interface setting when it
//! names an existing person, else the lowest person id; none for a tree
//! without persons. A failed statement answers SQLite's own text.
[[nodiscard]] std::expected<std::optional<std::int64_t>, std::string> home_person(AppState& state);

}  // namespace qvl::app::commands
