// Row mappers of PersonSummary and RelationshipRow.
#include "qvl/store/people/person_summary.hpp"
#include "qvl/json/writer.hpp"

namespace qvl::store {

std::expected<PersonSummary, StoreError> person_summary_from_row(const Row& row) {
  PersonSummary out;
  auto id = row.get_i64("id");
  if (!id) return std::unexpected(id.error());
  out.id = *id;
  auto name = row.get_optional_text("display_name");
  if (!name) return std::unexpected(name.error());
  out.display_name = name->value_or("");
  auto sex = row.get_text("sex");
  if (!sex) return std::unexpected(sex.error());
  out.sex = core::parse_sex_letter(*sex);
  auto birth = row.get_optional_text("birth_display");
  if (!birth) return std::unexpected(birth.error());
  out.birth = std::move(*birth);
  auto death = row.get_optional_text("death_display");
  if (!death) return std::unexpected(death.error());
  out.death = std::move(*death);
  return out;
}

std::expected<RelationshipRow, StoreError> relationship_from_row(const Row& row) {
  RelationshipRow out;
  auto id = row.get_i64("id");
  if (!id) return std::unexpected(id.error());
  out.id = *id;
  auto p1 = row.get_optional_i64("person1_id");
  if (!p1) return std::unexpected(p1.error());
  out.person1_id = *p1;
  auto p2 = row.get_optional_i64("person2_id");
  if (!p2) return std::unexpected(p2.error());
  out.person2_id = *p2;
  auto rel_type = row.get_text("rel_type");
  if (!rel_type) return std::unexpected(rel_type.error());
  out.rel_type = std::move(*rel_type);
  auto status = row.get_text("status");
  if (!status) return std::unexpected(status.error());
  out.status = std::move(*status);
  auto nature = row.get_text("nature");
  if (!nature) return std::unexpected(nature.error());
  out.nature = std::move(*nature);
  auto order1 = row.get_i64("order1");
  if (!order1) return std::unexpected(order1.error());
  out.order1 = *order1;
  auto order2 = row.get_i64("order2");
  if (!order2) return std::unexpected(order2.error());
  out.order2 = *order2;
  auto is_private = row.get_bool("private");
  if (!is_private) return std::unexpected(is_private.error());
  out.is_private = *is_private;
  return out;
}

void write_json(json::Writer& writer, const PersonSummary& summary) {
  writer.begin_object();
  writer.member("id", summary.id);
  writer.member("display_name", summary.display_name);
  writer.member("sex", summary.sex);
  writer.member("birth", summary.birth);
  writer.member("death", summary.death);
  writer.end_object();
}

void write_json(json::Writer& writer, const RelationshipRow& row) {
  writer.begin_object();
  writer.member("id", row.id);
  writer.member("person1_id", row.person1_id);
  writer.member("person2_id", row.person2_id);
  writer.member("rel_type", row.rel_type);
  writer.member("status", row.status);
  writer.member("nature", row.nature);
  writer.member("order1", row.order1);
  writer.member("order2", row.order2);
  writer.member("private", row.is_private);
  writer.end_object();
}

}  // namespace qvl::store
