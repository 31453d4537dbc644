// A surname particle kept as an imported file's SPFX line is kept: the line
// under the entry of the name's NAME line in its person's kept details.
#pragma once

#include <cstdint>
#include <string>

#include "db/tree_document_fixture.hpp"

namespace qvl::store::test_support {

//! The kept details of a person whose name `name_id` has the particle.
inline std::string kept_particle_details(std::int64_t name_id, const std::string& particle) {
  return R"({"nested_unknown":[{"children":[{"children":[],"level":2,"tag":"SPFX","value":")" + particle +
         R"(","xref":null}],"identity":)" + std::to_string(name_id) +
         R"(,"nested":[],"occurrence":0,"tag":"NAME","value":null}]})";
}

//! Keeps `particle` for name `name_id` of person `person_id`.
inline void keep_particle(TreeDocument& doc, std::int64_t person_id, std::int64_t name_id,
                          const std::string& particle) {
  exec(doc, "INSERT INTO setting(name, value) VALUES ('gedcom-extra:person:" + std::to_string(person_id) + "', '" +
                kept_particle_details(name_id, particle) + "') ON CONFLICT(name) DO UPDATE SET value = excluded.value");
}

}  // namespace qvl::store::test_support
