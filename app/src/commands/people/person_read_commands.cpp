// The person read commands: each takes the calling window's tree, settles
// its defaults and caps, and asks the store one question.
#include "qvl/app/commands/people/person_read_commands.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "qvl/app/commands/tree_work.hpp"
#include "qvl/base/expected_try.hpp"
#include "qvl/core/unicode.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/schema/setting.hpp"

namespace qvl::app::commands {

namespace {

// A stored decimal id: an optional sign, digits only, within 64 bits.
std::optional<std::int64_t> parse_stored_id(std::string_view text) {
  // Surrounding white space is dropped first, so " 42 " reads as 42; from_chars would stop at the
  // leading blank.
  text = core::trim_white_space(text);
  // from_chars accepts a minus sign but no plus, so the plus is taken off by hand. Without the
  // second test "+-5" would then read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Comparing the end refuses a number with something behind it: "12a" parses 12 and stops at the
  // "a". A value beyond 64 bits sets the error instead.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::expected<store::PersonDetail, std::string> get_person(std::int64_t id, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::load_person(doc, id); });
}

std::expected<std::vector<store::PersonSummary>, std::string> list_persons(
    std::string query, std::optional<std::int64_t> limit, std::optional<std::int64_t> offset,
    std::optional<std::string> sort, std::optional<std::vector<std::int64_t>> ids, AppState& state) {
  // The shared pointer is held here for the whole call because the store gets just the raw
  // pointer, which must stay valid while the listing runs.
  const std::shared_ptr<store::FamilyOrderMemo> family_order_memo = window_family_order_memo(state);
  // A limit above max_person_list_limit is cut to it, and 0 stays 0. The offset is passed on
  // unchecked, with 0 when missing.
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    // A negative SQL limit sets no bound at all; it reads as no limit given.
    const std::int64_t rows =
        limit && *limit >= 0 ? std::min(*limit, max_person_list_limit) : default_person_list_limit;
    // Just the exact text "family" selects the family order; a missing or different sort leaves
    // the flag false.
    const bool family_order = sort && *sort == "family";
    return store::list_person_summaries(doc, query, rows, offset.value_or(0), family_order, ids,
                                        family_order_memo.get());
  });
}

// Gives the counts that delete_person adds up for its guard, though that sum leaves some of them
// out.
std::expected<store::tools::PersonUsage, std::string> person_usage(std::int64_t id, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::tools::person_usage_counts(doc, id); });
}

std::expected<store::PersonTooltip, std::string> person_tooltip(std::int64_t person_id, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) { return store::person_tooltip_info(doc, person_id); });
}

// Keeps the ids that name a person, each once and in the order of first appearance: 7, 3, 7, 9
// with no person 9 gives 7, 3.
std::expected<std::vector<std::int64_t>, std::string> existing_persons(std::vector<std::int64_t> ids, AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) -> std::expected<std::vector<std::int64_t>, store::StoreError> {
                          std::vector<std::int64_t> found;
                          std::unordered_set<std::int64_t> seen;
                          for (std::int64_t id : ids) {
                            if (seen.contains(id)) continue;
                            QVL_TRY(exists, store::person_exists(doc, id));
                            // Noted whether or not the person exists, so a repeated id costs no
                            // second query in either case.
                            seen.insert(id);
                            if (exists) found.push_back(id);
                          }
                          return found;
                        });
}

std::expected<store::tools::FamilyGroup, std::string> family_group(std::int64_t person_id, AppState& state) {
  return read_open_tree(state,
                        [&](store::TreeDocument& doc) { return store::tools::family_group_sheet(doc, person_id); });
}

std::expected<store::AncestorNode, std::string> ancestor_tree(std::int64_t person_id,
                                                              std::optional<std::uint64_t> depth, AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    // The cap is applied to the 64-bit number, before the cast to int below; casting first could
    // turn a huge depth into a small or negative one. A depth of 0 is passed on as 0.
    const std::uint64_t generations = depth ? std::min(*depth, max_ancestor_depth) : default_ancestor_depth;
    return store::ancestor_rows(doc, person_id, static_cast<int>(generations), std::nullopt);
  });
}

std::expected<store::tools::DescendantNode, std::string> descendant_tree(std::int64_t person_id,
                                                                         std::optional<std::uint64_t> depth,
                                                                         AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    std::optional<std::uint32_t> capped;
    // Capped before it is narrowed: 4294967297 cast straight to 32 bits would become 1. A missing
    // depth stays missing, and descendant_tree_depth settles it.
    if (depth) capped = static_cast<std::uint32_t>(std::min<std::uint64_t>(*depth, store::tools::max_descendant_depth));
    return store::tools::descendant_rows(doc, person_id, store::tools::descendant_tree_depth(capped));
  });
}

std::expected<std::vector<store::NameIndexEntry>, std::string> name_index_parts(std::vector<std::int64_t> ids,
                                                                                AppState& state) {
  return read_open_tree(state, [&](store::TreeDocument& doc) {
    // Ids beyond the maximum are left out without an error, so a caller with a longer list has to
    // ask in portions. The span borrows the front of the list and copies nothing.
    const std::size_t used = std::min(ids.size(), max_name_index_ids);
    return store::name_index_part_rows(doc, std::span<const std::int64_t>(ids.data(), used));
  });
}

// Answers the stored home person if that person still exists, otherwise the person with the lowest
// id, and nothing for a tree without persons. A failed query ends the call and does not count as a
// reason to fall back.
std::expected<std::optional<std::int64_t>, std::string> home_person(AppState& state) {
  QVL_TRY(lock, lock_open_tree(state));
  store::TreeDocument& doc = lock.document();
  QVL_TRY_AS(stored, store::query_setting_value(doc, "ui:home_person"), database_text);
  if (stored) {
    // A setting that is no plain number is treated like a missing one and leads on to the lowest
    // id.
    if (const auto id = parse_stored_id(*stored)) {
      // The setting is kept apart from the person rows and may name someone since deleted, so the
      // id is looked up before it is answered.
      QVL_TRY_AS(exists, store::query_integer(doc, "SELECT EXISTS(SELECT 1 FROM person WHERE id=?1)", {*id}),
                 database_text);
      if (exists != 0) return *id;
    }
  }
  // MIN over an empty table still yields one row, holding NULL, so the value itself must be
  // optional.
  QVL_TRY_AS(lowest,
             store::query_first_row<std::optional<std::int64_t>>(
                 doc, "SELECT MIN(id) FROM person", {}, [](const store::Row& row) { return row.get_optional_i64(0); }),
             database_text);
  // Two layers are folded into one: the outer is empty when no row came back, the inner when the
  // row held NULL.
  return lowest ? *lowest : std::nullopt;
}

}  // namespace qvl::app::commands
