// The person detail, the people list and the ancestor tree on a small
// family: grandparents, two parent sets of one child, a half-sibling.
#include <gtest/gtest.h>

#include "db/tree_document_fixture.hpp"
#include "people/particle_fixture.hpp"
#include "people/person_tree_fixture.hpp"
#include "qvl/store/attachments/note.hpp"
#include "qvl/json/writer.hpp"
#include "qvl/store/db/reader_pool.hpp"
#include "qvl/store/db/transaction.hpp"
#include "qvl/store/people/family_order_memo.hpp"
#include "qvl/store/people/person_detail.hpp"
#include "qvl/store/people/person_detail_table.hpp"
#include "qvl/store/people/privatize.hpp"

namespace qvl::store {
namespace {

using test_support::error_text;
using test_support::exec;
using test_support::ok;

class PersonDetailTest : public test_support::PersonTree {
 protected:
  void SetUp() override {
    grandpa = person("Olaf", "Berg", core::Sex::Male);
    grandma = person("Ida", "Lund", core::Sex::Female);
    dad = person("Nils", "Berg", core::Sex::Male);
    mum = person("Eva", "Holm", core::Sex::Female);
    step = person("Per", "Dahl", core::Sex::Male);
    kid = person("Anna", "Berg", core::Sex::Female);
    half = person("Joan", "Berg", core::Sex::Other);
    family(grandpa, grandma, {dad});
    birth_set = family(dad, mum, {kid, half});
    step_set = family(step, mum);
    ok(add_child_link(doc(), step_set, kid, "step"));
    ok(add_child_link(doc(), step_set, half, "birth"));
    fact(kid, "BIRT", "1880");
  }
  std::int64_t grandpa = 0, grandma = 0, dad = 0, mum = 0, step = 0, kid = 0, half = 0;
  std::int64_t birth_set = 0, step_set = 0;

  std::vector<std::int64_t> ids(const std::vector<PersonSummary>& people) {
    std::vector<std::int64_t> out;
    for (const PersonSummary& p : people) out.push_back(p.id);
    return out;
  }
};

TEST_F(PersonDetailTest, DetailListsParentsSiblingsSpousesAndChildren) {
  ok(insert_note(doc(), core::TargetKind::Person, kid, "", "note", true, "plain"));
  ok(execute_sql(doc(), "INSERT INTO master_source(title) VALUES('S')"));
  ok(execute_sql(doc(), "INSERT INTO citation(master_source_id) VALUES(1)"));
  ok(execute_sql(doc(), "INSERT INTO citation_link(citation_id, target_kind, target_id) VALUES(1,'person',?1)", {kid}));

  PersonDetail detail = ok(load_person_detail(doc(), kid, true));
  EXPECT_EQ(detail.sex, core::Sex::Female);
  ASSERT_EQ(detail.names.size(), 1u);
  EXPECT_EQ(detail.names[0].given, "Anna");
  EXPECT_EQ(detail.facts.size(), 1u);
  ASSERT_EQ(detail.notes.size(), 1u);
  EXPECT_TRUE(detail.notes[0].is_private);
  EXPECT_EQ(detail.citation_count, 1);
  EXPECT_EQ(detail.auto_reference, std::nullopt);

  // Both parent sets, the preferred (birth) one first: up to four parents.
  ASSERT_EQ(detail.parents.size(), 4u);
  const RelativeLink& father = detail.parents[0];
  EXPECT_EQ(father.person.id, dad);
  EXPECT_EQ(father.relationship_id, birth_set);
  EXPECT_EQ(father.side, "father");
  EXPECT_EQ(father.link_side, "father");
  EXPECT_EQ(father.nature, "birth");
  EXPECT_TRUE(father.preferred);
  EXPECT_EQ(detail.parents[1].person.id, mum);
  EXPECT_EQ(detail.parents[2].person.id, mum);  // mum is person1 of the step couple
  EXPECT_EQ(detail.parents[2].link_side, "father");
  EXPECT_EQ(detail.parents[2].side, "mother");
  EXPECT_EQ(detail.parents[3].person.id, step);
  EXPECT_EQ(detail.parents[3].nature, "step");
  EXPECT_FALSE(detail.parents[3].preferred);

  // The half-sibling comes through both sets and is listed once.
  EXPECT_EQ(ids(detail.siblings), std::vector<std::int64_t>{half});
  EXPECT_TRUE(ok(load_person_detail(doc(), kid, false)).siblings.empty());

  // Mum: two couples, person2 of the first (so "mother" link side) and
  // person1 of the second.
  PersonDetail mother = ok(load_person_detail(doc(), mum, true));
  std::vector<std::int64_t> spouses;
  for (const RelativeLink& s : mother.spouses) spouses.push_back(s.person.id);
  EXPECT_EQ(spouses, (std::vector<std::int64_t>{dad, step}));
  EXPECT_EQ(mother.spouses[0].nature, std::nullopt);
  ASSERT_EQ(mother.children.size(), 4u);  // kid and half through both couples
  EXPECT_EQ(mother.children[0].person.id, kid);
  EXPECT_EQ(mother.children[0].link_side, "mother");
  EXPECT_EQ(mother.children[2].person.id, kid);
  EXPECT_EQ(mother.children[2].link_side, "father");
  EXPECT_EQ(mother.children[2].nature, "step");

  // A couple without a partner still gives its children.
  std::int64_t lone = person("Lone");
  family(lone, std::nullopt, {kid});
  PersonDetail single = ok(load_person_detail(doc(), lone, true));
  EXPECT_TRUE(single.spouses.empty());
  EXPECT_EQ(single.children.size(), 1u);

  EXPECT_EQ(error_text(load_person_detail(doc(), 999, true)), "person not found");
}

TEST_F(PersonDetailTest, PeopleListSearchesFiltersOrdersAndPages) {
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), " %an% ", 500, 0, false, std::nullopt))),
            (std::vector<std::int64_t>{kid, half}));  // Anna Berg, Joan Berg
  // A typed "_" is a plain character, not a wildcard.
  EXPECT_TRUE(ok(list_person_summaries(doc(), "N_ls", 500, 0, false, std::nullopt)).empty());
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "nIls", 500, 0, false, std::nullopt))), std::vector<std::int64_t>{dad});
  EXPECT_EQ(ok(list_person_summaries(doc(), "", 500, 0, false, std::nullopt)).size(), 7u);
  EXPECT_TRUE(ok(list_person_summaries(doc(), "", 500, 0, false, std::vector<std::int64_t>{})).empty());
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 500, 0, false, std::vector<std::int64_t>{mum, 999}))),
            std::vector<std::int64_t>{mum});
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 2, 1, false, std::nullopt))),
            (std::vector<std::int64_t>{mum, grandma}));  // after Anna Berg: Eva Holm, Ida Lund

  // Family-name order: surname (or the display name), then given name, then id.
  std::int64_t nameless = person("Bud");
  std::int64_t twin = person("Anna", "Berg");
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 500, 0, true, std::nullopt))),
            (std::vector<std::int64_t>{kid, twin, half, dad, grandpa, nameless, step, mum, grandma}));
}

// The family-name order is sorted outside SQL; the engine's own ORDER BY
// over each person's first name is the reference it must equal.
TEST_F(PersonDetailTest, FamilyOrderIsTheEnginesNocaseOrderOfEachPersonsFirstName) {
  struct Name {
    std::optional<std::string> given, surname, particle;
    bool preferred = false;
  };
  auto add = [&](std::initializer_list<Name> names) {
    PersonInput input;
    for (const Name& name : names) {
      core::PersonName stored;
      stored.given = name.given;
      stored.surname = name.surname;
      stored.preferred = name.preferred;
      input.names.push_back(stored);
    }
    std::int64_t id = ok(insert_person(doc(), input));
    ok(refresh_person_summary(doc(), id));
    for (const Name& name : names)
      if (name.particle)
        test_support::keep_particle(
            doc(), id,
            std::stoll(
                test_support::scalar(doc(), "SELECT MIN(id) FROM person_name WHERE person_id = " + std::to_string(id))),
            *name.particle);
    return id;
  };
  add({{"Eva", "lund", {}, true}});       // the case of a letter does not count...
  add({{"Eva", "Lund", {}, true}});       // ...so the id decides
  add({{"Bo", "\u00c5berg", {}, true}});  // only ASCII letters are folded: after Z
  add({{"Zed", "berg", {}, true}});
  add({{"Carl", "de Medici", "de", true}});                      // under Medici
  add({{"Dirk", "van der Berg", "van der", true}});              // under Berg
  add({{"Ola", "de", "de", true}});                              // nothing after the particle: under de
  add({{"Ola", "von Essen", "de", true}});                       // another particle: under von Essen
  add({{"Abe", "Zorn", {}, false}, {"Abe", "Aho", {}, true}});   // the preferred name, not the first
  add({{"Abe", "Zorn", {}, false}, {"Abe", "Aho", {}, false}});  // none preferred: the lowest id
  add({{"Zara", {}, {}, true}});                                 // no surname: the display name
  add({{"Yann", "", {}, true}});                                 // an empty one too
  add({{{}, "Holm", {}, true}});                                 // no given name sorts as an empty one
  add({{"", "Holm", {}, true}});
  add({});  // no name at all
  // Keys that agree in their first eight bytes and more.
  add({{"Bo", "Lindqvistson", {}, true}});
  add({{"anna", "LINDQVIST", {}, true}});
  add({{"Anna", "Lindqvist", {}, true}});
  add({{"A", "Lindqvis", {}, true}});
  // The particle of the name the person sorts by, as the fixture keeps it.
  const char* engine_order =
      "WITH k AS (SELECT CAST(substr(name, 21) AS INTEGER) AS person_id, "
      "json_extract(value, '$.nested_unknown[0].identity') AS name_id, "
      "json_extract(value, '$.nested_unknown[0].children[0].value') AS particle "
      "FROM setting WHERE name LIKE 'gedcom-extra:person:%%') "
      "SELECT q.id FROM person q LEFT JOIN person_name n ON n.id = (SELECT n2.id FROM person_name n2 "
      "WHERE n2.person_id = q.id ORDER BY n2.preferred DESC, n2.id LIMIT 1) "
      "LEFT JOIN k ON k.person_id = q.id AND k.name_id = n.id %s ORDER BY "
      "COALESCE(NULLIF(CASE WHEN k.particle <> '' AND substr(n.surname, 1, length(k.particle)) = "
      "k.particle AND trim(substr(n.surname, length(k.particle) + 1)) <> '' THEN "
      "trim(substr(n.surname, length(k.particle) + 1)) ELSE n.surname END, ''), q.display_name) COLLATE NOCASE,"
      " COALESCE(n.given, '') COLLATE NOCASE, q.id";
  auto expected = [&](const std::string& where) {
    char sql[2048];
    std::snprintf(sql, sizeof sql, engine_order, where.c_str());
    return ok(collect_rows<std::int64_t>(doc(), sql, {}, [](const Row& row) { return row.get_i64(0); }));
  };
  FamilyOrderMemo memo;
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", -1, 0, true, std::nullopt))), expected(""));
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", -1, 0, true, std::nullopt, &memo))), expected(""));
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "e", -1, 0, true, std::nullopt))),
            expected("WHERE q.display_name LIKE '%e%'"));
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 3, 2, true, std::vector<std::int64_t>{kid, half, dad, mum, 999}))),
            (std::vector<std::int64_t>{dad, mum}));
}

TEST_F(PersonDetailTest, FamilyOrderPagesFromTheKeptOrderEqualTheSortedPages) {
  person("Bud");
  person("Anna", "Berg");
  person("Carl", "de Medici");
  FamilyOrderMemo memo;
  // Every page of the list, sorted afresh and sliced from the kept order.
  auto pages_agree = [&] {
    const std::int64_t total =
        static_cast<std::int64_t>(ok(list_person_summaries(doc(), "", -1, 0, true, std::nullopt)).size());
    for (std::int64_t offset : {std::int64_t{0}, std::int64_t{1}, std::int64_t{3}, total - 1, total, total + 2})
      for (std::int64_t limit : {std::int64_t{1}, std::int64_t{4}, std::int64_t{-1}})
        EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", limit, offset, true, std::nullopt, &memo))),
                  ids(ok(list_person_summaries(doc(), "", limit, offset, true, std::nullopt))))
            << "offset " << offset << " limit " << limit;
  };
  pages_agree();
  auto state = ok(name_order_state(doc()));
  ASSERT_TRUE(state.has_value());
  EXPECT_TRUE(memo.page(*state, 0, 2).has_value()) << "a page keeps the whole order";

  // A change makes the kept order stale; the pages follow the rows.
  std::int64_t aaron = person("Aaron", "Aalto");
  pages_agree();
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 1, 1, true, std::nullopt, &memo))).size(), 1u);
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 1, 0, true, std::nullopt, &memo))),
            std::vector<std::int64_t>{aaron});
  // Inside a transaction, which may still be taken back, nothing is kept.
  exec(doc(), "BEGIN");
  person("Abel", "Aalto");
  pages_agree();
  exec(doc(), "ROLLBACK");
  pages_agree();
  // Typed text and chosen ids are not the whole list: the kept order is not used.
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "aalto", 5, 0, true, std::nullopt, &memo))),
            std::vector<std::int64_t>{aaron});
  EXPECT_EQ(ids(ok(list_person_summaries(doc(), "", 5, 0, true, std::vector<std::int64_t>{aaron, kid}, &memo))),
            (std::vector<std::int64_t>{aaron, kid}));
}

TEST_F(PersonDetailTest, TheKeptOrderOutlivesEveryWriteButOneToPersonsOrNames) {
  FamilyOrderMemo memo;
  auto state = [&] {
    auto now = ok(name_order_state(doc()));
    EXPECT_TRUE(now.has_value());
    return now.value_or(NameOrderState{});
  };
  auto whole_list = [&](FamilyOrderMemo* kept) {
    return ids(ok(list_person_summaries(doc(), "", -1, 0, true, std::nullopt, kept)));
  };
  whole_list(&memo);
  const NameOrderState kept = state();
  const std::string d = std::to_string(dad), k = std::to_string(kid), h = std::to_string(half);
  for (const std::string& sql : {
           std::string("INSERT INTO setting(name, value) VALUES ('ui:view.last', '{}')"),
           "UPDATE person SET birth_display = '1850', sex = 'F' WHERE id = " + k,
           "UPDATE person_name SET nickname = 'Nisse' WHERE person_id = " + d,
           "UPDATE person SET display_name = display_name WHERE id = " + k,
           "UPDATE person_name SET given = given, surname = surname, preferred = preferred WHERE person_id = " + d,
           "INSERT INTO note(target_kind, target_id, text) VALUES ('person', " + d + ", 'x')",
       }) {
    exec(doc(), sql);
    EXPECT_EQ(state(), kept) << sql;
  }
  EXPECT_TRUE(memo.page(state(), 0, 1).has_value());

  // Each of these moves someone in the list: the kept order must not be
  // the one a page is cut from afterwards.
  const std::string changes[] = {
      "UPDATE person_name SET given = 'Aaron' WHERE person_id = " + std::to_string(grandpa),
      "UPDATE person_name SET surname = 'van Ek' WHERE person_id = " + std::to_string(mum),
      // "van Ek" named by its particle: under Ek.
      "INSERT INTO setting(name, value) SELECT 'gedcom-extra:person:' || person_id, replace('" +
          test_support::kept_particle_details(0, "van") +
          "', '\"identity\":0', '\"identity\":' || id) FROM person_name WHERE person_id = " + std::to_string(mum),
      "DELETE FROM person_name WHERE person_id = " + h,
      "UPDATE person SET display_name = 'Aardvark' WHERE id = " + h,
      "INSERT INTO person_name(person_id, given, surname, preferred) VALUES (" + h + ", 'Zoe', 'Zorn', 0)",
      "INSERT INTO person_name(person_id, given, surname, preferred) VALUES (" + h + ", 'Ada', 'Aberg', 2)",
      "UPDATE person_name SET preferred = 0 WHERE given = 'Ada'",
      "UPDATE person_name SET person_id = " + std::to_string(step) + " WHERE given = 'Zoe'",
      "INSERT INTO person(guid, display_name) VALUES ('new', 'Abba')",
      "DELETE FROM person WHERE guid = 'new'",
  };
  for (const std::string& sql : changes) {
    const std::vector<std::int64_t> before = whole_list(&memo);
    const NameOrderState before_state = state();
    exec(doc(), sql);
    EXPECT_NE(state(), before_state) << sql;
    EXPECT_NE(whole_list(nullptr), before) << "not a change of the order: " << sql;
    EXPECT_EQ(whole_list(&memo), whole_list(nullptr)) << sql;
  }

  // The privatize mode reads masked names under the same count.
  const NameOrderState plain = state();
  ok(switch_privatized(doc(), true));
  NameOrderState masked = state();
  EXPECT_TRUE(masked.privatized);
  masked.privatized = false;
  EXPECT_EQ(masked, plain);
  EXPECT_EQ(whole_list(&memo), whole_list(nullptr));
}

// A new tree file with the persons `persons` writes, and its writer.
TreeDocument tree_file_of(const std::string& path, const std::string& persons) {
  auto made = create_tree(path, "Order");
  EXPECT_TRUE(made.has_value()) << made.error().text();
  exec(*made, persons);
  return std::move(made).value();
}

TreeDocument reader_of(const std::string& path) {
  auto opened = open_reader_connection(path);
  EXPECT_TRUE(opened.has_value()) << opened.error().text();
  return std::move(opened).value();
}

TEST(FamilyOrderReaderTest, AReaderFollowsTheNamesAnotherConnectionCommits) {
  test_support::TempDir dir;
  const std::string path = dir.file("tree.qvl");
  TreeDocument writer =
      tree_file_of(path,
                   "INSERT INTO person(id, guid, display_name) VALUES (1, 'a', 'Anna Berg'), (2, 'b', 'Bo Ek');"
                   "INSERT INTO person_name(person_id, given, surname, preferred) VALUES (1, 'Anna', 'Berg', 1), "
                   "(2, 'Bo', 'Ek', 1)");
  TreeDocument reader = reader_of(path);
  FamilyOrderMemo memo;
  auto read_in_new_snapshot = [&] {
    auto snapshot = Transaction::begin(reader, BeginMode::Deferred);
    EXPECT_TRUE(snapshot.has_value());
    std::vector<std::int64_t> order;
    for (const PersonSummary& p : ok(list_person_summaries(reader, "", -1, 0, true, std::nullopt, &memo)))
      order.push_back(p.id);
    auto now = ok(name_order_state(reader));
    if (snapshot) snapshot->roll_back();
    return std::pair{order, now};
  };
  const auto [first, kept] = read_in_new_snapshot();
  EXPECT_EQ(first, (std::vector<std::int64_t>{1, 2}));
  exec(writer, "INSERT INTO setting(name, value) VALUES ('ui:view.last', '{}')");
  EXPECT_EQ(read_in_new_snapshot().second, kept) << "a setting leaves the order standing";
  EXPECT_EQ(ok(name_order_state(writer)), kept) << "one count for every connection to the tree";
  exec(writer, "UPDATE person_name SET surname = 'Aalto' WHERE person_id = 2");
  EXPECT_EQ(read_in_new_snapshot().first, (std::vector<std::int64_t>{2, 1}));
}

// The order kept for one connection serves another only while the persons
// and names it reads are the same: a rolled-back write, a write the
// writer's savepoint takes back and a write of another program all leave
// no stale order behind, on the writer and on a reader.
TEST(FamilyOrderReaderTest, NoConnectionReadsAnOrderOfOtherNames) {
  test_support::TempDir dir;
  const std::string path = dir.file("tree.qvl");
  TreeDocument writer = tree_file_of(
      path,
      "INSERT INTO person(id, guid, display_name) VALUES (1, 'a', 'Anna Berg'), (2, 'b', 'Bo Ek'), (3, 'c', 'Cai Ny');"
      "INSERT INTO person_name(person_id, given, surname, preferred) VALUES (1, 'Anna', 'Berg', 1), "
      "(2, 'Bo', 'Ek', 1), (3, 'Cai', 'Ny', 1)");
  TreeDocument reader = reader_of(path);
  // Another program's connection: none of the process's hooks.
  auto other = TreeDocument::open_raw(path, OpenMode::ReadWriteCreate);
  ASSERT_TRUE(other.has_value()) << other.error().text();
  FamilyOrderMemo memo;
  auto order = [&](TreeDocument& doc, FamilyOrderMemo* kept) {
    std::vector<std::int64_t> ids;
    for (const PersonSummary& p : ok(list_person_summaries(doc, "", -1, 0, true, std::nullopt, kept)))
      ids.push_back(p.id);
    return ids;
  };
  // Each connection reads, in a snapshot of its own, the order the rows give.
  auto agree = [&](const std::string& step) {
    for (TreeDocument* doc : {&writer, &reader}) {
      if (!doc->is_autocommit()) {
        EXPECT_EQ(order(*doc, &memo), order(*doc, nullptr)) << step;
        continue;
      }
      auto snapshot = Transaction::begin(*doc, BeginMode::Deferred);
      ASSERT_TRUE(snapshot.has_value());
      EXPECT_EQ(order(*doc, &memo), order(*doc, nullptr)) << step << (doc == &reader ? " (reader)" : " (writer)");
      snapshot->roll_back();
    }
  };
  agree("at first");
  const std::vector<std::int64_t> first = order(reader, &memo);
  EXPECT_EQ(first, (std::vector<std::int64_t>{1, 2, 3}));

  exec(*other, "UPDATE person_name SET surname = 'Aalto' WHERE person_id = 3");
  agree("another program renamed");
  EXPECT_EQ(order(reader, &memo), (std::vector<std::int64_t>{3, 1, 2}));

  exec(writer, "BEGIN; UPDATE person_name SET surname = 'Zorn' WHERE person_id = 1");
  agree("a rename not yet committed");
  exec(writer, "ROLLBACK");
  agree("the rename rolled back");
  EXPECT_EQ(order(reader, &memo), (std::vector<std::int64_t>{3, 1, 2}));

  exec(writer,
       "SAVEPOINT edit; UPDATE person_name SET surname = 'Zorn' WHERE person_id = 1; ROLLBACK TO edit; "
       "INSERT INTO setting(name, value) VALUES ('ui:view.last', '{}'); RELEASE edit");
  agree("a rename its savepoint took back");

  exec(writer, "UPDATE person_name SET surname = 'Zorn' WHERE person_id = 1");
  agree("a rename committed");
  EXPECT_EQ(order(reader, &memo), (std::vector<std::int64_t>{3, 2, 1}));

  // Another program's rename after a write of the writer is found once the
  // writer commits again.
  exec(writer, "UPDATE setting SET value = '{\"person\":1}' WHERE name = 'ui:view.last'");
  exec(*other, "UPDATE person_name SET surname = 'Abel' WHERE person_id = 2");
  exec(writer, "UPDATE setting SET value = '{\"person\":2}' WHERE name = 'ui:view.last'");
  agree("another program renamed between two writes");
  EXPECT_EQ(order(reader, &memo), (std::vector<std::int64_t>{3, 2, 1}));
}

TEST(FamilyOrderMemoTest, KeepsTheNewestOrdersOneAState) {
  FamilyOrderMemo memo;
  const NameOrderState first{1, 5, false};
  memo.keep(first, {3, 1, 2});
  memo.keep(NameOrderState{1, 6, false}, {9});
  EXPECT_EQ(memo.page(first, 1, 5), (std::vector<std::int64_t>{1, 2})) << "a later count's order keeps it";
  EXPECT_FALSE(memo.page(NameOrderState{1, 5, true}, 0, 1).has_value()) << "masked names are other names";
  memo.keep(first, {4});
  EXPECT_EQ(memo.page(first, 0, -1), std::vector<std::int64_t>{4}) << "kept again, in place of the first";
  // Past the orders kept, the least recently used goes.
  for (std::int64_t version = 7; version < 6 + static_cast<std::int64_t>(FamilyOrderMemo::kept_orders); ++version)
    memo.keep(NameOrderState{1, static_cast<std::uint64_t>(version), false}, {7});
  EXPECT_FALSE(memo.page(NameOrderState{1, 6, false}, 0, 1).has_value());
  EXPECT_TRUE(memo.page(first, 0, 1).has_value());
  memo.forget();
  EXPECT_FALSE(memo.page(first, 0, 1).has_value());
  EXPECT_EQ(page_of({5, 6, 7}, 2, 9), std::vector<std::int64_t>{7});
  EXPECT_TRUE(page_of({5, 6, 7}, 4, 1).empty());
}

TEST_F(PersonDetailTest, AncestorTreeFollowsThePreferredParentSet) {
  AncestorNode root = ok(ancestor_rows(doc(), kid, 3, std::nullopt));
  EXPECT_EQ(root.person.display_name, "Anna Berg");
  EXPECT_EQ(root.parent_relationship_id, birth_set);
  ASSERT_EQ(root.parents.size(), 2u);
  EXPECT_EQ(root.parents[0].person.id, dad);
  EXPECT_EQ(root.parents[0].slot, "father");
  EXPECT_EQ(root.parents[1].person.id, mum);
  EXPECT_EQ(root.parents[1].slot, "mother");
  ASSERT_EQ(root.parents[0].parents.size(), 2u);
  EXPECT_EQ(root.parents[0].parents[0].person.id, grandpa);
  EXPECT_EQ(ids(root.parents[1].spouses), (std::vector<std::int64_t>{dad, step}));

  AncestorNode flat = ok(ancestor_rows(doc(), kid, 0, std::nullopt));
  EXPECT_TRUE(flat.parents.empty());
  EXPECT_EQ(flat.parent_relationship_id, std::nullopt);

  // A parent set whose partners are gone (rows deleted past the schema's
  // cascades) is skipped for the next set that has one.
  ok(doc().execute_batch("PRAGMA foreign_keys=OFF; DELETE FROM person WHERE id IN (" + std::to_string(dad) + "," +
                         std::to_string(mum) + "); PRAGMA foreign_keys=ON;"));
  AncestorNode after = ok(ancestor_rows(doc(), kid, 2, std::nullopt));
  EXPECT_EQ(after.parent_relationship_id, step_set);
  ASSERT_EQ(after.parents.size(), 1u);
  EXPECT_EQ(after.parents[0].person.id, step);
  EXPECT_EQ(after.parents[0].slot, "mother");
  EXPECT_EQ(error_text(ancestor_rows(doc(), 999, 1, std::nullopt)), "person not found");
}

// The whole-tree read gives every person exactly the record the one-person
// read gives, one by one and written as a whole: names in their order, facts by date with a place, notes,
// citations, both parent sets, a parent gone past the cascades, couples in
// each partner's own order, a couple without a partner, and children that
// share a place in their couple.
TEST_F(PersonDetailTest, WholeTreeReadGivesEachPersonsOwnRecord) {
  const std::int64_t twin = person("Kari", "Berg", core::Sex::Female);
  ok(add_child_link(doc(), birth_set, twin, "adopted"));
  family(kid, std::nullopt);
  family(step, grandma);
  fact(kid, "DEAT", std::nullopt);
  fact(kid, "RESI", "1890", false, "Lund, Sweden");
  fact(dad, "OCCU", "ABT 1870");
  ok(insert_note(doc(), core::TargetKind::Person, kid, "", "Second note", true, "plain"));
  ok(insert_note(doc(), core::TargetKind::Person, dad, "Research", "A note", false, "markup"));
  const std::string mum_id = std::to_string(mum), kid_id = std::to_string(kid);
  ok(doc().execute_batch("INSERT INTO person_name(person_id, kind, given, surname, preferred) VALUES (" + kid_id +
                         ", 'alternate', 'Annie', 'Berg', 0), (" + kid_id +
                         ", 'primary', 'Anne', NULL, 1);"
                         "INSERT INTO master_source(id, title) VALUES (1, 'Register');"
                         "INSERT INTO citation(id, master_source_id) VALUES (1, 1), (2, 1);"
                         "INSERT INTO citation_link(citation_id, target_kind, target_id) VALUES (1, 'person', " +
                         kid_id + "), (2, 'person', " + kid_id +
                         ");"
                         "UPDATE relationship SET order2 = 5 WHERE person2_id = " +
                         mum_id + " AND person1_id = " + std::to_string(dad) +
                         ";"
                         "UPDATE child_link SET child_order = 1 WHERE relationship_id = " +
                         std::to_string(birth_set) +
                         ";"
                         "PRAGMA foreign_keys=OFF; DELETE FROM person WHERE id = " +
                         std::to_string(grandpa) + "; PRAGMA foreign_keys=ON;"));

  const PersonDetailTable all = ok(PersonDetailTable::load(doc()));
  const std::vector<std::int64_t> expected_ids{grandma, dad, mum, step, kid, half, twin};
  ASSERT_EQ(all.size(), expected_ids.size());
  // One record filled over and over, last person first, so that nothing of
  // a person with more relatives is left in the next one.
  PersonDetail reused;
  for (std::size_t i = all.size(); i-- > 0;) {
    SCOPED_TRACE(expected_ids[i]);
    EXPECT_EQ(all.id(i), expected_ids[i]);
    all.fill(i, reused);
    json::Writer one, whole;
    one.value(ok(load_person_detail(doc(), expected_ids[i], true)));
    whole.value(reused);
    EXPECT_EQ(whole.take(), one.take());
  }
  // Written as a whole, straight from the rows, the table is those records.
  json::Writer table, each;
  table.value(all);
  each.begin_array();
  for (std::int64_t id : expected_ids) each.value(ok(load_person_detail(doc(), id, true)));
  each.end_array();
  EXPECT_EQ(table.take(), each.take());
  EXPECT_EQ(all.detail(4).names.size(), 3u);
  EXPECT_EQ(all.detail(4).citation_count, 2);
  EXPECT_EQ(all.detail(2).spouses.size(), 2u);
}

// The whole-tree read puts names, parent sets and children in their orders
// itself: names stored as preferred (1) first, preferred sets first by the
// stored value, children by child order, ties by id; links to a couple or
// a child that is gone are passed over as by the one-person read.
TEST_F(PersonDetailTest, WholeTreeReadKeepsTheOrdersOfParentSetsAndChildren) {
  const std::int64_t twin = person("Kari", "Berg", core::Sex::Female);
  const std::int64_t lost = person("Lars", "Berg", core::Sex::Male);
  ok(add_child_link(doc(), birth_set, twin, "birth"));
  ok(add_child_link(doc(), birth_set, lost, "birth"));
  const std::int64_t gone_set = family(step, std::nullopt, {twin});
  const std::string births = std::to_string(birth_set), steps = std::to_string(step_set);
  ok(doc().execute_batch(
      "UPDATE child_link SET preferred = 0 WHERE relationship_id = " + births + " AND child_id = " +
      std::to_string(kid) + "; UPDATE child_link SET preferred = 1 WHERE relationship_id = " + steps +
      "; UPDATE child_link SET preferred = 2 WHERE relationship_id = " + births + " AND child_id = " +
      std::to_string(half) + "; UPDATE child_link SET child_order = CASE child_id WHEN " + std::to_string(kid) +
      " THEN 3 WHEN " + std::to_string(half) + " THEN 1 ELSE 2 END WHERE relationship_id = " + births +
      "; INSERT INTO person_name(person_id, kind, given, surname, preferred) VALUES (" + std::to_string(twin) +
      ", 'alternate', 'Kaja', 'Berg', 0), (" + std::to_string(twin) + ", 'alternate', 'Kia', 'Berg', 2)" +
      "; PRAGMA foreign_keys=OFF; DELETE FROM person WHERE id = " + std::to_string(lost) +
      "; DELETE FROM relationship WHERE id = " + std::to_string(gone_set) + "; PRAGMA foreign_keys=ON;"));

  const PersonDetailTable all = ok(PersonDetailTable::load(doc()));
  json::Writer table, each;
  table.value(all);
  each.begin_array();
  for (std::size_t i = 0; i < all.size(); ++i) {
    each.value(ok(load_person_detail(doc(), all.id(i), true)));
  }
  each.end_array();
  EXPECT_EQ(table.take(), each.take());

  const PersonDetail kid_detail = ok(load_person_detail(doc(), kid, true));
  ASSERT_EQ(kid_detail.parents.size(), 4u);
  EXPECT_EQ(kid_detail.parents[0].relationship_id, step_set);
  const PersonDetail dad_detail = ok(load_person_detail(doc(), dad, true));
  std::vector<std::int64_t> children;
  for (const RelativeLink& child : dad_detail.children) children.push_back(child.person.id);
  EXPECT_EQ(children, (std::vector<std::int64_t>{half, twin, kid}));
  const PersonDetail twin_detail = ok(load_person_detail(doc(), twin, true));
  std::vector<std::string> given;
  for (const core::PersonName& name : twin_detail.names) given.push_back(name.given.value_or(""));
  EXPECT_EQ(given, (std::vector<std::string>{"Kari", "Kaja", "Kia"}));
}

TEST_F(PersonDetailTest, RecordsAreWrittenMemberByMember) {
  json::Writer summary;
  summary.value(ok(get_person_summary(doc(), kid)));
  EXPECT_EQ(summary.take(), R"({"id":6,"display_name":"Anna Berg","sex":"Female","birth":"1880","death":null})");

  json::Writer ancestors;
  ancestors.value(ok(ancestor_rows(doc(), dad, 1, std::nullopt)));
  EXPECT_EQ(ancestors.take(),
            R"({"person":{"id":3,"display_name":"Nils Berg","sex":"Male","birth":null,"death":null},)"
            R"("spouses":[{"id":4,"display_name":"Eva Holm","sex":"Female","birth":null,"death":null}],)"
            R"("parents":[{"person":{"id":1,"display_name":"Olaf Berg","sex":"Male","birth":null,"death":null},)"
            R"("spouses":[{"id":2,"display_name":"Ida Lund","sex":"Female","birth":null,"death":null}],)"
            R"("parents":[],"parent_relationship_id":null,"slot":"father"},)"
            R"({"person":{"id":2,"display_name":"Ida Lund","sex":"Female","birth":null,"death":null},)"
            R"("spouses":[{"id":1,"display_name":"Olaf Berg","sex":"Male","birth":null,"death":null}],)"
            R"("parents":[],"parent_relationship_id":null,"slot":"mother"}],)"
            R"("parent_relationship_id":1,"slot":null})");

  PersonDetail detail = ok(load_person_detail(doc(), kid, true));
  json::Writer fact;
  fact.value(detail.facts.at(0));
  EXPECT_EQ(fact.take(),
            R"({"id":1,"owner":{"kind":"person","id":6},"tag":"BIRT","name":"Birth",)"
            R"("date":{"modifier":"None","kind":{"Exact":{"year":1880,"month":null,"day":null,"bc":false,)"
            R"("dual_year":null,"calendar":"Gregorian"}},"phrase":null,"display":"1880"},"date_raw":"1880",)"
            R"("place_id":null,"place":null,"description":null,"status":null,"preferred":true,"private":false,)"
            R"("citation_count":0,"note_count":0,"media_count":0,"web_link_count":0,"task_count":0})");
  json::Writer parent;
  parent.value(detail.parents.at(0));
  EXPECT_EQ(parent.take(),
            R"({"person":{"id":3,"display_name":"Nils Berg","sex":"Male","birth":null,"death":null},)"
            R"("relationship_id":2,"nature":"birth","side":"father","link_side":"father","preferred":true,)"
            R"("child_order":1,"link_private":false})");
}

}  // namespace
}  // namespace qvl::store
