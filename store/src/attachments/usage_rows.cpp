// The usage lists of citations and media items: one statement over the
// item's link table, shaped from fixed fragments only.
#include "qvl/store/attachments/usage_rows.hpp"

#include <fmt/format.h>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/db/tree_document.hpp"

namespace qvl::store {

namespace {

// The statement with the certainty expression, the link table and the item
// column in place of the three braces.
constexpr std::string_view usage_statement =
    "SELECT l.target_kind,l.target_id,p.id,p.display_name,CASE l.target_kind WHEN 'master_source' THEN 'Source: '||"
    "(SELECT title FROM master_source WHERE id=l.target_id) WHEN 'citation' THEN 'Citation: '||COALESCE((SELECT "
    "ms.title||COALESCE(', '||c.page_number,'') FROM citation c JOIN master_source ms ON ms.id=c.master_source_id "
    "WHERE c.id=l.target_id),'') ELSE COALESCE((SELECT name FROM fact_type WHERE tag=f.tag),f.tag) END,{},"
    "f.date_text,(SELECT COALESCE(name,display_name) FROM place WHERE id=f.place_id),(SELECT "
    "TRIM(COALESCE(n.surname,'')||CASE WHEN COALESCE(n.surname,'')<>'' AND COALESCE(n.given,'')<>'' THEN ', ' ELSE "
    "'' END||COALESCE(n.given,'')) FROM person_name n WHERE n.person_id=p.id ORDER BY n.preferred DESC,n.id LIMIT 1) "
    "FROM {} l LEFT JOIN fact f ON l.target_kind='fact' AND f.id=l.target_id LEFT JOIN relationship r ON "
    "(l.target_kind='relationship' AND r.id=l.target_id) OR (l.target_kind='fact' AND f.target_kind='relationship' "
    "AND r.id=f.target_id) LEFT JOIN person p ON p.id=CASE WHEN l.target_kind='person' THEN l.target_id WHEN "
    "f.target_kind='person' THEN f.target_id ELSE COALESCE(r.person1_id,r.person2_id) END WHERE l.{}=?1 ORDER BY "
    "p.display_name,l.target_id";

// Fills the three braces in order: certainty expression, link table, item column. Because of
// fmt::runtime a wrong number of arguments shows only when the code runs, and a literal brace
// added to the statement would have to be doubled.
std::string usage_sql(UsageLinks links) {
  if (links == UsageLinks::Citation)
    return fmt::format(fmt::runtime(usage_statement), "l.certainty", "citation_link", "citation_id");
  // Media links supply the constant NULL for certainty, so both lists have the same columns and
  // one row reader serves them.
  return fmt::format(fmt::runtime(usage_statement), "NULL", "media_link", "media_item_id");
}

}  // namespace

// Lists every link of the item with the person it concerns. A person link gives that person and a
// fact link the fact's owner; a couple, or a fact of a couple, gives the first partner, or the
// second when the first is NULL. The joins are LEFT joins, so a link to a source or citation stays
// in the list without a person. Such rows come first, as SQLite sorts NULL before text.
std::expected<std::vector<UsageRow>, StoreError> query_usage_rows(TreeDocument& doc, UsageLinks links,
                                                                  std::int64_t item_id) {
  return collect_rows<UsageRow>(doc, usage_sql(links), {item_id},
                                [](const Row& row) -> std::expected<UsageRow, StoreError> {
                                  // Positions follow the SELECT list, so a column added in its
                                  // middle shifts those after it. Only the link's own kind and id
                                  // are required; the rest may be NULL.
                                  QVL_TRY(kind, row.get_text(0));
                                  QVL_TRY(id, row.get_i64(1));
                                  QVL_TRY(person_id, row.get_optional_i64(2));
                                  QVL_TRY(person_name, row.get_optional_text(3));
                                  // Holds the name of the fact type, or the fact's tag when the
                                  // type has no name. For links to sources and citations it is a
                                  // label instead, such as "Citation: Parish book, 12" for page
                                  // 12. A link to a person has none.
                                  QVL_TRY(fact_name, row.get_optional_text(4));
                                  // Empty for each media row, because of the constant NULL in
                                  // usage_sql.
                                  QVL_TRY(certainty, row.get_optional_i64(5));
                                  QVL_TRY(fact_date, row.get_optional_text(6));
                                  // The place's short name if there is one, else its display name.
                                  QVL_TRY(fact_place, row.get_optional_text(7));
                                  // Built from the preferred name, with the lowest id deciding
                                  // between equals. Surname "Smith" and given name "Ann" give
                                  // "Smith, Ann"; with one part missing the comma is left out,
                                  // giving "Ann". A person without any name row has no sort name.
                                  QVL_TRY(sort_name, row.get_optional_text(8));
                                  return UsageRow{std::move(kind),
                                                  id,
                                                  person_id,
                                                  std::move(person_name),
                                                  std::move(fact_name),
                                                  certainty,
                                                  std::move(fact_date),
                                                  std::move(fact_place),
                                                  std::move(sort_name)};
                                });
}

// The fact_name member also carries the "Source: " and "Citation: " labels, so a reader must look
// at kind before taking it for a fact.
void write_json(json::Writer& writer, const UsageRow& row) {
  writer.begin_object();
  writer.member("kind", row.kind);
  writer.member("id", row.id);
  writer.member("person_id", row.person_id);
  writer.member("person_name", row.person_name);
  writer.member("fact_name", row.fact_name);
  writer.member("certainty", row.certainty);
  writer.member("fact_date", row.fact_date);
  writer.member("fact_place", row.fact_place);
  writer.member("person_sort_name", row.person_sort_name);
  writer.end_object();
}

}  // namespace qvl::store
