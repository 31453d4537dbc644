// The group writers of the import (citations, settings, held change-log
// rows, couples, facts, child links, persons) against the one-row-per-statement
// writers they stand in for, and their blocks of new ids at the 64-bit limit.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "people/person_tree_fixture.hpp"
#include "qvl/store/db/id_block.hpp"
#include "qvl/store/history/change_log.hpp"
#include "qvl/store/families/child_link.hpp"
#include "qvl/store/families/child_link_groups.hpp"
#include "qvl/store/families/couple_groups.hpp"
#include "qvl/store/facts/fact_groups.hpp"
#include "qvl/store/history/change_log_groups.hpp"
#include "qvl/store/sources/citation.hpp"
#include "qvl/store/sources/citation_groups.hpp"
#include "qvl/store/sources/master_source.hpp"
#include "qvl/store/people/person.hpp"
#include "qvl/store/places/place.hpp"
#include "qvl/store/families/relationship.hpp"
#include "qvl/store/db/row_snapshot.hpp"
#include "qvl/store/schema/setting.hpp"
#include "qvl/store/schema/setting_groups.hpp"

namespace qvl::store {
namespace {

using test_support::ok;

// The rows of the tables in rowid order, with their rowids (a table such
// as `setting` has no id column, and a later row may reuse a rowid), then
// the AUTOINCREMENT counters and SQLite's check of the full-text index.
// Stamps differ by the clock and are left out.
std::string table_dump(TreeDocument& doc, std::initializer_list<const char*> tables) {
  std::string out;
  for (const char* table : tables) {
    for (RowObject& row : ok(rows_as_json(doc, table, "1 ORDER BY rowid", {}))) {
      for (const char* stamp : {"created_at", "updated_at", "ts"}) row.erase(stamp);
      out += std::string(table) + " " + row.dump() + "\n";
    }
    out += std::string(table) + " rowids";
    for (std::int64_t rowid :
         ok(collect_rows<std::int64_t>(doc, std::string("SELECT rowid FROM ") + table + " ORDER BY rowid", {},
                                       [](const Row& row) { return row.get_i64(0); })))
      out += " " + std::to_string(rowid);
    out += "\n";
  }
  for (RowObject& row : ok(rows_as_json(doc, "sqlite_sequence", "1 ORDER BY name", {})))
    out += "sqlite_sequence " + row.dump() + "\n";
  EXPECT_TRUE(doc.execute_batch("INSERT INTO person_fts(person_fts, rank) VALUES('integrity-check', 1)"))
      << "full-text index";
  return out;
}

// SQLite's clock in the text a column default of datetime('now') gives.
std::string sqlite_now(TreeDocument& doc) {
  return ok(query_row<std::string>(doc, "SELECT datetime('now')", {}, [](const Row& row) { return row.get_text(0); }));
}

// Every stamp (created_at, updated_at, ts) of every row of the tables is a
// time of SQLite's clock from `from` to `to`, in the text datetime('now')
// gives: the group writers give their rows the stamps the defaults would.
// Gives how many stamps there are.
std::int64_t expect_stamps_between(TreeDocument& doc, std::initializer_list<const char*> tables,
                                   const std::string& from, const std::string& to) {
  std::int64_t stamps = 0;
  for (const char* table : tables) {
    const std::vector<std::string> columns = ok(collect_rows<std::string>(
        doc, "SELECT name FROM pragma_table_info(?1) WHERE name IN ('created_at', 'updated_at', 'ts')", {table},
        [](const Row& row) { return row.get_text(0); }));
    for (const std::string& column : columns) {
      const std::string sql = "SELECT COUNT(*) FROM " + std::string(table) + " WHERE NOT (typeof(" + column +
                              ")='text' AND datetime(" + column + ") IS " + column + " AND " + column +
                              " BETWEEN ?1 AND ?2)";
      EXPECT_EQ(ok(query_integer(doc, sql, {from, to})), 0)
          << table << "." << column << " from " << from << " to " << to;
      stamps += ok(query_integer(doc, "SELECT COUNT(*) FROM " + std::string(table), {}));
    }
  }
  return stamps;
}

// A new tree; the setting in which opening stamps the clock time is made
// the same in every tree.
TreeDocument new_tree() {
  auto opened = open_connection(":memory:");
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().text());
  ok(execute_sql(*opened, "UPDATE setting SET value='' WHERE name LIKE 'genealogy:parent-nature-upgrade%'", {}));
  return std::move(*opened);
}

// Citations with every kind of target, none, certainties out of range,
// texts absent and present, enough to fill a group of rows and leave some.
std::vector<CitationInput> sample_citations(std::int64_t source) {
  std::vector<CitationInput> inputs;
  const core::TargetKind kinds[] = {core::TargetKind::Person, core::TargetKind::Fact, core::TargetKind::Relationship};
  for (int i = 0; i < 263; ++i) {
    CitationInput input;
    input.master_source_id = source;
    if (i % 3) input.page_number = "p. " + std::to_string(i);
    if (i % 5 == 0) input.comment = "comment " + std::to_string(i);
    if (i % 4 == 1) input.include_comment = true;
    if (i % 4 == 2) input.include_comment = false;
    if (i % 7) input.target = LinkTarget{kinds[i % 3], 10 + i};
    if (i % 6 == 1) input.certainty = i % 2 ? 7 : -2;
    if (i % 6 == 2) input.certainty = 2;
    inputs.push_back(std::move(input));
  }
  return inputs;
}

// The next id of each group writer follows both the counter and the rows,
// and at the largest 64-bit id there is no next one to overflow into.
TEST(NextIds, FollowTheCounterAndTheRowsAndStopAtTheLargestId) {
  const struct {
    const char* table;
    std::expected<std::int64_t, StoreError> (*next)(TreeDocument&);
  } tables[] = {{"fact", next_fact_id},
                {"citation", next_citation_id},
                {"relationship", next_relationship_id},
                {"child_link", next_child_link_id}};
  for (const auto& t : tables) {
    TreeDocument doc = new_tree();
    const std::string table = t.table;
    EXPECT_EQ(ok(t.next(doc)), 1) << table;
    ASSERT_TRUE(doc.execute_batch("DELETE FROM sqlite_sequence WHERE name = '" + table +
                                  "'; INSERT INTO sqlite_sequence (name, seq) VALUES ('" + table + "', 40)"));
    EXPECT_EQ(ok(t.next(doc)), 41) << table;
    ASSERT_TRUE(doc.execute_batch("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = '" + table + "'"));
    EXPECT_EQ(test_support::error_text(t.next(doc)),
              "No " + table + " id is left: the largest id in use is 9223372036854775807.");
  }
}

TEST(CitationGroups, WritesExactlyTheRowsOfOneByOneCreation) {
  TreeDocument single = new_tree();
  TreeDocument batch = new_tree();
  const std::string from = sqlite_now(single);
  MasterSourceInput source;
  source.title = "Parish register";
  const std::int64_t source_id = ok(insert_master_source(single, source));
  ASSERT_EQ(ok(insert_master_source(batch, source)), source_id);
  const std::vector<CitationInput> inputs = sample_citations(source_id);

  std::vector<std::int64_t> expected;
  for (const CitationInput& input : inputs) expected.push_back(ok(insert_citation(single, input)));
  EXPECT_EQ(ok(next_citation_id(batch)), expected.front());
  EXPECT_EQ(ok(insert_citations(batch, inputs)), expected);
  const std::string dump = table_dump(batch, {"citation", "citation_link", "change_log"});
  EXPECT_EQ(dump, table_dump(single, {"citation", "citation_link", "change_log"}));
  EXPECT_NE(dump.find("\"certainty\":3"), std::string::npos);

  // A later call goes on from the ids left, also past a removed last row;
  // an empty one writes nothing.
  for (TreeDocument* doc : {&single, &batch})
    ok(execute_sql(*doc, "DELETE FROM citation WHERE id=?1", {expected.back()}));
  const std::vector<CitationInput> more(inputs.begin(), inputs.begin() + 3);
  std::vector<std::int64_t> next;
  for (const CitationInput& input : more) next.push_back(ok(insert_citation(single, input)));
  EXPECT_EQ(next.front(), expected.back() + 1);
  EXPECT_EQ(ok(insert_citations(batch, more)), next);
  EXPECT_TRUE(ok(insert_citations(batch, {})).empty());
  EXPECT_EQ(table_dump(batch, {"citation", "citation_link", "change_log"}),
            table_dump(single, {"citation", "citation_link", "change_log"}));
  const std::string to = sqlite_now(single);
  EXPECT_EQ(expect_stamps_between(batch, {"citation", "change_log"}, from, to),
            expect_stamps_between(single, {"citation", "change_log"}, from, to));
}

// Writes the settings one statement each, as the group writer stands in for.
void write_one_by_one(TreeDocument& doc, const std::vector<SettingWrite>& writes) {
  for (const SettingWrite& write : writes) {
    if (write.value)
      ok(upsert_setting(doc, write.name, *write.value));
    else
      ok(execute_sql(doc, "DELETE FROM setting WHERE name=?1", {write.name}));
  }
}

TEST(SettingGroups, WritesExactlyTheRowsOfOneByOneWrites) {
  // New names, names written twice in one call, names that exist before,
  // removals of missing names; a group of rows and some left over.
  std::vector<SettingWrite> writes;
  for (int i = 0; i < 260; ++i) {
    writes.push_back({"gedcom-extra:fact:" + std::to_string(i), "{\"n\":" + std::to_string(i) + "}"});
    if (i % 9 == 0) writes.push_back({"citation-extra:" + std::to_string(i), std::nullopt});
    if (i % 50 == 3) writes.push_back({"kept", "value " + std::to_string(i)});
  }
  writes.push_back({"gedcom-extra:fact:4", "again"});
  const std::vector<SettingWrite> earlier = {{"kept", "before"}, {"other", "x"}};

  // Removals that hit an existing row, which may give its rowid to a later
  // row, must keep their place.
  std::vector<SettingWrite> removing = writes;
  removing.insert(removing.begin(), SettingWrite{"last", std::nullopt});
  removing.push_back({"gedcom-extra:fact:7", std::nullopt});

  struct Case {
    const char* name;
    const std::vector<SettingWrite>& writes;
  };
  for (const Case& test : {Case{"no removal hits a row", writes}, Case{"removals hit rows", removing}}) {
    TreeDocument single = new_tree();
    TreeDocument batch = new_tree();
    for (TreeDocument* doc : {&single, &batch}) {
      write_one_by_one(*doc, earlier);
      ok(upsert_setting(*doc, "last", "the highest rowid"));
    }
    write_one_by_one(single, test.writes);
    ok(apply_setting_writes(batch, test.writes));
    EXPECT_EQ(table_dump(batch, {"setting"}), table_dump(single, {"setting"})) << test.name;
    ok(apply_setting_writes(batch, {}));
    EXPECT_EQ(table_dump(batch, {"setting"}), table_dump(single, {"setting"})) << test.name;
  }
}

TEST(ChangeLogHold, WritesExactlyTheRowsOfOneByOneLogging) {
  TreeDocument single = new_tree();
  TreeDocument held = new_tree();
  const std::string from = sqlite_now(single);
  // Rows before the hold, then enough under it that some are written while
  // it lasts, mixing single rows and lists of rows, under a nested hold too.
  for (TreeDocument* doc : {&single, &held}) log_change(*doc, "person", 1, "create", "first");
  std::vector<ChangeLogRow> rows;
  for (int i = 0; i < 1300; ++i)
    rows.push_back(
        {i % 2 ? "fact" : "citation", i, i % 3 ? "create" : "add", i % 5 ? "" : "detail " + std::to_string(i)});
  for (const ChangeLogRow& row : rows) log_change(single, row.entity, row.entity_id, row.action, row.detail);
  {
    ChangeLogHold hold(held);
    log_changes(held, std::span(rows).first(700));
    {
      ChangeLogHold inner(held);
      log_change(held, rows[700].entity, rows[700].entity_id, rows[700].action, rows[700].detail);
    }
    EXPECT_EQ(held.change_log_hold(), &hold);
    for (std::size_t i = 701; i < 1000; ++i)
      log_change(held, rows[i].entity, rows[i].entity_id, rows[i].action, rows[i].detail);
    log_changes(held, std::span(rows).subspan(1000));
  }
  EXPECT_EQ(held.change_log_hold(), nullptr);
  // Without a hold, rows go straight in.
  for (TreeDocument* doc : {&single, &held}) log_changes(*doc, std::span(rows).first(2));
  EXPECT_EQ(table_dump(held, {"change_log"}), table_dump(single, {"change_log"}));
  const std::string to = sqlite_now(single);
  EXPECT_EQ(expect_stamps_between(held, {"change_log"}, from, to),
            expect_stamps_between(single, {"change_log"}, from, to));
}

// Persons 1..count in both trees, for couples and child links to name.
void add_persons(TreeDocument& doc, int count) {
  for (int i = 1; i <= count; ++i)
    ok(execute_sql(doc, "INSERT INTO person(guid) VALUES(?1)", {"guid-" + std::to_string(i)}));
}

// The couples, facts and child links of a run of families, made one
// statement at a time as the import always made them: couples in either
// slot order, with one partner or none, repeated partners, recorded slots,
// statuses; facts with dates, places and none; links with their natures.
// Enough rows to fill a group of rows and leave some.
void write_families_one_by_one(TreeDocument& doc) {
  for (int f = 0; f < 330; ++f) {
    const std::int64_t a = 1 + f % 37;
    const std::int64_t b = 1 + (f * 7 + 3) % 41;
    std::optional<std::int64_t> husband = f % 9 == 4 ? std::nullopt : std::optional<std::int64_t>(a);
    std::optional<std::int64_t> wife = f % 11 == 5 ? std::nullopt : std::optional<std::int64_t>(b);
    const std::int64_t couple =
        husband || wife ? ok(find_or_create_couple(doc, husband, wife)) : ok(insert_empty_relationship(doc));
    ok(set_husb_slot(doc, couple, husband, wife));
    FactInput fact;
    fact.owner = LinkTarget{core::TargetKind::Relationship, couple};
    fact.tag = f % 4 ? "MARR" : "DIV";
    if (f % 3) fact.date_text = "  " + std::to_string(1700 + f) + " ";
    if (f % 5 == 1) fact.place = "Town " + std::to_string(f % 4);
    if (f % 6 == 2) fact.description = "described";
    ok(insert_fact(doc, fact));
    if (f % 2) ok(set_relationship_status(doc, couple, f % 4 == 1 ? "married" : "divorced"));
    for (std::int64_t child = 42 + f % 13; child < 42 + f % 13 + f % 3; ++child) {
      ok(add_child_link(doc, couple, child, f % 5 ? " adopted " : ""));
      if (f % 7 == 3)
        ok(execute_sql(doc, "UPDATE child_link SET mother_nature=?3 WHERE relationship_id=?1 AND child_id=?2",
                       {couple, child, "foster"}));
    }
  }
}

TEST(FamilyGroups, WriteExactlyTheRowsOfOneByOneCreation) {
  TreeDocument single = new_tree();
  TreeDocument batch = new_tree();
  const std::string from = sqlite_now(single);
  for (TreeDocument* doc : {&single, &batch}) {
    add_persons(*doc, 60);
    // A removed last row: the counters, not the largest ids, give the next.
    ok(find_or_create_couple(*doc, 59, 60));
    ok(execute_sql(*doc, "DELETE FROM relationship WHERE id=1", {}));
  }
  EXPECT_EQ(ok(next_relationship_id(batch)), 2);
  const std::int64_t first_fact = ok(next_fact_id(batch));
  const std::int64_t first_link = ok(next_child_link_id(batch));
  write_families_one_by_one(single);

  // The rows the import works out in memory are those the store wrote; the
  // group writers must then leave exactly the same tables.
  std::vector<CoupleRow> couples;
  for (const RelationshipRow& row : ok(list_relationship_rows(single))) {
    const HusbSlot slot = ok(read_husb_slot(single, row.id));
    std::optional<std::int64_t> recorded;
    if (slot.slot_known) recorded = slot.husband == row.person1_id ? 1 : 2;
    couples.push_back({row.id, row.person1_id, row.person2_id, row.order1, row.order2, recorded, row.status});
  }
  std::vector<FactRow> facts;
  for (const RowObject& row : ok(rows_as_json(single, "fact", "1 ORDER BY id", {}))) {
    FactRow fact;
    fact.id = row["id"].get<std::int64_t>();
    fact.input.owner = LinkTarget{core::TargetKind::Relationship, row["target_id"].get<std::int64_t>()};
    fact.input.tag = row["tag"].get<std::string>();
    auto text = [&](const char* column) -> std::optional<std::string> {
      return row[column].is_null() ? std::nullopt : std::optional<std::string>(row[column].get<std::string>());
    };
    fact.input.description = text("description");
    fact.input.status = text("status");
    fact.derived.date_text = text("date_text");
    fact.derived.sort1 = text("date_sort1");
    fact.derived.sort2 = text("date_sort2");
    if (!row["place_id"].is_null()) fact.derived.place_id = row["place_id"].get<std::int64_t>();
    facts.push_back(std::move(fact));
  }
  std::vector<ChildLinkRow> links;
  for (const RowObject& row : ok(rows_as_json(single, "child_link", "1 ORDER BY id", {})))
    links.push_back({row["id"].get<std::int64_t>(), row["child_id"].get<std::int64_t>(),
                     row["relationship_id"].get<std::int64_t>(), row["father_nature"].get<std::string>(),
                     row["mother_nature"].get<std::string>(), row["child_order"].get<std::int64_t>(),
                     row["preferred"].get<std::int64_t>() != 0});
  ASSERT_GT(couples.size(), 250u);
  ASSERT_GT(links.size(), 250u);
  EXPECT_EQ(facts.front().id, first_fact);
  EXPECT_EQ(links.front().id, first_link);
  // The places the facts name exist before their rows are written, as
  // derive_fact_columns makes them.
  for (int f = 0; f < 330; ++f)
    if (f % 5 == 1) ok(get_or_create_place(batch, "Town " + std::to_string(f % 4)));
  ok(insert_couple_rows(batch, couples));
  ok(insert_fact_rows(batch, facts));
  ok(insert_child_link_rows(batch, links));
  // The caller logs the rows; the log is not the writers' part.
  for (TreeDocument* doc : {&single, &batch})
    ok(execute_sql(*doc, "DELETE FROM sqlite_sequence WHERE name='change_log'", {}));
  const std::initializer_list<const char*> tables = {"relationship", "fact", "child_link", "place"};
  EXPECT_EQ(table_dump(batch, tables), table_dump(single, tables));
  EXPECT_NE(table_dump(batch, tables).find("\"husb_slot\":2"), std::string::npos);

  // Empty groups write nothing.
  ok(insert_couple_rows(batch, {}));
  ok(insert_fact_rows(batch, {}));
  ok(insert_child_link_rows(batch, {}));
  EXPECT_EQ(table_dump(batch, tables), table_dump(single, tables));
  const std::string to = sqlite_now(single);
  EXPECT_EQ(expect_stamps_between(batch, tables, from, to), expect_stamps_between(single, tables, from, to));
}

// Persons with a few names and facts each: one group of 10 rows and single
// rows left over.
std::vector<NewPersonRecord> sample_persons() {
  std::vector<NewPersonRecord> records(13);
  for (std::size_t i = 0; i < records.size(); ++i) {
    core::PersonName name;
    name.given = "Given " + std::to_string(i);
    name.surname = "Lund";
    name.preferred = true;
    records[i].person.names = {name};
    FactInput birth;
    birth.tag = "BIRT";
    birth.date_text = std::to_string(1800 + i);
    birth.preferred = true;
    records[i].facts = {birth};
  }
  return records;
}

TEST(PersonGroups, StampTheRowsAndCompileEachStatementOnce) {
  TreeDocument doc = new_tree();
  const std::vector<NewPersonRecord> records = sample_persons();
  const std::string from = sqlite_now(doc);
  ok(insert_persons_with_facts(doc, records));
  // The stamp is a parameter, not part of the statement texts: a second
  // call compiles nothing new.
  const std::size_t cached = doc.cached_count();
  ok(insert_persons_with_facts(doc, records));
  EXPECT_EQ(doc.cached_count(), cached);
  const std::string to = sqlite_now(doc);
  // Two stamps for each of the 26 persons and facts, one for each of their
  // change-log rows.
  EXPECT_EQ(expect_stamps_between(doc, {"person", "fact", "change_log"}, from, to), 2 * 26 + 2 * 26 + 52);
}

}  // namespace
}  // namespace qvl::store

namespace qvl::store {
namespace {

// A block of new ids that would run past the largest 64-bit id is refused
// before a row is written, with the next-id helper's text; one that ends
// exactly at it is written.
TEST(IdBlocks, ABatchThatWouldPassTheLargestIdIsRefusedWhole) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  const std::vector<NewPersonRecord> records = sample_persons();  // 13 persons, 13 facts
  struct Case {
    const char* table;
    std::int64_t seq;   // the counter before the batch
    const char* error;  // empty: the batch fits
  } cases[] = {
      {"person", largest - 13, ""},
      {"person", largest - 12, "No person id is left: the largest id in use is 9223372036854775795."},
      {"fact", largest - 12, "No fact id is left: the largest id in use is 9223372036854775795."},
      {"person", largest, "No person id is left: the largest id in use is 9223372036854775807."},
  };
  for (const Case& c : cases) {
    TreeDocument doc = new_tree();
    ok(
        doc.execute_batch(fmt::format("DELETE FROM sqlite_sequence WHERE name = '{0}'; "
                                      "INSERT INTO sqlite_sequence (name, seq) VALUES ('{0}', {1})",
                                      c.table, c.seq)));
    auto created = insert_persons_with_facts(doc, records);
    EXPECT_EQ(test_support::error_text(created), *c.error ? c.error : "<no error>") << c.table << " " << c.seq;
    const std::int64_t persons = ok(query_integer(doc, "SELECT COUNT(*) FROM person", {}));
    EXPECT_EQ(persons, *c.error ? 0 : 13);
    if (!*c.error) {
      EXPECT_EQ(created->back().id, largest);
    }
  }

  TreeDocument doc = new_tree();
  MasterSourceInput register_source;
  register_source.title = "Parish register";
  const std::int64_t source = ok(insert_master_source(doc, register_source));
  ok(
      doc.execute_batch(fmt::format("DELETE FROM sqlite_sequence WHERE name = 'citation'; "
                                    "INSERT INTO sqlite_sequence (name, seq) VALUES ('citation', {})",
                                    largest - 1)));
  std::vector<CitationInput> inputs(2);
  for (CitationInput& input : inputs) input.master_source_id = source;
  EXPECT_EQ(test_support::error_text(insert_citations(doc, inputs)),
            "No citation id is left: the largest id in use is 9223372036854775806.");
  inputs.pop_back();
  EXPECT_EQ(ok(insert_citations(doc, inputs)), std::vector<std::int64_t>{largest});
}

TEST(IdBlocks, IdsHandedOutOneByOneStopAtTheLargestId) {
  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(ok(id_in_block("fact", 5, 0)), 5);
  EXPECT_EQ(ok(id_in_block("fact", largest - 2, 2)), largest);
  EXPECT_EQ(test_support::error_text(id_in_block("fact", largest - 2, 3)),
            "No fact id is left: the largest id in use is 9223372036854775807.");
  EXPECT_EQ(test_support::error_text(id_in_block("fact", largest, std::numeric_limits<std::uint64_t>::max())),
            "No fact id is left: the largest id in use is 9223372036854775807.");
  EXPECT_TRUE(check_id_block("fact", largest, 1));
  EXPECT_TRUE(check_id_block("fact", largest, 0));
  EXPECT_EQ(test_support::error_text(check_id_block("fact", 1, std::numeric_limits<std::uint64_t>::max())),
            "No fact id is left: the largest id in use is 0.");
}

}  // namespace
}  // namespace qvl::store
