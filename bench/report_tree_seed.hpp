// The tree the report snapshot benchmarks read: persons with a name and a
// dated birth each, in couples of two with one child link per couple,
// written by one SQL script.
#pragma once

#include <string>

namespace qvl::bench {

inline std::string report_tree_seed_sql(int persons) {
  const std::string n = std::to_string(persons);
  return "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         n +
         ") "
         "INSERT INTO person (guid, display_name, sex, birth_display, birth_sort) SELECT 'p' || i, "
         "'Given' || i || ' Surname' || (i % 977), CASE i % 2 WHEN 0 THEN 'M' ELSE 'F' END, "
         "(1700 + i % 300), (1700 + i % 300) FROM n;"
         "INSERT INTO person_name (person_id, kind, given, surname, preferred) SELECT id, 'primary', "
         "'Given' || id, 'Surname' || (id % 977), 1 FROM person;"
         "INSERT INTO fact (target_kind, target_id, tag, date_text, preferred) SELECT 'person', id, 'BIRT', "
         "(1700 + id % 300), 1 FROM person;"
         "INSERT INTO relationship (person1_id, person2_id) SELECT id, id + 1 FROM person WHERE id % 2 = 1 AND id < " +
         n +
         ";"
         "INSERT INTO child_link (child_id, relationship_id, preferred) SELECT r.person1_id + 2, r.id, 1 "
         "FROM relationship r WHERE r.person1_id + 2 <= " +
         n +
         ";"
         "COMMIT;";
}

}  // namespace qvl::bench
