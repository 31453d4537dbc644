// The kept particles, found by SQLite's JSON functions in the kept details:
// the entries of NAME lines, the first SPFX line of each, and only for a
// name row of the person the details belong to. Details that are not a
// JSON object of that form name nothing, and make no read fail.
#include "qvl/store/people/surname_particles.hpp"

#include <nlohmann/json.hpp>

#include "qvl/base/expected_try.hpp"
#include "qvl/store/db/row_list.hpp"
#include "qvl/store/schema/setting.hpp"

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

// The kept details' object with an SPFX line naming `particle` under the
// entry of name `name_id` (made when there is none, `occurrence` its place
// among the person's names); a line naming a particle already there wins.
void add_particle_line(nlohmann::json& details, std::int64_t name_id, std::int64_t occurrence,
                       const std::string& particle) {
  nlohmann::json& entries = details["nested_unknown"];
  if (!entries.is_array()) entries = nlohmann::json::array();
  nlohmann::json* entry = nullptr;
  for (nlohmann::json& candidate : entries)
    if (candidate.is_object() && candidate.value("tag", "") == "NAME" && candidate.contains("identity") &&
        candidate["identity"] == name_id)
      entry = &candidate;
  if (entry == nullptr) {
    entries.push_back({{"identity", name_id},
                       {"tag", "NAME"},
                       {"occurrence", occurrence},
                       {"value", nullptr},
                       {"children", nlohmann::json::array()},
                       {"nested", nlohmann::json::array()}});
    entry = &entries.back();
  }
  nlohmann::json& lines = (*entry)["children"];
  if (!lines.is_array()) lines = nlohmann::json::array();
  for (const nlohmann::json& line : lines)
    if (line.is_object() && line.value("tag", "") == "SPFX" && line.contains("value") && line["value"].is_string() &&
        !line["value"].get<std::string>().empty())
      return;
  lines.push_back(
      {{"level", 2}, {"xref", nullptr}, {"tag", "SPFX"}, {"value", particle}, {"children", nlohmann::json::array()}});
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

std::expected<void, StoreError> keep_surname_particle(TreeDocument& doc, std::int64_t person_id, std::int64_t name_id,
                                                      std::int64_t occurrence, const std::string& particle) {
  const std::string name = "gedcom-extra:person:" + std::to_string(person_id);
  QVL_TRY(stored, query_first_row<std::optional<std::string>>(doc, "SELECT value FROM setting WHERE name = ?1", {name},
                                                              [](const Row& row) { return row.get_optional_text(0); }));
  nlohmann::json details = nlohmann::json::object();
  if (stored && *stored) details = nlohmann::json::parse(**stored, nullptr, false);
  if (!details.is_object()) return {};
  add_particle_line(details, name_id, occurrence, particle);
  return upsert_setting(doc, name, details.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace qvl::store
