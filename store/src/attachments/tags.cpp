// Reads of research tags. The tag list is sorted by name without regard to
// letter case, as the front end shows it; the tags of one record come in
// storage order, which the front end sorts itself.
#include "qvl/store/attachments/tags.hpp"

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

[[nodiscard]] std::expected<Tag, StoreError> tag_from_row(const Row& row) {
  QVL_TRY(id, row.get_i64(0));
  QVL_TRY(name, row.get_text(1));
  QVL_TRY(color, row.get_optional_i64(2));
  QVL_TRY(emphasize, row.get_i64(3));
  QVL_TRY(is_system, row.get_i64(4));
  return Tag{id, std::move(name), color, emphasize != 0, is_system != 0};
}

}  // namespace

void write_json(json::Writer& writer, const Tag& tag) {
  writer.begin_object();
  writer.member("id", tag.id);
  writer.member("name", tag.name);
  writer.member("color", tag.color);
  writer.member("emphasize", tag.emphasize);
  writer.member("is_system", tag.is_system);
  writer.end_object();
}

std::expected<std::vector<Tag>, StoreError> list_tags(TreeDocument& doc) {
  return collect_rows<Tag>(doc, "SELECT id, name, color, emphasize, is_system FROM tag ORDER BY name COLLATE NOCASE",
                           {}, tag_from_row);
}

std::expected<std::vector<Tag>, StoreError> tags_for(TreeDocument& doc, const LinkTarget& target) {
  return collect_rows<Tag>(doc,
                           "SELECT t.id, t.name, t.color, t.emphasize, t.is_system "
                           "FROM tag t JOIN tag_link l ON l.tag_id = t.id "
                           "WHERE l.target_kind=?1 AND l.target_id=?2",
                           {core::target_kind_text(target.kind), target.id}, tag_from_row);
}

}  // namespace qvl::store
