// Research tags: named, optionally coloured labels put on persons,
// relationships and facts to group them for research. The tag record and
// the two reads of the tag list; the edits are in tag_edits.hpp.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "qvl/store/attachments/link_target.hpp"
#include "qvl/store/db/store_error.hpp"

namespace qvl::json {
class Writer;
}  // namespace qvl::json

namespace qvl::store {

class TreeDocument;

//! One research tag.
struct Tag {
  std::int64_t id = 0;                //!< row id
  std::string name;                   //!< unique name, letter case significant
  std::optional<std::int64_t> color;  //!< the number the front end chose, as stored
  bool emphasize = false;             //!< the column is not 0
  bool is_system = false;             //!< the column is not 0

  bool operator==(const Tag&) const = default;
};

//! Writes {"id","name","color","emphasize","is_system"}; no colour as null.
void write_json(json::Writer& writer, const Tag& tag);

//! Every tag, by name without regard to letter case. A failing query or a
//! column of the wrong storage class is the error.
[[nodiscard]] std::expected<std::vector<Tag>, StoreError> list_tags(TreeDocument& doc);

//! The tags linked to `target`, in the order SQLite returns them; an
//! unknown target has none. Errors as list_tags.
[[nodiscard]] std::expected<std::vector<Tag>, StoreError> tags_for(TreeDocument& doc, const LinkTarget& target);

}  // namespace qvl::store
