// Surname case conversion. A row is listed only when the converted text
// differs byte for byte, so converting twice lists nothing the second time.
#include "qvl/store/tools/name_case_conversion.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/tools/id_list_snapshots.hpp"
#include "qvl/store/db/tree_document.hpp"
#include "qvl/store/history/workspace_edit.hpp"

namespace qvl::store::tools {

// Finds the surnames that a case conversion would change and applies the change as one labelled
// workspace edit. surname_rows builds the preview, with the text before and after for each name.
// apply_name_case takes that same preview, gathers the name and person ids from it and passes
// everything to convert_surnames_edit, which writes the new surnames and then refreshes the
// persons concerned.
std::string_view name_case_label(core::NameCase name_case) {
  switch (name_case) {
    case core::NameCase::Upper: return "Convert surnames to upper case";
    case core::NameCase::Lower: return "Convert surnames to lower case";
    case core::NameCase::Title: break;
  }
  return "Convert surnames to title case";
}

std::expected<std::vector<NameCasePreview>, StoreError> surname_rows(TreeDocument& doc, core::NameCase name_case) {
  QVL_TRY(rows,
          collect_rows<NameCasePreview>(doc,
                                        "SELECT n.id, n.person_id, p.display_name, n.surname FROM person_name n\n"
                                        "JOIN person p ON p.id=n.person_id\n"
                                        "WHERE COALESCE(n.surname,'')<>'' ORDER BY n.surname COLLATE NOCASE, n.id",
                                        {}, [](const Row& row) -> std::expected<NameCasePreview, StoreError> {
                                          NameCasePreview out;
                                          QVL_TRY(name_id, row.get_i64(0));
                                          QVL_TRY(person_id, row.get_i64(1));
                                          QVL_TRY(person, row.get_optional_text(2));
                                          // The surname can be read as plain text because the
                                          // WHERE clause has already removed null and empty ones.
                                          // The display name has no such filter, so it is read as
                                          // optional and becomes an empty string when null.
                                          QVL_TRY(surname, row.get_text(3));
                                          out.name_id = name_id;
                                          out.person_id = person_id;
                                          out.person = person.value_or("");
                                          out.before = std::move(surname);
                                          return out;
                                        }));
  std::vector<NameCasePreview> changed;
  for (NameCasePreview& row : rows) {
    row.after = core::convert_name_case(row.before, name_case);
    if (row.after != row.before) changed.push_back(std::move(row));
  }
  return changed;
}

std::expected<std::uint64_t, StoreError> apply_name_case(TreeDocument& doc, core::NameCase name_case) {
  QVL_TRY(rows, surname_rows(doc, name_case));
  // Returning here means that a conversion with nothing to change never starts a workspace edit.
  if (rows.empty()) return 0;
  std::vector<std::int64_t> name_ids;
  std::vector<std::int64_t> person_ids;
  for (const NameCasePreview& row : rows) {
    name_ids.push_back(row.name_id);
    person_ids.push_back(row.person_id);
  }
  // A person with two changed names is collected twice, so the person ids are reduced first:
  // {4,9,4} becomes {4,9}, and each person is refreshed once.
  return convert_surnames_edit(doc, name_case_label(name_case), rows, name_ids,
                               sorted_unique_ids(std::move(person_ids)));
}

// The id lists must cover the same names and persons as the rows, which is not checked here. The
// rows drive the updates, while the lists decide what is snapshotted and who is refreshed.
std::expected<std::uint64_t, StoreError> convert_surnames_edit(TreeDocument& doc, std::string_view label,
                                                               const std::vector<NameCasePreview>& rows,
                                                               const std::vector<std::int64_t>& name_ids,
                                                               const std::vector<std::int64_t>& person_ids) {
  // The snapshot takes in the person rows as well as the names, because the edit also refreshes
  // the persons. The lambda captures the id lists by reference, so they must stay alive while the
  // edit runs.
  auto scope = [&](TreeDocument& d) { return snapshot_surname_rows(d, name_ids, person_ids); };
  return run_workspace_edit(doc, label, scope, [&](TreeDocument& d) -> std::expected<std::uint64_t, StoreError> {
    for (const NameCasePreview& row : rows)
      QVL_CHECK(execute_sql(d, "UPDATE person_name SET surname=?2 WHERE id=?1", {row.name_id, row.after}));
    // The refresh waits until every surname is written, so a person with several changed names is
    // refreshed from the final state.
    for (std::int64_t person : person_ids) QVL_CHECK(refresh_person_summary(d, person));
    // The result counts converted names, not persons.
    return rows.size();
  });
}

void write_json(json::Writer& writer, const NameCasePreview& row) {
  writer.begin_object();
  writer.member("name_id", row.name_id);
  writer.member("person_id", row.person_id);
  writer.member("person", row.person);
  writer.member("before", row.before);
  writer.member("after", row.after);
  writer.end_object();
}

}  // namespace qvl::store::tools
