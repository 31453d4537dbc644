// Row mappers of PersonSummary and RelationshipRow, by column name and by
// column place.
#include "qvl/store/people/person_summary.hpp"
#include "qvl/json/writer.hpp"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "people/summary_columns.hpp"
#include "qvl/base/expected_try.hpp"

namespace qvl::store {

// Reads by column position, so the caller must have filled every place in "at" for this query. The
// first failed read ends the function with its error, and a half-filled summary is never returned.
std::expected<PersonSummary, StoreError> person_summary_at(const Row& row, const SummaryColumns& at) {
  PersonSummary out;
  QVL_TRY(id, row.get_i64(at.id));
  out.id = id;
  QVL_TRY(name, row.get_optional_text(at.display_name));
  // A NULL name becomes an empty string, while birth and death below stay optional and keep "no
  // value" apart from an empty text.
  out.display_name = std::move(name).value_or("");
  QVL_TRY(sex, row.get_text(at.sex));
  out.sex = core::parse_sex_letter(sex);
  QVL_TRY(birth, row.get_optional_text(at.birth));
  out.birth = std::move(birth);
  QVL_TRY(death, row.get_optional_text(at.death));
  out.death = std::move(death);
  return out;
}

namespace {

// Finds every named column before any value is read, so a missing column is
// reported whatever the row holds.
std::expected<void, StoreError> find_named_columns(const Row& row,
                                                   std::initializer_list<std::pair<int*, std::string_view>> columns) {
  // Each pair holds a pointer into the caller's column struct, so the result is written straight
  // there. If a name is missing, the earlier places are already set and the later ones are not;
  // callers must drop the struct on error.
  for (auto [place, name] : columns) {
    QVL_TRY(index, row.column_index(name));
    *place = index;
  }
  return {};
}

}  // namespace

// Looks the columns up by name, so their order in the query is free: for "display_name, id, ..."
// the id gets place 1 and the name place 0. The lookup is repeated for each row passed in.
std::expected<PersonSummary, StoreError> person_summary_from_row(const Row& row) {
  SummaryColumns at;
  // Birth and death come from the columns birth_display and death_display, and a query must use
  // those names.
  const auto found = find_named_columns(row, {{&at.id, "id"},
                                              {&at.display_name, "display_name"},
                                              {&at.sex, "sex"},
                                              {&at.birth, "birth_display"},
                                              {&at.death, "death_display"}});
  // The lookup yields no value, only success or an error, so the error is wrapped again to fit
  // this return type.
  if (!found) return std::unexpected(found.error());
  return person_summary_at(row, at);
}

// Either partner may be NULL and then stays empty instead of turning into an id of 0. The other
// columns are read as required values.
std::expected<RelationshipRow, StoreError> relationship_at(const Row& row, const RelationshipColumns& at) {
  RelationshipRow out;
  QVL_TRY(id, row.get_i64(at.id));
  out.id = id;
  QVL_TRY(person1, row.get_optional_i64(at.person1_id));
  out.person1_id = person1;
  QVL_TRY(person2, row.get_optional_i64(at.person2_id));
  out.person2_id = person2;
  QVL_TRY(rel_type, row.get_text(at.rel_type));
  out.rel_type = std::move(rel_type);
  QVL_TRY(status, row.get_text(at.status));
  out.status = std::move(status);
  QVL_TRY(nature, row.get_text(at.nature));
  out.nature = std::move(nature);
  QVL_TRY(order1, row.get_i64(at.order1));
  out.order1 = order1;
  QVL_TRY(order2, row.get_i64(at.order2));
  out.order2 = order2;
  QVL_TRY(is_private, row.get_bool(at.is_private));
  out.is_private = is_private;
  return out;
}

std::expected<RelationshipRow, StoreError> relationship_from_row(const Row& row) {
  RelationshipColumns at;
  // All nine names must be present in the result, even those of columns that may hold NULL.
  const auto found = find_named_columns(row, {{&at.id, "id"},
                                              {&at.person1_id, "person1_id"},
                                              {&at.person2_id, "person2_id"},
                                              {&at.rel_type, "rel_type"},
                                              {&at.status, "status"},
                                              {&at.nature, "nature"},
                                              {&at.order1, "order1"},
                                              {&at.order2, "order2"},
                                              {&at.is_private, "private"}});
  if (!found) return std::unexpected(found.error());
  return relationship_at(row, at);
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

// The privacy flag is written under "private", like its column; the member has another name
// because private is a C++ keyword.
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
