// Person merge: on one family that exercises every rule, the merge moves,
// copies and drops exactly what it should, records one step, and undo and
// redo give back the whole tree before and after; refusals and a failing
// statement leave tree and history untouched.
#include "qvl/store/people/person_merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <fmt/format.h>

#include "history/history_fixture.hpp"
#include "people/particle_fixture.hpp"
#include "qvl/store/people/surname_particles.hpp"

namespace qvl::store {
namespace {

using test_support::dump_tree;
using test_support::error_text;
using test_support::exec;
using test_support::newest_step;
using test_support::ok;

class PersonMergeTest : public test_support::PersonTree {
 protected:
  // Karl (kept) and Carl (duplicate) are one man. Both were born 1 JAN 1900
  // and cite the parish book; Carl's birth also cites the census and has a
  // note, and he has a second birth (1901) and an occupation. Both have a
  // portrait, a web link "a" and the tag "t1"; Carl also has "b", "t2", two
  // notes, a task and cites the census. Both are children of Pa and Ma;
  // Carl is also a child of Oz. Both married Xena; Carl also married Yara
  // (child Zed) and, by mistake, Karl himself.
  void SetUp() override {
    karl = person("Karl", "Berg", core::Sex::Male);
    carl = person("Carl", "Berg", core::Sex::Male);
    xena = person("Xena");
    yara = person("Yara");
    zed = person("Zed");
    pa = person("Pa");
    ma = person("Ma");
    oz = person("Oz");
    karl_birth = fact(karl, "BIRT", "1 JAN 1900");
    carl_birth = fact(carl, "BIRT", "1 JAN 1900");
    carl_later_birth = fact(carl, "BIRT", "1901", false);
    carl_job = fact(carl, "OCCU", std::nullopt, false);
    parents = family(pa, ma, {karl, carl});
    other_parent = family(oz, std::nullopt, {carl});
    karl_xena = family(karl, xena);
    carl_xena = family(carl, xena);
    carl_yara = family(carl, yara, {zed});
    karl_carl = family(karl, carl);
    auto k = std::to_string(karl), c = std::to_string(carl);
    auto kb = std::to_string(karl_birth), cb = std::to_string(carl_birth);
    exec(doc(),
         fmt::format("INSERT INTO master_source (title) VALUES ('Parish book'), ('Census');"
                     "INSERT INTO citation (id, master_source_id) VALUES (1, 1), (2, 2);"
                     "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES "
                     "(1, 'fact', {kb}), (1, 'fact', {cb}), (2, 'fact', {cb}), (1, 'person', {k}), "
                     "(1, 'person', {c}), (2, 'person', {c});"
                     "INSERT INTO note (target_kind, target_id, text) VALUES ('fact', {cb}, 'at home'), "
                     "('person', {c}, 'one'), ('person', {c}, 'two');"
                     "INSERT INTO media_item (id, file_name, guid) VALUES (1, 'k.jpg', 'g1'), (2, 'c.jpg', 'g2');"
                     "INSERT INTO media_link (media_item_id, target_kind, target_id, portrait, link_order) VALUES "
                     "(1, 'person', {k}, 1, 0), (2, 'person', {c}, 1, 5);"
                     "INSERT INTO web_link (target_kind, target_id, url) VALUES ('person', {k}, 'a'), "
                     "('person', {c}, 'a'), ('person', {c}, 'b');"
                     "INSERT INTO tag (id, name) VALUES (1, 't1'), (2, 't2');"
                     "INSERT INTO tag_link (tag_id, target_kind, target_id) VALUES (1, 'person', {k}), "
                     "(1, 'person', {c}), (2, 'person', {c});"
                     "INSERT INTO task (target_kind, target_id, text) VALUES ('person', {c}, 'visit');"
                     "UPDATE fact SET description = 'Farmer' WHERE id = {job};"
                     "INSERT INTO setting (name, value) VALUES ('gedcom-extra:person:{c}', 'x');"
                     "INSERT INTO fact (target_kind, target_id, tag, date_text) VALUES ('relationship', {cx}, "
                     "'MARR', '1925')",
                     fmt::arg("k", k), fmt::arg("c", c), fmt::arg("kb", kb), fmt::arg("cb", cb),
                     fmt::arg("job", carl_job), fmt::arg("cx", carl_xena)));
  }

  std::string of(const std::string& sql) { return scalar(sql); }

  // The values of `expr` over `rows` (FROM … WHERE … ORDER BY …), comma-joined.
  static std::string listed(const std::string& expr, const std::string& rows) {
    return "SELECT group_concat(x, ',') FROM (SELECT " + expr + " AS x FROM " + rows + ")";
  }

  std::int64_t karl = 0, carl = 0, xena = 0, yara = 0, zed = 0, pa = 0, ma = 0, oz = 0;
  std::int64_t karl_birth = 0, carl_birth = 0, carl_later_birth = 0, carl_job = 0;
  std::int64_t parents = 0, other_parent = 0, karl_xena = 0, carl_xena = 0, carl_yara = 0, karl_carl = 0;
};

TEST_F(PersonMergeTest, MovesCopiesAndDropsAsOneStepThatUndoesAndRedoesExactly) {
  std::string before = dump_tree(doc());
  MergeResult result = ok(merge_person_edit(doc(), karl, carl));
  MergeResult expected;
  expected.moved_facts = 2;              // the 1901 birth and the occupation
  expected.dropped_duplicate_facts = 1;  // the identical birth
  expected.moved_notes = 2;
  expected.moved_citations = 1;  // the census; the parish book is already cited
  expected.moved_media = 1;
  expected.moved_tags = 1;
  expected.moved_parent_links = 1;  // Oz; Pa and Ma are already Karl's parents
  expected.moved_spouse_links = 1;  // Yara; Xena already has a couple with Karl
  expected.moved_children = 1;      // Zed follows the couple
  expected.moved_names = 1;
  EXPECT_EQ(result, expected);
  EXPECT_EQ(newest_step(doc()), "merge_person|Merge person");
  EXPECT_EQ(of("SELECT affected FROM op_history"), fmt::format("[{},{}]", karl, carl));

  const std::string k = std::to_string(karl);
  struct Check {
    std::string what, sql, value;
  } checks[] = {
      {"duplicate gone", "SELECT COUNT(*) FROM person WHERE id = " + std::to_string(carl), "0"},
      {"its kept GEDCOM lines gone", "SELECT COUNT(*) FROM setting WHERE name LIKE 'gedcom-extra:%'", "0"},
      {"births: lower id preferred",
       "SELECT group_concat(date_text || ':' || preferred, ',') FROM (SELECT * FROM fact WHERE tag = 'BIRT' "
       "AND target_id = " +
           k + " ORDER BY id)",
       "1 JAN 1900:1,1901:0"},
      {"occupation moved", "SELECT target_id FROM fact WHERE id = " + std::to_string(carl_job), k},
      {"census link of the dropped birth moved to the kept one",
       "SELECT group_concat(citation_id, ',') FROM (SELECT citation_id FROM citation_link WHERE target_kind = "
       "'fact' AND target_id = " +
           std::to_string(karl_birth) + " ORDER BY citation_id)",
       "1,2"},
      {"the dropped birth keeps nothing",
       "SELECT (SELECT COUNT(*) FROM citation_link WHERE target_kind = 'fact' AND target_id = " +
           std::to_string(carl_birth) + ") + (SELECT COUNT(*) FROM fact WHERE id = " + std::to_string(carl_birth) + ")",
       "0"},
      {"its note moved", "SELECT target_id FROM note WHERE text = 'at home'", std::to_string(karl_birth)},
      {"person notes copied", listed("text", "note WHERE target_kind = 'person' AND target_id = " + k + " ORDER BY id"),
       "one,two"},
      {"person citations", listed("citation_id", "citation_link WHERE target_kind = 'person' ORDER BY citation_id"),
       "1,2"},
      {"moved portrait is not one",
       listed("media_item_id || ':' || portrait || ':' || link_order",
              "media_link WHERE target_id = " + k + " ORDER BY media_item_id"),
       "1:1:0,2:0:5"},
      {"web links", listed("url", "web_link WHERE target_id = " + k + " ORDER BY url"), "a,b"},
      {"tags", listed("tag_id", "tag_link WHERE target_id = " + k + " ORDER BY tag_id"), "1,2"},
      {"task", "SELECT target_id FROM task", k},
      {"couples left", listed("id", "relationship WHERE person1_id = " + k + " OR person2_id = " + k + " ORDER BY id"),
       fmt::format("{},{}", karl_xena, carl_yara)},
      {"the duplicate's couples with Xena and with Karl are gone",
       fmt::format("SELECT COUNT(*) FROM relationship WHERE id IN ({},{})", carl_xena, karl_carl), "0"},
      {"the duplicate's marriage to Xena joins Karl's couple with her",
       "SELECT group_concat(target_id, ',') FROM fact WHERE target_kind = 'relationship'", std::to_string(karl_xena)},
      {"Zed still a child of Yara's couple",
       "SELECT relationship_id FROM child_link WHERE child_id = " + std::to_string(zed), std::to_string(carl_yara)},
      {"parent links",
       listed("relationship_id || ':' || preferred", "child_link WHERE child_id = " + k + " ORDER BY relationship_id"),
       fmt::format("{}:1,{}:0", parents, other_parent)},
      {"names",
       listed("given || ':' || kind || ':' || preferred", "person_name WHERE person_id = " + k + " ORDER BY id"),
       "Karl:primary:1,Carl:alternate:0"},
      {"display name", "SELECT display_name FROM person WHERE id = " + k, "Karl Berg"},
  };
  for (const Check& check : checks) EXPECT_EQ(of(check.sql), check.value) << check.what;

  std::string after = dump_tree(doc());
  test_support::expect_undo_redo(doc(), before, after);
}

// What the two records of one person share joins: a baptism whose date is
// written in another case, a note word for word, and the couple with the
// same wife, whose children and marriage go to the kept couple.
TEST_F(PersonMergeTest, WhatBothRecordsShareJoins) {
  const std::int64_t james = person("James", "Whitaker", core::Sex::Male);
  const std::int64_t jim = person("James", "Whitaker", core::Sex::Male);
  const std::int64_t mary = person("Mary");
  const std::int64_t ann = person("Ann");
  const std::int64_t kept_baptism = fact(james, "BAPM", "8 JAN 1825/26");
  const std::int64_t dup_baptism = fact(jim, "BAPM", "8 Jan 1825/26");
  fact(jim, "BAPM", "9 Jan 1825/26");
  const std::int64_t kept_couple = family(james, mary);
  const std::int64_t dup_couple = family(mary, jim, {ann});
  exec(doc(), fmt::format("INSERT INTO note (target_kind, target_id, text) VALUES ('person', {k}, 'Weaver'), "
                          "('person', {d}, 'Weaver'), ('person', {d}, 'Weaver of Leeds');"
                          "INSERT INTO fact (target_kind, target_id, tag, date_text) VALUES ('relationship', {dc}, "
                          "'MARR', '1850'), ('relationship', {kc}, 'MARR', '1850');"
                          "UPDATE child_link SET father_nature = CASE WHEN r.person1_id = {mary} THEN 'adopted' "
                          "ELSE father_nature END, mother_nature = CASE WHEN r.person2_id = {mary} THEN 'adopted' "
                          "ELSE mother_nature END FROM relationship r WHERE r.id = child_link.relationship_id "
                          "AND child_id = {ann}",
                          fmt::arg("k", james), fmt::arg("d", jim), fmt::arg("dc", dup_couple),
                          fmt::arg("kc", kept_couple), fmt::arg("ann", ann), fmt::arg("mary", mary)));
  const std::string before = dump_tree(doc());
  const MergeResult result = ok(merge_person_edit(doc(), james, jim));
  EXPECT_EQ(result.dropped_duplicate_facts, 1u);
  EXPECT_EQ(result.moved_notes, 1u);
  EXPECT_EQ(result.moved_children, 1u);
  const std::string k = std::to_string(james);
  struct Check {
    std::string what, sql, value;
  } checks[] = {
      {"one baptism of each date", listed("date_text", "fact WHERE tag = 'BAPM' AND target_id = " + k + " ORDER BY id"),
       "8 JAN 1825/26,9 Jan 1825/26"},
      {"the duplicate's baptism dropped", "SELECT COUNT(*) FROM fact WHERE id = " + std::to_string(dup_baptism), "0"},
      {"the kept baptism stays", "SELECT target_id FROM fact WHERE id = " + std::to_string(kept_baptism), k},
      {"one note of each text",
       listed("text", "note WHERE target_kind = 'person' AND target_id = " + k + " ORDER BY id"),
       "Weaver,Weaver of Leeds"},
      {"one couple with Mary",
       listed("id", "relationship WHERE " + std::to_string(mary) + " IN (person1_id, person2_id) ORDER BY id"),
       std::to_string(kept_couple)},
      {"Ann is a child of the kept couple, still adopted on Mary's side",
       fmt::format("SELECT cl.relationship_id || ':' || CASE WHEN r.person1_id = {} THEN cl.father_nature ELSE "
                   "cl.mother_nature END FROM child_link cl JOIN relationship r ON r.id = cl.relationship_id "
                   "WHERE cl.child_id = {}",
                   mary, ann),
       fmt::format("{}:adopted", kept_couple)},
      {"one marriage",
       listed("target_id",
              fmt::format("fact WHERE tag = 'MARR' AND target_id IN ({}, {}) ORDER BY id", kept_couple, dup_couple)),
       std::to_string(kept_couple)},
  };
  for (const Check& check : checks) EXPECT_EQ(of(check.sql), check.value) << check.what;
  test_support::expect_undo_redo(doc(), before, dump_tree(doc()));
}

// Two records of one man each cite the same register page, on the person and
// on a baptism both have: after the merge the kept person and the kept
// baptism cite that page once; another page of the register still joins.
TEST_F(PersonMergeTest, CitationsOfTheSameSourceAndPageJoin) {
  const std::int64_t james = person("James", "Whitaker", core::Sex::Male);
  const std::int64_t jim = person("James", "Whitaker", core::Sex::Male);
  const std::int64_t kept_baptism = fact(james, "BAPM", "8 JAN 1826");
  const std::int64_t dup_baptism = fact(jim, "BAPM", "8 JAN 1826");
  exec(doc(), fmt::format("INSERT INTO master_source (id, title) VALUES (7, 'Leeds register');"
                          "INSERT INTO citation (id, master_source_id, page_number) VALUES (71, 7, 'p. 12'), "
                          "(72, 7, 'p. 12'), (73, 7, 'p. 13'), (74, 7, 'p. 12'), (75, 7, 'p. 12'), (76, 7, NULL), "
                          "(77, 7, NULL);"
                          "INSERT INTO citation_link (citation_id, target_kind, target_id) VALUES "
                          "(71, 'person', {k}), (72, 'person', {d}), (73, 'person', {d}), (76, 'person', {k}), "
                          "(77, 'person', {d}), (74, 'fact', {kb}), (75, 'fact', {db})",
                          fmt::arg("k", james), fmt::arg("d", jim), fmt::arg("kb", kept_baptism),
                          fmt::arg("db", dup_baptism)));
  const std::string before = dump_tree(doc());
  const MergeResult result = ok(merge_person_edit(doc(), james, jim));
  EXPECT_EQ(result.moved_citations, 1u);
  const std::string cited = "citation_link WHERE target_kind = '{}' AND target_id = {} ORDER BY citation_id";
  EXPECT_EQ(of(listed("citation_id", fmt::format(fmt::runtime(cited), "person", james))), "71,73,76");
  EXPECT_EQ(of(listed("citation_id", fmt::format(fmt::runtime(cited), "fact", kept_baptism))), "74");
  test_support::expect_undo_redo(doc(), before, dump_tree(doc()));
}

// A name of the duplicate keeps the particle its SPFX line named: the line
// moves to the kept person's details with the name, and undo takes it back.
TEST_F(PersonMergeTest, AMovedNameKeepsItsSurnameParticle) {
  exec(doc(), "UPDATE person_name SET surname = 'de Berg' WHERE person_id = " + std::to_string(carl));
  const std::int64_t carls_name =
      std::stoll(of("SELECT id FROM person_name WHERE person_id = " + std::to_string(carl)));
  test_support::keep_particle(doc(), carl, carls_name, "de");
  std::string before = dump_tree(doc());
  ok(merge_person_edit(doc(), karl, carl));
  EXPECT_EQ(ok(kept_surname_particles(doc())), (SurnameParticles{{carls_name, "de"}}));
  test_support::expect_undo_redo(doc(), before, dump_tree(doc()));
}

TEST_F(PersonMergeTest, RefusalsAndFailuresLeaveTreeAndHistoryUnchanged) {
  std::string before = dump_tree(doc());
  EXPECT_EQ(error_text(merge_person_edit(doc(), karl, karl)), "cannot merge a person with themselves");
  EXPECT_EQ(error_text(merge_person_edit(doc(), 999, carl)), "person not found");
  EXPECT_EQ(error_text(merge_person_edit(doc(), karl, 999)), "person not found");
  // A copy that fails midway ends the merge: nothing of it may stay, least
  // of all the deletes that follow the copies.
  for (std::string table : {"tag_link", "child_link", "person_name"}) {
    SCOPED_TRACE(table);
    exec(doc(), "CREATE TRIGGER refuse BEFORE " + std::string(table == "person_name" ? "UPDATE" : "INSERT") + " ON " +
                    table + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(error_text(merge_person_edit(doc(), karl, carl)), "refused");
    exec(doc(), "DROP TRIGGER refuse");
    EXPECT_TRUE(doc().is_autocommit());
    EXPECT_EQ(dump_tree(doc()), before);
  }
  EXPECT_EQ(of("SELECT COUNT(*) FROM op_history"), "0");
}

TEST_F(PersonMergeTest, PreviewShowsBothPersonsTheirCountsAndTheConflicts) {
  std::string before = dump_tree(doc());
  MergePreview preview = ok(merge_preview_rows(doc(), karl, carl));
  EXPECT_EQ(preview.keep, (PersonSummary{karl, "Karl Berg", core::Sex::Male, "1 JAN 1900", std::nullopt}));
  EXPECT_EQ(preview.duplicate.display_name, "Carl Berg");
  const std::int64_t counts[] = {preview.keep_facts,        preview.duplicate_facts,
                                 preview.keep_notes,        preview.duplicate_notes,
                                 preview.keep_citations,    preview.duplicate_citations,
                                 preview.keep_media,        preview.duplicate_media,
                                 preview.keep_parent_links, preview.duplicate_parent_links,
                                 preview.keep_spouse_links, preview.duplicate_spouse_links,
                                 preview.duplicate_children};
  const std::int64_t expected[] = {1, 3, 0, 2, 2, 4, 1, 1, 1, 2, 2, 3, 1};
  EXPECT_TRUE(std::equal(std::begin(counts), std::end(counts), std::begin(expected)));
  EXPECT_EQ(preview.conflicts,
            (std::vector<std::string>{
                "both persons have parent links; the duplicate's links will be moved (or skipped when a link already "
                "exists)",
                "both persons have spouse links; shared relationships may already exist",
                "both persons have facts; identical facts will be dropped from the duplicate"}));
  EXPECT_EQ(dump_tree(doc()), before);

  // Only one of the two has facts, neither parents nor couples: no conflicts.
  EXPECT_TRUE(ok(merge_preview_rows(doc(), karl, person("Lone"))).conflicts.empty());
  EXPECT_EQ(error_text(merge_preview_rows(doc(), carl, carl)), "cannot merge a person with themselves");
  EXPECT_EQ(error_text(merge_preview_rows(doc(), karl, 999)), "person not found");
}

}  // namespace
}  // namespace qvl::store
