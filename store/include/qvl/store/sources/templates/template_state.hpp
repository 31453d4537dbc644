// The template state of a master source as the source editor shows it: the
// linked template and its shared values, the open warnings about template
// data that could not be mapped cleanly (`source_template_conflict`), and
// the data kept for review instead of being dropped (`source_template_legacy`
// rows, then the source's native template data from another program).
//
// Native template data is the source's `template_data` column, or else a
// legacy master-source setting: a `setting` row named "ftm:master-source:"
// followed by any text whose JSON value has an "id" member naming the
// source. Such settings are only ever read. Everything here only reads.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qvl/core/template_rendering.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {
class TreeDocument;
}  // namespace qvl::store

namespace qvl::store::templates {

//! The template state of one source.
struct SourceTemplateState {
  std::optional<std::string> template_id;  //!< id text of the linked template; none without a link
  core::TemplateValues field_values;       //!< the link's shared values (empty without a link)
  std::vector<std::string> conflicts;      //!< messages of the unresolved conflicts
  std::vector<std::string> legacy;  //!< "origin: payload" per legacy row, oldest first, then the native data line

  bool operator==(const SourceTemplateState&) const = default;
};

//! The state of the source; an id that nothing names gives the empty
//! state. The first failing read is the error; nothing partial.
[[nodiscard]] std::expected<SourceTemplateState, StoreError> source_template_state(TreeDocument& doc,
                                                                                   std::int64_t master_source_id);

//! The source's native template data: its `template_data` when not NULL
//! (also when empty), else the value of the first legacy master-source
//! setting by name whose JSON "id" equals the id by SQL equality (values
//! that are not JSON never match); none when neither exists. SQLite
//! failures are returned.
[[nodiscard]] std::expected<std::optional<std::string>, StoreError> native_template_data_of(
    TreeDocument& doc, std::int64_t master_source_id);

//! Every legacy master-source setting whose value is valid JSON with an
//! integer "id", as source id to the whole value text; for an id named more
//! than once the setting whose name sorts first wins. Settings without an
//! "id", or whose "id" is not an integer (a string, a fraction), are
//! skipped. SQLite failures are returned.
[[nodiscard]] std::expected<std::unordered_map<std::int64_t, std::string>, StoreError> legacy_master_source_settings(
    TreeDocument& doc);

//! Writes {"template_id","field_values","conflicts","legacy"}, an absent
//! template id as null.
void write_json(json::Writer& writer, const SourceTemplateState& state);

}  // namespace qvl::store::templates
