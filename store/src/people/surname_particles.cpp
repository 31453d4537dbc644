// The kept particles, found by SQLite's JSON functions in the kept details:
// the entries of NAME lines, the first SPFX line of each, and only for a
// name row of the person the details belong to. Details that are not a
// JSON object of that form name nothing, and make no read fail.
#include "qvl/store/people/surname_particles.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"

namespace qvl::store {

namespace {

// `owners` selects the settings: "gedcom-extra:person:" is 20 bytes, so the
// person id starts at the 21st; ';' follows ':' and closes the range.
std::string particles_sql(std::string_view owners) {
  return std::string(
             "SELECT n.id, k.particle FROM (\n"
             "  SELECT CAST(substr(s.name, 21) AS INTEGER) AS owner,\n"
             "    CASE WHEN e.type = 'object' THEN json_extract(e.value, '$.identity') END AS name_id,\n"
             "    CASE WHEN c.type = 'object' THEN json_extract(c.value, '$.value') END AS particle,\n"
             "    c.key AS line\n"
             "  FROM setting s,\n"
             "    json_each(CASE WHEN json_valid(s.value) AND json_type(s.value) = 'object' THEN s.value END,\n"
             "              '$.nested_unknown') e,\n"
             "    json_each(CASE WHEN e.type = 'object' THEN e.value END, '$.children') c\n"
             "  WHERE ") +
         std::string(owners) +
         " AND instr(s.value, '\"SPFX\"') > 0\n"
         "    AND CASE WHEN e.type = 'object' THEN json_extract(e.value, '$.tag') END = 'NAME'\n"
         "    AND CASE WHEN c.type = 'object' THEN json_extract(c.value, '$.tag') END = 'SPFX'\n"
         ") k JOIN person_name n ON n.id = k.name_id AND n.person_id = k.owner\n"
         "WHERE typeof(k.particle) = 'text' AND k.particle <> ''\n"
         "ORDER BY n.id, k.line";
}

[[nodiscard]] std::expected<SurnameParticles, StoreError> read_particles(TreeDocument& doc, const std::string& sql,
                                                                         Params params) {
  SurnameParticles particles;
  QVL_CHECK(for_each_row(doc, sql, params, [&](const Row& row) -> std::expected<void, StoreError> {
    QVL_TRY(name_id, row.get_i64(0));
    QVL_TRY(particle, row.get_text(1));
    particles.try_emplace(name_id, std::move(particle));  // the first SPFX line of the entry
    return {};
  }));
  return particles;
}

}  // namespace

std::expected<SurnameParticles, StoreError> kept_surname_particles(TreeDocument& doc) {
  static const std::string sql = particles_sql("s.name >= 'gedcom-extra:person:' AND s.name < 'gedcom-extra:person;'");
  return read_particles(doc, sql, {});
}

std::expected<SurnameParticles, StoreError> kept_surname_particles(TreeDocument& doc,
                                                                   std::span<const std::int64_t> person_ids) {
  if (person_ids.empty()) return SurnameParticles{};
  static const std::string sql = particles_sql("s.name IN (SELECT 'gedcom-extra:person:' || value FROM json_each(?1))");
  const std::string ids = nlohmann::json(std::vector<std::int64_t>(person_ids.begin(), person_ids.end())).dump();
  return read_particles(doc, sql, {ids});
}

}  // namespace qvl::store
