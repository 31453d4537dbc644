// One-value reads of the record workflows: one trimmed text of a record, the
// short description of any record, and the partner names of a couple.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! A record as prompts and the target list name it.
struct ResolvedTarget {
  LinkTarget target;                      //!< the record asked for
  std::string label;                      //!< display text
  std::optional<std::int64_t> person_id;  //!< the person to open for it
  std::optional<std::int64_t> source_id;  //!< the master source to open for it
  std::string workspace;                  //!< "people", "sources", "media" or "places"
  bool exists = false;                    //!< the record is still in the tree

  bool operator==(const ResolvedTarget&) const = default;
};

//! Runs `sql` (no cache; its one parameter ?1 bound to `id`) and gives
//! column 0 of its first row trimmed of white space; no row, NULL or a blank
//! text give nothing. SQLite errors (compile, bind, step, conversion) are
//! returned.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> query_one_text(TreeDocument& doc,
                                                                                   std::string_view sql,
                                                                                   std::int64_t id);

//! The display names of a couple's partners, person1 first, "Unnamed
//! person" for one without a name; the first failing read is the error.
[[nodiscard]] std::expected<std::vector<std::string>, StoreError> partner_display_names(
    TreeDocument& doc, std::optional<std::int64_t> person1, std::optional<std::int64_t> person2);

//! The short description of one record: its label and the person or source
//! to open, or "Person #12 (deleted)" for a record that is gone. The first
//! SQLite error is returned.
[[nodiscard]] std::expected<ResolvedTarget, StoreError> describe_record(TreeDocument& doc, std::int64_t id,
                                                                        core::TargetKind kind);

//! describe_record of each target in order; the first error is the result.
[[nodiscard]] std::expected<std::vector<ResolvedTarget>, StoreError> target_descriptions(
    TreeDocument& doc, const std::vector<LinkTarget>& targets);

//! Writes {"target","label","person_id","source_id","workspace","exists"}.
void write_json(json::Writer& writer, const ResolvedTarget& target);

}  // namespace qvl::store
